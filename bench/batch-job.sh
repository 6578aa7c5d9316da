#!/usr/bin/env bash
# Times whole "morvane -r" runs (start-up, asset pack, open, render, save) on a 24-megapixel and
# a 4-megapixel photograph, with GNU time: wall-clock seconds and peak resident memory.
#   bench/batch-job.sh [runs]     (default 3 runs per picture; needs a Release build in build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-3}"
build="build/release"
cmake --build "$build" --target morvane morvane-bench-photo >/dev/null

work="$build/bench-batch"
mkdir -p "$work"
[ -f "$work/photo-24mp.jpg" ] || "$build/bench/batch/morvane-bench-photo" 6000 4000 "$work/photo-24mp.jpg"
[ -f "$work/photo-4mp.jpg" ]  || "$build/bench/batch/morvane-bench-photo" 2448 1632 "$work/photo-4mp.jpg"

# A private HOME, so the per-user folder of the person running this is left alone.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

for photo in photo-24mp photo-4mp; do
  for ((i = 1; i <= runs; i++)); do
    out="$home/painted.jpg"
    rm -f "$out"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" /usr/bin/time -f "%e %M" -o "$home/time.txt" \
      "$build/morvane" -r "$work/$photo.jpg,$out" 2>/dev/null
    read -r seconds kilobytes < "$home/time.txt"
    printf '%-11s run %d: %6.2f s  peak RSS %5d MB\n' "$photo" "$i" "$seconds" "$((kilobytes / 1024))"
  done
done
