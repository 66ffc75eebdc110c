# The game's page: tessary.js and tessary.wasm are linked into ${CMAKE_BINARY_DIR}/web-link;
# tools/web/finish-site.py puts them in ${CMAKE_BINARY_DIR}/site under names carrying their
# hash, with the content stages' packs (the first one fetched by the page from the start), the
# page, its icons, manifest and service worker, and the music for the page to fetch.
set(TESSARY_SITE ${CMAKE_BINARY_DIR}/site)
set(TESSARY_WEB_LINK ${CMAKE_BINARY_DIR}/web-link)
set(TESSARY_CONTENT ${CMAKE_BINARY_DIR}/content)

file(GLOB_RECURSE TESSARY_RES_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*)
file(GLOB TESSARY_CONTENT_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/*.sh ${CMAKE_SOURCE_DIR}/tools/web/split-stages.py
     ${CMAKE_SOURCE_DIR}/apps/web/content-stages.txt)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/content.stamp
    COMMAND ${CMAKE_SOURCE_DIR}/tools/web/stage-content.sh ${CMAKE_SOURCE_DIR}/res ${TESSARY_CONTENT}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/content.stamp
    DEPENDS ${TESSARY_RES_FILES} ${TESSARY_CONTENT_TOOLS}
    COMMENT "Staging the content for the web")
add_custom_target(tessary-content DEPENDS ${CMAKE_BINARY_DIR}/content.stamp)

add_executable(tessary-web ${CMAKE_CURRENT_SOURCE_DIR}/web/main.cpp)
target_link_libraries(tessary-web PRIVATE tessary_host engine_web_backends)
target_compile_definitions(tessary-web PRIVATE TESSARY_PROBE_URL1="${TESSARY_PROBE_URL1}" TESSARY_PROBE_URL2="${TESSARY_PROBE_URL2}"
                           TESSARY_VERSION="${TESSARY_VERSION}")
add_dependencies(tessary-web tessary-content)
target_link_options(tessary-web PRIVATE
    -sENVIRONMENT=web -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sEXPORTED_RUNTIME_METHODS=ccall
    # The smaller allocator: fewer bytes before the first frame.
    -sMALLOC=emmalloc)
set_target_properties(tessary-web PROPERTIES OUTPUT_NAME tessary SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TESSARY_WEB_LINK})

file(GLOB TESSARY_SITE_STATIC CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/site/*)
add_custom_target(tessary-site ALL
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web/finish-site.py ${CMAKE_CURRENT_SOURCE_DIR}/web/site
            ${TESSARY_CONTENT} ${TESSARY_WEB_LINK} ${TESSARY_SITE}
    DEPENDS tessary-web ${TESSARY_SITE_STATIC} ${CMAKE_SOURCE_DIR}/tools/web/finish-site.py
    COMMENT "Completing the web site")
