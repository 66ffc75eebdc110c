# Installing the game (`cmake --install BUILD --prefix P`, `make install PREFIX=P`) and its
# Debian package (`make package`, CPack). The programs go to P/bin and the content to
# P/share/tessary/res, where an installed program looks for it (apps/common/content_root.cpp),
# so bin and share stay siblings whatever the platform's conventions.
set(TESSARY_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TESSARY_APP_ID app.tessary.Tessary)
set(TESSARY_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The log server, its systemd unit and man page form the "logserver" component
# (apps/logserver/CMakeLists.txt), so they can be installed alone.
install(TARGETS tessary tessary-sim tessary-bot RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res DESTINATION share/tessary)

# Man pages carry the build's version and are installed compressed (gzip -n: the same bytes
# on every build).
find_program(TESSARY_GZIP gzip REQUIRED)
set(TESSARY_MAN_PAGES tessary.6 tessary-sim.6 tessary-bot.6 tessary-logserver.8)
set(TESSARY_MAN_OUTPUTS)
foreach(page ${TESSARY_MAN_PAGES})
  configure_file(${TESSARY_PACKAGING}/man/${page} ${TESSARY_PACKAGING_OUT}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${TESSARY_PACKAGING_OUT}/man/${page}.gz
      COMMAND ${TESSARY_GZIP} -9nfk ${TESSARY_PACKAGING_OUT}/man/${page}
      DEPENDS ${TESSARY_PACKAGING}/man/${page}
      COMMENT "Compressing the man page ${page}")
  list(APPEND TESSARY_MAN_OUTPUTS ${TESSARY_PACKAGING_OUT}/man/${page}.gz)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  if(page MATCHES "^tessary-logserver")
    install(FILES ${TESSARY_PACKAGING_OUT}/man/${page}.gz DESTINATION share/man/man${section} COMPONENT logserver)
  else()
    install(FILES ${TESSARY_PACKAGING_OUT}/man/${page}.gz DESTINATION share/man/man${section})
  endif()
endforeach()

configure_file(${TESSARY_PACKAGING}/changelog.in ${TESSARY_PACKAGING_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${TESSARY_PACKAGING_OUT}/changelog.gz
    COMMAND ${TESSARY_GZIP} -9nfk ${TESSARY_PACKAGING_OUT}/changelog
    DEPENDS ${TESSARY_PACKAGING}/changelog.in
    COMMENT "Compressing the package's changelog")
add_custom_target(tessary-packaging-files ALL DEPENDS ${TESSARY_MAN_OUTPUTS} ${TESSARY_PACKAGING_OUT}/changelog.gz)

# A desktop citizen: the menu entry, the AppStream metainfo, the icons in every hicolor size.
install(FILES ${TESSARY_PACKAGING}/${TESSARY_APP_ID}.desktop DESTINATION share/applications)
configure_file(${TESSARY_PACKAGING}/${TESSARY_APP_ID}.metainfo.xml.in ${TESSARY_PACKAGING_OUT}/${TESSARY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${TESSARY_PACKAGING_OUT}/${TESSARY_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${TESSARY_PACKAGING}/icons/${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${TESSARY_APP_ID}.png)
endforeach()
install(FILES ${TESSARY_PACKAGING}/icons/tessary.svg DESTINATION share/icons/hicolor/scalable/apps RENAME ${TESSARY_APP_ID}.svg)

install(FILES ${TESSARY_PACKAGING}/copyright ${TESSARY_PACKAGING_OUT}/changelog.gz DESTINATION share/doc/tessary)

# The Debian package: dependencies from dpkg-shlibdeps, the GL drivers the window loads at
# run time (no program links them), stripped programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VERSION ${TESSARY_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessary developers")
set(CPACK_PACKAGE_CONTACT "${TESSARY_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block-sliding puzzle game")
# The extended description: CPack puts the summary on the Description line and indents
# each of these lines by one space itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessary is a single-player puzzle on a stack of ten rows of eight cells:
drag one block sideways along its row, blocks with nothing beneath them
drop, and every full row clears for points. After each move a new row
pushes the stack up from below; the game ends when it reaches the top.
.
The package also holds the headless scenario runner, a bot that plays
whole games and reports the game's balance, and the server that keeps the
game's usage records.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps those programs in /usr/games, and ours live in bin/ beside share/
# under every prefix.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSARY_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl and SDL_mixer are opened when first needed rather than linked
# (engine/net/curl_library.h, engine/backends/sdl_mixer_library.h), so dpkg-shlibdeps cannot
# see them: named here, at the versions whose options and functions the game uses.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl-mesa0, libgl1-mesa-dri, libcurl4 (>= 7.85.0), libsdl2-mixer-2.0-0 (>= 2.6.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
