#!/usr/bin/env bash
# Installs the Debian packages the project builds with, only those that are missing.
# Quick when everything is there; non-interactive. Not root: uses sudo when it is there and may be
# used without a password prompt that cannot be answered, else says in one line what to run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6test6 libgl-dev
  libicu-dev libsqlite3-dev libpq-dev
  postgresql
  libgtest-dev libgmock-dev libbenchmark-dev libqt6sql6-sqlite
  fonts-dejavu-core
  # the fuzz targets: clang with its libFuzzer and sanitizer runtimes, llvm-symbolizer for stacks
  clang libclang-rt-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
    SUDO="sudo"
  else
    echo "Missing Debian packages; as root run: apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
