#!/usr/bin/env bash
# Smoke test of what the real window shows of its own under Xvfb, driven
# with xdotool: the welcome screen, the folder picker, the page's prompt and
# message boxes, the context menu and a tooltip.
#   dialogs_smoke.sh APP OUTPUT_FOLDER
# Screenshots stay in OUTPUT_FOLDER as dialogs-*.png.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/smoke_lib.sh"
smoke_setup "$1" "$2" dialogs

home="$smoke_tmp/home"
workspace="$home/My Project"
launches="$workspace/.vantrel/local/launches"
mkdir -p "$workspace" "$smoke_tmp/runtime"
chmod 700 "$smoke_tmp/runtime"
start_display

# Started from its own folder without an argument, the application has no
# workspace yet: the welcome screen.
cd "$(dirname "$app")"
start_app -- "$app"
poll 60 painted dialogs-welcome || fail "the welcome screen did not show"
echo "ok: welcome screen, $out/dialogs-welcome.png"

# Browse... (the screen's only control) opens the picker: titled, a dialog
# of the window, started in the home folder, where a typed name is found.
open_picker() {
  click_at 1 360 100
  xdotool key Tab Return
  poll 60 find_dialog "Select workspace folder" || fail "no picker titled \"Select workspace folder\""
  picker=$dialog
  transient_for_main "$picker" || fail "the picker is not a dialog of the window"
  xdotool windowfocus --sync "$picker" key ctrl+l
  xdotool type --delay 10 "$1"
  xdotool key Return
}
# A folder that does not exist is refused, and the picker stays open.
open_picker "Missing Project"
refused() {
  for w in $(xdotool search --onlyvisible --pid "$app_pid"); do
    [ "$w" != "$picker" ] && [ "$w" != "$window" ] && [ "$(xdotool getwindowname "$w")" = "Select workspace folder" ] &&
      note=$w && return 0
  done
  return 1
}
poll 60 refused || fail "a folder that does not exist was not refused"
import -window root "$out/dialogs-picker-refused.png"
xdotool windowfocus --sync "$note" key Return
# The first Escape leaves the location field, the second closes the picker.
xdotool windowfocus --sync "$picker" key Escape Escape
picker_gone() { ! find_dialog "Select workspace folder"; }
poll 60 picker_gone || fail "the picker did not close"
title_is "Vantrel" || fail "a cancelled picker changed the title to \"$(window_title)\""
[ ! -e "$home/Missing Project" ] || fail "the refused folder exists"
# A folder that exists is opened.
open_picker "My Project"
poll 60 title_is "My Project: default - Vantrel" || fail "the chosen folder was not opened (title \"$(window_title)\")"
poll 60 test -f "$launches/default.conf" || fail "the page did not create the first launch"
echo "ok: picker titled, in the home folder, refusing a missing folder, $out/dialogs-picker-refused.png"

# "+" asks for the new launch's name in the application's own prompt,
# titled with its name. It is clicked where it stands, not reached with Tab:
# a key sent while focus is still on its way back from a closed dialog
# would go elsewhere.
form_shown() { painted dialogs-main && [ "$(pixel dialogs-main 360 860)" = F3F4F6 ]; }
poll 60 form_shown || fail "the form did not show"
new_launch() {
  xdotool windowfocus --sync "$window"
  click_at 1 413 107
}
new_launch
poll 60 find_dialog "Vantrel" || fail "no prompt titled \"Vantrel\""
transient_for_main "$dialog" || fail "the prompt is not a dialog of the window"
import -window root "$out/dialogs-prompt.png"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 10 feat2
xdotool key Return
poll 60 test -f "$launches/feat2.conf" || fail "the prompt's answer did not create the launch"
poll 60 title_is "My Project: feat2 - Vantrel" || fail "title is \"$(window_title)\" after the new launch"
echo "ok: prompt, $out/dialogs-prompt.png"

# The same name again: the page says so in a message box of the window.
prompt_gone() { ! find_dialog "Vantrel"; }
poll 60 prompt_gone || fail "the first prompt did not close"
new_launch
poll 60 find_dialog "Vantrel" || fail "no second prompt"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 10 feat2
xdotool key Return
prompt=$dialog
alert_shown() { find_dialog "Vantrel" && [ "$dialog" != "$prompt" ]; }
poll 60 alert_shown || fail "no message box titled \"Vantrel\" for a name that exists"
transient_for_main "$dialog" || fail "the message box is not a dialog of the window"
import -window root "$out/dialogs-alert.png"
xdotool windowfocus --sync "$dialog" key Return
echo "ok: message box, $out/dialogs-alert.png"

# The context menu: none on the page itself (no Back, Forward, Stop or
# Reload), the editing actions in a text field. Had the first click opened
# a menu, the second would only close it: the menu that shows is the
# field's, where the pointer is.
click_at 3 360 740
click_at 3 300 63
field_menu() {
  for w in $(xdotool search --onlyvisible --pid "$app_pid"); do
    [ "$w" = "$window" ] && continue
    read -r mx my < <(xdotool getwindowgeometry "$w" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
    [ $((mx - pointer_x)) -ge -4 ] && [ $((mx - pointer_x)) -le 4 ] && [ $((my - pointer_y)) -ge -4 ] && [ $((my - pointer_y)) -le 4 ] && return 0
  done
  return 1
}
poll 60 field_menu || fail "no context menu at the text field"
import -window root "$out/dialogs-menu.png"
xdotool key Escape
echo "ok: context menu, $out/dialogs-menu.png"

# The disabled Run button (no engine here) explains itself in a tooltip that
# starts inside the window, above the button, in the tooltip's own colour.
point_at 360 740
point_at 60 809
tooltip_shown() {
  shot dialogs-tooltip
  local box
  box=$(convert "$out/dialogs-tooltip.png" -crop 360x50+0+735 -fill black +opaque '#111827' -fill white -opaque '#111827' \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$box" -gt 1000 ]
}
poll 60 tooltip_shown || fail "no tooltip over the disabled Run button"
echo "ok: tooltip, $out/dialogs-tooltip.png"
