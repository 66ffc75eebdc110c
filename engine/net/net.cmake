# Networking (engine_net): the URL helpers, and the libcurl HTTP client everywhere but the
# web, where the browser's fetch (engine/backends/web) takes its place.

file(GLOB NET_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(EMSCRIPTEN)
  list(FILTER NET_SOURCES EXCLUDE REGEX "curl_(http_client|library)\\.cpp$")
  add_library(engine_net STATIC ${NET_SOURCES})
  target_link_libraries(engine_net PUBLIC engine)
else()
  # libcurl's headers only: the client opens the library on its first request
  # (curl_library.cpp), so no program is linked to it and a launch does not load it.
  find_package(CURL REQUIRED)
  add_library(engine_net STATIC ${NET_SOURCES})
  target_include_directories(engine_net PRIVATE $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(engine_net PUBLIC engine PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
endif()
