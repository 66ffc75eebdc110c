#!/usr/bin/env bash
# Screenshots from scripts: each tests/screens/NAME.txt runs through tessary-sim in a fresh
# folder, and every picture its `shot` lines write is compared with the reviewed one here.
#   run-screens.sh check  SIM COMPARE DIR   compare (exit 77, skipped, when there is no GL)
#   run-screens.sh update SIM COMPARE DIR   write the pictures into DIR for review
#   run-screens.sh render SIM COMPARE DIR OUT   write the pictures into OUT (docs/screens)
# A script names its seed in a line "# seed: N".
set -u
source "$(dirname "$0")/../lsan-retry.sh"
mode=$1 sim=$(realpath "$2") compare=$(realpath "$3") dir=$(realpath "$4") out=${5:-}
skip=77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0 passed=0
for script in "$dir"/*.txt; do
    name=$(basename "$script" .txt)
    seed=$(sed -n 's/^# seed: *\([0-9]*\).*/\1/p' "$script" | head -n 1)
    rm -rf "${work:?}"/*
    (cd "$work" && retry_lsan_fault "$sim" --seed "${seed:-1}" "$script" >/dev/null 2>"$work/.stderr")
    status=$?
    if ((status != 0)); then
        if grep -q "no GL context" "$work/.stderr"; then
            echo "SKIP screenshots: $(head -n 1 "$work/.stderr")"
            exit $skip
        fi
        echo "FAIL $name: tessary-sim exited with $status"
        cat "$work/.stderr"
        failed=$((failed + 1))
        continue
    fi
    shopt -s nullglob
    pictures=("$work"/*.png)
    shopt -u nullglob
    if ((${#pictures[@]} == 0)); then
        echo "FAIL $name: the script took no shot"
        failed=$((failed + 1))
        continue
    fi
    for picture in "${pictures[@]}"; do
        base=$(basename "$picture")
        case $mode in
            update) cp "$picture" "$dir/$base" && echo "wrote $dir/$base (review it before committing)" ;;
            render) mkdir -p "$out" && cp "$picture" "$out/$base" && echo "wrote $out/$base" ;;
            check)
                if [[ ! -f $dir/$base ]]; then
                    echo "FAIL $name: no reviewed picture $base (run with update and look at it)"
                    failed=$((failed + 1))
                elif report=$("$compare" "$dir/$base" "$picture" 2>&1); then
                    passed=$((passed + 1))
                else
                    echo "FAIL $name: $base: $report"
                    mkdir -p /tmp/tessary-screens && cp "$picture" "/tmp/tessary-screens/$base"
                    echo "     the new picture is /tmp/tessary-screens/$base"
                    failed=$((failed + 1))
                fi
                ;;
            *) echo "run-screens.sh: unknown mode '$mode'" >&2; exit 2 ;;
        esac
    done
done
[[ $mode == check ]] && echo "screens: $passed passed, $failed failed"
((failed == 0))
