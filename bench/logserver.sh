#!/usr/bin/env bash
# The record server's records a second (SQLite, PostgreSQL) while four clients poll /report,
# and the /report time on a generated store of 3 M records (kept in BUILD_DIR/bench-logserver
# for the next run). Prints one JSON line a measure.
#   logserver.sh BUILD_DIR   (LOGSERVER_BENCH_RECORDS, default 3000000)
set -eu
bench=$1/tessary-logserver-bench
[[ -x $bench ]] || { echo "logserver.sh: no $bench (build it first)" >&2; exit 1; }
exec "$bench" "$1/bench-logserver" "${LOGSERVER_BENCH_RECORDS:-3000000}"
