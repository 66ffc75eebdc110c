# The platform backends: SDL2 (window, offscreen context, SDL_mixer audio) and GLES2 over EGL.
# The only code that sees SDL or GL headers; their include folders are SYSTEM, so their
# warnings never break our -Werror build.
# The web build has backends of its own (WebGL, html5 input, Web Audio, localStorage, fetch).
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/web/web.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSARY_SDL REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer)
pkg_check_modules(TESSARY_GLES REQUIRED IMPORTED_TARGET glesv2 egl)

file(GLOB BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/backends/*.cpp)
add_library(tessary_backends STATIC ${BACKEND_SOURCES})
target_link_libraries(tessary_backends PUBLIC tessary_engine PRIVATE PkgConfig::TESSARY_SDL PkgConfig::TESSARY_GLES)

# Leaks inside Mesa and SDL that LeakSanitizer reports at exit; never our own code.
set(TESSARY_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/engine/backends/lsan-suppressions.txt)
