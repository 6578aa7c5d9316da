#!/usr/bin/env bash
# Times whole morvane-render runs (read a JPEG, paint it as a watercolour, write a JPEG) on a
# 24-megapixel and a 4-megapixel photograph, pinned to 8 and to 2 cores, with GNU time: wall-clock
# seconds, processor seconds and peak resident memory.
#   bench/render-tool.sh [runs] [core lists]
# (default 3 runs per case on cores "0-7 0-1", e.g. bench/render-tool.sh 5 "4,5" on a shared machine;
# needs a Release build in build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-3}"
coreLists="${2:-0-7 0-1}"
build="build/release"
cmake --build "$build" --target morvane-render morvane-bench-photo >/dev/null

work="$build/bench-render"
mkdir -p "$work"
[ -f "$work/photo-24mp.jpg" ] || "$build/bench/batch/morvane-bench-photo" 6000 4000 "$work/photo-24mp.jpg"
[ -f "$work/photo-4mp.jpg" ]  || "$build/bench/batch/morvane-bench-photo" 2448 1632 "$work/photo-4mp.jpg"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for cores in $coreLists; do
  for photo in photo-24mp photo-4mp; do
    for ((i = 1; i <= runs; i++)); do
      taskset -c "$cores" /usr/bin/time -f "%e %U %S %M" -o "$out/time.txt" \
        "$build/tools/render/morvane-render" --seed 1 "$work/$photo.jpg" "$out/painted.jpg"
      read -r seconds user system kilobytes < "$out/time.txt"
      printf 'cores %-4s %-11s run %d: %6.2f s wall  %6.2f s cpu  peak RSS %5d MB\n' \
        "$cores" "$photo" "$i" "$seconds" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$((kilobytes / 1024))"
    done
  done
done
