#!/usr/bin/env bash
# Paints the same pictures with every built-in style in two builds and compares the bytes: a speed
# change must leave every painted pixel as it was. Pictures, all made here (nothing outside the
# clone is needed): photo-like JPEGs at the preview's size, an odd small size and 24 megapixels,
# and a PNG holding every level of transparency; each style is painted at two seeds (the
# 24-megapixel photo and three long shapes, a wide strip, one row and one column, with every
# fourth style, to keep the run short). Prints each difference and
# exits 1 when there is one, 2 when it cannot run.
#   bench/compare-renders.sh OTHER_BUILD [cores]
#   e.g. bench/compare-renders.sh /tmp/old/build/release 0-3
# OTHER_BUILD is the other checkout's built build folder (holding tools/render/morvane-render);
# this clone needs its Release build in build/release (bash scripts/test.sh release build).
# cores is a taskset list, by default every core.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bench/compare-renders.sh OTHER_BUILD [cores]" >&2
  exit 2
fi
if [ ! -x "$1/tools/render/morvane-render" ]; then
  echo "compare-renders: no $1/tools/render/morvane-render: OTHER_BUILD is the other checkout's build folder, built" >&2
  exit 2
fi
other="$(cd "$1" && pwd)"
cores="${2:-0-$(($(nproc) - 1))}"

cd "$(dirname "$0")/.."
build="build/release"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "compare-renders: no Release build in $PWD/$build: run bash scripts/test.sh release build first" >&2
  exit 2
fi

cmake --build "$build" --target morvane-render morvane-bench-photo >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

photo="$build/bench/batch/morvane-bench-photo"
"$photo" 1501 1001 "$work/preview.jpg"
"$photo" 333 97 "$work/odd.jpg"
"$photo" 6000 4000 "$work/big.jpg"
"$photo" 401 301 "$work/alpha.png"
# Long shapes, wider than the runs of columns a pass works on at once (8192) and with odd tails.
"$photo" 20011 61 "$work/wide.jpg"
"$photo" 40001 1 "$work/row.png"
"$photo" 1 40001 "$work/column.png"

"$build/tools/render/morvane-render" --write-styles "$work/styles" >/dev/null

differences=0
paintings=0

paint() {
  local picture="$1" preset="$2" effect="$3" seed="$4"
  local name
  name="$(basename "$picture")-$effect-$(basename "$preset" .pre | tr ' ' _)-$seed.png"

  taskset -c "$cores" "$build/tools/render/morvane-render" --seed "$seed" --effect "$effect" --preset "$preset" "$picture" "$work/new-$name"
  taskset -c "$cores" "$other/tools/render/morvane-render" --seed "$seed" --effect "$effect" --preset "$preset" "$picture" "$work/old-$name"
  paintings=$((paintings + 1))

  if ! cmp -s "$work/new-$name" "$work/old-$name"; then
    echo "differs: $name"
    differences=$((differences + 1))
  fi

  rm -f "$work/new-$name" "$work/old-$name"
}

for effect in Watercolor TwoTone; do
  i=0
  for preset in "$work/styles/$effect"/*.pre; do
    for picture in "$work/preview.jpg" "$work/odd.jpg" "$work/alpha.png"; do
      for seed in 1 7; do
        paint "$picture" "$preset" "$effect" "$seed"
      done
    done
    if [ $((i % 4)) -eq 0 ]; then
      for picture in "$work/big.jpg" "$work/wide.jpg" "$work/row.png" "$work/column.png"; do
        paint "$picture" "$preset" "$effect" 3
      done
    fi
    i=$((i + 1))
  done
done

echo "$paintings paintings compared, $differences differ"
[ "$differences" -eq 0 ]
