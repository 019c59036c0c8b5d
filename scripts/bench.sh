#!/usr/bin/env bash
# Builds the release preset with the benchmark's programs and prints a
# Markdown table of figures, each the min, median and max of several runs:
# the real window against a bare WebKitGTK window under Xvfb (first paint
# and ready as the screen shows them, summed memory), what choosing the GPU
# path costs, the page's bundle, the launch storage and profile commands
# through one vantrel-invoke, and the launch-file reader. Not part of the
# tests: its figures depend on the machine.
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

# One X server for every window, on a display number that it picks itself,
# so that runs beside other X servers never race for one. It never resets:
# the programs connect one after another.
xvfb_dir=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$xvfb_dir/display" >"$xvfb_dir/log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$xvfb_dir"' EXIT
for _ in $(seq 600); do
  [ -s "$xvfb_dir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$xvfb_dir/log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$xvfb_dir/display" ] || { echo "Xvfb did not start in a minute" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$xvfb_dir/display")"

{
  "$build/bench/bundle-sizes"
  "$build/bench/launch-reader-bench"
  "$build/bench/storage-bench" "$build/tools/vantrel-invoke"
  window_timer() { "$build/bench/window-timer" "$pairs" "$build/src/vantrel-ui" "$build/bench/bare-window" "$@"; }
  "$build/bench/window-timer" --probe-cost 15
  # Each program decides its GPU path by the GL renderer, as at a user's
  # start, for a later and a first start; then both take the other path.
  chosen=$("$build/bench/window-timer" --gpu-path)
  window_timer later auto
  window_timer first auto
  if [ "$chosen" = off ]; then window_timer later on; else window_timer later off; fi
} | tee -a "$out"
{
  echo
  echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
} | tee -a "$out"
