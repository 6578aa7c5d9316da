#!/usr/bin/env bash
# Times the whole photo-in, painted-JPEG-out runs against libjpeg-turbo's own decode and re-encode
# of the same 24-megapixel photograph (djpeg photo.jpg | cjpeg -quality 92 -optimize), in turn on
# the same cores: morvane-render, "morvane -r", and, with a second build given, both programs of
# that build too (an older one to compare with). Prints every run (GNU time: wall seconds,
# processor seconds, peak resident memory) and the median wall time of each.
#   bench/jpeg-side-by-side.sh [runs] [cores] [other build folder]
#   e.g. bench/jpeg-side-by-side.sh 7 0-7 /tmp/old/build/release
# (default 5 runs on cores 0-7; needs a Release build in build/release; installs Debian's
# libjpeg-turbo-progs through scripts/setup.sh --peers when djpeg or cjpeg is missing)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
cores="${2:-0-7}"
other="${3:-}"
build="build/release"

if ! command -v djpeg >/dev/null || ! command -v cjpeg >/dev/null; then
  bash scripts/setup.sh --peers
fi

cmake --build "$build" --target morvane morvane-render morvane-bench-photo >/dev/null

work="$build/bench-render"
mkdir -p "$work"
photo="$work/photo-24mp.jpg"
[ -f "$photo" ] || "$build/bench/batch/morvane-bench-photo" 6000 4000 "$photo"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# A private HOME for "morvane -r", so the per-user folder of the person running this is left alone.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config"
mkdir -p "$HOME"

# Runs one command pinned to the cores; prints "wall cpu peakMB" and keeps the wall seconds.
timed() {
  local list="$1"; shift
  taskset -c "$cores" /usr/bin/time -f "%e %U %S %M" -o "$out/time.txt" "$@" 2>/dev/null
  read -r seconds user system kilobytes < "$out/time.txt"
  echo "$seconds" >> "$out/$list"
  printf '%6.2f s wall  %6.2f s cpu  peak RSS %5d MB\n' "$seconds" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$((kilobytes / 1024))"
}

median() { sort -g "$out/$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

builds=("$build")
[ -n "$other" ] && builds+=("$other")

for ((i = 1; i <= runs; i++)); do
  printf 'run %d  %-50s' "$i" "djpeg | cjpeg -quality 92 -optimize"
  timed libjpeg sh -c "djpeg '$photo' | cjpeg -quality 92 -optimize > '$out/libjpeg.jpg'"

  for b in "${builds[@]}"; do
    key="$(echo "$b" | tr '/' '_')"
    rm -f "$out/painted.jpg" "$out/batch.jpg"
    printf 'run %d  %-50s' "$i" "$b morvane-render"
    timed "render$key" "$b/tools/render/morvane-render" --seed 1 "$photo" "$out/painted.jpg"
    printf 'run %d  %-50s' "$i" "$b morvane -r"
    timed "batch$key" "$b/morvane" -r "$photo,$out/batch.jpg"
  done
done

echo "medians on cores $cores over $runs runs:"
printf '  %-50s %6.2f s\n' "djpeg | cjpeg -quality 92 -optimize" "$(median libjpeg)"
for b in "${builds[@]}"; do
  key="$(echo "$b" | tr '/' '_')"
  printf '  %-50s %6.2f s\n' "$b morvane-render" "$(median "render$key")"
  printf '  %-50s %6.2f s\n' "$b morvane -r" "$(median "batch$key")"
done
