# The web build's programs: the node runner and bot (same code and output as the native ones),
# and the game's page, written with its content into ${CMAKE_BINARY_DIR}/site.

# Node programs see the real file system and environment, compile the wasm synchronously
# (node 20 cannot fetch a file: URL) and return main's status as their exit status.
set(TESSARY_NODE_LINK_OPTIONS
    -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/node-env.js")

file(GLOB SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.cpp)
list(FILTER SIM_SOURCES EXCLUDE REGEX "/shot\\.cpp$")
add_executable(tessary-sim ${SIM_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/sim/node/shot_unavailable.cpp)
target_link_libraries(tessary-sim PRIVATE tessary_headless tessary_setting_defaults tessary_command_line)
target_link_options(tessary-sim PRIVATE ${TESSARY_NODE_LINK_OPTIONS})
set_target_properties(tessary-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js"
                      LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/node-env.js)

add_executable(tessary-bot ${CMAKE_CURRENT_SOURCE_DIR}/bot/main.cpp)
target_link_libraries(tessary-bot PRIVATE tessary_headless tessary_command_line)
target_link_options(tessary-bot PRIVATE ${TESSARY_NODE_LINK_OPTIONS})
set_target_properties(tessary-bot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js"
                      LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/node-env.js)

include(${CMAKE_CURRENT_SOURCE_DIR}/web/site.cmake)

# The floating-point from_chars shim checked against the standard's rules (tests/web).
add_executable(tessary-from-chars-check ${CMAKE_SOURCE_DIR}/tests/web/from_chars_check.cpp)
target_link_options(tessary-from-chars-check PRIVATE ${TESSARY_NODE_LINK_OPTIONS})
set_target_properties(tessary-from-chars-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js"
                      LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/node-env.js)
