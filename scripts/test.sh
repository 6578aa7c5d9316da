#!/usr/bin/env bash
# Configures, builds and runs the whole CTest suite in one configuration.
#   scripts/test.sh            Release build in build/release
#   scripts/test.sh sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in build/sanitize
#   scripts/test.sh tsan       ThreadSanitizer in build/tsan: the tests that exercise threads, named
#                              so (Thread, Band or Parallel in the test name; keep new ones so)
set -euo pipefail
cd "$(dirname "$0")/.."

config="${1:-release}"
jobs="$(nproc)"
extra=()
selection=()
case "$config" in
  release)  extra=(-DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=ON) ;;
  sanitize) extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF -DMORVANE_WERROR=ON) ;;
  tsan)     extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TSAN=ON -DMORVANE_BENCH=OFF -DMORVANE_WERROR=ON)
            selection=(-R 'Thread|Band|Parallel') ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

build="build/$config"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ -f "$build/CMakeCache.txt" ]; then generator=(); fi

cmake -S . -B "$build" "${generator[@]}" "${extra[@]}"
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${selection[@]}"
