#!/usr/bin/env bash
# Where no GL context can be made (here: SDL pointed at an EGL library that is not there),
# `shot` must fail with status 1 and a message saying so, never crash or write a picture.
#   shot-without-gl.sh SIM
set -u
sim=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'start\nshot %s/x.png\n' "$work" | SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 "$sim" >/dev/null 2>"$work/err"
status=$?
cat "$work/err"
((status == 1)) || { echo "FAIL: status $status, expected 1"; exit 1; }
grep -q "^tessary-sim: line 2: shot: cannot render: no GL context" "$work/err" || { echo "FAIL: no clear message"; exit 1; }
[[ ! -e $work/x.png ]] || { echo "FAIL: a picture was written"; exit 1; }
echo "shot without GL: passed"
