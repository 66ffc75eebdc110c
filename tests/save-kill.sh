#!/usr/bin/env bash
# Kills tessary-sim (SIGKILL, injected by strace) at every rename of the settings file that a
# move's saves make (its turn at rest, then the background), and at every one of a first start, then starts it again on the same
# data folder. The saved game must be exactly the one before the move or the one after it,
# never a mix and never set aside; a first start leaves all of its defaults or none.
# Fails where strace is missing (tools/install-deps.sh installs it); skipped (77) where it
# may not trace.
set -u
source "$(dirname "$0")/lsan-retry.sh"
sim=$(readlink -f "$1")

command -v strace >/dev/null 2>&1 || { echo "save-kill: FAIL: strace is missing (Debian package strace; tools/install-deps.sh installs it)"; exit 1; }
# LeakSanitizer cannot work under a tracer; the traced runs go without it (the check runs
# after them are not traced and keep it).
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq "$@"; }
traced -o /dev/null true 2>/dev/null || { echo "save-kill: SKIPPED, strace cannot trace here"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
run() { retry_lsan_fault "$sim" --seed 5 "$@"; }  # the runner, untraced

# The renames of the settings file in an strace log, one syscall name a line.
renames() { grep -oE '^[0-9]+ +rename(at2?)?\(' "$1" | sed -E 's/^[0-9]+ +//; s/\($//'; }
# Runs script $2 on a throwaway copy of folder $1 and lists its renames in renames.txt.
trace_renames() {
    rm -rf counted && cp -r "$1" counted
    traced -o trace.txt -e trace=rename,renameat,renameat2 "$sim" --seed 5 --data-dir counted "$2" >/dev/null 2>&1
    renames trace.txt >renames.txt
}
# Runs script $2 on folder $1 under strace, killed at rename number $3; true if it was killed.
killed_at() {
    traced -o /dev/null -e "inject=$syscall:signal=KILL:when=$3" "$sim" --seed 5 --data-dir "$1" "$2" >/dev/null 2>&1
    (($? == 128 + 9))
}
no_set_aside() {
    local aside
    aside=$(ls "$1" | grep -F '.corrupt-')
    [[ -z $aside ]] || fail "$2: the settings file was set aside ($aside)"
}

# --- a background save ---------------------------------------------------------------------
# A saved game to resume; the move clears a row (score 40 to 48) and pushes rows in, so
# almost every one of the 80 board keys changes.
cat >setup.txt <<'EOF'
setting tutorialFinished true
setting hasOpen true
setting roundCount 4
setting savedScore 40
setting highScore 45
board 0 33302211
board 1 10004444
board 2 22000000
EOF
cat >move.txt <<'EOF'
start
preview 31 31 31 0 41 41 41 41
drag 1 0 3.2
wait 2
EOF
{ cat move.txt; echo "background 1"; } >save.txt
printf 'start\ndump map score\n' >check.txt

run --data-dir base setup.txt >/dev/null || { echo "FAIL: the setup script did not run"; exit 1; }
cp -r base clean && before=$(run --data-dir clean check.txt)
rm -rf clean && cp -r base clean && run --data-dir clean save.txt >/dev/null && after=$(run --data-dir clean check.txt)
[[ $before != "$after" ]] || { echo "FAIL: the move changed nothing that is saved: $before"; exit 1; }

# The game saves when the move's turn comes to rest and again when it goes to the
# background: every rename after the start is a kill point.
printf 'start\n' >start.txt
trace_renames base start.txt
first=$(($(wc -l <renames.txt) + 1))
trace_renames base move.txt
moved=$(wc -l <renames.txt)
trace_renames base save.txt
last=$(wc -l <renames.txt)
# Injections are counted per syscall: the store has to use one.
syscall=$(sort -u renames.txt)
[[ $(wc -w <<<"$syscall") -eq 1 ]] || { echo "FAIL: renames through '$syscall', expected one syscall"; exit 1; }
((moved >= first)) || { echo "FAIL: the turn at rest saved nothing"; exit 1; }
echo "save-kill: the move and the background save make $((last - first + 1)) rename(s) ($syscall $first..$last)"

for ((n = first; n <= last; n++)); do
    rm -rf killed && cp -r base killed
    killed_at killed save.txt "$n" || { fail "rename $n: the runner was not killed there"; continue; }
    resumed=$(run --data-dir killed check.txt)
    if [[ $resumed != "$before" && $resumed != "$after" ]]; then
        fail "killed at rename $n, the next start resumed a game that was never played:"
        echo "  before:  $before"
        echo "  after:   $after"
        echo "  resumed: $resumed"
    fi
    no_set_aside killed "killed at rename $n"
done

# --- a first start -------------------------------------------------------------------------
# Its defaults are one change: "hasOpen" is never stored without the items, the music switch
# and the day of the first start.
printf 'start\nwait 0.1\n' >first.txt
mkdir -p empty
trace_renames empty first.txt
last=$(wc -l <renames.txt)
syscall=$(sort -u renames.txt)
((last >= 1)) || { echo "FAIL: a first start renamed nothing"; exit 1; }
for ((n = 1; n <= last; n++)); do
    rm -rf killed && cp -r empty killed
    killed_at killed first.txt "$n" || { fail "first start, rename $n: the runner was not killed there"; continue; }
    file=killed/settings.txt
    if [[ -f $file ]] && grep -qx 'bool hasOpen true' "$file"; then
        for line in 'int item_return 3' 'int item_tip 3' 'bool isMute_music true'; do
            grep -qx "$line" "$file" || fail "first start killed at rename $n: 'hasOpen' stored without '$line'"
        done
        grep -qE '^int firstOpenDay [1-9][0-9]*$' "$file" || fail "first start killed at rename $n: no first-open day"
    fi
    no_set_aside killed "first start killed at rename $n"
done

((failures == 0)) || { echo "save-kill: $failures failure(s)"; exit 1; }
echo "save-kill: every kill left the game as it was before or after"
