# Sourced by the packaging tests. installed_selftest BIN_DIR SOURCE_DIR WORK: the installed
# window's self test under a virtual X server, started from / on a saved board, traced so
# that a file opened under the source tree fails it: the installed game must find its
# content beside itself, as on a machine without the checkout.
installed_selftest() {
    local bin=$1 sources=$2 work=$3
    mkdir -p "$work/data"
    printf 'setting tutorialFinished true\nboard 0 22033322\nboard 1 10000010\n' | (cd / && "$bin/tessary-sim" --data-dir "$work/data") >/dev/null \
        || { echo "FAIL: the installed tessary-sim could not save a board"; return 1; }
    # LeakSanitizer cannot work under a tracer.
    (cd / && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" xvfb-run -a -s "-screen 0 1280x1024x24" \
        strace -f -qq -e trace=open,openat,stat,newfstatat,statx,access,readlink -o "$work/trace" \
        "$bin/tessary" --data-dir "$work/data" --interstitial-ads never --selftest) >"$work/out" 2>"$work/err"
    local status=$?
    if ((status != 0)) || ! grep -q "quit cleanly" "$work/out"; then
        echo "FAIL: the installed game's self test ended with status $status"
        cat "$work/out" "$work/err"
        return 1
    fi
    if grep -q "is missing" "$work/err"; then
        echo "FAIL: the installed game missed content:"
        grep "is missing" "$work/err" | head -5
        return 1
    fi
    if grep -F "\"$sources/" "$work/trace" | grep -vF "\"$work/" | head -5 | grep -q .; then
        echo "FAIL: the installed game looked into the source tree:"
        grep -F "\"$sources/" "$work/trace" | grep -vF "\"$work/" | head -5
        return 1
    fi
    echo "ok: the installed game's self test passed from /, reading nothing of the source tree"
}
