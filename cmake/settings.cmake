# Every build setting of the game, each with its default, written here and nowhere else.
# Change one with -DNAME=VALUE when configuring (cmake -S . -B build -DNAME=VALUE).

option(TESSARY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TESSARY_BUILD_TESTS "Build the unit and scenario tests" ON)
option(TESSARY_BUILD_BENCH "Build the benchmarks" ON)
option(TESSARY_FUZZ "Build the libFuzzer targets (clang; tests/fuzz) in place of the apps and tests" OFF)

# A text setting. Its default is also kept as NAME_DEFAULT, for the scenario runner, whose
# output must not change with a build's choices.
macro(tessary_text_setting name default doc)
  set(${name}_DEFAULT "${default}")
  set(${name} "${default}" CACHE STRING "${doc}")
endmacro()

tessary_text_setting(TESSARY_VERSION "1.0.0" "The version the desktop host reports")
tessary_text_setting(TESSARY_STORE_PAGE "https://play.google.com/store/apps/details?id=app.tessary"
                     "The game's own store page, opened by the rating request")
# The store pages of the three sibling games on the game-over screen.
tessary_text_setting(TESSARY_SIBLING_PAGE_1 "https://play.google.com/store/apps/details?id=app.fenmoor" "First sibling game's store page")
tessary_text_setting(TESSARY_SIBLING_PAGE_2 "https://play.google.com/store/apps/details?id=app.corvalin" "Second sibling game's store page")
tessary_text_setting(TESSARY_SIBLING_PAGE_3 "https://play.google.com/store/apps/details?id=app.ostrel" "Third sibling game's store page")

# The web game's address, which a replay link opens (`#replay=CODE` after it): what the
# desktop shares. The page shares its own address instead.
tessary_text_setting(TESSARY_WEB_URL "http://127.0.0.1:8080/" "Address of the web game, for the replay links the desktop shares")

# Where the logging client sends. The environment variables of the same names
# (TESSARY_LOG_SERVER for the base) override these when the game starts; an empty value
# turns records (or that probe) off. See docs/logging.md.
tessary_text_setting(TESSARY_LOG_SERVER_BASE "http://127.0.0.1:8080"
                     "Base URL (scheme, host, port) of the logging server; empty sends no usage records")
# A probe given as a path ("/") is that page of the logging server (the site's own origin on
# the web), and off when there is none: a player who configured nothing asks no other host.
tessary_text_setting(TESSARY_PROBE_URL1 "/" "First reachability probe, fetched once at launch: a path on the logging server or a full address; empty skips it")
tessary_text_setting(TESSARY_PROBE_URL2 "/" "Second reachability probe, fetched once at launch: a path on the logging server or a full address; empty skips it")

# A build folder configured before the probes' default changed still holds the old outside
# sites in its cache; it takes the new default unless someone chose another address.
foreach(probe TESSARY_PROBE_URL1 TESSARY_PROBE_URL2)
  if(${probe} STREQUAL "https://www.wikipedia.org/" OR ${probe} STREQUAL "https://www.debian.org/")
    set_property(CACHE ${probe} PROPERTY VALUE "${${probe}_DEFAULT}")
  endif()
endforeach()

# The web build (emscripten) only.
set(TESSARY_STB_DIR "/usr/include/stb" CACHE PATH "Folder that holds stb_truetype.h, stb_image.h and stb_image_write.h")

# Packaging (`make package`, packaging/packaging.cmake): who the package names as its
# maintainer, and the home page the metainfo's screenshots are published under.
tessary_text_setting(TESSARY_MAINTAINER "The Tessary developers <developers@tessary.app>" "The Debian package's maintainer")
tessary_text_setting(TESSARY_HOMEPAGE "https://tessary.app/" "The game's home page (ends in /); the metainfo's screenshots are under screens/")
