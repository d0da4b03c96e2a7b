#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the whole suite under
# address and undefined-behaviour sanitizers (Qt tests off-screen; a leak LeakSanitizer reports
# fails the run, scripts/lsan.supp lists the system libraries' own), then the whole suite again
# in the release build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
jobs="$(nproc)"
# ZT_WERROR=ON (CI) makes a warning in the project's own code fail the build.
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
