#!/usr/bin/env bash
# Stages the game's content for the web build:
#   OUT/preload/res  everything the game reads at start, packed into the site's .data file
#   OUT/stream/res   the music, fetched by the page after the first frame
# Files are trimmed for the web where a trimmed copy looks and sounds the same (see
# docs/web.md); a trimming tool that is missing stops the build (trim-content.sh).
#   stage-content.sh RES_DIR OUT_DIR
set -euo pipefail
res=$1
out=$2
rm -rf "$out.new"
mkdir -p "$out.new/preload" "$out.new/stream/res/sound"
cp -R "$res" "$out.new/preload/res"
mv "$out.new/preload/res/sound/background.mp3" "$out.new/stream/res/sound/background.mp3"
bash "$(dirname "$0")/trim-content.sh" "$out.new"
rm -rf "$out"
mv "$out.new" "$out"
