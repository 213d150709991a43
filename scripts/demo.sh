#!/usr/bin/env bash
# The main job: builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/app/ferrowind ]; then
  build/release/app/ferrowind || true
else
  echo "demo: the program is not built yet"
fi
