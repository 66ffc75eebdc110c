# The browser backends (tessary_web_backends): WebGL1 through the shared GLES2 renderer,
# html5 mouse and touch input, Web Audio, localStorage settings, emscripten_fetch HTTP.
file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(WEB_BACKEND_SOURCES)
  add_library(tessary_web_backends STATIC ${WEB_BACKEND_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/../gles2_renderer.cpp)
  target_link_libraries(tessary_web_backends PUBLIC tessary_engine)
endif()
