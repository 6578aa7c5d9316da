#!/usr/bin/env bash
# Configures, builds and runs the whole CTest suite in one configuration.
#   scripts/test.sh [configuration] [all|build|run]
#   scripts/test.sh            Release build in build/release
#   scripts/test.sh sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in build/sanitize
#   scripts/test.sh tsan       ThreadSanitizer in build/tsan: only the test programs with threaded
#                              code are built; of the image core and the layers the tests that
#                              exercise threads (Thread, Band or Parallel in the name: keep new
#                              ones so), and every canvas test (preview and thumbnail workers)
# The second argument does only the configure-and-build step or only the test run (default both).
set -euo pipefail
cd "$(dirname "$0")/.."

config="${1:-release}"
step="${2:-all}"
jobs="$(nproc)"
extra=()
targets=()
# The sanitizer builds use clang: its precompiled headers load several times faster than GCC's,
# which halves their build time; the Release build stays with the system's compiler.
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
case "$config" in
  release)  extra=(-DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=ON) ;;
  sanitize) extra=("${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF -DMORVANE_WERROR=ON) ;;
  tsan)     extra=("${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TSAN=ON -DMORVANE_BENCH=OFF -DMORVANE_WERROR=ON)
            targets=(--target imaging_tests layers_tests canvas_tests) ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac
case "$step" in
  all|build|run) ;;
  *) echo "unknown step: $step (all, build or run)" >&2; exit 2 ;;
esac

build="build/$config"
# The generated files (asset pack, style thumbnails, interface pictures, icon) are the same bytes in
# every configuration: the sanitizer build copies them from the Release build, brought up to date
# first, when there is one; its instrumented generators would take minutes to make them again.
generated=(-DMORVANE_GENERATED_FROM=)
if [ "$config" = sanitize ] && [ "$step" != run ] && [ -f build/release/CMakeCache.txt ]; then
  cmake --build build/release -j "$jobs" --target morvane_asset_pack morvane_style_thumbnails morvane_ui_pictures morvane_app_icon
  generated=(-DMORVANE_GENERATED_FROM="$PWD/build/release")
fi
if [ "$step" != run ]; then
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  if [ -f "$build/CMakeCache.txt" ]; then generator=(); fi

  cmake -S . -B "$build" "${generator[@]}" "${extra[@]}" "${generated[@]}"
  cmake --build "$build" -j "$jobs" "${targets[@]}"
fi
if [ "$step" = build ]; then exit 0; fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
if [ "$config" = tsan ]; then
  threaded='*Thread*:*Band*:*Parallel*'
  # The pack generator is slow under ThreadSanitizer: use the Release build's pack when there is one.
  if [ -f build/release/Morvane.bin ]; then export MORVANE_ASSET_PACK="$PWD/build/release/Morvane.bin"; fi
  # A test program ends with 77 when every test it ran skipped (tests/support/TestMain.cpp).
  tests() { "$@" || { local code=$?; [ "$code" -eq 77 ] || return "$code"; echo "every test skipped: $*"; }; }
  tests "$build/tests/imaging_tests" --gtest_filter="$threaded"
  tests "$build/tests/layers_tests" --gtest_filter="$threaded"
  tests "$build/tests/canvas_tests"
  exit 0
fi
# CTest runs each suite of a test program as one entry; the tests inside are counted from its log,
# and each skipped test is named under the reason it gave (scripts/test-summary.awk). An entry is
# skipped only when its program ends with 77, every test it ran skipped and none failed.
# One entry more than there are cores: the window tests wait on their message loops and X servers
# for part of their time, and the extra entry fills those gaps (2 cores: 148 s against 131 s).
status=0
ctest --test-dir "$build" --output-on-failure -j "$((jobs + 1))" || status=$?
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  awk -f scripts/test-summary.awk "$log"
fi
exit "$status"
