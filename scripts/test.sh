#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the toolkit-free tests
# under address and undefined-behaviour sanitizers, then the whole suite (Qt tests off-screen).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
jobs="$(nproc)"
# ZT_WERROR=ON (CI) makes a warning in the project's own code fail the build.
extra=()
if [ "${ZT_WERROR:-OFF}" = ON ]; then extra+=(-DZT_WERROR=ON); fi

echo "== sanitizer build (toolkit-free layers)"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_WITH_QT=OFF -DZT_BUILD_BENCH=OFF "${extra[@]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== full build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release "${extra[@]}"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
