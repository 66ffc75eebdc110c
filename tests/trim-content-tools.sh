#!/usr/bin/env bash
# The web content trimmer stops with one line naming the missing tool and its Debian package,
# instead of quietly leaving the files whole (which made the site too large where the tools
# were not installed). Each tool is hidden in turn: pngquant, ImageMagick and zopflipng by a
# PATH without it (the ones checked before it stand in), fontTools by a module of that name
# earlier on Debian's python3's path that will not import.
#   trim-content-tools.sh TRIM_SCRIPT
set -u
trim=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stage/preload/res/csb" "$work/stage/preload/res/fonts" "$work/bin" "$work/shadow/fontTools"
# Only what the script runs before its checks.
for tool in dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
echo 'raise ImportError("hidden by the test")' >"$work/shadow/fontTools/__init__.py"
# For each later case the tools checked before must be there, whether or not this machine
# has them yet (the web tools are installed after the native tests run): stand-ins, never run.
stand_in() {  # folder, tools...
    local folder=$work/$1; shift
    mkdir -p "$folder"
    for tool in "$@"; do printf '#!/bin/sh\nexit 1\n' >"$folder/$tool"; chmod +x "$folder/$tool"; done
}
stand_in pngquant pngquant
stand_in imagemagick convert-im6.q16 identify-im6.q16 compare-im6.q16
stand_in zopfli zopflipng

failed=0
check() {  # name, expected words..., -- command...
    local name=$1; shift
    local words=()
    while [[ $1 != -- ]]; do words+=("$1"); shift; done
    shift
    "$@" >"$work/out" 2>"$work/err"
    local status=$?
    local lines
    lines=$(wc -l <"$work/err")
    if ((status == 0)) || ((lines != 1)); then
        echo "FAIL $name: expected a failing status and one line on stderr; got status $status and $lines lines:"
        cat "$work/err"
        failed=1
        return
    fi
    for w in "${words[@]}"; do
        if ! grep -q -- "$w" "$work/err"; then
            echo "FAIL $name: the line does not name '$w': $(cat "$work/err")"
            failed=1
            return
        fi
    done
    echo "ok $name: $(cat "$work/err")"
}

check "no pngquant" pngquant "package pngquant" -- env PATH="$work/bin" /bin/bash "$trim" "$work/stage"
check "no ImageMagick" ImageMagick "package imagemagick" -- env PATH="$work/pngquant:$work/bin" /bin/bash "$trim" "$work/stage"
check "no zopflipng" zopflipng "package zopfli" -- env PATH="$work/pngquant:$work/imagemagick:$work/bin" /bin/bash "$trim" "$work/stage"
check "no fontTools" fontTools python3-fonttools -- env PATH="$work/pngquant:$work/imagemagick:$work/zopfli:$PATH" PYTHONPATH="$work/shadow" /bin/bash "$trim" "$work/stage"
exit $failed
