#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers, toolkit-free
# layers only) and runs each for a bounded time, a few at a time, from its committed seed corpus.
#
#   scripts/fuzz.sh [seconds-per-target] [targets at once] [target...]
#
# CI runs `scripts/fuzz.sh 60 2`; a longer local run is `scripts/fuzz.sh 600 4`. New inputs are
# kept in build-fuzz/corpus/<target> (the committed seeds under fuzz/corpus are never changed),
# so a second run goes on from where the first stopped. A crash, a sanitizer report or a broken
# invariant fails the run; the input is left in build-fuzz/artifacts/ and the target's log is
# printed. To replay one: build-fuzz/bin/<target> build-fuzz/artifacts/<file>.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
parallel="${2:-2}"
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_formfile fuzz_texts fuzz_sort_connection fuzz_script fuzz_operations)

scripts/install-deps.sh
extra=()
if [ "${ZT_WERROR:-OFF}" = ON ]; then extra+=(-DZT_WERROR=ON); fi
echo "== fuzz build (clang, sanitizers, toolkit-free layers)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
  -DZT_FUZZ=ON -DZT_WITH_QT=OFF -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF "${extra[@]}" >/dev/null
cmake --build build-fuzz --target fuzzers --parallel "$(nproc)"

mkdir -p build-fuzz/artifacts build-fuzz/logs
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# ZT_FUZZ_SEED fixes libFuzzer's seed, so that a bounded run (the test command's) takes the same
# path through the inputs on every machine; without it every run explores anew.
seed=()
if [ -n "${ZT_FUZZ_SEED:-}" ]; then seed=(-seed="$ZT_FUZZ_SEED"); fi

run_one() {
  local t="$1"
  mkdir -p "build-fuzz/corpus/$t"
  # -rss_limit_mb: the fuzzers stay far below it; a run that grows past it is a finding.
  if build-fuzz/bin/"$t" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
       -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=4096 \
       "${seed[@]}" -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" \
       >"build-fuzz/logs/$t.log" 2>&1; then
    echo "$t: $(grep -E '^Done [0-9]+ runs' "build-fuzz/logs/$t.log" | tail -1)" \
         "$(grep -E '^invariant checks passed' "build-fuzz/logs/$t.log" | tail -1)"
  else
    echo "$t: FAILED (log follows)"
    tail -n 80 "build-fuzz/logs/$t.log"
    return 1
  fi
}

echo "== fuzzing: ${targets[*]}, ${seconds} s each, ${parallel} at a time"
status=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" & pids+=($!); names+=("$t")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}"); names=("${names[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
