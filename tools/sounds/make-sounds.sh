#!/usr/bin/env bash
# Synthesises every sound the game plays or preloads into res/sound/.
# Needs sox (synthesis) and lame (MP3 encoding). Run: bash tools/sounds/make-sounds.sh
#
# The palette is one family: soft struck bars ("mallet"), glassy chimes ("bell"),
# short wooden "tocks" for the UI and a warm filtered pad, all in D major
# pentatonic so that overlapping effects and the music never clash.
set -euo pipefail

for tool in sox lame awk; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "make-sounds: '$tool' is missing; install it first (Debian: apt-get install -y sox lame)" >&2
    exit 1
  fi
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out_dir=${1:-"$here/../../res/sound"}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# -R seeds sox's random generators (noise, dither) with a fixed value, so every run
# writes byte-identical files. Intermediates are 32-bit float to keep headroom.
SOX=(sox -R -V2)
RAW=(-e floating-point -b 32)
GEN=(-r 44100 -c 1 -n)
# sox works in fixed point inside, so sums above full scale clip even into a float
# file: every generator runs 12 dB down and the final normalisation restores level.
HEAD=0.25

# sox warns rather than fails when a sample clips; a clipped sound is a bug here.
sx() {
  local err
  err=$("${SOX[@]}" "$@" 2>&1 >/dev/null) || { echo "make-sounds: failed: sox $*" >&2; echo "$err" >&2; return 1; }
  if [[ "$err" == *clipped* ]]; then
    echo "make-sounds: clipping in: sox $*" >&2
    echo "$err" >&2
    return 1
  fi
}

# Called as $(tmp), i.e. in a subshell, so a counter would not survive: let mktemp pick.
tmp() { mktemp "$work/tXXXXXXXX.wav"; }

# MIDI note number to Hz times an optional ratio (partials, detune).
hz() { awk -v m="$1" -v r="${2:-1}" 'BEGIN { printf "%.4f", r * 440 * 2 ^ ((m - 69) / 12) }'; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# One sine partial with a quarter-sine attack and a (1 - t/len)^pow decay, which
# reaches exactly zero at the end (no click) and behaves like an exponential early on.
partial() { # out freq len amp pow [attack] [wave]
  local out=$1 f=$2 len=$3 amp=$4 pow=$5 attack=${6:-0.002} wave=${7:-sine}
  local fx=(synth "$len" "$wave" "$f" fade q "$attack")
  local i
  for ((i = 0; i < pow; i++)); do fx+=(fade t 0 "$len" "$len"); done
  sx "${GEN[@]}" "${RAW[@]}" "$out" "${fx[@]}" vol "$(calc "$amp*$HEAD")"
}

# Sum of files, no automatic 1/n scaling (levels are set by the callers).
mix() { # out in...
  local out=$1; shift
  if (($# == 1)); then cp "$1" "$out"; return; fi
  local args=() f
  for f in "$@"; do args+=(-v 1 "$f"); done
  sx -m "${args[@]}" "${RAW[@]}" "$out"
}

# Skip partials above ~15 kHz: they would only add hiss-like brightness.
audible() { awk -v f="$1" 'BEGIN { exit !(f < 15000) }'; }

# Timbres. Each writes a mono float file; peak is roughly amp.
#  mallet: marimba-like bar, partials at 1x, 4x and 10x; the high ones die fast.
#  bell:   glockenspiel-like chime with inharmonic partials (1, 2.76, 5.40, 8.93).
#  pluck:  soft harmonic pluck (kalimba-ish).
#  tock:   short wooden click with a quick pitch drop, the UI family.
#  brass:  low-passed sawtooth with a soft attack, for fanfares.
#  pad:    two slightly detuned triangles, slow attack and release.
note() { # out timbre midi len amp [bright]
  local out=$1 timbre=$2 m=$3 len=$4 amp=$5 bright=${6:-1}
  local parts=() p f
  case $timbre in
    mallet)
      p=$(tmp); partial "$p" "$(hz "$m")" "$len" "$amp" 3 0.002; parts+=("$p")
      f=$(hz "$m" 4); if audible "$f"; then
        p=$(tmp); partial "$p" "$f" "$(calc "$len*0.35")" "$(calc "$amp*0.16*$bright")" 6 0.001; parts+=("$p"); fi
      f=$(hz "$m" 10); if audible "$f"; then
        p=$(tmp); partial "$p" "$f" "$(calc "$len*0.12")" "$(calc "$amp*0.05*$bright")" 8 0.001; parts+=("$p"); fi
      ;;
    bell)
      p=$(tmp); partial "$p" "$(hz "$m")" "$len" "$amp" 2 0.002; parts+=("$p")
      local r a k d
      for def in "2.76 0.30 3 0.7" "5.40 0.12 4 0.45" "8.93 0.05 6 0.25"; do
        read -r r a k d <<<"$def"
        f=$(hz "$m" "$r"); audible "$f" || continue
        p=$(tmp); partial "$p" "$f" "$(calc "$len*$d")" "$(calc "$amp*$a*$bright")" "$k" 0.001; parts+=("$p")
      done
      ;;
    pluck)
      p=$(tmp); partial "$p" "$(hz "$m")" "$len" "$amp" 3 0.003; parts+=("$p")
      f=$(hz "$m" 2); if audible "$f"; then
        p=$(tmp); partial "$p" "$f" "$(calc "$len*0.6")" "$(calc "$amp*0.28*$bright")" 5 0.002; parts+=("$p"); fi
      f=$(hz "$m" 3); if audible "$f"; then
        p=$(tmp); partial "$p" "$f" "$(calc "$len*0.35")" "$(calc "$amp*0.10*$bright")" 7 0.002; parts+=("$p"); fi
      ;;
    tock)
      local f0 f1
      f0=$(hz "$m" 1.5); f1=$(hz "$m")
      p=$(tmp); partial "$p" "$f0/$f1" "$len" "$amp" 4 0.001; parts+=("$p")
      f=$(hz "$m" 2.7); if audible "$f"; then
        p=$(tmp); partial "$p" "$f" "$(calc "$len*0.4")" "$(calc "$amp*0.12*$bright")" 6 0.0008; parts+=("$p"); fi
      ;;
    brass)
      p=$(tmp)
      sx "${GEN[@]}" "${RAW[@]}" "$p" synth "$len" sawtooth "$(hz "$m")" synth "$len" sawtooth mix "$(hz "$m" 1.004)" vol 0.125 \
        lowpass "$(calc "1800*$bright")" lowpass "$(calc "2600*$bright")" \
        fade h 0.025 "$len" "$(calc "$len*0.6")" vol "$(calc "$amp*1.8")"
      parts+=("$p")
      ;;
    pad)
      p=$(tmp)
      sx "${GEN[@]}" "${RAW[@]}" "$p" synth "$len" triangle "$(hz "$m" 0.997)" synth "$len" triangle mix "$(hz "$m" 1.003)" vol 0.125 \
        lowpass "$(calc "1400*$bright")" fade h "$(calc "$len*0.3")" "$len" "$(calc "$len*0.5")" vol "$(calc "$amp*1.2")"
      parts+=("$p")
      ;;
    *) echo "make-sounds: unknown timbre $timbre" >&2; return 1 ;;
  esac
  mix "$out" "${parts[@]}"
}

# A phrase: events "start timbre midi len amp [bright]", each placed at its start time.
phrase() { # out event...
  local out=$1; shift
  local files=() ev start timbre m len amp bright n p
  for ev in "$@"; do
    read -r start timbre m len amp bright <<<"$ev"
    n=$(tmp); note "$n" "$timbre" "$m" "$len" "$amp" "${bright:-1}"
    p=$(tmp); sx "$n" "${RAW[@]}" "$p" pad "$start"
    files+=("$p")
  done
  mix "$out" "${files[@]}"
}

# A swept sine or triangle with a soft envelope: glides, thuds and whooshes.
sweep() { # out wave from_hz to_hz len amp pow [attack]
  local out=$1 wave=$2 from=$3 to=$4 len=$5 amp=$6 pow=$7 attack=${8:-0.003}
  partial "$out" "$from/$to" "$len" "$amp" "$pow" "$attack" "$wave"
}

# Room: a small bright room shared by every effect so they sit together.
room() { # in out [reverberance] [tail]
  local in=$1 out=$2 rev=${3:-40} tail=${4:-0.4}
  sx "$in" "${RAW[@]}" "$out" pad 0 "$tail" reverb "$rev" 60 40 100 8 -4
}

# Effects: mono 44.1 kHz, edge fades, peak at -3 dBFS, 128 kbps MP3.
# Loops (music, score roll): no fades and no filters here, since a filter starting
# from rest would put a step at the join; they are filtered before folding instead.
encode() { # in name peak_db loop(no|loop) [channels]
  local in=$1 name=$2 peak=$3 kind=$4 ch=${5:-1} wav
  wav="$work/final-$name.wav"
  local fx=()
  [[ $kind != loop ]] && fx+=(highpass 35 lowpass 14000 fade q 0.002 -0 0.012)
  fx+=(gain -n "$peak")
  sx "$in" -b 16 -c "$ch" -r 44100 "$wav" "${fx[@]}"
  local mode=m
  ((ch == 2)) && mode=j
  lame --silent --noreplaygain -q 2 -b 128 -m "$mode" "$wav" "$out_dir/$name.mp3"
  written=$((written + 1))
}
written=0

effect() { # in name
  encode "$1" "$2" -3 no
}

# D major pentatonic ladder from D5 upwards: D E F# A B.
ladder=(74 76 78 81 83 86 88 90 93 95 98 100 102)

# ---------------------------------------------------------------- gameplay

make_pick_up() { # lifting a block: a light upward blip
  local a b c r
  a=$(tmp); note "$a" tock 81 0.07 0.5
  b=$(tmp); sweep "$b" sine 620 940 0.09 0.25 3 0.004
  c=$(tmp); mix "$c" "$a" "$b"
  r=$(tmp); room "$c" "$r" 20 0.08
  effect "$r" pick_up
}

make_block_drop() { # a block settling: a wooden thud with a low body
  local a b c d r
  a=$(tmp); sweep "$a" sine 240 110 0.16 0.45 3 0.002
  b=$(tmp); note "$b" mallet 62 0.24 0.4 1
  c=$(tmp); note "$c" tock 69 0.06 0.35
  d=$(tmp); mix "$d" "$a" "$b" "$c"
  r=$(tmp); room "$d" "$r" 25 0.1
  effect "$r" block_drop
}

make_boom() { # a lit block clearing its area: a round low boom, no crack
  local a b c d e r
  a=$(tmp); sweep "$a" sine 120 38 0.9 0.4 2 0.004
  # Brown noise is random, but sox -R seeds it, so it is the same on every run.
  b=$(tmp); sx "${GEN[@]}" "${RAW[@]}" "$b" synth 0.6 brownnoise vol 0.125 lowpass 1100 lowpass 1500 \
    fade q 0.006 fade t 0 0.6 0.6 fade t 0 0.6 0.6 fade t 0 0.6 0.6 vol 2.6
  c=$(tmp); phrase "$c" "0 mallet 50 0.8 0.25 1" "0 mallet 62 0.5 0.25 1" "0.01 mallet 69 0.45 0.2 1" \
    "0.05 bell 86 0.6 0.14 0.6" "0.11 bell 93 0.5 0.1 0.5"
  d=$(tmp); sweep "$d" sine 520 150 0.3 0.4 3 0.003
  e=$(tmp); mix "$e" "$a" "$b" "$c" "$d"
  r=$(tmp); room "$e" "$r" 45 0.35
  effect "$r" boom
}

# Row clears: a quick rising mallet arpeggio over an upward glide. The level moves
# the chord up the pentatonic ladder, adds notes and brightness.
make_eliminate() { # name level [plain]
  local name=$1 lv=$2 plain=${3:-} i s events=() n=3 step bright len a b c r root
  ((lv >= 3)) && n=4
  ((lv >= 5)) && n=5
  s=$((lv - 1))
  bright=$(calc "0.55 + 0.15*$lv")
  step=$(calc "0.05 - 0.004*$lv")
  local offs=(0 2 4 5 7)
  len=$(calc "0.42 + 0.04*$lv")
  # The plain one is a shorter, drier take on level 1 with no glide.
  [[ -n $plain ]] && len=0.32
  for ((i = 0; i < n; i++)); do
    events+=("$(calc "$i*$step") mallet ${ladder[s + offs[i]]} $len 0.32 $bright")
  done
  # A touch of chime on the top note for the longer chains.
  if ((lv >= 3)); then
    events+=("$(calc "($n-1)*$step") bell ${ladder[s + offs[n - 1]]} 0.5 $(calc "0.03*$lv") 0.6")
  fi
  a=$(tmp); phrase "$a" "${events[@]}"
  root=${ladder[s]}
  if [[ -n $plain ]]; then
    r=$(tmp); room "$a" "$r" 30 0.2
  else
    b=$(tmp); sweep "$b" triangle "$(hz $((root - 12)))" "$(hz "$root")" 0.22 0.12 2 0.03
    c=$(tmp); mix "$c" "$a" "$b"
    r=$(tmp); room "$c" "$r" 45 0.35
  fi
  effect "$r" "$name"
}

# Combo chime, layered over the row clear: a bell run that ends higher per level.
make_good() { # level
  local lv=$1 i top events=() step=0.07 last len
  top=$((lv + 2))            # ladder index of the final note: 2 -> B5 ... 6 -> A6
  for ((i = 0; i < lv - 1; i++)); do
    events+=("$(calc "$i*$step") bell ${ladder[top - lv + 1 + i]} 0.45 0.22 0.8")
  done
  last=$(calc "($lv-1)*$step")
  len=$(calc "0.7 + 0.08*$lv")
  events+=("$last bell ${ladder[top]} $len 0.3 1")
  events+=("$last bell ${ladder[top + 2]} $len 0.12 0.7")
  events+=("$last pluck $((ladder[top] - 12)) $len 0.14 0.6")
  local a r
  a=$(tmp); phrase "$a" "${events[@]}"
  r=$(tmp); room "$a" "$r" 55 0.45
  effect "$r" "good_$lv"
}

make_add_block() { # a new row pushed in from below: a soft, low push
  local a b c d r
  a=$(tmp); sweep "$a" sine 80 150 0.32 0.35 2 0.03
  b=$(tmp); sx "${GEN[@]}" "${RAW[@]}" "$b" synth 0.3 triangle 196/294 vol 0.125 lowpass 1200 \
    fade h 0.04 0.3 0.26 vol 2
  c=$(tmp); phrase "$c" "0.02 mallet 62 0.25 0.4 1" "0.03 tock 69 0.06 0.2"
  # A soft band of (seeded, hence repeatable) noise for the slide itself.
  local e
  e=$(tmp); sx "${GEN[@]}" "${RAW[@]}" "$e" synth 0.3 brownnoise vol 0.125 sinc 300-1600 \
    fade h 0.1 0.3 0.2 vol 5
  d=$(tmp); mix "$d" "$a" "$b" "$c" "$e"
  r=$(tmp); room "$d" "$r" 25 0.1
  effect "$r" add_block
}

make_alarm() { # blocks near the top: four hi-lo pulses, a filtered square, not shrill
  local i files=() p q m a b r
  for i in 0 1 2 3; do
    m=81; ((i % 2)) && m=76
    p=$(tmp)
    sx "${GEN[@]}" "${RAW[@]}" "$p" synth 0.23 square "$(hz "$m")" synth 0.23 sine mix "$(hz "$m")" vol 0.125 \
      lowpass 1600 lowpass 2200 fade q 0.006 fade t 0 0.23 0.23 fade p 0 0.23 0.23 vol 0.6
    q=$(tmp); sx "$p" "${RAW[@]}" "$q" pad "$(calc "$i*0.25")"
    files+=("$q")
  done
  a=$(tmp); mix "$a" "${files[@]}"
  b=$(tmp); sx "$a" "${RAW[@]}" "$b" trim 0 1.0
  r=$(tmp); room "$b" "$r" 20 0.0
  effect "$r" alarm
}

make_reach_highscore() { # passing the best score mid-game: a short bright fanfare
  local a r
  a=$(tmp); phrase "$a" \
    "0.00 brass 69 0.16 0.16" "0.00 mallet 69 0.2 0.16" \
    "0.10 brass 74 0.16 0.16" "0.10 mallet 74 0.2 0.16" \
    "0.20 brass 78 0.16 0.16" "0.20 mallet 78 0.2 0.16" \
    "0.30 brass 81 0.85 0.17" "0.30 brass 86 0.85 0.12" "0.30 brass 74 0.85 0.1" \
    "0.30 mallet 86 0.5 0.18" "0.36 bell 90 0.8 0.1" "0.44 bell 93 0.7 0.08" "0.52 bell 98 0.6 0.05"
  r=$(tmp); room "$a" "$r" 45 0.1
  effect "$r" reach_highscore
}

# ---------------------------------------------------------------- interface

make_clicks() {
  local a r
  click() { # name reverberance event...
    local name=$1 rev=$2; shift 2
    a=$(tmp); phrase "$a" "$@"
    r=$(tmp); room "$a" "$r" "$rev" 0.12
    effect "$r" "$name"
  }
  click btn_common     20 "0 tock 81 0.07 0.4"
  click button         20 "0 tock 78 0.07 0.4"
  click btn_item_click 30 "0 tock 81 0.06 0.35" "0.045 tock 88 0.07 0.35" "0.045 bell 93 0.25 0.06 0.6"
  click btn_pause      20 "0 tock 81 0.06 0.35" "0.07 tock 74 0.08 0.35"
  click btn_play       20 "0 tock 74 0.06 0.35" "0.07 tock 81 0.08 0.35"
  click btn_play_over  30 "0 tock 74 0.06 0.3" "0.06 tock 78 0.06 0.3" "0.12 tock 81 0.08 0.3" "0.12 bell 86 0.35 0.08 0.6"
  click btn_restart    20 "0 tock 81 0.05 0.35" "0.05 tock 74 0.05 0.35" "0.10 tock 86 0.08 0.35"
  click btn_return     20 "0 tock 69 0.06 0.4" "0.06 tock 62 0.08 0.35"
  click btn_sound      35 "0 tock 81 0.06 0.35" "0.02 bell 86 0.35 0.12 0.7"
  click btn_tips       35 "0 tock 76 0.06 0.35" "0.06 bell 83 0.4 0.12 0.7"
}

make_time_count() { # continue countdown, once a second: a clock-like tick
  local a r
  a=$(tmp); phrase "$a" "0 tock 83 0.09 0.4 1.2" "0 mallet 71 0.12 0.12 0.4"
  r=$(tmp); room "$a" "$r" 25 0.08
  effect "$r" time_count
}

make_continue_show() { # the continue popup appearing: a glide up into a soft arpeggio
  local a b c r
  a=$(tmp); sweep "$a" triangle 294 588 0.25 0.14 1 0.05
  b=$(tmp); phrase "$b" "0.12 mallet 69 0.4 0.22" "0.19 mallet 74 0.4 0.22" "0.26 mallet 78 0.45 0.22" "0.26 bell 86 0.4 0.05 0.5"
  c=$(tmp); mix "$c" "$a" "$b"
  r=$(tmp); room "$c" "$r" 45 0.25
  effect "$r" continue_show
}

make_score() { # loops while the final score counts up: six even ticks, each dies
  # out well inside its slot so the loop point (and any MP3 padding) is just a gap.
  local i m events=()
  for i in 0 1 2 3 4 5; do
    m=86; ((i % 2)) && m=90
    events+=("$(calc "$i*0.06") tock $m 0.045 0.35 0.8")
  done
  local a b
  a=$(tmp); phrase "$a" "${events[@]}"
  b=$(tmp); sx "$a" "${RAW[@]}" "$b" pad 0 0.1 trim 0 0.36
  encode "$b" score -3 loop
}

make_gameover() { # a gentle descending phrase that settles on the tonic
  local a r
  a=$(tmp); phrase "$a" \
    "0.00 mallet 81 0.6 0.26 0.7" "0.28 mallet 78 0.6 0.26 0.7" "0.56 mallet 76 0.6 0.26 0.7" \
    "0.84 mallet 74 0.66 0.3 0.7" "0.84 pad 62 0.66 0.12 0.6" "0.84 pad 66 0.66 0.09 0.6" "0.84 pad 50 0.66 0.12 0.6"
  r=$(tmp); room "$a" "$r" 55 0.0
  local b
  b=$(tmp); sx "$r" "${RAW[@]}" "$b" trim 0 1.5
  effect "$b" gameover
}

make_gameover_high_score() { # a new best on the result screen: a triumphant phrase
  local a r
  a=$(tmp); phrase "$a" \
    "0.00 brass 74 0.2 0.15" "0.00 mallet 74 0.22 0.16" \
    "0.12 brass 78 0.2 0.15" "0.12 mallet 78 0.22 0.16" \
    "0.24 brass 81 0.2 0.15" "0.24 mallet 81 0.22 0.16" \
    "0.40 brass 86 1.5 0.16" "0.40 brass 81 1.5 0.1" "0.40 brass 78 1.5 0.09" "0.40 pad 50 1.5 0.2" "0.40 pad 62 1.5 0.12" \
    "0.40 mallet 86 0.6 0.18" "0.52 bell 90 1.2 0.1" "0.64 bell 93 1.1 0.08" "0.76 bell 98 1.0 0.06" "0.88 bell 102 0.9 0.04"
  r=$(tmp); room "$a" "$r" 55 0.3
  local b
  b=$(tmp); sx "$r" "${RAW[@]}" "$b" trim 0 2.0
  effect "$b" gameover_high_score
}

make_loading() { # start-up: a soft rising chime over a warm chord
  local a r
  a=$(tmp); phrase "$a" \
    "0.00 bell 74 1.0 0.16 0.7" "0.12 bell 81 0.95 0.15 0.7" "0.24 bell 86 0.9 0.14 0.7" "0.36 bell 90 0.9 0.12 0.7" \
    "0.00 pad 62 1.2 0.14 0.7" "0.00 pad 69 1.2 0.1 0.7" "0.00 pad 50 1.2 0.14 0.7"
  r=$(tmp); room "$a" "$r" 60 0.2
  effect "$r" loading
}

# ---------------------------------------------------------------- music

# Background: 12 bars of 3 s (80 bpm) = 36 s in D major. Everything is rendered onto a
# timeline with room for tails, then the part past the loop end is folded back onto
# the start: the file is exactly periodic, so it joins on itself without a seam.
make_background() {
  local bar=3.0 bars=12 loop tail=6
  loop=$(calc "$bar*$bars")
  # Chord per bar: bass, pad voices, arpeggio notes (8 eighths).
  local chords=(
    "38|62 66 69 73|62 69 73 76 78 76 73 69"     # Dmaj9
    "47|59 62 66 69|59 66 69 74 76 74 69 66"     # Bm7
    "43|59 62 66 67|55 62 66 71 74 71 66 62"     # Gmaj7
    "45|62 64 67 69|57 64 67 71 74 71 67 64"     # A7sus4
    "38|62 66 69 73|62 69 73 78 81 78 73 69"     # Dmaj9
    "42|61 64 66 69|54 61 64 69 73 69 64 61"     # F#m7
    "43|59 62 66 67|55 62 67 71 73 71 67 62"     # Gmaj7(#11)
    "40|59 62 64 67|52 59 64 66 71 66 64 59"     # Em9
    "47|59 62 66 69|59 66 69 74 78 74 69 66"     # Bm7
    "43|62 66 67 71|55 62 66 69 74 69 66 62"     # Gmaj9
    "40|59 62 64 67|52 59 62 67 71 67 62 59"     # Em7
    "45|57 62 64 69|57 62 64 69 76 74 69 64"     # Asus4, back to D
  )
  # Layers: pad (with bass), arpeggio on/off beats (panned apart) and a bell line.
  local layer_pad=() layer_on=() layer_off=() layer_bell=() i j start bass voices arps v m t n p amp lvl
  for ((i = 0; i < bars; i++)); do
    IFS='|' read -r bass voices arps <<<"${chords[i]}"
    start=$(calc "$i*$bar")
    # The last bar is a little softer so the fold point breathes rather than pushes on.
    lvl=1; ((i == bars - 1)) && lvl=0.8
    local ev=("0 pad $bass $(calc "$bar+1.6") $(calc "0.1*$lvl") 0.6")
    for v in $voices; do ev+=("0 pad $v $(calc "$bar+1.6") $(calc "0.06*$lvl") 0.9"); done
    p=$(tmp); phrase "$p" "${ev[@]}"
    n=$(tmp); sx "$p" "${RAW[@]}" "$n" pad "$start"; layer_pad+=("$n")
    local on=() off=() bell=()
    j=0
    for m in $arps; do
      t=$(calc "$j*$bar/8")
      if ((j % 2)); then
        off+=("$t mallet $m 1.1 $(calc "0.1*$lvl") 0.7")
      else
        amp=0.14; ((j == 0)) && amp=0.16
        on+=("$t mallet $m 1.1 $(calc "$amp*$lvl") 0.7")
      fi
      j=$((j + 1))
    done
    p=$(tmp); phrase "$p" "${on[@]}"
    n=$(tmp); sx "$p" "${RAW[@]}" "$n" pad "$start"; layer_on+=("$n")
    p=$(tmp); phrase "$p" "${off[@]}"
    n=$(tmp); sx "$p" "${RAW[@]}" "$n" pad "$start"; layer_off+=("$n")
    # A slow bell line on top in the second half for some shape.
    case $i in
      4) bell=("0 bell 81 2.4 0.1 0.6" "1.5 bell 78 2.0 0.08 0.6") ;;
      5) bell=("0 bell 76 2.6 0.1 0.6") ;;
      6) bell=("0 bell 78 2.0 0.1 0.6" "1.5 bell 79 2.0 0.08 0.6") ;;
      7) bell=("0 bell 76 2.8 0.1 0.6") ;;
      9) bell=("0 bell 74 2.4 0.09 0.6" "1.5 bell 78 2.0 0.08 0.6") ;;
      10) bell=("0 bell 76 2.6 0.09 0.6") ;;
    esac
    if ((${#bell[@]})); then
      p=$(tmp); phrase "$p" "${bell[@]}"
      n=$(tmp); sx "$p" "${RAW[@]}" "$n" pad "$start"; layer_bell+=("$n")
    fi
  done
  # Stereo: pad and bell in the centre, the arpeggio's on and off beats a little
  # apart; everything is low-passed to stay soft, then shares one room.
  local pads on off bells dry full head foldt loopf
  pads=$(tmp); mix "$pads" "${layer_pad[@]}"
  on=$(tmp); mix "$on" "${layer_on[@]}"
  off=$(tmp); mix "$off" "${layer_off[@]}"
  bells=$(tmp); mix "$bells" "${layer_bell[@]}"
  local ps os fs bs
  ps=$(tmp); sx "$pads" "${RAW[@]}" -c 2 "$ps" lowpass 2200 remix 1v0.9 1v0.9
  os=$(tmp); sx "$on" "${RAW[@]}" -c 2 "$os" lowpass 6000 remix 1v0.85 1v0.55
  fs=$(tmp); sx "$off" "${RAW[@]}" -c 2 "$fs" lowpass 6000 remix 1v0.55 1v0.85
  bs=$(tmp); sx "$bells" "${RAW[@]}" -c 2 "$bs" lowpass 6000 remix 1v0.7 1v0.7
  dry=$(tmp); mix "$dry" "$ps" "$os" "$fs" "$bs"
  full=$(tmp); sx "$dry" "${RAW[@]}" "$full" pad 0 "$tail" reverb 65 65 100 100 20 -4 highpass 35
  head=$(tmp); sx "$full" "${RAW[@]}" "$head" trim 0 "$loop"
  foldt=$(tmp); sx "$full" "${RAW[@]}" "$foldt" trim "$loop"
  loopf=$(tmp); mix "$loopf" "$head" "$foldt"
  # The folded tail is shorter; sox -m pads it, so trim back to the exact loop length.
  local exact
  exact=$(tmp); sx "$loopf" "${RAW[@]}" "$exact" trim 0 "$loop"
  # Rotating a periodic signal keeps it seamless; start where both channels are
  # nearest zero so the very first play does not begin with a step (a click).
  local k a b rotated
  k=$("${SOX[@]}" "$exact" -t dat - trim 0 0.1 | awk '
    !/^;/ { v = ($2 < 0 ? -$2 : $2) + ($3 < 0 ? -$3 : $3)
            if (best == "" || v < best) { best = v; at = n } n++ }
    END { print at + 0 }')
  if ((k > 0)); then
    a=$(tmp); sx "$exact" "${RAW[@]}" "$a" trim "${k}s"
    b=$(tmp); sx "$exact" "${RAW[@]}" "$b" trim 0 "${k}s"
    rotated=$(tmp); sx "$a" "$b" "${RAW[@]}" "$rotated"
  else
    rotated=$exact
  fi
  encode "$rotated" background -10 loop 2
}

# ---------------------------------------------------------------- run

make_pick_up
make_block_drop
make_boom
make_eliminate block_eliminate 1 plain
for lv in 1 2 3 4 5 6; do make_eliminate "block_eliminate_$lv" "$lv"; done
for lv in 2 3 4 5 6; do make_good "$lv"; done
make_add_block
make_alarm
make_reach_highscore
make_clicks
make_time_count
make_continue_show
make_score
make_gameover
make_gameover_high_score
make_loading
make_background

echo "make-sounds: wrote $written files to $out_dir"
