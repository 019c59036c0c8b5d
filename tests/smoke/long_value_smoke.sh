#!/usr/bin/env bash
# Smoke test of a value longer than a text field holds, in the real window:
# WebKit cuts a text field's value at 524,288 characters at the first
# keystroke, so a 600,000-character agent-args value must come through an
# edit of the form whole. Keystrokes go to the Args field, then an edit of
# Memory is saved; the launch file must still hold the whole value.
#   long_value_smoke.sh APP OUTPUT_FOLDER
set -euo pipefail

source "$(dirname "$(realpath "$0")")/smoke_lib.sh"
smoke_setup "$1" "$2" long-value

workspace="$smoke_tmp/home/My Project"
launch="$workspace/.vantrel/local/launches/default.conf"
mkdir -p "$(dirname "$launch")" "$smoke_tmp/runtime"
chmod 700 "$smoke_tmp/runtime"
value=$(head -c 600000 /dev/zero | tr '\0' x)
printf '# Vantrel launch configuration\nagent-args %s\n' "$value" >"$launch"
start_display
start_app -- "$app" "$workspace"

form_shown() { painted long-value-form && [ "$(pixel long-value-form 360 860)" = F3F4F6 ]; }
poll 60 form_shown || fail "the form did not show"

# A click into the Args field, then a wait until it has the focus: its left
# border, within 80 pixels left of the click (the labels' fonts vary), turns
# the focus colour. The page answers slowly with so long a value in it.
xdotool windowfocus --sync "$window"
click_at 1 140 273
args_focused() {
  shot long-value-focus
  convert "$out/long-value-focus.png" -crop 80x1+60+273 txt:- | grep -q '#3B82F6'
}
poll 60 args_focused || fail "the Args field did not take the focus"

# To its end, a character and a deletion; then Tab to Memory, which becomes
# 6g, an edit that is saved. Keys reach the page in order, where a click
# could overtake them.
xdotool key End
xdotool type --delay 20 y
xdotool key BackSpace BackSpace Tab ctrl+a
xdotool type --delay 20 6g
saved() { grep -qx 'memory 6g' "$launch"; }
poll 60 saved || fail "the Memory edit was not saved to $launch"

stored=$(sed -n 's/^agent-args //p' "$launch")
[ "$stored" = "$value" ] ||
  fail "agent-args holds ${#stored} characters after keystrokes in its field, expected the 600000 it had"
shot long-value-args
echo "ok: a 600,000-character value is kept whole through keystrokes in its field, $out/long-value-args.png"
