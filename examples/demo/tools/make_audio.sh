#!/usr/bin/env bash
# Makes the demo's music and sounds with sox (no recordings). The files are
# checked in; run this to remake them: `apt-get install sox`, then
#   examples/demo/tools/make_audio.sh
# Each theme is a short loop of plucked and sine notes over a soft pad, so
# the cross-fades between scenes are easy to hear.
set -euo pipefail
cd "$(dirname "$0")/../audio"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
RATE=22050

# note NAME LENGTH FREQ...: one bar of plucked notes, each LENGTH seconds.
notes() {
  local out="$1" len="$2"; shift 2
  local parts=()
  local i=0
  for f in "$@"; do
    if [ "$f" = "-" ]; then
      sox -n -r $RATE -c 1 "$tmp/n$i.wav" trim 0 "$len"
    else
      sox -n -r $RATE -c 1 "$tmp/n$i.wav" synth "$len" pluck "$f" fade 0 "$len" "$(awk -v l="$len" 'BEGIN { print l * 0.7 }')" vol 0.6
    fi
    parts+=("$tmp/n$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$out"
  rm -f "${parts[@]}"
}

# pad OUT LENGTH FREQ...: a held chord of soft sines.
pad() {
  local out="$1" len="$2"; shift 2
  local args=()
  for f in "$@"; do args+=(sine "$f"); done
  sox -n -r $RATE -c 1 "$out" synth "$len" "${args[@]}" tremolo 0.3 20 fade 1 "$len" 1.5 vol 0.25
}

theme() {
  local out="$1" melody="$2" padfile="$3"
  sox -m "$melody" "$padfile" -r $RATE -c 1 "$out" reverb 40 norm -3
}

# The menu: A minor, slow and calm.
notes "$tmp/m.wav" 0.5 440 523 659 523 440 392 440 - 349 440 523 440 392 330 392 -
pad "$tmp/p.wav" 8 220 261.6 329.6
theme title.ogg "$tmp/m.wav" "$tmp/p.wav"

# The shore by day: C major, lighter.
notes "$tmp/m.wav" 0.4 523 659 784 659 587 523 587 659 523 - 440 523 587 523 - -
pad "$tmp/p.wav" 6.4 261.6 329.6 392
theme shore.ogg "$tmp/m.wav" "$tmp/p.wav"

# The lantern room at night: D minor, sparse.
notes "$tmp/m.wav" 0.6 293.7 - 349.2 440 - 392 349.2 - 293.7 261.6 - 293.7 - - - -
pad "$tmp/p.wav" 9.6 146.8 174.6 220
theme night.ogg "$tmp/m.wav" "$tmp/p.wav"

# The dawn ending: G major, rising.
notes "$tmp/m.wav" 0.45 392 494 587 784 740 587 659 784 880 784 659 587 494 587 784 -
pad "$tmp/p.wav" 7.2 196 246.9 293.7
theme dawn.ogg "$tmp/m.wav" "$tmp/p.wav"

# The storm ending: low drone and noise.
sox -n -r $RATE -c 1 storm.ogg synth 8 brownnoise synth 8 sine mix 55 tremolo 0.2 60 fade 1 8 1.5 norm -6

# Sounds (menu.ogg, sea.ogg, bell.wav and gull.ogg are made as their README says).
sox -n -r 16000 -c 1 door.ogg synth 0.7 sawtooth 90-60 tremolo 18 80 fade 0.05 0.7 0.3 vol 0.4
sox -n -r 16000 -c 1 click.ogg synth 0.05 sine 1400 fade 0 0.05 0.04 vol 0.5
sox -n -r 16000 -c 1 page.ogg synth 0.25 pinknoise highpass 2000 fade 0.02 0.25 0.15 vol 0.4
sox -n -r 16000 -c 1 thunder.ogg synth 2.5 brownnoise lowpass 300 fade 0.05 2.5 2 norm -3
