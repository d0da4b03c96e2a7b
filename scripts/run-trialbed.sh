#!/usr/bin/env bash
# Installs what is missing, builds, and runs the test program. Without a display it runs
# off-screen, writes the window to trialbed.png and prints the list.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
if [ -x build/bin/Trialbed ]; then
  exec build/bin/Trialbed "$@"
fi
echo "Built. The test program is not part of this build yet."
