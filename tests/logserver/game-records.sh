#!/usr/bin/env bash
# The real game against the real server: tessary-sim with the network up sends its launch
# records, a rewarded video that is shown (and not earned) and the game over that follows,
# to a tessary-logserver on 127.0.0.1; the store must then hold exactly those four records.
set -u
sim=$(readlink -f "$1")
server=$(readlink -f "$2")
work=$(mktemp -d)
server_pid=
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$work/server.err" ] && sed 's/^/  server: /' "$work/server.err"
    exit 1
}

db="$work/records.sqlite"
"$server" --listen 127.0.0.1:0 --db "$db" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -n 's|^tessary-logserver: listening on http://127.0.0.1:\([0-9]*\) .*|\1|p' "$work/server.out")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || fail "the server did not start"
    sleep 0.1
done
[ -n "$port" ] || fail "the server did not say where it listens"

records() { "$server" list --db "$db"; }
# Requests leave on the client's own threads in real time while the runner's clock is
# virtual, so the script waits for the store before it goes on (at most 10 s each time).
await() {  # await COUNT
    for _ in $(seq 200); do
        [ "$(records | wc -l)" -ge "$1" ] && return 0
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.05
    done
    fail "the store holds $(records | wc -l) records, waited for $1: $(records)"
}

fifo="$work/in"
mkfifo "$fifo"
TESSARY_LOG_SERVER="http://127.0.0.1:$port" TESSARY_PROBE_URL1= TESSARY_PROBE_URL2= \
    "$sim" --seed 15 "$fifo" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
exec 3>"$fifo"
# A full board at launch: the game is over at once and the first continue offer comes up.
{
    echo "net up"
    echo "host reward_earned 0"
    for s in "tutorialFinished true" "hasOpen true" "roundCount 4" "savedScore 60" "highScore 80"; do echo "setting $s"; done
    for r in 0 1 2 3 4 5 6 7 8 9; do echo "board $r 11000000"; done
    echo "start"
    echo "wait 0.1"
} >&3
await 2
# The video is shown and closed without its reward: the game ends.
printf 'wait 0.0166667\ntap Button_playad\nwait 1\ndump state\n' >&3
await 4
exec 3>&-
wait "$sim_pid"
status=$?
sim_pid=
[ $status -eq 0 ] || fail "tessary-sim exited $status: $(cat "$work/sim.err")"
grep -q '"state":7' "$work/sim.out" || fail "the game did not end: $(cat "$work/sim.out")"

expected="/Device.php?virtual_device_id=scripted-device&system_type=1&frame_width=720&frame_height=1280&idfa=scripted-idfa&app_type=22
/GameTimeLog.php?virtual_device_id=scripted-device&app_type=22&open_time=1767225600&update_time=1767225600&version=1.0.0
/app/AdShow.php?app_type=22&virtual_device_id=scripted-device&version=1.0.0&ad_type=2
/DieLog.php?virtual_device_id=scripted-device&app_type=22&die_score=60&open_time=1767225600&version=1.0.0&round_time=0"
actual=$(records)
if [ "$actual" != "$expected" ]; then
    echo "FAIL: the store holds other records than the game sent"
    diff <(echo "$expected") <(echo "$actual")
    exit 1
fi
kill "$server_pid"
wait "$server_pid"
server_pid=
grep -q "stopped; 4 stored, 0 refused, 0 failed" "$work/server.out" || fail "server counts: $(tail -1 "$work/server.out")"
echo "4 records from the game stored as sent"
