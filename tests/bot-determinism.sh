#!/usr/bin/env bash
# Whole games played by the bot: two runs with one seed must be the same run, and a few
# seeds must all play their games to the end (a soak under the sanitizers too).
set -u
source "$(dirname "$0")/lsan-retry.sh"
bot=$1
failed=0
for seed in 1 7 42; do
    first=$(retry_lsan_fault "$bot" --seed "$seed" --games 4) || { echo "FAIL seed $seed: exit $?"; failed=1; continue; }
    second=$(retry_lsan_fault "$bot" --seed "$seed" --games 4) || { echo "FAIL seed $seed: exit $?"; failed=1; continue; }
    if [[ $first != "$second" ]]; then
        echo "FAIL seed $seed: two runs differ"
        echo "  $first"
        echo "  $second"
        failed=1
    elif [[ $first != "games 4 "* ]]; then
        echo "FAIL seed $seed: did not finish its games: $first"
        failed=1
    else
        echo "seed $seed: ${first%%$'\n'*}"
    fi
done
exit $failed
