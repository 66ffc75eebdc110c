#!/usr/bin/env bash
# The runner as a process: it runs each line before reading the next (so it works typed in
# and never holds an endless script), makes its temporary data folder only when none is
# given and removes it also when interrupted, ends with one line on a script it cannot read,
# and `shot` never writes through a link or over a file that is not a PNG.
set -u
source "$(dirname "$0")/lsan-retry.sh"
sim=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
failed=0
passed=0
# check NAME CONDITION-STATUS. A NAME that runs a command ($(cat ...)) resets $?, so such
# checks take the condition's status into `ok` first.
check() {
    if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}

# An endless script stops at its first bad line, at once (start twice is refused).
out=$(timeout -s KILL 20 "$sim" - < <(yes start) 2>&1 >/dev/null; echo "exit $?")
grep -q "line 2:" <<<"$out" && grep -q "exit 2" <<<"$out"
check "an endless script ends at its first bad line: $out" $?

# A line without end is a bad line as soon as it passes 64 KiB, not when a newline comes.
out=$(timeout -s KILL 20 "$sim" /dev/zero 2>&1 >/dev/null; echo "exit $?")
grep -q "line 1: longer than 65536 bytes" <<<"$out" && grep -q "exit 2" <<<"$out"
check "a script without a newline ends at the limit: $out" $?

# A script that cannot be read is one line and status 1, and leaves no temporary folder:
# a folder named or on standard input, or standard input that cannot be read at all.
mkdir -p "$work/script-folder"
for how in named stdin write-only; do
    case $how in
        named) "$sim" "$work/script-folder" >"$work/out" 2>"$work/err" ;;
        stdin) "$sim" - <"$work/script-folder" >"$work/out" 2>"$work/err" ;;
        write-only) "$sim" - 0>>"$work/write-only" >"$work/out" 2>"$work/err" ;;
    esac
    status=$?
    [ $status -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^tessary-sim: .*script" "$work/err" &&
        [ ! -s "$work/out" ] && [ -z "$(ls "$TMPDIR")" ]
    ok=$?
    check "an unreadable script ($how): status $status, $(cat "$work/err")" $ok
done

# Lines are answered as they come: the dump of line 2 arrives before line 3 is written.
fifo="$work/in"
mkfifo "$fifo"
"$sim" "$fifo" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$fifo"
printf 'setting tutorialFinished true\nstart\ndump state\n' >&3
for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.1; done
grep -q '"state":6' "$work/out"
check "a dump is printed before the script ends" $?
# (A runner that waits for the whole script would be stuck here; the end of input frees it.)
printf 'wait 0x10\n' >&3
exec 3>&-
wait $pid
status=$?
[ $status -eq 2 ] && grep -q "line 4: wait takes seconds" "$work/err"
ok=$?
check "hex is no number (status $status: $(cat "$work/err"))" $ok

# A temporary data folder only without --data-dir, and gone after SIGTERM or Ctrl-C.
mkdir -p "$work/data"
printf 'start\n' | "$sim" --data-dir "$work/data" - >/dev/null 2>&1
[ -z "$(ls "$TMPDIR")" ] && [ -f "$work/data/settings.txt" ]
check "no temporary folder with --data-dir" $?
for sig in TERM INT; do
    mkfifo "$work/in-$sig"
    "$sim" "$work/in-$sig" >/dev/null 2>&1 &
    pid=$!
    exec 3>"$work/in-$sig"
    printf 'start\nbackground 1\n' >&3
    for _ in $(seq 100); do [ -n "$(ls "$TMPDIR")" ] && [ -n "$(ls "$TMPDIR"/*/ 2>/dev/null)" ] && break; sleep 0.1; done
    made=$(ls "$TMPDIR")
    kill -s $sig $pid
    wait $pid 2>/dev/null
    exec 3>&-
    [ -n "$made" ] && [ -z "$(ls "$TMPDIR")" ]
    check "SIG$sig removes the temporary folder ($made)" $?
done

# A layout that is there but does not parse says so with the parser's line, through the
# runner's own: the content is the game's, linked, with loading.csb replaced.
source_res=$(cd "$(dirname "$0")/../res" && pwd)
mkdir -p "$work/content/res/csb"
for f in "$source_res"/*; do [ "$(basename "$f")" = csb ] || ln -s "$f" "$work/content/res/"; done
for f in "$source_res"/csb/*; do ln -s "$f" "$work/content/res/csb/"; done
rm "$work/content/res/csb/loading.csb"
printf '{\n  "version": 1,\n  "root": {"name": "loading",}\n}\n' >"$work/content/res/csb/loading.csb"
(cd "$work/content" && printf 'start\n' | TESSARY_CONTENT_DIR="$work/content" "$sim" - >/dev/null 2>"$work/err")
status=$?
[ $status -eq 1 ] && grep -q '^tessary-sim: line 1: the game cannot start: "res/csb/loading.csb" does not parse: line 3, column' "$work/err"
ok=$?
check "a layout that does not parse is named with the parser's line (status $status: $(cat "$work/err"))" $ok

# `shot` replaces a regular file in one step and refuses a planted link or a device.
cd "$work" || exit 1
echo "keep" >"$work/victim"
ln -s "$work/victim" "$work/link.png"
printf 'start\nshot link.png\n' | "$sim" - >/dev/null 2>"$work/err"
status=$?
[ "$(cat "$work/victim")" = "keep" ] && [ -L "$work/link.png" ] && [ $status -ne 0 ]
check "shot does not write through a link (status $status)" $?
ln -s "$work/victim" "$work/.planted.png.tmp"
ln -s "$work/victim" "$work/planted.png.tmp"
printf 'start\nshot planted.png\n' | "$sim" - >/dev/null 2>"$work/err"
status=$?
[ "$(cat "$work/victim")" = "keep" ] && { [ $status -eq 0 ] || grep -q "cannot render" "$work/err"; } && [ -z "$(ls "$work"/.planted.png.?????? 2>/dev/null)" ]
ok=$?
check "shot's temporary is private (status $status: $(cat "$work/err"))" $ok
printf 'start\nshot /dev/null\n' | "$sim" - >/dev/null 2>"$work/err"
status=$?
[ -c /dev/null ] && [ $status -eq 2 ]
check "shot refuses a device (status $status)" $?

# A shared script must not destroy the reader's files: `shot` replaces only a PNG, and any
# other file at its path makes the line a bad one, with the reason, before anything is drawn.
echo "my notes" >"$work/notes.txt"
: >"$work/empty.png"
for target in notes.txt empty.png; do
    before=$(cat "$work/$target")
    printf 'start\nshot %s\n' "$target" | "$sim" - >/dev/null 2>"$work/err"
    status=$?
    [ $status -eq 2 ] && [ "$(cat "$work/$target")" = "$before" ] && grep -q "line 2: shot: '$target' exists and is not a PNG" "$work/err"
    ok=$?
    check "shot leaves $target as it was (status $status: $(cat "$work/err"))" $ok
done

echo "sim edges: $passed passed, $failed failed"
((failed == 0))
