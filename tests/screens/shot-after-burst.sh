#!/usr/bin/env bash
# The runner moves particles only for scripts that take a shot, deciding from the whole file;
# a script on standard input always moves them. A shot after a clearing wave's burst must be
# the same picture both ways. Skipped (77) where no GL context can be made.
#   shot-after-burst.sh SIM COMPARE SCRIPT
set -u
source "$(dirname "$0")/../lsan-retry.sh"
sim=$(realpath "$1") compare=$(realpath "$2") script=$(realpath "$3")
seed=$(sed -n 's/^# seed: *\([0-9]*\).*/\1/p' "$script" | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/file" "$work/pipe"
(cd "$work/file" && retry_lsan_fault "$sim" --seed "${seed:-1}" "$script" >/dev/null 2>"$work/file.err")
status=$?
if ((status != 0)); then
    grep -q "no GL context" "$work/file.err" && { echo "SKIP: $(head -n 1 "$work/file.err")"; exit 77; }
    echo "FAIL: the script as a file exited with $status"; cat "$work/file.err"; exit 1
fi
from_pipe() { "$sim" --seed "${seed:-1}" - <"$script"; }
(cd "$work/pipe" && retry_lsan_fault from_pipe >/dev/null 2>"$work/pipe.err") ||
    { echo "FAIL: the script on standard input failed"; cat "$work/pipe.err"; exit 1; }
shopt -s nullglob
pictures=("$work"/file/*.png)
((${#pictures[@]} > 0)) || { echo "FAIL: the script took no shot"; exit 1; }
for picture in "${pictures[@]}"; do
    base=$(basename "$picture")
    report=$("$compare" "$work/pipe/$base" "$picture" 2>&1) || { echo "FAIL $base: $report"; exit 1; }
done
echo "shot after a burst: the same picture from a file and from a pipe"
