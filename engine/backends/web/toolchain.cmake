# Settings every target of the web build (emscripten) needs, set before any target exists.
# Nothing of the build host may leak in: pkg-config finds nothing, and of /usr/include only
# the stb headers are seen, through a folder of their own: the caller names the folder that
# holds them in WEB_STB_DIR.

set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "/nonexistent")
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "pkg-config is not used in the web build" FORCE)

set(WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${WEB_INCLUDE})
file(CREATE_LINK ${WEB_STB_DIR} ${WEB_INCLUDE}/stb SYMBOLIC)
include_directories(SYSTEM ${WEB_INCLUDE})

# This libc++ lacks floating-point from_chars; the shim is seen by every source.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/engine/backends/web/libcxx_compat.h")
