#!/usr/bin/env bash
# Builds every libFuzzer target with clang (ASan + UBSan) and runs each for a while: first a
# replay of its committed corpus and of the large generated seeds (every regression input must
# pass), then fuzzing. An allocation larger than 512 MB counts as a failure: no input of at most
# 64 KB deserves one.
#   scripts/fuzz.sh [seconds-per-target]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build="build/fuzz"
generator=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi

CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF
targets=()
for src in fuzz/*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
if [ "${#targets[@]}" -eq 0 ]; then echo "fuzz: no targets"; exit 0; fi

cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" morvane_fuzzseeds

large="$build/large-seeds"
rm -rf "$large"
"$build/tools/fuzzseeds/morvane_fuzzseeds" --large "$large"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
limits=(-malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=10)
failed=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  seeds=()
  if [ -d "fuzz/corpus/$t" ]; then seeds+=("fuzz/corpus/$t"); fi
  if [ -d "$large/$t" ]; then seeds+=("$large/$t"); fi
  echo "== $t: replay the corpus, then fuzz for ${seconds}s"
  replay=("$build/fuzz/$t" -runs=0 "${limits[@]}" "${seeds[@]}")
  run=("$build/fuzz/$t" -max_total_time="$seconds" -seed=1 -max_len=65536 "${limits[@]}"
       -artifact_prefix="$build/$t-" "$work" "${seeds[@]}")
  if ! { "${replay[@]}" && "${run[@]}"; } > "$build/$t.log" 2>&1; then
    echo "fuzz target $t FAILED:"; tail -n 60 "$build/$t.log"; failed=1
  else
    tail -n 2 "$build/$t.log"
  fi
done
if [ "$failed" -eq 0 ]; then echo "fuzz: ${#targets[@]} passed, 0 failed"; fi
exit "$failed"
