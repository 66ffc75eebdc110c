#!/usr/bin/env bash
# The desktop game as a process, under a virtual X server: how long from its start to its
# first presented frame, its resident memory (anonymous, and in all) a few seconds into a
# game, and the share of a core it uses at rest (nobody touching the board) after that. Three runs, the median of each measure, printed as one JSON line per measure.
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

# One run, inside the virtual display: prints "FIRST_FRAME_S RSS_ANON_KB RSS_KB CPU_PERCENT PLAY_SCENE_S".
if [[ $1 == --one-run ]]; then
    app=$2 data=$3 out=$4
    "$app" --data-dir "$data" --interstitial-ads never --report-first-frame >"$out/stdout" 2>"$out/stderr" &
    pid=$!
    for _ in $(seq 300); do
        grep -q '^first frame presented' "$out/stdout" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    first=$(sed -n 's/^first frame presented \([0-9.]*\) s.*/\1/p' "$out/stdout")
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
    sleep "$play_seconds"
    play=$(sed -n "s/^play scene's first frame presented \([0-9.]*\) s.*/\1/p" "$out/stdout")
    [[ -n $play ]] || { echo "desktop-process: the play scene presented no frame" >&2; kill "$pid"; exit 1; }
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
    echo "$first $anon $rss $cpu $play"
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

results=()
for run in $(seq "$runs"); do
    mkdir -p "$work/$run/out"
    # A game under way past the tutorial, as a returning player finds it.
    printf 'setting tutorialFinished true\nboard 0 22033322\nboard 1 10000010\n' |
        "$sim" --data-dir "$work/$run/data" >/dev/null
    results+=("$(xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --one-run "$app" "$work/$run/data" "$work/$run/out")")
done

# The median of column $1 of the runs' lines.
median() { printf '%s\n' "${results[@]}" | awk -v c="$1" '{print $c}' | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
line() { printf '{"name":"%s","value":%s,"unit":"%s","goal":%s,"better":"lower"}\n' "$1" "$2" "$3" "$4"; }
line "launch to first frame" "$(median 1)" s 0.15
line "launch to the play scene's first frame" "$(median 5)" s 0.40
# No goal: most of it is the GL driver's (docs/benchmarks.md); the goal is on the game's own
# heap (bench/game-heap.sh).
line "desktop RssAnon while playing" "$(median 2 | awk '{printf "%.1f", $1 / 1024}')" MB null
line "desktop RSS while playing" "$(median 3 | awk '{printf "%.1f", $1 / 1024}')" MB null
line "desktop CPU at rest" "$(median 4)" % 3
