#!/usr/bin/env bash
# The desktop window keeps the player's progress whatever ends it: a turn at rest is saved
# at once, and SIGHUP (a closed terminal), SIGTERM and a lost display (the X server killed)
# save before the process goes. One window per data folder: a second one says so in one line
# and exits 1, and a window killed with SIGKILL leaves no stale lock. Each window runs on
# an X server of its own, so the test can kill it. Skipped (77) without Xvfb.
#   desktop-progress.sh TESSARY SIM
set -u
app=$1 sim=$2
work=$(mktemp -d)
servers=()
windows=()
cleanup() {
    for pid in "${windows[@]}" "${servers[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed (Debian package xvfb)"; exit 77; }
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
# LeakSanitizer would report what a killed process still holds; the kills are the point here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
failed=0
passed=0
check() {  # check NAME CONDITION-STATUS
    if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}

# A fresh X server on a free display; sets $display and $server.
start_server() {
    exec 5< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
    local line
    read -r -t 10 line <&5 && server=${line#pid }
    read -r -t 10 display <&5 || { echo "FAIL: Xvfb did not start"; exit 1; }
    servers+=("$server")
}
# A window on $display with data folder $1; sets $window. Output in $1.out and $1.err.
start_window() {
    DISPLAY=:$display "$app" --data-dir "$1" --interstitial-ads never >"$1.out" 2>"$1.err" &
    window=$!
    windows+=("$window")
}
# Waits until the settings file in $1 holds a board the turn cycle dealt (the save at rest).
wait_for_saved_board() {
    for _ in $(seq 200); do
        grep -Eq '^int savedata0[0-7] [1-4]$' "$1/settings.txt" 2>/dev/null && return 0
        kill -0 "$window" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# A returning player with no saved board: the game deals rows itself and comes to rest.
prepare() { printf 'setting tutorialFinished true\nsetting hasOpen true\n' | "$sim" --data-dir "$1" >/dev/null || exit 1; }
board_of() { printf 'start\ndump map\n' | "$sim" --data-dir "$1" 2>/dev/null; }

# --- saved at rest, and saved on the way out -----------------------------------------------
for how in HUP TERM display; do
    dir=$work/$how
    prepare "$dir"
    start_server
    start_window "$dir"
    wait_for_saved_board "$dir"
    check "$how: the turn at rest was saved while the window runs ($(cat "$dir.err"))" $?
    if [[ $how == display ]]; then
        kill -TERM "$server"
    else
        kill -"$how" "$window"
    fi
    wait "$window" 2>/dev/null
    status=$?
    case $how in
        HUP) expected=129 line="Hangup: the game was saved" ;;
        TERM) expected=0 line="Terminated: the game was saved" ;;
        display) expected=1 line="connection to the display was lost; saving the game" ;;
    esac
    [[ $status -eq $expected ]] && grep -q "$line" "$dir.err"
    check "$how: status $status (expected $expected) and the line '$line': $(cat "$dir.err")" $?
    board=$(board_of "$dir")
    grep -q '"map":\["[0-9]*[1-4]' <<<"$board" && ! ls "$dir" | grep -q corrupt
    check "$how: the next start resumes the dealt board: $board" $?
    kill -KILL "$server" 2>/dev/null
done

# --- one window per data folder ------------------------------------------------------------
dir=$work/lock
prepare "$dir"
start_server
start_window "$dir"
first=$window
wait_for_saved_board "$dir"
check "the first window runs" $?
DISPLAY=:$display timeout 20 "$app" --data-dir "$dir" >"$work/second.out" 2>"$work/second.err"
status=$?
[[ $status -eq 1 && $(wc -l <"$work/second.err") -eq 1 ]] && grep -q "already running with the data folder $dir" "$work/second.err"
check "a second window on the folder exits 1 with one line (status $status): $(cat "$work/second.err")" $?
kill -0 "$first" 2>/dev/null
check "the first window goes on" $?
"$sim" --data-dir "$dir" - </dev/null >/dev/null 2>"$work/sim.err"
status=$?
[[ $status -eq 1 ]] && grep -q "already running with the data folder" "$work/sim.err"
check "the runner refuses the folder too (status $status): $(cat "$work/sim.err")" $?
kill -KILL "$first"
wait "$first" 2>/dev/null
start_window "$dir"
sleep 2
kill -0 "$window" 2>/dev/null
check "after a SIGKILL the folder is free again: $(cat "$dir.err")" $?
kill -TERM "$window"
wait "$window" 2>/dev/null

echo "desktop-progress: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
