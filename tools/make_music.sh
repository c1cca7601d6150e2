#!/usr/bin/env bash
# Writes the test music of data/music/: short OGG Vorbis tracks with a beat and a melody, so the
# analyser and the visualizers have something to react to. The same on every run. The build runs it:
#   bash tools/make_music.sh data
set -euo pipefail
out=$1/music
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# track <name> <seconds per beat> <kick frequency> <note>... : one beat per note, the notes twice over.
track() {
  local name=$1 beat=$2 kick=$3
  shift 3
  local notes=("$@" "$@") parts=() i=0
  for n in "${notes[@]}"; do
    sox -R -n -r 44100 -c 1 "$work/n$i.wav" synth "$beat" pluck "$n" fade 0 "$beat" 0.05 vol 0.6
    parts+=("$work/n$i.wav")
    i=$((i + 1))
  done
  sox -R "${parts[@]}" "$work/melody.wav"
  sox -R -n -r 44100 -c 1 "$work/kick.wav" synth "$beat" sine "$kick-40" fade 0 "$beat" "$beat" \
    repeat $((${#notes[@]} - 1)) vol 0.8
  sox -R -m "$work/melody.wav" "$work/kick.wav" -b 16 -e signed-integer -c 2 "$work/$name.wav" remix 1 1 norm -3
  oggenc -Q -q 2 --serial 1 -t "$name" -o "$work/$name.ogg" "$work/$name.wav"
  mv "$work/$name.ogg" "$out/$name.ogg"
}

track pulse 0.25 110 C4 E4 G4 C5 G4 E4 D4 F4 A4 D5 A4 F4 E4 G4 B4 E5 B4 G4 C4 G4 C5 E5 C5 G4
track drift 0.4 80 A3 C4 E4 A4 G3 B3 D4 G4 F3 A3 C4 F4 E3 G3 B3 E4
track sparks 0.2 140 E5 D5 C5 B4 A4 B4 C5 D5 E5 G5 E5 C5 A4 C5 E5 A5 G5 E5 C5 E5 D5 B4 G4 B4 D5 G5 D5 B4 C5 E5
