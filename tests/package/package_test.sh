#!/usr/bin/env bash
# The Debian package that scripts/package.sh built: its name, fields and
# files, lintian, and the program it holds started as the application menu
# starts it (in the entry's Path, with a fresh HOME) under Xvfb: the welcome
# screen, and no launch file or .gitignore written. Started from a terminal
# inside a project, the same program still opens that project.
#   package_test.sh RELEASE_BUILD_FOLDER OUTPUT_FOLDER
# The screenshot stays in OUTPUT_FOLDER as package-welcome.png.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
source "$here/../smoke/smoke_lib.sh"
source "$here/installed_lib.sh"
build=$(realpath "$1")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/vantrel-ui_${version}_$(dpkg --print-architecture).deb"
smoke_setup "$deb" "$2" package
[ -f "$deb" ] || fail "$deb was not built"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vantrel-ui ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\", the project's is $version"
depends=$(field Depends)
for needed in 'libwebkit2gtk-4\.1-0( |,|$)' 'libgtk-3-0( |,|$)' '(^|, )xterm \| x-terminal-emulator(,|$)' \
              '(^|, )fonts-liberation2(,|$)'; do
  grep -Eq "$needed" <<<"$depends" || fail "Depends lacks /$needed/: $depends"
done
echo "ok: $(basename "$deb"), Depends: $depends"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$smoke_tmp/lintian.log" 2>&1 ||
  fail "lintian reports errors: $(cat "$smoke_tmp/lintian.log")"
echo "ok: lintian: no errors, $(grep -c "^W:" "$smoke_tmp/lintian.log" || true) warnings"

root="$smoke_tmp/root"
dpkg -x "$deb" "$root"
check_installed "$root" /usr
[ "$entry_exec" = "$entry_path/vantrel-ui" ] || fail "Exec \"$entry_exec\" is not vantrel-ui in Path \"$entry_path\""
echo "ok: files, desktop entry (Path=$entry_path) and metainfo"

# As the menu starts it: in the entry's Path (inside the extracted tree,
# where the extracted executable lies) with a HOME that holds nothing.
home="$smoke_tmp/home"
mkdir -p "$home" "$smoke_tmp/runtime"
chmod 700 "$smoke_tmp/runtime"
start_display
cd "$root$entry_path"
start_app -- "$root$entry_exec"
form_shown() { [ "$(pixel package-welcome 360 860)" = F3F4F6 ]; }
# The welcome screen: the page is drawn, the title is the window's own and
# no workspace bar heads the window.
welcome_shown() {
  painted package-welcome || return 1
  form_shown && fail "a workspace was opened: the form shows"
  title_is "Vantrel" &&
    [ "$(convert "$out/package-welcome.png" -crop 720x40+0+0 -format %k info:)" = 1 ]
}
poll 60 welcome_shown || fail "the welcome screen did not show (title \"$(window_title)\")"
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)".*/\1/p')
[ "$wm_class" = "$(entry_value "$root/usr/share/applications/vantrel-ui.desktop" StartupWMClass)" ] ||
  fail "the window's WM_CLASS \"$wm_class\" is not the entry's StartupWMClass"
stop_app
written=$(find "$home" "$root" \( -name .gitignore -o -path '*/.vantrel/*' \) -print)
[ -z "$written" ] || fail "a start from the menu wrote: $written"
echo "ok: welcome screen from the menu's working folder, nothing written, $out/package-welcome.png"

# From a terminal inside a project: that project is the workspace.
project="$home/My Project"
mkdir -p "$project"
cd "$project"
start_app -- "$root$entry_exec"
poll 60 test -f "$project/.vantrel/local/launches/default.conf" || fail "the project got no launch file"
project_form() { painted package-project && [ "$(pixel package-project 360 860)" = F3F4F6 ]; }
poll 60 project_form || fail "the project's form did not show"
stop_app
echo "ok: started inside a project, it opens that project"
