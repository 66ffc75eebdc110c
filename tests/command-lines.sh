#!/usr/bin/env bash
# Every program's command line behaves as a Linux program's: --version prints the build's
# version, --help the usage, `--opt=value` is `--opt value`, and a bad option or a missing
# value is answered with the usage and status 2.
#   command-lines.sh VERSION NAME=COMMAND...
# COMMAND is one or more words ("node build-web/tessary-sim.js"); NAME is the program's own
# name, which its messages start with.
set -u
version=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'setting tutorialFinished true\nstart\ndump preview\n' >"$work/script.txt"
script=$work/script.txt

# NAME | ARGS with --opt=value | the same with --opt value | ARGS that must print otherwise,
# so the value is seen to be taken | an option that takes a value ("" where there is none) |
# a value refused | the line that refuses it
table=(
    "tessary-sim|--seed=5 $script|--seed 5 $script|--seed=6 $script|--seed|--seed=4294967296|--seed takes a whole number from 0 to 4294967295, not '4294967296'"
    "tessary-bot|--games=1 --seed=2|--games 1 --seed 2|--games=1 --seed=3|--games|--seed=4294967296|--seed takes a whole number from 0 to 4294967295, not '4294967296'"
    "tessary|--ad-seconds=0.1|--ad-seconds 0.1|--ad-seconds=0.2|--ad-seconds|--rewarded-ads=often|--rewarded-ads must be always, never or alternate, not 'often'"
    "tessary-demo||||||"
)

failed=0 passed=0
check() {  # check WHAT STATUS-OF-THE-CONDITION
    if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}
# run WORDS...: stdout to $work/out, stderr to $work/err (the bot's rate line left out,
# as it changes from run to run), the status to $status.
run() {
    "$@" >"$work/out" 2>"$work/err.raw" </dev/null
    status=$?
    grep -v "games a minute" "$work/err.raw" >"$work/err"
}

for program in "$@"; do
    name=${program%%=*}
    read -ra command <<<"${program#*=}"
    row=
    for r in "${table[@]}"; do [[ ${r%%|*} == "$name" ]] && row=$r; done
    [[ -n $row ]] || { echo "FAIL: no row for $name"; failed=$((failed + 1)); continue; }
    IFS='|' read -r _ with_equals with_space otherwise value_option refused refusal <<<"$row"

    run "${command[@]}" --version
    [ $status -eq 0 ] && [ "$(cat "$work/out")" = "$name $version" ] && [ ! -s "$work/err" ]
    ok=$?
    check "$name --version: status $status, '$(cat "$work/out")'" $ok

    run "${command[@]}" --help
    [ $status -eq 0 ] && head -n 1 "$work/out" | grep -q "^usage: $name" && grep -q -- "--version" "$work/out" &&
        grep -q -- "-h, --help" "$work/out" && [ ! -s "$work/err" ]
    ok=$?
    check "$name --help: status $status, $(head -n 1 "$work/out")" $ok

    for bad in --no-such-option -Q "--help=yes"; do
        run "${command[@]}" $bad
        [ $status -eq 2 ] && head -n 1 "$work/err" | grep -q "^$name: .*'${bad%%=*}'" &&
            sed -n 2p "$work/err" | grep -q "^usage: $name" && [ ! -s "$work/out" ]
        ok=$?
        check "$name $bad: status $status, $(head -n 1 "$work/err")" $ok
    done

    if [[ -n $value_option ]]; then
        run "${command[@]}" "$value_option"
        [ $status -eq 2 ] && head -n 1 "$work/err" | grep -q "^$name: option '$value_option' needs a value" &&
            sed -n 2p "$work/err" | grep -q "^usage: $name"
        ok=$?
        check "$name $value_option without a value: status $status, $(head -n 1 "$work/err")" $ok

        run "${command[@]}" "$refused"
        [ $status -eq 2 ] && [ "$(head -n 1 "$work/err")" = "$name: $refusal" ] && sed -n 2p "$work/err" | grep -q "^usage: $name"
        ok=$?
        check "$name $refused: status $status, $(head -n 1 "$work/err")" $ok

        # shellcheck disable=SC2086
        run "${command[@]}" $with_equals
        cat "$work/out" "$work/err" >"$work/equals"
        equals_status=$status
        # shellcheck disable=SC2086
        run "${command[@]}" $with_space
        cat "$work/out" "$work/err" >"$work/space"
        cmp -s "$work/equals" "$work/space" && [ $status -eq $equals_status ]
        ok=$?
        check "$name $with_equals is $with_space (status $equals_status and $status)" $ok
        # shellcheck disable=SC2086
        run "${command[@]}" $otherwise
        cat "$work/out" "$work/err" >"$work/otherwise"
        ! cmp -s "$work/equals" "$work/otherwise"
        check "$name $with_equals prints otherwise than $otherwise: the value is taken" $?
    else
        run "${command[@]}" an-operand
        [ $status -eq 2 ] && head -n 1 "$work/err" | grep -q "^$name: unexpected argument 'an-operand'"
        ok=$?
        check "$name takes no operand: status $status, $(head -n 1 "$work/err")" $ok
    fi
done
echo "command lines: $passed passed, $failed failed"
((failed == 0))
