#!/usr/bin/env bash
# The saved game across runs of the runner on one data folder. The runner ends without
# going to the background, as a crash or a kill would: what the next start finds is what
# the game saved by itself (each turn at rest, a final game end). And one runner at a time
# on a folder.
set -u
source "$(dirname "$0")/lsan-retry.sh"
sim=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
passed=0
check() {  # check NAME CONDITION-STATUS
    if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}
run() { retry_lsan_fault "$sim" --seed "$@"; }
# The value of one field in a dump line (blocks by place, not list order): field NAME < line
field() {
    /usr/bin/python3 -c '
import json, sys
value = json.loads(sys.stdin.read())[sys.argv[1]]
if sys.argv[1] == "blocks": value = sorted(value, key=lambda b: (b["row"], b["col"]))
print(json.dumps(value))' "$1"
}
# The fields that make the game one resumes.
game() { for f in map score blocks preview busy; do field $f <<<"$1"; done; }

# --- a turn at rest is saved, with its look ------------------------------------------------
# A break block comes in and a move is made; the runner then ends. The next start resumes the
# board, the score, each block's colour and break mark, and the preview row as they were.
cat >play.txt <<'EOF'
setting tutorialFinished true
setting roundCount 4
board 0 11000000
board 1 11000000
board 2 11000000
start
wait 0.5
preview 131 131 131 0 21 21 21 21
drag 2 1 3
wait 5
dump map score blocks preview busy
EOF
printf 'start\ndump map score blocks preview busy\n' >resume.txt
mkdir rest
left=$(run 2 --data-dir rest play.txt)
resumed=$(run 3 --data-dir rest resume.txt)
[[ -n $left && $(game "$left") == "$(game "$resumed")" ]]
check "the next start resumes the game left at rest
  left:    $left
  resumed: $resumed" $?
grep -q '"break":true' <<<"$left"
check "the game left holds a break block to resume: $left" $?

# A file from before looks and the preview were kept reads as it always did: the board and
# score resume, colours are dealt again.
mkdir old
sed -i '/^int savedlook\|^int savedpreview/d' rest/settings.txt
cp rest/settings.txt old/
plain=$(run 3 --data-dir old resume.txt)
[[ $(field map <<<"$plain") == "$(field map <<<"$left")" && $(field score <<<"$plain") == "$(field score <<<"$left")" ]]
check "a saved game without looks resumes its board and score: $plain" $?

# --- a kill on the result screen -----------------------------------------------------------
# No video ready: the full board ends the game for good at once. The next start is a new
# game: no second game over, no second record of it.
cat >over.txt <<'EOF'
setting tutorialFinished true
setting hasOpen true
setting roundCount 4
setting savedScore 60
setting highScore 80
host rewarded_ready 0
board 0 11000000
board 1 11000000
board 2 11000000
board 3 11000000
board 4 11000000
board 5 11000000
board 6 11000000
board 7 11000000
board 8 11000000
board 9 11000000
start
wait 6
dump state http
EOF
printf 'start\ndump state score\nwait 2\ndump state http settings\n' >next.txt
mkdir over
ended=$(run 4 --data-dir over over.txt)
next=$(run 4 --data-dir over next.txt)
[[ $(field state <<<"$ended") == 7 ]] && grep -q 'DieLog' <<<"$ended"
check "the first run ends the game: $ended" $?
first=$(head -n 1 <<<"$next")
[[ $(field state <<<"$first") == 6 && $(field score <<<"$first") == 0 && $(field state <<<"${next##*$'\n'}") == 6 ]]
check "the next start is a new game: $first" $?
! grep -q 'DieLog' <<<"$next"
check "the next start sends no second game-over record" $?
grep -q '"gameoverCount":1,' <<<"$next"
check "the game over is counted once" $?

# --- saves that fail ----------------------------------------------------------------------
# The data folder cannot be made (a file stands where it would be): the player is told once
# in the run, and the log names the failure once, however many saves meet it.
touch blocker
cat >fail.txt <<'EOF'
setting tutorialFinished true
board 0 11000000
start
wait 1
dump alerts log
drag 0 1 3
wait 3
background 1
dump alerts log
EOF
failing=$(run 1 --data-dir blocker/data fail.txt 2>/dev/null)
notices=$(while read -r line; do field alerts <<<"$line"; done <<<"$failing")
[[ $notices == $'["Progress can\'t be saved: Not a directory"]\n[]' ]]
check "one notice in the run: '$notices'" $?
[[ $(grep -o 'could not save' <<<"$failing" | wc -l) -eq 1 ]]
check "the failure is logged once: $(grep -o 'settings: could not save[^"]*' <<<"$failing")" $?

# --- one process per data folder ----------------------------------------------------------
# A runner holds the folder while it runs (here waiting for its script on a FIFO); a second
# one on the same folder says so in one line and exits 1, and once the first has gone the
# folder is free again.
mkdir held
mkfifo held.in
"$sim" --data-dir held held.in >/dev/null 2>&1 &
holder=$!
exec 3>held.in
printf 'start\n' >&3
for _ in $(seq 100); do [[ -e held/settings.lock && -s held/settings.txt ]] && break; sleep 0.1; done
"$sim" --data-dir held - </dev/null >/dev/null 2>second.err
status=$?
[[ $status -eq 1 && $(wc -l <second.err) -eq 1 ]] && grep -q "already running with the data folder held" second.err
check "a second runner on a held folder exits 1 with one line (status $status): $(cat second.err)" $?
exec 3>&-
wait $holder
printf 'start\n' | "$sim" --data-dir held - >/dev/null 2>&1
check "the folder is free once its runner has ended" $?

echo "saved-game: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
