#!/usr/bin/env bash
# The desktop game as a process, under a virtual X server: how long from its start to its
# first presented frame and to the play scene's, the loading screen's longest frame, its
# resident memory (anonymous, and in all) a few seconds into a game, and the share of a core
# it uses at rest (nobody touching the board) after that; and the launch again with Mesa's
# shader cache empty, as on a fresh machine. Three runs, the median of each measure, printed
# as one JSON line per measure.
#   bench/desktop-process.sh BUILD_DIR
# Needs xvfb-run (Debian package xvfb).
set -eu
usage() { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
(($# >= 1)) || usage

runs=3
# From the first frame: the loading screen (21 frames), then the board for the rest.
play_seconds=5
# The window over which the CPU at rest is measured, after the memory sample.
rest_seconds=5

# One run, inside the virtual display: prints "FIRST_FRAME_S RSS_ANON_KB RSS_KB CPU_PERCENT
# PLAY_SCENE_S LONGEST_LOADING_FRAME_S"; with a fifth argument, launch-only, it stops at the
# play scene's first frame and prints "FIRST_FRAME_S PLAY_SCENE_S LONGEST_LOADING_FRAME_S".
if [[ $1 == --one-run ]]; then
    app=$2 data=$3 out=$4 mode=${5:-}
    # The moment of the start to the microsecond (the kernel's start time, which the game also
    # prints, is cut to a 10 ms clock tick, so it reads up to 10 ms late); taken without a fork.
    started=$EPOCHREALTIME
    "$app" --data-dir "$data" --interstitial-ads never --report-first-frame >"$out/stdout" 2>"$out/stderr" &
    pid=$!
    # Seconds from the start to the wall-clock moment on the line that begins with $1.
    since_start() {
        sed -n "s/^$1 presented [0-9.]* s after the process started (wall clock \([0-9.]*\)).*/\1/p" "$out/stdout" |
            awk -v s="$started" 'NF {printf "%.3f", $1 - s}'
    }
    for _ in $(seq 300); do
        grep -q '^first frame presented' "$out/stdout" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    first=$(since_start "first frame")
    if [[ -z $first ]]; then
        echo "desktop-process: the game presented no frame:" >&2
        cat "$out/stderr" >&2
        kill "$pid" 2>/dev/null
        exit 1
    fi
    # A start time misread from /proc would give nonsense, not a slow launch.
    if ! awk -v s="$first" 'BEGIN {exit !(s > 0 && s < 60)}'; then
        echo "desktop-process: an implausible first-frame time: $first s" >&2
        kill "$pid"
        exit 1
    fi
    # The play scene's first frame and the loading screen's longest frame.
    played() {
        play=$(since_start "play scene's first frame")
        longest=$(sed -n "s/^the loading screen's longest frame \([0-9.]*\) s.*/\1/p" "$out/stdout")
        [[ -n $play && -n $longest ]]
    }
    if [[ $mode == launch-only ]]; then
        for _ in $(seq 200); do
            played && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        played || { echo "desktop-process: the play scene presented no frame" >&2; kill "$pid"; exit 1; }
        kill -TERM "$pid"
        wait "$pid" || true
        echo "$first $play $longest"
        exit 0
    fi
    sleep "$play_seconds"
    played || { echo "desktop-process: the play scene presented no frame" >&2; kill "$pid"; exit 1; }
    anon=$(awk '/^RssAnon:/ {print $2}' "/proc/$pid/status")
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    # Where the anonymous memory is, for a closer look: TESSARY_SMAPS_OUT=FILE keeps it.
    if [[ -n ${TESSARY_SMAPS_OUT:-} ]]; then cp "/proc/$pid/smaps" "$TESSARY_SMAPS_OUT"; fi
    # User and system time of all the process's threads (the GL driver's among them), in
    # clock ticks: fields 14 and 15 of /proc/PID/stat, counted after the name's parenthesis.
    ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
    before=$(ticks) since=$(date +%s.%N)
    sleep "$rest_seconds"
    after=$(ticks) until=$(date +%s.%N)
    cpu=$(awk -v a="$before" -v b="$after" -v s="$since" -v u="$until" -v hz="$(getconf CLK_TCK)" \
        'BEGIN {printf "%.2f", (b - a) / hz / (u - s) * 100}')
    # SIGTERM reaches the game as a window close: it saves and quits.
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$first $anon $rss $cpu $play $longest"
    exit 0
fi

build=$1
app=$build/tessary sim=$build/tessary-sim
[[ -x $app && -x $sim ]] || { echo "desktop-process: no $app or $sim (make build first)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "desktop-process: xvfb-run is not installed (Debian package xvfb)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Sounds are loaded and mixed as on a machine with a sound card.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

results=() cold=()
for run in $(seq "$runs"); do
    mkdir -p "$work/$run/out" "$work/$run/cold-out" "$work/$run/shader-cache"
    # A game under way past the tutorial, as a returning player finds it.
    printf 'setting tutorialFinished true\nboard 0 22033322\nboard 1 10000010\n' |
        "$sim" --data-dir "$work/$run/data" >/dev/null
    cp -r "$work/$run/data" "$work/$run/cold-data"
    results+=("$(xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --one-run "$app" "$work/$run/data" "$work/$run/out")")
    # A fresh machine's first launch: Mesa's shader cache is empty, so every shader the
    # driver builds is compiled (llvmpipe: LLVM) instead of read back.
    cold+=("$(MESA_SHADER_CACHE_DIR=$work/$run/shader-cache xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$0" --one-run "$app" "$work/$run/cold-data" "$work/$run/cold-out" launch-only)")
done

# The median of column $1 of the lines in the array named $2 (the warm runs by default).
median() {
    local -n lines=${2:-results}
    printf '%s\n' "${lines[@]}" | awk -v c="$1" '{print $c}' | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}
line() { printf '{"name":"%s","value":%s,"unit":"%s","goal":%s,"better":"lower"}\n' "$1" "$2" "$3" "$4"; }
line "launch to first frame" "$(median 1)" s 0.15
line "launch to the play scene's first frame" "$(median 5)" s 0.40
# A hitch during loading shows here; a frame takes 1/60 s (0.017) when none does.
line "the loading screen's longest frame" "$(median 6)" s null
line "empty shader cache: launch to first frame" "$(median 1 cold)" s null
line "empty shader cache: launch to the play scene's first frame" "$(median 2 cold)" s null
line "empty shader cache: the loading screen's longest frame" "$(median 3 cold)" s null
# No goal: most of it is the GL driver's (docs/benchmarks.md); the goal is on the game's own
# heap (bench/game-heap.sh).
line "desktop RssAnon while playing" "$(median 2 | awk '{printf "%.1f", $1 / 1024}')" MB null
line "desktop RSS while playing" "$(median 3 | awk '{printf "%.1f", $1 / 1024}')" MB null
line "desktop CPU at rest" "$(median 4)" % 3
