#!/usr/bin/env bash
# Builds Morvane in Release (the program and everything `cmake --install` takes) and paints the
# sample photograph with the program's batch job:
#   morvane -r assets/sample-coffee.jpg,OUTPUT
#   scripts/run-sample.sh [output]   (default build/release/sample-painted.jpg; an existing file is
#                                     never replaced: the job writes "sample-painted (1).jpg" ...)
set -euo pipefail
cd "$(dirname "$0")/.."

build="build/release"
generator=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target morvane

out="${1:-$build/sample-painted.jpg}"
status=0
message="$("$build/morvane" -r "assets/sample-coffee.jpg,$out" 2>&1)" || status=$?
echo "$message"
if [ "$status" -ne 0 ]; then exit "$status"; fi
echo "painted: ${message#morvane: wrote }"
