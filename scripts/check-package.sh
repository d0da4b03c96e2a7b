#!/usr/bin/env bash
# Installs a built tree into a staging folder and builds examples/ against it as a separate
# project, the way an application finds the package; then runs both examples and compiles one
# more time through pkg-config alone. Usage: scripts/check-package.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"

echo "== install into $stage"
cmake --install "$build" --prefix "$stage" | tail -n 3
echo "== configure examples/ against the staged install"
cmake -S "$root/examples" -B "$work/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$stage"
echo "== build examples/"
cmake --build "$work/examples"
echo "== run examples"
"$work/examples/sort_print" | tail -n 4
QT_QPA_PLATFORM=offscreen "$work/examples/list_window" --smoke 2>/dev/null
echo "== pkg-config: $(PKG_CONFIG_PATH="$stage/lib/pkgconfig" pkg-config --modversion ZtADOControls)"
# shellcheck disable=SC2046
c++ -std=c++20 -DEXAMPLE_DATABASE="\"$root/examples/data/countries.db\"" \
  "$root/examples/sort_print/main.cpp" -o "$work/sort_print_pc" \
  $(PKG_CONFIG_PATH="$stage/lib/pkgconfig" pkg-config --cflags --libs ZtADOControls)
LD_LIBRARY_PATH="$stage/lib" "$work/sort_print_pc" | head -n 2
echo "== package check passed"
