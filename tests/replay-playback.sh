#!/usr/bin/env bash
# `tessary-sim --replay CODE` as a process: games played from scripts (moves, undos, a
# continue) give their codes, and the code played back headless ends on that game's board and score and
# records the same code again; altered codes are each refused with one line and status 1.
# Usage: replay-playback.sh RUNNER... (a native runner, or `node build-web/tessary-sim.js`).
set -u
sim=("$@")
failed=0
passed=0
check() {
    if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}
field() {  # field NAME JSON: the field's JSON text
    python3 -c 'import json,sys; print(json.dumps(json.loads(sys.argv[2])[sys.argv[1]]))' "$1" "$2"
}

# Scripted games: two moves, the undo button and one more move; and a board one row from the
# top, a move that ends the game, the continue offer's accept, a move and the undo button.
moves_and_undo='setting tutorialFinished true
setting roundCount 6
board 0 22033300
board 1 10010000
board 2 10000000
board 3 10000000
start
wait 1
drag 1 3 2
wait 3
drag 2 5 2
wait 3
tap btn_back
wait 3
drag 0 0 1
wait 3
dump replay map score'
continue_and_undo='setting tutorialFinished true
setting hasShowedRewarded true
setting roundCount 6
host interstitial_ready 0
board 0 11000000
board 1 11000000
board 2 11000000
board 3 11000000
board 4 11000000
board 5 11000000
board 6 11000000
board 7 11000000
board 8 10000000
start
wait 1
drag 8 0 1
wait 4
tap Button_playad
wait 4
drag 5 1 1
wait 3
tap btn_back
wait 3
dump replay map score continues'

# plays_back NAME SCRIPT: the script's game, then its code played back.
plays_back() {
    local name=$1 played code out status dumped
    played=$("${sim[@]}" --seed 3 <<<"$2" | tail -n 1)
    code=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["replay"])' "$played")
    [ -n "$code" ]
    check "$name: the scripted game has a code: $played" $?
    out=$("${sim[@]}" --replay "$code")
    status=$?
    check "$name: the code plays back: status $status" $status
    [ "$(sed -n 1p <<<"$out")" = "replay: finished, score $(field score "$played")" ]
    check "$name: the finished line first: $(sed -n 1p <<<"$out")" $?
    dumped=$(sed -n 2p <<<"$out")
    [ "$(wc -l <<<"$out")" -eq 2 ]
    check "$name: one line and one dump" $?
    for field_name in map score; do
        [ "$(field "$field_name" "$dumped")" = "$(field "$field_name" "$played")" ]
        check "$name: the played-back $field_name is the game's: $(field "$field_name" "$dumped") against $(field "$field_name" "$played")" $?
    done
    [ "$(field replay "$dumped")" = "\"$code\"" ]
    check "$name: the game played back records the same code" $?
    last_code=$code
}
plays_back "moves and an undo" "$moves_and_undo"
code=$last_code
plays_back "a continue and an undo" "$continue_and_undo"
continued=$("${sim[@]}" --seed 3 <<<"$continue_and_undo" | tail -n 1)
[ "$(field continues "$continued")" = 1 ]
check "the second game took its continue: $(field continues "$continued")" $?

# Altered codes: each refused with one line naming why, status 1, nothing on standard output.
middle=$(( ${#code} / 2 ))
flip=${code:$middle:1}
swap=Q; [ "$flip" = Q ] && swap=R
last=${code: -1}
lastSwap=A; [ "$last" = A ] && lastSwap=B
changed="${code:0:$middle}$swap${code:$((middle + 1))}"
lastChanged="${code:0:$((${#code} - 1))}$lastSwap"
cut="${code:0:$((${#code} - 6))}"
outside="${code:0:$middle}*${code:$((middle + 1))}"
longer="${code}A"
while IFS='|' read -r name altered expect; do
    err=$("${sim[@]}" --replay "$altered" 2>&1 >/dev/null)
    status=$?
    stdout=$("${sim[@]}" --replay "$altered" 2>/dev/null)
    [ "$status" -eq 1 ] && [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q -- "$expect" <<<"$err" && [ -z "$stdout" ]
    check "$name is refused with one line ($expect): status $status, '$err'" $?
done <<EOT
a character changed|$changed|fails its check
the last character changed|$lastChanged|replay code
cut short|$cut|does not decode
a character outside the alphabet|$outside|does not decode
one character more|$longer|does not decode
empty||does not decode
EOT

echo "replay playback: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
