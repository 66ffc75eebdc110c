#!/usr/bin/env bash
# Whole games played by the bot: each seed in bot-fingerprints.txt must print its pinned first
# line (so every machine and build plays the same games), two runs with one seed must be the
# same run, and every seed must play its games to the end (a soak under the sanitizers too).
#   bot-determinism.sh BOT [--update]   (--update rewrites the pinned lines from BOT)
set -u
source "$(dirname "$0")/lsan-retry.sh"
bot=$1
update=${2:-}
pins="$(dirname "$0")/bot-fingerprints.txt"
failed=0
seeds=$(awk '!/^#/ { print $1 }' "$pins")
if [[ $update == --update ]]; then
    header=$(grep '^#' "$pins")
    {
        printf '%s\n' "$header"
        for seed in $seeds; do echo "$seed $("$bot" --seed "$seed" --games 4 | head -n 1)"; done
    } >"$pins.new" && mv "$pins.new" "$pins"
    echo "wrote $pins"
    exit 0
fi
for seed in $seeds; do
    pinned=$(awk -v s="$seed" '$1 == s { sub(/^[^ ]+ /, ""); print }' "$pins")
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
    elif [[ ${first%%$'\n'*} != "$pinned" ]]; then
        echo "FAIL seed $seed: not the pinned games"
        echo "  pinned: $pinned"
        echo "  played: ${first%%$'\n'*}"
        failed=1
    else
        echo "seed $seed: ${first%%$'\n'*}"
    fi
done
exit $failed
