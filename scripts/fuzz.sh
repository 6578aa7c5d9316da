#!/usr/bin/env bash
# Builds every libFuzzer target with clang (ASan + UBSan) and runs each for a while: first a
# replay of its committed corpus and of the large generated seeds (every regression input must
# pass), then fuzzing. An allocation larger than 512 MB counts as a failure: no input of at most
# 64 KB deserves one. As many targets run side by side as there are cores, each on one core for
# its full time.
#   scripts/fuzz.sh [seconds-per-target] [all|build|run]   (default 30, all)
# The second argument does only the build or only the runs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
step="${2:-all}"
case "$step" in
  all|build|run) ;;
  *) echo "unknown step: $step (all, build or run)" >&2; exit 2 ;;
esac
build="build/fuzz"
generator=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi

targets=()
for src in fuzz/*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
if [ "${#targets[@]}" -eq 0 ]; then echo "fuzz: no targets"; exit 0; fi

if [ "$step" != run ]; then
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF -DMORVANE_WERROR=ON
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" morvane_fuzzseeds
fi
if [ "$step" = build ]; then exit 0; fi

large="$build/large-seeds"
rm -rf "$large"
"$build/tools/fuzzseeds/morvane_fuzzseeds" --large "$large"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
limits=(-malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=10)

# One target: replay, then fuzz; its output goes to $build/<target>.log and its exit status to
# $build/<target>.status. The artifact prefix is absolute: a target may change its current folder.
fuzzOne() {
  local t="$1" status=0
  local work="$build/corpus/$t"
  mkdir -p "$work"
  local seeds=()
  if [ -d "fuzz/corpus/$t" ]; then seeds+=("fuzz/corpus/$t"); fi
  if [ -d "$large/$t" ]; then seeds+=("$large/$t"); fi
  local replay=("$build/fuzz/$t" -runs=0 "${limits[@]}" "${seeds[@]}")
  local run=("$build/fuzz/$t" -max_total_time="$seconds" -seed=1 -max_len=65536 "${limits[@]}"
             -artifact_prefix="$PWD/$build/$t-" "$work" "${seeds[@]}")
  { "${replay[@]}" && "${run[@]}"; } > "$build/$t.log" 2>&1 || status=$?
  echo "$status" > "$build/$t.status"
}

parallel="$(nproc)"
running=0
for t in "${targets[@]}"; do
  rm -f "$build/$t.status"
  if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
  echo "== $t: replay the corpus, then fuzz for ${seconds}s"
  fuzzOne "$t" &
  running=$((running + 1))
done
wait

failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "$build/$t.status" 2>/dev/null)" != 0 ]; then
    echo "fuzz target $t FAILED:"; tail -n 60 "$build/$t.log"; failed=1
  else
    echo "== $t"; tail -n 2 "$build/$t.log"
  fi
done
if [ "$failed" -eq 0 ]; then echo "fuzz: ${#targets[@]} passed, 0 failed"; fi
exit "$failed"
