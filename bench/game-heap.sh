#!/usr/bin/env bash
# The game's own heap while playing, the GL driver's and the window system's left out: the
# desktop game under heaptrack in a virtual X server, stopped 5 s into a game already under
# way, and every allocation still held then summed by its call stack. An allocation counts as
# the driver's when the deepest frame of our own code on its stack is the renderer or the
# window calling into GL, EGL or SDL's video (their copies of textures, shader builds, window
# buffers); a picture our renderer decodes before the upload is ours. Prints one JSON line.
#   bench/game-heap.sh BUILD_DIR
# Needs heaptrack and xvfb-run (Debian packages heaptrack, xvfb).
set -eu
(($# >= 1)) || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
play_seconds=5

if [[ $1 == --one-run ]]; then
    app=$2 data=$3 out=$4
    heaptrack -o "$out/heap" "$app" --data-dir "$data" --interstitial-ads never --report-first-frame >"$out/stdout" 2>"$out/stderr" &
    tracker=$!
    for _ in $(seq 600); do
        grep -q '^first frame presented' "$out/stdout" 2>/dev/null && break
        kill -0 "$tracker" 2>/dev/null || break
        sleep 0.05
    done
    grep -q '^first frame presented' "$out/stdout" || { echo "game-heap: the game presented no frame:" >&2; cat "$out/stderr" >&2; exit 1; }
    sleep "$play_seconds"
    # The game is heaptrack's child; killed outright, what it held is what heaptrack saw
    # not freed: the heap in use at this moment.
    game=$(pgrep -P "$tracker" -x tessary || true)
    [[ -n $game ]] || { echo "game-heap: no game process under heaptrack" >&2; exit 1; }
    kill -KILL "$game"
    wait "$tracker" || true
    exit 0
fi

build=$1 app=$1/tessary sim=$1/tessary-sim
[[ -x $app && -x $sim ]] || { echo "game-heap: no $app or $sim (make build first)" >&2; exit 1; }
for tool in heaptrack heaptrack_print xvfb-run; do
    command -v "$tool" >/dev/null || { echo "game-heap: $tool is not installed (Debian packages heaptrack, xvfb)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$work/out"
printf 'setting tutorialFinished true\nboard 0 22033322\nboard 1 10000010\n' | "$sim" --data-dir "$work/data" >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --one-run "$app" "$work/data" "$work/out"
trace=$(ls "$work"/out/heap.* 2>/dev/null | head -1)
[[ -n $trace ]] || { echo "game-heap: heaptrack wrote no trace" >&2; exit 1; }
heaptrack_print -f "$trace" --flamegraph-cost-type leaked -F "$work/stacks.txt" >/dev/null 2>&1
# Each line: frames from the root, ';'-separated, then the bytes still held.
awk '
    { bytes = $NF; n = split($0, f, ";"); ours = "" }
    { for (i = 1; i <= n; ++i) if (f[i] ~ /(engine::|GameScene|GameApp|GameEngine|GameContent|LoadingScene|Block|DesktopHost|DesktopApp|rules::|tools::|\(main\.cpp\))/) ours = f[i] }
    ours == "" { other += bytes; next }
    ours ~ /(Gles2Renderer::|DesktopWindow::|OffscreenGl::|keepGlDriversLoaded)/ { driver += bytes; next }
    { game += bytes }
    END {
        printf "game-heap: the game %.1f MB, GL and window %.1f MB, outside our code %.1f MB\n", game / 1048576, driver / 1048576, other / 1048576 > "/dev/stderr"
        printf "{\"name\":\"the game'"'"'s own heap while playing\",\"value\":%.1f,\"unit\":\"MB\",\"goal\":10,\"better\":\"lower\"}\n", game / 1048576
    }' "$work/stacks.txt"
