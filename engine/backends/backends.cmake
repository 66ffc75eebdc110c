# The platform backends: SDL2 (window, offscreen context, SDL_mixer audio) and GLES2 over EGL.
# The only code that sees SDL or GL headers; their include folders are SYSTEM, so their
# warnings never break our -Werror build.
# The web build has backends of its own (WebGL, html5 input, Web Audio, localStorage, fetch).
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/web/web.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(BACKEND_SDL REQUIRED IMPORTED_TARGET sdl2)
# SDL_mixer's headers only: the audio service opens the library itself (sdl_mixer_library.cpp),
# so no program is linked to it and nothing of it loads before main.
pkg_check_modules(BACKEND_SDL_MIXER REQUIRED sdl2 SDL2_mixer)
pkg_check_modules(BACKEND_GLES REQUIRED IMPORTED_TARGET glesv2 egl)

file(GLOB BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/backends/*.cpp)
add_library(engine_backends STATIC ${BACKEND_SOURCES})
target_include_directories(engine_backends SYSTEM PRIVATE ${BACKEND_SDL_MIXER_INCLUDE_DIRS})
target_link_libraries(engine_backends PUBLIC engine PRIVATE PkgConfig::BACKEND_SDL PkgConfig::BACKEND_GLES ${CMAKE_DL_LIBS})
