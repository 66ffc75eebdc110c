# Sourced by the test scripts. LeakSanitizer's stop-the-world tracer sometimes crashes at
# process exit ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"), a
# known fault of the sanitizer under load, not a leak. Such a run is made once more; a real
# leak report ("detected memory leaks") or any other failure still counts.
retry_lsan_fault() {
    local out err status
    out=$(mktemp)
    err=$(mktemp)
    "$@" >"$out" 2>"$err"
    status=$?
    if ((status != 0)) && grep -q "LeakSanitizer has encountered a fatal error" "$err"; then
        "$@" >"$out" 2>"$err"
        status=$?
    fi
    cat "$out"
    cat "$err" >&2
    rm -f "$out" "$err"
    return $status
}
