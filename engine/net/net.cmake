# Networking: the libcurl HTTP client (tessary_net), the logging client's build settings,
# and the local HTTP server library that the network tests run against.
# Included by the top-level CMakeLists.txt before the game library exists; the links to the
# game and the tests are made at the end of that file, by a deferred call.

file(GLOB TESSARY_NET_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(EMSCRIPTEN)
  # The browser's fetch (engine/backends/web) replaces libcurl.
  list(FILTER TESSARY_NET_SOURCES EXCLUDE REGEX "curl_http_client\\.cpp$")
  add_library(tessary_net STATIC ${TESSARY_NET_SOURCES})
  target_link_libraries(tessary_net PUBLIC tessary_engine)
else()
  find_package(CURL REQUIRED)
  add_library(tessary_net STATIC ${TESSARY_NET_SOURCES})
  target_link_libraries(tessary_net PUBLIC tessary_engine PRIVATE CURL::libcurl Threads::Threads)
endif()

# Where the logging client sends. The environment variables of the same names
# (TESSARY_LOG_SERVER for the base) override these when the game starts; an empty value
# turns records (or that probe) off. See docs/logging.md.
set(TESSARY_LOG_SERVER_BASE "http://127.0.0.1:8080" CACHE STRING
    "Base URL (scheme, host, port) of the logging server; empty sends no usage records")
set(TESSARY_PROBE_URL1 "https://www.wikipedia.org/" CACHE STRING
    "First reachability probe, fetched once at launch; empty skips it")
set(TESSARY_PROBE_URL2 "https://www.debian.org/" CACHE STRING
    "Second reachability probe, fetched once at launch; empty skips it")
# Only the logging client sees them, so changing one rebuilds one file.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/Classes/NetLogTool.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    "TESSARY_LOG_SERVER_BASE=\"${TESSARY_LOG_SERVER_BASE}\""
    "TESSARY_PROBE_URL1=\"${TESSARY_PROBE_URL1}\""
    "TESSARY_PROBE_URL2=\"${TESSARY_PROBE_URL2}\"")

if(TESSARY_BUILD_TESTS)
  # Debian ships cpp-httplib as a library; its flags must match how it was built.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TESSARY_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()

function(tessary_net_link_users)
  if(TARGET tessary_game)
    target_link_libraries(tessary_game PUBLIC tessary_net)
  endif()
  if(TARGET unit_tests)
    target_link_libraries(unit_tests PRIVATE tessary_net PkgConfig::TESSARY_HTTPLIB)
  endif()
endfunction()
cmake_language(DEFER CALL tessary_net_link_users)
