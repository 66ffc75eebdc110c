#!/usr/bin/env bash
# The web build's tests: the node runner against the same expected dumps as the native one,
# the bot's pinned fingerprints natively and in wasm, and the page in a real browser.
#   run-web-tests.sh WEB_BUILD NATIVE_BUILD
set -u
web=$1
native=$2
here=$(cd "$(dirname "$0")" && pwd)
failed=0

echo "-- this libc++'s floating-point from_chars, as filled in for the web"
node "$web/tessary-from-chars-check.js" || failed=1

echo "-- scenarios through node $web/tessary-sim.js"
"$here/../run-scenarios.sh" "node $web/tessary-sim.js" "$here/../scenarios" || failed=1

echo "-- the same dump natively and in wasm, byte for byte"
for script in "$here/../../demo/first-turn.txt" "$here/../scenarios/worked_turn.txt"; do
    if cmp -s <("$native/tessary-sim" --seed 5 "$script" 2>&1) <(node "$web/tessary-sim.js" --seed 5 "$script" 2>&1); then
        echo "same dump: $(basename "$script")"
    else
        echo "FAIL dumps differ for $(basename "$script")"
        failed=1
    fi
done
# Standard input and the data folder behave as natively: a second run resumes the first's game.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
printf 'start\nwait 3\ndump state map\n' | node "$web/tessary-sim.js" --seed 3 --data-dir "$data/web" - >"$data/web-1"
printf 'start\nwait 3\ndump state map\n' | "$native/tessary-sim" --seed 3 --data-dir "$data/native" - >"$data/native-1"
if cmp -s "$data/web-1" "$data/native-1" && cmp -s "$data/web/settings.txt" "$data/native/settings.txt"; then
    echo "same dump and settings file from standard input with --data-dir"
else
    echo "FAIL standard input or --data-dir differ"
    failed=1
fi

echo "-- scripts that cannot be read or never end, as natively"
mkdir -p "$data/folder"
unreadable() {  # unreadable HOW SIM-WORDS...: what the runner says, and its status
    local how=$1
    shift
    case $how in
        named) timeout 60 "$@" "$data/folder" ;;
        stdin) timeout 60 "$@" - <"$data/folder" ;;
        endless) timeout 60 "$@" /dev/zero ;;
    esac 2>&1 >/dev/null
    echo "exit $?"
}
for how in named stdin endless; do
    in_node=$(unreadable $how node "$web/tessary-sim.js")
    natively=$(unreadable $how "$native/tessary-sim")
    if [[ $in_node == "$natively" ]]; then
        echo "same for a script $how: ${in_node//$'\n'/, }"
    else
        echo "FAIL a script $how: native '$natively', node '$in_node'"
        failed=1
    fi
done

echo "-- replay codes played back by node $web/tessary-sim.js --replay"
"$here/../replay-playback.sh" node "$web/tessary-sim.js" || failed=1

echo "-- the node programs' command lines, as the native ones'"
version=$(sed -n 's/^TESSARY_VERSION:STRING=//p' "$web/CMakeCache.txt")
"$here/../command-lines.sh" "$version" "tessary-sim=node $web/tessary-sim.js" "tessary-bot=node $web/tessary-bot.js" || failed=1

echo "-- bot fingerprints natively and in wasm, as pinned in tests/bot-fingerprints.txt"
while read -r seed pinned; do
    here_native=$("$native/tessary-bot" --seed "$seed" --games 4 </dev/null)
    in_wasm=$(node "$web/tessary-bot.js" --seed "$seed" --games 4 </dev/null)  # the loop reads the pins on stdin
    if [[ $here_native == "$in_wasm" && ${in_wasm%%$'\n'*} == "$pinned" ]]; then
        echo "seed $seed: ${in_wasm%%$'\n'*}"
    else
        echo "FAIL seed $seed: pinned '$pinned', native '$here_native', wasm '$in_wasm'"
        failed=1
    fi
done < <(grep -v '^#' "$here/../bot-fingerprints.txt")

echo "-- the site's size and its trimmed content"
size=$(cat "$web/site-size.txt")
if ((size < 3000000)); then
    echo "site: $size bytes compressed (gzip -9 of every file), under 3 MB"
else
    echo "FAIL site: $size bytes compressed, not under 3 MB"
    failed=1
fi
# The web's content is split into stages (apps/web/content-stages.txt); together they are res/.
mkdir -p "$data/web-res"
for stage in preload play later stream; do
    [[ -d $web/content/$stage/res ]] && cp -R "$web/content/$stage/res/." "$data/web-res/"
done
"$here/trimmed-screens.sh" "$native/tessary-sim" "$native/tests/tessary-compare-png" "$here/../screens" "$data/web-res"
case $? in 0) ;; 77) echo "trimmed content: not drawn here (no GL)" ;; *) failed=1 ;; esac

echo "-- make serve-web's server"
python3 "$here/../../tools/web/serve.py" "$web/site" 127.0.0.1 0 >"$data/serve.out" 2>&1 &
server=$!
for _ in $(seq 50); do grep -q "http://127.0.0.1:" "$data/serve.out" && break; sleep 0.1; done
address=$(grep -o "http://127.0.0.1:[0-9]*/" "$data/serve.out" | head -n 1)
fetch() { python3 -c 'import sys, urllib.request; r = urllib.request.urlopen(sys.argv[1], timeout=10); print(r.headers.get_content_type() if sys.argv[2] == "type" else r.read().decode())' "$@" 2>&1; }
# The game's files carry their content's hash in their names (tools/web/finish-site.py).
wasm=$(cd "$web/site" && ls tessary.*.wasm | head -n 1)
wasm_type=$(fetch "${address}$wasm" type)
page=$(fetch "${address}" body)
# The names with their hash may be kept for good; the page is asked again on every load.
lifetime() { python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=10).headers.get("Cache-Control"))' "$1" 2>&1; }
wasm_lifetime=$(lifetime "${address}$wasm") page_lifetime=$(lifetime "${address}")
# The wasm as a browser asking for brotli gets it: the precompressed copy, the same bytes unpacked.
brotli_ok=$(python3 -c '
import subprocess, sys, urllib.request
r = urllib.request.urlopen(urllib.request.Request(sys.argv[1], headers={"Accept-Encoding": "br"}), timeout=10)
body = subprocess.run(["brotli", "--decompress", "--stdout"], input=r.read(), capture_output=True, check=True).stdout
print("yes" if r.headers.get("Content-Encoding") == "br" and body == open(sys.argv[2], "rb").read() else "no")' "${address}$wasm" "$web/site/$wasm" 2>&1)
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
if [[ $wasm_type == application/wasm && $page == *\"script\":\"tessary.*.js\"* && $brotli_ok == yes &&
      $wasm_lifetime == *immutable* && $page_lifetime == no-cache ]]; then
    echo "serve-web: the page (no-cache) and the wasm $wasm (application/wasm, brotli when asked, kept for good) at $address"
else
    echo "FAIL serve-web at '$address': wasm $wasm served as '$wasm_type', brotli copy sent and right: $brotli_ok, its Cache-Control '$wasm_lifetime', the page's '$page_lifetime'"
    cat "$data/serve.out"
    failed=1
fi

echo "-- the page in chromium"
NODE_PATH="$web/node/node_modules" node "$here/browser-test.mjs" "$web/site" "$web/screens" || failed=1

echo "-- the page's records to a real tessary-logserver on another origin"
NODE_PATH="$web/node/node_modules" node "$here/logserver-records.mjs" "$web/site" "$native/tessary-logserver" || failed=1
exit $failed
