#!/usr/bin/env bash
# Paints the same 4-megapixel photograph with morvane-render and with OpenCV's stylization
# (cv2.stylization at its default parameters), each reading and writing a JPEG, one after the
# other on the same cores, and prints both times (GNU time: wall seconds, processor seconds, peak
# resident memory) and how many times faster morvane-render is.
#   bench/opencv-side-by-side.sh [runs] [cores]     (default 3 runs each, cores 0-1)
# Needs a Release build in build/release; installs Debian's python3-opencv through
# scripts/setup.sh --peers when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-3}"
cores="${2:-0-1}"
build="build/release"
python=/usr/bin/python3   # Debian's interpreter, the one python3-opencv installs into

if ! "$python" -c 'import cv2' 2>/dev/null; then
  bash scripts/setup.sh --peers
fi

cmake --build "$build" --target morvane-render morvane-bench-photo >/dev/null

work="$build/bench-render"
mkdir -p "$work"
photo="$work/photo-4mp.jpg"
[ -f "$photo" ] || "$build/bench/batch/morvane-bench-photo" 2448 1632 "$photo"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

cat > "$out/stylize.py" <<'PY'
import sys
import cv2

picture = cv2.imread(sys.argv[1], cv2.IMREAD_COLOR)
if picture is None:
    sys.exit("cannot read " + sys.argv[1])
if not cv2.imwrite(sys.argv[2], cv2.stylization(picture)):
    sys.exit("cannot write " + sys.argv[2])
PY

# Runs one command pinned to the cores; prints "wall cpu peakMB" and keeps the wall seconds.
timed() {
  local list="$1"; shift
  taskset -c "$cores" /usr/bin/time -f "%e %U %S %M" -o "$out/time.txt" "$@"
  read -r seconds user system kilobytes < "$out/time.txt"
  echo "$seconds" >> "$out/$list"
  printf '%6.2f s wall  %6.2f s cpu  peak RSS %5d MB\n' "$seconds" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$((kilobytes / 1024))"
}

median() { sort -g "$out/$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((i = 1; i <= runs; i++)); do
  printf 'cores %s run %d  morvane-render    ' "$cores" "$i"
  timed morvane "$build/tools/render/morvane-render" --seed 1 "$photo" "$out/morvane.jpg"
  printf 'cores %s run %d  cv2.stylization   ' "$cores" "$i"
  timed opencv "$python" "$out/stylize.py" "$photo" "$out/opencv.jpg"
done

morvane="$(median morvane)"
opencv="$(median opencv)"
awk -v m="$morvane" -v o="$opencv" -v c="$cores" \
  'BEGIN { printf "4 MP on cores %s, medians: morvane-render %.2f s, cv2.stylization %.2f s: %.1fx faster\n", c, m, o, o / m }'
