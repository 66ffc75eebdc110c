#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build for SECONDS each, JOBS at once, and sums up the
# executions and findings of each. Every target starts from its corpus and findings in the
# tree; what it adds goes to BUILD/fuzz-runs/NAME (corpus/, findings/, log), never the tree.
# Usage: run-fuzz.sh BUILD SECONDS JOBS [NAME...]   (no NAME: every target built)
# Exits 1 when any target found something.
set -u
build=$1 seconds=$2 jobs=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for exe in "$build"/fuzz/fuzz-*; do targets+=("${exe##*/fuzz-}"); done
fi
runs="$build/fuzz-runs"

run_one() {
  local name=$1 out="$runs/$1"
  mkdir -p "$out/corpus" "$out/findings"
  local seeds=("$here/$name/corpus") options=()
  [[ -d "$here/$name/findings" ]] && seeds+=("$here/$name/findings")
  # The game keeps content caches for the process; LeakSanitizer's check after inputs that
  # fill them costs the game targets most of their speed. Their replays in `make test` still
  # look for leaks.
  [[ $name == saved_game || $name == scenario ]] && options+=(-detect_leaks=0)
  # -timeout: an input that takes this long counts as a finding (a hang).
  "$build/fuzz/fuzz-$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
    -dict="$here/$name.dict" -artifact_prefix="$out/findings/" "${options[@]}" "$out/corpus" "${seeds[@]}" >"$out/log" 2>&1
}

echo "fuzz: ${targets[*]} for ${seconds} s each, ${jobs} at once"
running=0
for name in "${targets[@]}"; do
  if [[ ! -x "$build/fuzz/fuzz-$name" ]]; then
    echo "fuzz: no target '$name' in $build/fuzz" >&2
    exit 2
  fi
  run_one "$name" &
  running=$((running + 1))
  if [[ $running -ge $jobs ]]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-12s %14s %9s  %s\n' target executions findings log
for name in "${targets[@]}"; do
  out="$runs/$name"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$out/findings" -type f | wc -l)
  printf '%-12s %14s %9s  %s\n' "$name" "${execs:-?}" "$found" "$out/log"
  [[ $found -eq 0 && -n $execs ]] || status=1
done
exit $status
