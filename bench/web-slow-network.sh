#!/usr/bin/env bash
# The web game on a phone's network, first visit: headless Chromium with its CPU slowed 4x
# (DevTools' CPU throttling) against a server whose responses share one link of 1.6 Mbit/s
# with 150 ms before each response's first byte (Chromium's own network emulation does not
# reach the service worker's fetches, so the link is slowed at the server). Prints the time
# from navigation to the loading screen's first frame and to the play scene's first frame,
# the bytes sent before the first frame, how many files were sent more than once, and the
# wasm memory once the play scene is up.
#   bench/web-slow-network.sh BUILD_DIR   (the web build: $WEB_BUILD, default build-web)
# Without a web build it measures nothing (the table shows "not measured").
set -eu
here=$(cd "$(dirname "$0")" && pwd)
web=${WEB_BUILD:-$here/../build-web}
if ! compgen -G "$web/site/tessary.*.wasm" >/dev/null || [[ ! -d $web/node/node_modules/playwright-core ]]; then
    echo "web-slow-network: no web build with playwright-core in $web (make web); not measured" >&2
    exit 0
fi
NODE_PATH="$web/node/node_modules" node "$here/web_slow_network.mjs" "$web/site"
