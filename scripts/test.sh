#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, with a throwaway PostgreSQL
# server for the PostgreSQL provider's tests (scripts/with-postgres.sh):
#   1. the whole suite under address and undefined-behaviour sanitizers (Qt tests off-screen; a
#      leak LeakSanitizer reports fails the run, scripts/lsan.supp lists the system libraries' own);
#   2. the whole suite again in the release build;
#   3. the installed package checked from outside the tree (examples/ built against a staged
#      install, scripts/check-package.sh);
#   4. every fuzz target for a minute, two at a time, from a fixed seed (scripts/fuzz.sh 60 2);
#      longer runs with fresh seeds find more (README).
# ZT_WERROR=ON (CI) makes a warning in the project's own code fail the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if [ -z "${ZT_TEST_SERVER_UP:-}" ]; then
  scripts/install-deps.sh
  export ZT_TEST_SERVER_UP=1
  exec scripts/with-postgres.sh bash "$0" "$@"
fi
jobs="$(nproc)"
extra=()
if [ "${ZT_WERROR:-OFF}" = ON ]; then extra+=(-DZT_WERROR=ON); fi

echo "== sanitizer build"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_WITH_QT=ON -DZT_BUILD_BENCH=OFF "${extra[@]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== full build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release "${extra[@]}"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

scripts/check-package.sh build
ZT_FUZZ_SEED=1 scripts/fuzz.sh 60 2
