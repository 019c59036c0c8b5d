#!/usr/bin/env bash
# Smoke test of the real application: vantrel-ui under Xvfb on a fixed
# 1920x1080 screen, with a temporary HOME and a workspace argument.
#   smoke_test.sh APP OUTPUT_FOLDER
# Checks that the window is placed as the setup step asks (at GDK scale 1
# and 2), that the page's calls reach the back end through the bridge (the
# page creates the workspace's first launch), and that a start
# without a display fails on standard error. Screenshots stay in
# OUTPUT_FOLDER.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  app=$2 out=$3 scale=$4 expect_size=$5
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/home" "$tmp/runtime" "$tmp/My Project"
  chmod 700 "$tmp/runtime"
  workspace="$tmp/My Project"

  HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" NO_AT_BRIDGE=1 GDK_SCALE=$scale \
    "$app" "$workspace" >"$out/app-scale$scale.log" 2>&1 &
  pid=$!
  finish() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }
  fail() {
    echo "FAIL (GDK_SCALE=$scale): $*" >&2
    import -window root "$out/failure-scale$scale.png" 2>/dev/null || true
    echo "--- application output:" >&2
    cat "$out/app-scale$scale.log" >&2 || true
    finish
    exit 1
  }

  window=""
  for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || fail "the application ended early"
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.25
  done
  [ -n "$window" ] || fail "no window appeared"

  # The page opens the start-up workspace through the bridge: a workspace
  # without launches gets the local launch "default". The title stays the
  # window's own until the user changes the workspace or the launch.
  launch="$workspace/.vantrel/local/launches/default.conf"
  for _ in $(seq 1 120); do
    [ -f "$launch" ] && break
    sleep 0.25
  done
  [ -f "$launch" ] || fail "the page did not create $launch"
  title=$(xdotool getwindowname "$window" 2>/dev/null || true)
  [ "$title" = "Vantrel" ] || fail "title is \"$title\", expected \"Vantrel\""

  geometry=$(xdotool getwindowgeometry "$window")
  position=$(sed -n 's/^ *Position: \([-0-9]*,[-0-9]*\).*/\1/p' <<<"$geometry")
  size=$(sed -n 's/^ *Geometry: \([0-9]*x[0-9]*\).*/\1/p' <<<"$geometry")
  [ "$position" = "600,108" ] || fail "window at $position, expected 600,108"
  [ "$size" = "$expect_size" ] || fail "window is $size, expected $expect_size"

  # Let the page paint, then keep what the screen shows.
  sleep 1
  shot="$out/window-scale$scale.png"
  import -window root "$shot"
  colours=$(convert "$shot" -crop "720x800+600+108" +repage -format %k info:)
  [ "$colours" -gt 2 ] || fail "the window looks blank in $shot ($colours colours)"

  kill "$pid"
  wait "$pid" 2>/dev/null || true
  kill -0 "$pid" 2>/dev/null && fail "the application did not end"
  echo "ok: GDK_SCALE=$scale, \"$title\", $size at $position, $shot"
  exit 0
fi

app=$(realpath "$1")
out=$2
mkdir -p "$out"
out=$(realpath "$out")
self=$(realpath "$0")

# Without a display the start fails on standard error, with no window.
home=$(mktemp -d)
set +e
no_display=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" "$app" 2>&1 >/dev/null)
status=$?
set -e
rm -rf "$home"
if [ $status -eq 0 ] || [[ "$no_display" != "error while running application: "* ]]; then
  echo "FAIL: without a display: status $status, \"$no_display\"" >&2
  exit 1
fi
echo "ok: without a display: $no_display"

screen='-screen 0 1920x1080x24'
# Scale 1: 720 x 864 physical pixels centred on the monitor.
xvfb-run -a -s "$screen" "$self" --inside "$app" "$out" 1 720x864
# Scale 2: the same position; the size cannot go below the window's minimum
# of 600 x 500 logical pixels, which is 1200 x 1000 physical here.
xvfb-run -a -s "$screen" "$self" --inside "$app" "$out" 2 1200x1000
