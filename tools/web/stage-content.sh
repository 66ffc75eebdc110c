#!/usr/bin/env bash
# Stages the game's content for the web build, split by apps/web/content-stages.txt:
#   OUT/preload/res  what the loading screen's first frame reads, packed into the .data file
#   OUT/play/res     the play scene's content, fetched while the loading screen runs
#   OUT/later/res    what is used after that (sounds, the promotions' art)
#   OUT/stream/res   the music, fetched by the page after the stages
# Files are trimmed for the web where a trimmed copy looks and sounds the same (see
# docs/web.md); a trimming tool that is missing stops the build (trim-content.sh).
#   stage-content.sh RES_DIR OUT_DIR
set -euo pipefail
res=$1
out=$2
rm -rf "$out.new"
mkdir -p "$out.new/preload" "$out.new/play" "$out.new/later" "$out.new/stream"
cp -R "$res" "$out.new/preload/res"
bash "$(dirname "$0")/trim-content.sh" "$out.new"
python3 "$(dirname "$0")/split-stages.py" "$(dirname "$0")/../../apps/web/content-stages.txt" "$out.new"
rm -rf "$out"
mv "$out.new" "$out"
