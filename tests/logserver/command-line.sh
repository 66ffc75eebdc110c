#!/usr/bin/env bash
# tessary-logserver's command line: --version, --help, bad invocations (usage, exit 2), a
# PostgreSQL password refused on the command line and in the environment, configuration
# from the environment, /healthz and the access log, --keep-days at start, the leaderboard.
#   command-line.sh SERVER VERSION
set -u
server=$(readlink -f "$1")
version=$2
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

out=$("$server" --version) && [ "$out" = "tessary-logserver $version" ] || fail "--version printed '$out'"
out=$("$server" --help) && [[ $out == usage:* ]] || fail "--help printed '$out'"

# Each: the arguments, then what stderr must hold.
while IFS='|' read -r args expected; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    TESSARY_LOGSERVER_DB="$work/none.sqlite" "$server" $args >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 2 ] || fail "'$args' exited $status, not 2"
    grep -q -- "$expected" "$work/err" || fail "'$args' said '$(cat "$work/err")', not '$expected'"
    [ -s "$work/out" ] && fail "'$args' wrote to stdout"
done <<'CASES'
--bogus|usage:
--listen|usage:
extra-word|usage:
report --listen 127.0.0.1:1|usage:
report --keep-days 3|usage:
list --days 3|usage:
--days 3|usage:
--keep-days 0|--keep-days takes a number of days from 1
--keep-days x|--keep-days takes a number of days from 1
--listen nocolon|--listen takes HOST:PORT
--listen 127.0.0.1:65536|--listen takes HOST:PORT
--db postgresql://tessary:secret@localhost/records|put it in ~/.pgpass
--db postgresql:///records?password=secret|put it in ~/.pgpass
report --web-url https://tessary.app/|usage:
leaderboard --days 3|usage:
leaderboard --listen 127.0.0.1:1|usage:
--web-url javascript:alert(1)|--web-url takes an http:// or https:// address
leaderboard --web-url ftp://x/|--web-url takes an http:// or https:// address
CASES
TESSARY_LOGSERVER_DB='postgresql://u:secret@/x' "$server" list >/dev/null 2>"$work/err"
[ $? -eq 2 ] && grep -q "TESSARY_LOGSERVER_DB holds a password" "$work/err" || fail "a password in TESSARY_LOGSERVER_DB: $(cat "$work/err")"
grep -q secret "$work/err" && fail "the password was printed"

# Where to listen and the store, from the environment only.
TESSARY_LOGSERVER_LISTEN=127.0.0.1:0 TESSARY_LOGSERVER_DB="$work/records.sqlite" "$server" --keep-days 30 \
    >"$work/server.out" 2>"$work/server.err" &
pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -n 's|^tessary-logserver: listening on http://127.0.0.1:\([0-9]*\) .*|\1|p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
if [ -z "$port" ]; then
    fail "the server did not start: $(cat "$work/server.err")"
else
    get() {  # get TARGET: the whole answer (HTTP/1.0, so the server closes after it)
        exec 5<>"/dev/tcp/127.0.0.1/$port"
        printf 'GET %s HTTP/1.0\r\n\r\n' "$1" >&5
        timeout 5 cat <&5
        exec 5<&-
    }
    answer=$(get /healthz)
    [[ $answer == "HTTP/1.1 200 OK"* ]] || fail "/healthz: $answer"
    grep -q "ok: SQLite $work/records.sqlite" <<<"$answer" || fail "/healthz body: $answer"
    answer=$(get "/DieLog.php?virtual_device_id=secret-device&app_type=22&die_score=7&open_time=1&version=1&round_time=2")
    [[ $answer == "HTTP/1.1 200 OK"* ]] || fail "a record: $answer"
    sleep 0.2
    grep -q '^{"time":"[0-9T:.-]*Z","method":"GET","path":"/DieLog.php","status":200,"us":[0-9]*}$' "$work/server.err" ||
        fail "no access log line for the record: $(cat "$work/server.err")"
    grep -q secret "$work/server.err" && fail "the access log holds the device id"
    grep -q "deleted the records from before" "$work/server.err" || fail "--keep-days did not run at start"
    [ "$("$server" list --db "$work/records.sqlite" | wc -l)" -eq 1 ] || fail "the fresh record was not kept"
    answer=$(get /leaderboard)
    [[ $answer == "HTTP/1.1 200 OK"* ]] && grep -q "No verified scores yet." <<<"$answer" || fail "/leaderboard: $answer"
    out=$("$server" leaderboard --db "$work/records.sqlite" --web-url https://example.org/play/) && [ -z "$out" ] ||
        fail "leaderboard of a store with no score printed '$out'"
fi
"$server" leaderboard --db "$work/missing.sqlite" >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -q "no store at" "$work/err" || fail "leaderboard of a missing store: $(cat "$work/err")"
[ $failures -eq 0 ] || exit 1
echo "command line, environment, /healthz and the access log as documented"
