# Shared pieces of the window smoke tests; sourced, not run. Every wait
# polls for its condition until a generous deadline: nothing here sleeps a
# fixed time before looking.

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; fails after SECONDS.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

xvfb_pid="" app_pid="" smoke_tmp=""
smoke_cleanup() {
  set +e
  if [ -n "$app_pid" ]; then kill "$app_pid"; wait "$app_pid"; fi 2>/dev/null
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid"; wait "$xvfb_pid"; fi 2>/dev/null
  if [ -n "$smoke_tmp" ]; then rm -rf "$smoke_tmp"; fi
  return 0
}

# smoke_setup APP OUTPUT_FOLDER TAG: `app`, `out` (where screenshots and
# logs stay), `tag` (the prefix of their names) and a temporary folder that
# goes away on exit, with the X server and the application.
smoke_setup() {
  app=$(realpath "$1")
  mkdir -p "$2"
  out=$(realpath "$2")
  tag=$3
  smoke_tmp=$(mktemp -d)
  trap smoke_cleanup EXIT
}

fail() {
  echo "FAIL ($tag): $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/$tag-failure.png" 2>/dev/null
  if [ -f "$out/$tag-app.log" ]; then
    echo "--- application output:" >&2
    grep -v dconf "$out/$tag-app.log" >&2 || true
  fi
  if [ -s "$smoke_tmp/xvfb.log" ]; then
    echo "--- X server output:" >&2
    cat "$smoke_tmp/xvfb.log" >&2
  fi
  exit 1
}

# A 1920x1080 X server on a display number that the server chooses itself
# (so that parallel tests never race for one), checked before use. It never
# resets: by default an X server starts afresh when its last client leaves,
# and an application started just after the previous one ended would find
# no server to talk to.
start_display() {
  local number="$smoke_tmp/display"
  Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$number" >"$smoke_tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  has_display() { kill -0 "$xvfb_pid" 2>/dev/null && [ -s "$number" ]; }
  poll 60 has_display || fail "Xvfb did not start: $(cat "$smoke_tmp/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$number")"
  [ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "display $DISPLAY does not answer as expected"
}

# start_app [ENV=VALUE...] -- APP [ARGS...]: the application with a HOME and
# runtime folder of its own; its window id ends up in `window`.
start_app() {
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  env HOME="$smoke_tmp/home" XDG_RUNTIME_DIR="$smoke_tmp/runtime" NO_AT_BRIDGE=1 "${env[@]}" \
    "$@" >"$out/$tag-app.log" 2>&1 &
  app_pid=$!
  find_window() {
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended early"
    window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) && [ -n "$window" ]
  }
  poll 60 find_window || fail "no window appeared"
}

stop_app() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  kill -0 "$app_pid" 2>/dev/null && fail "the application did not end"
  app_pid=""
}

window_title() { xdotool getwindowname "$window" 2>/dev/null; }
title_is() { [ "$(window_title)" = "$1" ]; }

# Another visible window of the application titled exactly TITLE: its id
# ends up in `dialog`.
find_dialog() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$w" != "$window" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && dialog=$w && return 0
  done
  return 1
}

# Whether window $1 is transient for the main window (a dialog of it).
transient_for_main() {
  [ "$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')" = "$(printf '0x%x' "$window")" ]
}

# shot NAME: the main window's area of the screen into $out/NAME.png.
shot() {
  local geometry x y size
  geometry=$(xdotool getwindowgeometry "$window")
  read -r x y < <(sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p' <<<"$geometry")
  size=$(sed -n 's/^ *Geometry: \([0-9]*x[0-9]*\).*/\1/p' <<<"$geometry")
  import -window root -crop "$size+$x+$y" +repage "$out/$1.png"
}

# painted NAME: shoots the window and answers whether the page shows in it:
# the welcome screen or the form, whose text and controls give hundreds of
# colours, where a blank window has one and the loading screen about 100.
painted() {
  shot "$1"
  [ "$(convert "$out/$1.png" -format %k info:)" -gt 300 ]
}

# pixel NAME X Y: the colour at X,Y of screenshot NAME, as RRGGBB.
pixel() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# point_at X Y: the pointer to X,Y inside the main window; the screen
# position ends up in `pointer_x` and `pointer_y`.
point_at() {
  local geometry x y
  geometry=$(xdotool getwindowgeometry "$window")
  read -r x y < <(sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p' <<<"$geometry")
  pointer_x=$((x + $1)) pointer_y=$((y + $2))
  xdotool mousemove "$pointer_x" "$pointer_y"
}

# click_at BUTTON X Y: a click at X,Y inside the main window.
click_at() {
  point_at "$2" "$3"
  xdotool click "$1"
}
