#!/usr/bin/env bash
# Feeds tessary-sim many random scripts, well formed and not, and checks that every run ends
# with a status of its own (0, 1 or 2), never a crash or a sanitizer abort.
set -u
sim=$1
runs=${2:-150}
RANDOM=20261223
words=(setting board preview host start wait drag hold touch move release dump tap net shot jump "" "#")
args=(0 1 2 3 7 8 9 10 -1 -3 0.5 -0.5 2.75 100 -100 1e5 abc 33302211 22033322 44444444 true false 1.5e300
      nan inf 131 999 rewarded_ready platform android 0.0166667 -0 9999999)
crashes=0
for ((run = 0; run < runs; run++)); do
    script=$(mktemp)
    echo "start" >"$script"
    for ((line = 0; line < 30; line++)); do
        w=${words[RANDOM % ${#words[@]}]}
        n=$((RANDOM % 9))
        l="$w"
        for ((k = 0; k < n; k++)); do l+=" ${args[RANDOM % ${#args[@]}]}"; done
        [[ $w == wait ]] && l="wait 0.$((RANDOM % 10))"
        echo "$l" >>"$script"
    done
    "$sim" --seed "$run" "$script" >/dev/null 2>"$script.err"
    status=$?
    if ((status > 2)); then
        echo "FAIL: exit $status on this script:"
        cat "$script"
        tail -n 20 "$script.err"
        crashes=$((crashes + 1))
    fi
    rm -f "$script" "$script.err"
done
echo "robustness: $((runs - crashes)) passed, $crashes failed"
((crashes == 0))
