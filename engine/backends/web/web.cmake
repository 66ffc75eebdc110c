# The browser backends (engine_web_backends): WebGL1 through the shared GLES2 renderer,
# html5 mouse and touch input, Web Audio, localStorage settings, emscripten_fetch HTTP.
file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(engine_web_backends STATIC ${WEB_BACKEND_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/../gles2_renderer.cpp)
target_link_libraries(engine_web_backends PUBLIC engine)
