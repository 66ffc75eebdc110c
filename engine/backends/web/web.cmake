# The browser backends (engine_web_backends): WebGL1 through the shared GLES2 renderer,
# html5 mouse and touch input, Web Audio, localStorage settings, emscripten_fetch HTTP.
file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(engine_web_backends STATIC ${WEB_BACKEND_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/../gles2_renderer.cpp)
target_link_libraries(engine_web_backends PUBLIC engine)

# The web build is optimised for size (-Os: the wasm is what a phone's first frame waits for),
# which leaves libc++'s vector internals as calls and loops run for each element. Where
# megabytes of pixels pass through them before the first frame - a texture's pixels let go
# after their upload, the glyph pages drawn with stb_truetype - the file is optimised for
# speed instead (letting the title's glyph page go: 32 ms at a 4x slowed CPU, now none).
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/content/truetype_font.cpp ${CMAKE_SOURCE_DIR}/engine/sprite.cpp
                            PROPERTIES COMPILE_OPTIONS -O2)
