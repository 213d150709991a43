#!/usr/bin/env bash
# Runs every built fuzz target for a short while: fuzz-smoke.sh BUILD_DIR [SECONDS].
set -euo pipefail
build=${1:?build directory}
seconds=${2:-30}
shopt -s nullglob
targets=("$build"/fuzzers/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-smoke: no fuzz targets built"
  exit 0
fi
here=$(cd "$(dirname "$0")/.." && pwd)
for t in "${targets[@]}"; do
  name=$(basename "$t"); name=${name#fuzz_}
  work=$(mktemp -d)
  seeds=()
  [ -d "$here/fuzz/corpus/$name" ] && seeds+=("$here/fuzz/corpus/$name")
  echo "fuzz-smoke: $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -print_final_stats=0 -rss_limit_mb=2048 \
       -artifact_prefix="$work/" "$work" "${seeds[@]}" >"$work/log" 2>&1 || {
    tail -n 60 "$work/log"; echo "fuzz-smoke: $name FAILED"; exit 1; }
  rm -rf "$work"
done
echo "fuzz-smoke: all targets ran clean"
