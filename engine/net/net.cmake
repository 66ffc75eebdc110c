# Networking (engine_net): the URL helpers, and the libcurl HTTP client everywhere but the
# web, where the browser's fetch (engine/backends/web) takes its place.

file(GLOB NET_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(EMSCRIPTEN)
  list(FILTER NET_SOURCES EXCLUDE REGEX "curl_http_client\\.cpp$")
  add_library(engine_net STATIC ${NET_SOURCES})
  target_link_libraries(engine_net PUBLIC engine)
else()
  find_package(CURL REQUIRED)
  add_library(engine_net STATIC ${NET_SOURCES})
  target_link_libraries(engine_net PUBLIC engine PRIVATE CURL::libcurl Threads::Threads)
endif()
