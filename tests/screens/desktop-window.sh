#!/usr/bin/env bash
# The desktop window under a virtual X server: it starts, a mouse drag moves a block (also
# after the window is widened, through its bars, and in the full screen by F11, left by
# Alt+Enter), minimise and restore reach the game, a drag cut short by minimising or by a
# focus loss puts its block back, closing quits cleanly with the game saved and the window's
# size kept for the next start. Without a display it must fail with one line. Fails when
# xvfb-run is missing (tools/install-deps.sh installs it).
#   desktop-window.sh TESSARY SIM
set -u
source "$(dirname "$0")/../lsan-retry.sh"
app=$1 sim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No display: one line saying so, and a failing status.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$app" --data-dir "$work/none" >"$work/out" 2>"$work/err"
status=$?
if ((status == 0)) || [[ $(wc -l <"$work/err") -ne 1 ]] || ! grep -q "display" "$work/err"; then
    echo "FAIL: without a display, expected one line about it and a failing status; got status $status:"
    cat "$work/err"
    exit 1
fi

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "FAIL: xvfb-run is missing (Debian package xvfb; tools/install-deps.sh installs it)"
    exit 1
fi

# A saved board past the tutorial, so the first move is an ordinary one.
printf 'setting tutorialFinished true\nboard 0 22033322\nboard 1 10000010\n' | "$sim" --data-dir "$work/data" >/dev/null || exit 1
# A size kept from an earlier run: the window opens at it, and keeps the widened one.
echo "400 900" >"$work/data/window.txt"
unset SDL_VIDEODRIVER
# No simulated interstitial: it would cover the board the drag is aimed at.
retry_lsan_fault xvfb-run -a -s "-screen 0 1280x1024x24" "$app" --data-dir "$work/data" --interstitial-ads never --selftest >"$work/out" 2>"$work/err"
status=$?
cat "$work/out"
if ((status != 0)); then
    echo "FAIL: the window's self test ended with status $status"
    cat "$work/err"
    exit 1
fi
for line in "opened at 400 x 900" "mouse drag moved" "in the widened window" "F11 made the window full screen (1280 x 1024)" \
           "in the full screen" "Alt+Enter brought the window back" "minimising paused" "put the block held mid-drag back" \
           "restoring resumed" "the late release moved nothing" "losing the focus mid-drag put the block back" "quit cleanly"; do
    grep -q "$line" "$work/out" || { echo "FAIL: the self test did not report '$line'"; exit 1; }
done
[[ $(cat "$work/data/window.txt") == "800 900" ]] || { echo "FAIL: the widened window's size was not kept: $(cat "$work/data/window.txt")"; exit 1; }

# The simulated host in the window: the loading interstitial clicked and closed, a hint
# bought with a rewarded video (no hints left, key H), the leaderboard, sharing, Esc and P.
printf 'setting tutorialFinished true\nsetting hasOpen true\nsetting item_tip 0\nboard 0 22033322\nboard 1 10000010\n' | "$sim" --data-dir "$work/host" >/dev/null || exit 1
mkdir -p "$work/shots"
retry_lsan_fault xvfb-run -a -s "-screen 0 1280x1024x24" "$app" --data-dir "$work/host" --ad-seconds 1.5 --selftest-host "$work/shots" >"$work/out" 2>"$work/err"
status=$?
cat "$work/out"
if ((status != 0)); then
    echo "FAIL: the window's host self test ended with status $status"
    cat "$work/err"
    exit 1
fi
for line in "shown, clicked and closed" "earned its reward" "leaderboard showed 4321" "sharing copied" "Esc paused and P resumed"; do
    grep -q "$line" "$work/out" || { echo "FAIL: the host self test did not report '$line'"; exit 1; }
done
grep -q '^4321 [0-9-]*$' "$work/host/leaderboard.txt" || { echo "FAIL: the leaderboard file lacks the score"; exit 1; }
grep -Eq '^[0-9a-f]{32}$' "$work/host/device-id" || { echo "FAIL: no device id was kept"; exit 1; }
for shot in rewarded_video leaderboard; do
    [[ -s $work/shots/$shot.png ]] || { echo "FAIL: no picture $shot.png"; exit 1; }
done
# TESSARY_SHOTS_OUT keeps the pictures (for docs/screens).
if [[ -n ${TESSARY_SHOTS_OUT:-} ]]; then cp "$work/shots"/*.png "$TESSARY_SHOTS_OUT"/; fi
echo "desktop window: passed"
