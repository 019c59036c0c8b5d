#!/usr/bin/env bash
# Builds the release preset with the benchmark's programs and prints a
# Markdown table of figures, each the min, median and max of several runs:
# the real window against a bare WebKitGTK window (start to first paint, to
# ready, summed memory) under Xvfb, the page's bundle, the launch storage
# and profile commands through one vantrel-invoke, the launch-file reader
# and save_launch. Not part of the tests: its figures depend on the machine.
#   scripts/bench.sh            (BENCH_PAIRS=N sets the window starts, default 5 pairs)
# The table also goes to build-release/bench/last-run.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

pairs=${BENCH_PAIRS:-5}
cmake --preset release -DVANTREL_BENCH=ON >/dev/null
cmake --build --preset release -j 4 --target bench-programs >/dev/null

build=$PWD/build-release
out=$build/bench/last-run.md

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
webkit=$(pkg-config --modversion webkit2gtk-4.1 2>/dev/null || echo unknown)
{
  echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC'): $cpu, $(nproc) cores, load average" \
       "$(cut -d' ' -f1-3 /proc/loadavg) at the start; $(uname -sr); WebKitGTK $webkit under Xvfb."
  echo
  echo "| measure | min | median | max | target |"
  echo "|---|---|---|---|---|"
} | tee "$out"

{
  "$build/bench/bundle-sizes"
  "$build/bench/launch-reader-bench"
  "$build/bench/storage-bench" "$build/tools/vantrel-invoke"
  window_timer() {
    xvfb-run -a -s '-screen 0 1920x1080x24' \
      "$build/bench/window-timer" "$pairs" "$build/src/vantrel-ui" "$build/bench/bare-window" "$1"
  }
  # WebKit's GPU rasteriser (on Mesa's llvmpipe where there is no GPU), with
  # the compiled GPU programs of earlier starts and without; then its CPU
  # rasteriser, for both programs alike.
  window_timer later
  window_timer first
  WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 window_timer later
} | tee -a "$out"
