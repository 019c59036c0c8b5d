#!/usr/bin/env bash
# Smoke test of what the page draws in the real window on a plain Debian
# desktop (no emoji font, GTK's own select padding), at GDK scale 1 and 2:
# the selects show their longest option whole, right-to-left launch names
# keep their scope on their right, the environment row's eye shows, and
# the two dialogs keep their place and take the keyboard.
#   page_smoke.sh APP OUTPUT_FOLDER
# Screenshots stay in OUTPUT_FOLDER as page-*.png.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/smoke_lib.sh"
smoke_setup "$1" "$2" page

home="$smoke_tmp/home"
mkdir -p "$home/.vantrel" "$smoke_tmp/runtime"
chmod 700 "$smoke_tmp/runtime"
printf '#!/bin/sh\necho "stand-in launcher: $*"\n' >"$home/.vantrel/vantrel.sh"
chmod 755 "$home/.vantrel/vantrel.sh"
echo 1.0.0 >"$home/.vantrel/VERSION.txt"
start_display

# workspace NAME LAUNCH SCOPE [LINE...]: a workspace folder holding one
# launch ("local" or "shared") with the given lines; its path in `workspace`.
workspace() {
  workspace="$smoke_tmp/$1"
  local folder="$workspace/.vantrel/launches"
  [ "$3" = shared ] || folder="$workspace/.vantrel/local/launches"
  mkdir -p "$folder"
  printf '%s\n' "${@:4}" >"$folder/$2.conf"
}

# open_form NAME SCALE: the application on `workspace` at GDK scale SCALE,
# once its form shows; shot as NAME.png.
open_form() {
  start_app GDK_SCALE="$2" -- "$app" "$workspace"
  poll 60 painted "$1" || fail "the form did not show in $out/$1.png"
}

# ink_runs NAME X Y W H SCALE: the runs of dark pixels (text, not the
# select's light background and border) along the box X,Y,W,H (logical
# pixels) of screenshot NAME, as "start:width" in physical pixels; gaps
# narrower than 3 logical pixels (those between letters) do not end a run.
ink_runs() {
  local s=$6
  convert "$out/$1.png" -crop "$(($4 * s))x$(($5 * s))+$(($2 * s))+$(($3 * s))" +repage -colorspace gray \
    -threshold 55% -negate -scale "$(($4 * s))x1!" -depth 8 txt:- |
    awk -F'[,:() ]+' -v gap=$((3 * s)) '
      /^#/ { next }
      { ink = ($4 > 0) }
      ink { if (start < 0) start = $1; else if ($1 - last > gap) { print start ":" (last - start + 1); start = $1 } last = $1 }
      BEGIN { start = -1 }
      END { if (start >= 0) print start ":" (last - start + 1) }'
}

# gpu_select_whole NAME SCALE: the GPU select of screenshot NAME shows
# "Auto-detect" in the width its text takes in the launch selector, where a
# launch of that name shows "Auto-detect (local)" with room to spare: the
# same font, so the same width when nothing is cut.
gpu_select_whole() {
  local launch_word gpu_word difference
  launch_word=$(ink_runs "$1" 100 96 200 24 "$2" | head -n 1)
  gpu_word=$(ink_runs "$1" 390 345 170 24 "$2" | head -n 1)
  [ -n "$launch_word" ] && [ -n "$gpu_word" ] || fail "no text found in the selects of $out/$1.png"
  difference=$((${gpu_word#*:} - ${launch_word#*:}))
  [ "${difference#-}" -le "$2" ] ||
    fail "scale $2: the GPU select's text is ${gpu_word#*:} px wide, the same text in the launch selector ${launch_word#*:} px ($out/$1.png)"
  echo "ok: scale $2: \"Auto-detect\" whole in the GPU select (${gpu_word#*:} px), $out/$1.png"
}
form_launch=("gpu auto" "agent claude" "env SHOWN=1" "# @hidden" "env SECRET=2")
workspace selects Auto-detect local "${form_launch[@]}"
open_form page-selects-scale2 2
gpu_select_whole page-selects-scale2 2
stop_app

# A right-to-left launch name is drawn as its mirror image in plain letters
# is: the launch selector looks the same, pixel for pixel but for the edges
# of letters, and "(shared)" stays on the right. The names: one wrapped in
# a right-to-left override, and a Hebrew one.
rlo=$'\xe2\x80\xae' lro=$'\xe2\x80\xad' pdf=$'\xe2\x80\xac'
selector() {
  convert "$out/$1.png" -crop 300x40+94+88 +repage "$smoke_tmp/$1-selector.png"
}
same_selector() {
  local pixels
  pixels=$(compare -metric AE -fuzz 33% "$smoke_tmp/$1-selector.png" "$smoke_tmp/$2-selector.png" null: 2>&1 || true)
  [ "$pixels" -le 4 ] || fail "\"$3\" is not drawn as \"$4\": $pixels pixels differ ($out/$1.png, $out/$2.png)"
}
rtl_case() {
  local name=$1 looks=$2 shot
  for shot in "page-rtl-$3" "page-rtl-$3-expected"; do
    workspace "$shot" "$name" shared
    open_form "$shot" 1
    stop_app
    selector "$shot"
    name=$looks
  done
  same_selector "page-rtl-$3" "page-rtl-$3-expected" "$1" "$2"
  echo "ok: a launch named \"$1\" shows as \"$2 (shared)\", $out/page-rtl-$3.png"
}
rtl_case "${rlo}evil-rtl" ltr-live override
rtl_case "שלום-hebrew" "${lro}hebrew-םולש${pdf}" hebrew

# The same at scale 1, and in that form the environment rows and the dialogs.
workspace selects Auto-detect local "${form_launch[@]}"
open_form page-selects-scale1 1
gpu_select_whole page-selects-scale1 1

# dark_pixels NAME X Y W H: how many pixels of the box are in the text's
# colour (#111827, give or take the edges' blending).
dark_pixels() {
  convert "$out/$1.png" -crop "$4x$5+$2+$3" +repage -fuzz 30% -fill black -opaque '#111827' -fill white +opaque black \
    -format '%[fx:int((1-mean)*w*h+0.5)]' info:
}
# The environment rows' eyes, open and crossed out: drawn in the text's
# colour, some 50 pixels of it, where a character without a glyph in any
# installed font leaves a blank button, or the outline of a box (about 14
# pixels a character).
click_at 1 124 649
eyes_drawn() {
  shot page-env
  [ "$(dark_pixels page-env 622 662 42 38)" -ge 40 ] && [ "$(dark_pixels page-env 622 701 42 38)" -ge 40 ]
}
poll 60 eyes_drawn ||
  fail "the eyes are blank: $(dark_pixels page-env 622 662 42 38) and $(dark_pixels page-env 622 701 42 38) dark pixels ($out/page-env.png)"
echo "ok: the environment rows' eyes are drawn, $out/page-env.png"

# The rows of the dialog over the darkened page, down the middle of the
# window: its first and last rows of its own white, as "TOP BOTTOM".
dialog_rows() {
  convert "$out/$1.png" -crop 1x864+360+0 +repage -depth 8 txt:- |
    awk -F'[,: ]+' '/#FFFFFF/ { if (top == "") top = $2; bottom = $2 } END { if (top != "") print top, bottom }'
}
# The overlay darkens the page's white at the top of the window.
dialog_shown() { shot "$1" && [ "$(pixel "$1" 360 2)" != FFFFFF ] && [ -n "$(dialog_rows "$1")" ]; }
dialog_gone() { shot "$1" && [ "$(pixel "$1" 360 2)" = FFFFFF ]; }

# Clear Cache: it takes the focus (its check box), Escape closes it and
# hands the focus back to the button that opened it, so that Enter opens
# it again. Its run, started from the keyboard, shows its result below:
# the dialog grows downwards and its top stays.
click_at 1 250 808
poll 60 dialog_shown page-clear-cache || fail "Clear Cache opened no dialog ($out/page-clear-cache.png)"
read -r top bottom < <(dialog_rows page-clear-cache)
xdotool key Escape
poll 60 dialog_gone page-clear-cache-closed || fail "Escape did not close the dialog ($out/page-clear-cache-closed.png)"
xdotool key Return
poll 60 dialog_shown page-clear-cache-again || fail "Enter did not open the dialog again: the focus did not go back"
xdotool key Tab Return
grown() {
  shot page-clear-cache-result
  read -r new_top new_bottom < <(dialog_rows page-clear-cache-result)
  [ "$new_bottom" -gt $((bottom + 20)) ]
}
poll 60 grown || fail "no result below the dialog ($out/page-clear-cache-result.png)"
[ "$new_top" = "$top" ] || fail "the dialog moved from row $top to row $new_top when its result came ($out/page-clear-cache-result.png)"
echo "ok: Clear Cache: Escape, Enter again, its result below and its top in place at row $top, $out/page-clear-cache-result.png"
xdotool key Escape
poll 60 dialog_gone page-clear-cache-closed || fail "Escape did not close the dialog"

# Show Command: focus on its copy button; Enter copies, and the button reads
# "Copied!" in the same place and width (its blue box stays the same).
blue_box() { convert "$out/$1.png" -fuzz 4% -fill white +opaque '#3B82F6' -format %@ info:; }
click_at 1 380 808
poll 60 dialog_shown page-command || fail "Show Command opened no dialog ($out/page-command.png)"
copy_box=$(blue_box page-command)
xdotool key Return
changed() {
  shot page-command-copied
  [ "$(compare -metric AE "$out/page-command.png" "$out/page-command-copied.png" null: 2>&1 || true)" != 0 ]
}
poll 60 changed || fail "the copy button did not change ($out/page-command-copied.png)"
[ "$(blue_box page-command-copied)" = "$copy_box" ] ||
  fail "the copy button moved or changed its size: $copy_box, then $(blue_box page-command-copied)"
echo "ok: Show Command: \"Copied!\" in the copy button's place ($copy_box), $out/page-command-copied.png"
xdotool key Escape
poll 60 dialog_gone page-command-closed || fail "Escape did not close the command dialog"
stop_app
