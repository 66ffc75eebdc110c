#!/usr/bin/env bash
# The bot's balance report: every game counted once (a game counted twice shows up as a
# game without moves), the files it writes agree with its summary, one seed gives the same
# report byte for byte, and a move cap that ends a run says so and does not pass as a run.
set -u
source "$(dirname "$0")/lsan-retry.sh"
bot=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for run in a b; do
    retry_lsan_fault "$bot" --seed 3 --games 6 --continues 1 --csv "$work/$run.csv" --json "$work/$run.json" \
        --plot "$work/$run.svg" >"$work/$run.out" 2>/dev/null || fail "run $run exited $?"
done
for f in out csv json svg; do
    cmp -s "$work/a.$f" "$work/b.$f" || fail "two runs with one seed wrote different $f"
done
head -1 "$work/a.out" | grep -q '^games 6 ' || fail "summary: $(head -1 "$work/a.out")"
[ "$(head -1 "$work/a.csv")" = "game,score,moves,waves,combos,explosions,continues,seconds,hard" ] || fail "csv header"
[ "$(tail -n +2 "$work/a.csv" | wc -l)" -eq 6 ] || fail "csv holds $(tail -n +2 "$work/a.csv" | wc -l) games, not 6"
# Numbered 1..6, each with moves played and time passed, and the one continue it took.
awk -F, 'NR > 1 && ($1 != NR - 1 || $3 < 1 || $8 <= 0 || $7 != 1) { print; bad = 1 } END { exit bad }' "$work/a.csv" \
    || fail "a game without moves or time (counted twice?)"
# The summary's scores are those of the games.
mean=$(awk -F, 'NR > 1 { s += $2; n++ } END { printf "%.1f", s / n }' "$work/a.csv")
grep -q "^score  *$mean " "$work/a.out" || fail "mean score $mean is not in the summary: $(grep '^score' "$work/a.out")"
grep -q '"games":6,' "$work/a.json" || fail "json game count"
[ "$(grep -o '"score":' "$work/a.json" | wc -l)" -eq 7 ] || fail "json holds other than 6 games and a summary"
head -1 "$work/a.svg" | grep -q '^<svg ' || fail "plot is no SVG"
# One dot per game in the scatter, besides the two of the legend.
[ "$(grep -c 'r="2.5"' "$work/a.svg")" -eq 6 ] || fail "plot has $(grep -c 'r="2.5"' "$work/a.svg") dots"

# Each game's replay code, one a line, in base64url, the same for one seed; each holds the
# whole game (the bot then moves only once a turn is over), so it is long.
for run in a b; do
    retry_lsan_fault "$bot" --seed 3 --games 6 --continues 1 --replays "$work/replays-$run.txt" --csv "$work/r.csv" \
        >/dev/null 2>&1 || fail "the run with --replays exited $?"
done
cmp -s "$work/replays-a.txt" "$work/replays-b.txt" || fail "two runs with one seed wrote different replays"
[ "$(wc -l <"$work/replays-a.txt")" -eq 6 ] || fail "--replays wrote $(wc -l <"$work/replays-a.txt") lines, not 6"
grep -qvE '^[A-Za-z0-9_-]+$' "$work/replays-a.txt" && fail "a replay line is no code: $(grep -vE '^[A-Za-z0-9_-]+$' "$work/replays-a.txt" | head -1)"
# A code holds at least two characters per move of its game.
paste -d, <(tail -n +2 "$work/r.csv") "$work/replays-a.txt" | awk -F, 'length($NF) < 2 * $3 { print; bad = 1 } END { exit bad }' \
    || fail "a replay shorter than its game"

# A cap reached ends the run with its own status and says which cap it was.
retry_lsan_fault "$bot" --seed 3 --games 50 --max-moves 40 >"$work/cap.out" 2>/dev/null
status=$?
[ $status -eq 3 ] || fail "a run stopped by --max-moves exited $status, not 3"
grep -q "stopped early: --max-moves 40 reached" "$work/cap.out" || fail "the cap did not report itself: $(cat "$work/cap.out")"

for bad in "--games 0" "--games x" "--continues 4" "--max-moves 0" "--json" "--nonsense"; do
    # shellcheck disable=SC2086
    "$bot" $bad >/dev/null 2>&1
    [ $? -eq 2 ] || fail "'$bad' was not refused as usage"
done
# A seed is refused past 32 bits, as the runner refuses it, not taken as another seed.
for seed in 4294967296 -1 18446744073709551616; do
    "$bot" --seed "$seed" --games 1 >/dev/null 2>"$work/err"
    status=$?
    [ $status -eq 2 ] && grep -q "^tessary-bot: --seed takes a whole number from 0 to 4294967295, not '$seed'" "$work/err" ||
        fail "--seed $seed: status $status, $(head -n 1 "$work/err")"
done
# A file that cannot be written (a full disk shows only when it is flushed) is named with why.
if [ -w /dev/full ]; then
    for flag in --json --csv --plot --replays; do
        retry_lsan_fault "$bot" --seed 3 --games 1 "$flag" /dev/full >/dev/null 2>"$work/err"
        status=$?
        [ $status -eq 1 ] && grep -q "^tessary-bot: cannot write /dev/full: No space left on device" "$work/err" ||
            fail "$flag /dev/full: status $status, $(cat "$work/err")"
    done
fi
[ $failed -eq 0 ] && echo "bot report: 6 games counted once, same seed same files, cap reports itself"
exit $failed
