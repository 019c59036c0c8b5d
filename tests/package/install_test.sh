#!/usr/bin/env bash
# `cmake --install` of a build: the desktop application and nothing else,
# with a desktop entry whose Exec and Path name the executable's installed
# folder, for whichever prefix is given at install time and under DESTDIR.
# GLib's launcher (`gio launch`, as a menu starts it) then starts that
# executable in that folder.
#   install_test.sh BUILD_FOLDER
set -euo pipefail

here=$(dirname "$(realpath "$0")")
source "$here/../smoke/smoke_lib.sh"
source "$here/installed_lib.sh"
build=$(realpath "$1")
smoke_setup "$build/src/vantrel-ui" "$build/smoke" install

# install_into DESTDIR PREFIX: installs quietly; the log stays for a failure.
install_into() {
  DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$smoke_tmp/install.log" 2>&1
}

# A stand-in for the installed program: records the path it was started
# by and its working folder, under a temporary name renamed when complete.
stand_in='#!/bin/sh
printf "%s\n%s\n" "$0" "$(pwd)" >"$0.partial" && mv -f "$0.partial" "$0.out"'

# launched_from ENTRY PROGRAM: starts ENTRY as a menu would, with PROGRAM
# replaced by the stand-in, and checks what it recorded.
launched_from() {
  local record expected
  printf '%s\n' "$stand_in" >"$2"
  gio launch "$1" || fail "gio could not launch $1"
  poll 60 test -f "$2.out" || fail "the entry did not start $2"
  record=$(cat "$2.out")
  expected=$(printf '%s\n%s' "$2" "$(dirname "$2")")
  [ "$record" = "$expected" ] || fail "the entry started \"${record%%$'\n'*}\" in \"${record#*$'\n'}\""
}

# prefix | DESTDIR (empty: none) | Exec | Path, as the entry must write them:
# a reserved character quotes Exec, where ", `, $ and \ take a backslash,
# and every backslash of either value is then written twice.
plain="$smoke_tmp/plain"
odd="$smoke_tmp"'/odd dir $x "q" `b`'
cases=(
  "$plain||$plain/bin/vantrel-ui|$plain/bin"
  "/opt/vantrel|$smoke_tmp/stage|/opt/vantrel/bin/vantrel-ui|/opt/vantrel/bin"
  "$odd||\"$smoke_tmp"'/odd dir \\$x \\"q\\" \\`b\\`/bin/vantrel-ui"'"|$odd/bin"
)
for row in "${cases[@]}"; do
  IFS='|' read -r prefix destdir exec path <<<"$row"
  install_into "$destdir" "$prefix" || fail "installing to $prefix failed: $(cat "$smoke_tmp/install.log")"
  check_installed "$destdir" "$prefix"
  [ "$entry_path" = "$path" ] || fail "Path is \"$entry_path\", not \"$path\""
  [ "$entry_exec" = "$exec" ] || fail "Exec is \"$entry_exec\", not \"$exec\""
  if [ -z "$destdir" ]; then
    launched_from "$prefix/share/applications/vantrel-ui.desktop" "$prefix/bin/vantrel-ui"
  fi
  echo "ok: $prefix${destdir:+ under DESTDIR $destdir}"
done

# A line break in the folder cannot be written into the entry: refused.
broken="$smoke_tmp/line
break"
if install_into "" "$broken"; then fail "a prefix with a line break was installed"; fi
grep -q "holds a control character" "$smoke_tmp/install.log" || fail "no clear error: $(cat "$smoke_tmp/install.log")"
[ ! -e "$broken/share/applications/vantrel-ui.desktop" ] || fail "an entry was written for a prefix with a line break"
echo "ok: a prefix with a line break is refused"
