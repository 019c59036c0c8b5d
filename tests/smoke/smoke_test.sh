#!/usr/bin/env bash
# Smoke test of the real application: vantrel-ui under Xvfb on a 1920x1080
# screen, with a temporary HOME and a workspace argument.
#   smoke_test.sh APP OUTPUT_FOLDER
# Checks that the window is placed as the setup step asks (at GDK scale 1
# and 2), that the page's calls reach the back end through the bridge (the
# page creates the workspace's first launch), that the page follows a dark
# system theme, and that a start without a display fails on standard error.
# Screenshots stay in OUTPUT_FOLDER: window-light.png, window-dark.png and
# window-scale2.png.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/smoke_lib.sh"
smoke_setup "$1" "$2" window

# Without a display the start fails on standard error, with no window.
set +e
no_display=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$smoke_tmp" "$app" 2>&1 >/dev/null)
status=$?
set -e
if [ $status -eq 0 ] || [[ "$no_display" != "error while running application: "* ]]; then
  fail "without a display: status $status, \"$no_display\""
fi
echo "ok: without a display: $no_display"

start_display

# The form's colours: the page's background below the last section and the
# status bar's at the bottom (the loading screen has neither).
colours_are() { painted "$1" && [ "$(pixel "$1" 360 760)/$(pixel "$1" 360 860)" = "$2" ]; }

# placed NAME SCALE SIZE COLOURS [ENV=VALUE...]: a fresh start on a fresh
# workspace, placed and sized as expected, titled by the manifest, the first
# launch created through the bridge; the painted window is kept as NAME.png,
# its COLOURS (background/status bar) checked unless they are "-".
placed() {
  local name=$1 scale=$2 expect_size=$3 colours=$4
  shift 4
  tag=$name
  rm -rf "$smoke_tmp/home" "$smoke_tmp/runtime"
  mkdir -p "$smoke_tmp/home/My Project" "$smoke_tmp/runtime"
  chmod 700 "$smoke_tmp/runtime"
  local workspace="$smoke_tmp/home/My Project"
  start_app GDK_SCALE="$scale" "$@" -- "$app" "$workspace"

  # A workspace without launches gets the local launch "default". The title
  # stays the window's own until the user changes the workspace or launch.
  local launch="$workspace/.vantrel/local/launches/default.conf"
  poll 60 test -f "$launch" || fail "the page did not create $launch"
  local title
  title=$(window_title)
  [ "$title" = "Vantrel" ] || fail "title is \"$title\", expected \"Vantrel\""

  local geometry position size
  geometry=$(xdotool getwindowgeometry "$window")
  position=$(sed -n 's/^ *Position: \([-0-9]*,[-0-9]*\).*/\1/p' <<<"$geometry")
  size=$(sed -n 's/^ *Geometry: \([0-9]*x[0-9]*\).*/\1/p' <<<"$geometry")
  [ "$position" = "600,108" ] || fail "window at $position, expected 600,108"
  [ "$size" = "$expect_size" ] || fail "window is $size, expected $expect_size"

  poll 60 painted "$name" || fail "the window looks blank in $out/$name.png"
  if [ "$colours" != - ]; then
    poll 60 colours_are "$name" "$colours" ||
      fail "the form's colours are $(pixel "$name" 360 760)/$(pixel "$name" 360 860), expected $colours"
  fi
  stop_app
  echo "ok: $name: GDK_SCALE=$scale, \"$title\", $size at $position, $out/$name.png"
}

# Scale 1: 720 x 864 physical pixels centred on the monitor.
placed window-light 1 720x864 FFFFFF/F3F4F6
# A dark system theme turns the page dark.
placed window-dark 1 720x864 1A1B2E/252640 GTK_THEME=Adwaita:dark
# Xvfb has no GPU, so the window draws without WebKit's GPU path; forced
# onto it (through Mesa's software GL), the window looks the same.
placed window-gpu-path 1 720x864 FFFFFF/F3F4F6 VANTREL_GPU=on
# Scale 2: the same position; the size cannot go below the window's minimum
# of 600 x 500 logical pixels, which is 1200 x 1000 physical here.
placed window-scale2 2 1200x1000 -
