# Checks of an installed tree shared by the install and package tests;
# sourced, not run.

here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# entry_value FILE KEY: the value of KEY in the entry's [Desktop Entry] group.
entry_value() {
  sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1"
}

# check_installed TREE PREFIX: the files installed under TREE (a DESTDIR, or
# / for a plain install) with prefix PREFIX are exactly the application's,
# its desktop entry and metainfo pass their validators, and each icon has
# the size its folder names. Sets `entry_exec` and `entry_path`.
check_installed() {
  local tree=$1 prefix=$2 root listed expected icon folder size
  root="$tree$prefix"
  listed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  expected=$(LC_ALL=C sort "$here/installed-files.txt")
  [ "$listed" = "$expected" ] ||
    fail "installed files differ from the expected ones:$(diff <(echo "$expected") <(echo "$listed") | sed 's/^/  /')"
  [ -x "$root/bin/vantrel-ui" ] || fail "bin/vantrel-ui is not executable"

  local entry="$root/share/applications/vantrel-ui.desktop"
  desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry: $(cat "$entry")"
  appstreamcli validate --no-net "$root/share/metainfo/com.vantrel.ui.metainfo.xml" >"$smoke_tmp/appstream.log" 2>&1 ||
    fail "appstreamcli refused the metainfo: $(cat "$smoke_tmp/appstream.log")"
  [ "$(entry_value "$entry" Name)" = "Vantrel" ] || fail "Name is \"$(entry_value "$entry" Name)\""
  [ "$(entry_value "$entry" Icon)" = "vantrel-ui" ] || fail "Icon is \"$(entry_value "$entry" Icon)\""
  [ "$(entry_value "$entry" Categories)" = "Development;" ] ||
    fail "Categories is \"$(entry_value "$entry" Categories)\""
  entry_exec=$(entry_value "$entry" Exec)
  entry_path=$(entry_value "$entry" Path)

  for icon in "$root"/share/icons/hicolor/*/apps/vantrel-ui.png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")  # WxH or WxH@N
    size=${folder%@*}
    [[ $folder == *@* ]] && size="$((${size%x*} * ${folder#*@}))x$((${size#*x} * ${folder#*@}))"
    [ "$(identify -format %wx%h "$icon")" = "$size" ] || fail "$icon is $(identify -format %wx%h "$icon"), not $size"
  done
}
