#!/usr/bin/env bash
# Lists every sound in res/sound/ with its length, size, peak and RMS, and fails when
# one is missing, unreadable, too short or clipped. Needs sox and lame.
# Run: bash tools/sounds/check-sounds.sh
set -euo pipefail

for tool in sox lame awk; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check-sounds: '$tool' is missing; install it first (Debian: apt-get install -y sox lame)" >&2
    exit 1
  fi
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=${1:-"$here/../../res/sound"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=(
  pick_up block_drop boom block_eliminate
  block_eliminate_1 block_eliminate_2 block_eliminate_3 block_eliminate_4 block_eliminate_5 block_eliminate_6
  good_2 good_3 good_4 good_5 good_6
  add_block alarm reach_highscore
  btn_item_click btn_pause btn_play btn_common btn_play_over btn_restart btn_return btn_sound btn_tips button
  continue_show time_count gameover gameover_high_score score loading
  background
)

bad=0
printf '%-22s %8s %8s %6s %9s %9s\n' file seconds bytes ch peak_dB rms_dB
for n in "${names[@]}"; do
  f="$dir/$n.mp3"
  if [[ ! -s "$f" ]]; then echo "$n.mp3: missing" >&2; bad=1; continue; fi
  # Decoding with lame works whether or not sox was built with MP3 support.
  if ! lame --silent --decode "$f" "$work/$n.wav" 2>/dev/null; then
    echo "$n.mp3: does not decode" >&2; bad=1; continue
  fi
  stats=$(sox "$work/$n.wav" -n stats 2>&1)
  peak=$(awk '/^Pk lev dB/ { print $4 }' <<<"$stats")
  rms=$(awk '/^RMS lev dB/ { print $4 }' <<<"$stats")
  secs=$(sox --i -D "$work/$n.wav")
  ch=$(sox --i -c "$work/$n.wav")
  printf '%-22s %8.3f %8d %6d %9s %9s\n' "$n.mp3" "$secs" "$(stat -c %s "$f")" "$ch" "$peak" "$rms"
  if awk -v p="$peak" 'BEGIN { exit !(p > -0.1) }'; then echo "$n.mp3: peak at full scale (clipping)" >&2; bad=1; fi
  if awk -v s="$secs" 'BEGIN { exit !(s < 0.03) }'; then echo "$n.mp3: too short" >&2; bad=1; fi
done
total=$(du -cb "$dir"/*.mp3 | tail -1 | cut -f1)
echo "total: $total bytes"
exit $bad
