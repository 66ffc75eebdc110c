#!/usr/bin/env bash
# Runs every scenario script through tessary-sim and compares the output exactly with the
# reviewed expectation beside it. A script names its seed in a line "# seed: N".
# With --update, writes the expectations instead (review every change before committing).
# The runner is a command of one or more words, e.g. build/tessary-sim or
# "node build-web/tessary-sim.js": both builds must print the same.
set -u
source "$(dirname "$0")/lsan-retry.sh"
read -ra sim <<<"$1"
dir=$2
update=${3:-}

result() {  # script -> what the run printed, its stderr and its exit status
    local script=$1 seed
    seed=$(sed -n 's/^# seed: *\([0-9]*\).*/\1/p' "$script" | head -n 1)
    local out err status
    err=$(mktemp)
    out=$(retry_lsan_fault "${sim[@]}" --seed "${seed:-1}" "$script" 2>"$err")
    status=$?
    printf '%s\n' "$out"
    if [[ -s $err ]]; then
        echo "--- stderr"
        cat "$err"
    fi
    echo "--- exit $status"
    rm -f "$err"
}

failed=0 passed=0
for script in "$dir"/*.txt; do
    name=$(basename "$script" .txt)
    expected="$dir/$name.expected"
    if [[ $update == --update ]]; then
        result "$script" >"$expected"
        echo "wrote $expected"
        continue
    fi
    if [[ ! -f $expected ]]; then
        echo "FAIL $name: no $name.expected (run with --update and review it)"
        failed=$((failed + 1))
        continue
    fi
    if diff -u "$expected" <(result "$script") >"/tmp/scenario-$name.diff" 2>&1; then
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        head -n 40 "/tmp/scenario-$name.diff"
        failed=$((failed + 1))
    fi
    rm -f "/tmp/scenario-$name.diff"
done
echo "scenarios: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
