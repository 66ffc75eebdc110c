#!/usr/bin/env bash
# The web's trimmed content must look as the full content does: every screenshot script of
# tests/screens is drawn natively from the trimmed files and compared with the reviewed
# picture, with the same tolerance. Exit 77 (skipped) where no GL context can be made.
#   trimmed-screens.sh SIM COMPARE SCREENS_DIR TRIMMED_RES_DIR
set -u
sim=$(realpath "$1") compare=$(realpath "$2") dir=$(realpath "$3") trimmed=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 passed=0
for script in "$dir"/*.txt; do
    name=$(basename "$script" .txt)
    seed=$(sed -n 's/^# seed: *\([0-9]*\).*/\1/p' "$script" | head -n 1)
    rm -rf "${work:?}"/* && ln -s "$trimmed" "$work/res"  # the runner reads ./res when there is one
    if ! (cd "$work" && "$sim" --seed "${seed:-1}" "$script" >/dev/null 2>"$work/stderr"); then
        grep -q "no GL context" "$work/stderr" && { echo "SKIP: $(head -n 1 "$work/stderr")"; exit 77; }
        echo "FAIL $name: $(cat "$work/stderr")"
        failed=$((failed + 1))
        continue
    fi
    for picture in "$work"/*.png; do
        base=$(basename "$picture")
        if report=$("$compare" "$dir/$base" "$picture" 2>&1); then
            passed=$((passed + 1))
        else
            echo "FAIL $name: $base drawn from the trimmed content: $report"
            mkdir -p /tmp/tessary-trimmed && cp "$picture" "/tmp/tessary-trimmed/$base"
            failed=$((failed + 1))
        fi
    done
done
echo "trimmed content: $passed pictures as reviewed, $failed differ"
((failed == 0))
