#!/usr/bin/env bash
# Builds Morvane in Release and paints the sample photograph with the render tool.
#   scripts/run-sample.sh [output]   (default build/release/sample-painted.jpg)
set -euo pipefail
cd "$(dirname "$0")/.."

build="build/release"
generator=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

out="${1:-$build/sample-painted.jpg}"
MORVANE_ASSET_PACK="$PWD/$build/Morvane.bin" "$build/tools/render/morvane-render" --seed 1 assets/sample-coffee.jpg "$out"
echo "painted: $out"
