#!/usr/bin/env bash
# Compiles the Windows resources with mingw-w64's windres and reads the
# result back, so that the generated .rc file, its manifest and its icon
# stay valid and carry the project's version (MAJOR.MINOR.PATCH).
#   windres_check.sh WINDRES RC_FILE VERSION OUTPUT_FOLDER
set -euo pipefail
windres=$1 rc=$2 version=$3 out=$4
IFS=. read -r major minor patch <<<"$version"
mkdir -p "$out"
"$windres" --input "$rc" --input-format rc --output "$out/vantrel-ui.res" --output-format coff
"$windres" --input "$out/vantrel-ui.res" --input-format coff --output "$out/decompiled.rc" --output-format rc

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$1" "$out/decompiled.rc" || fail "the compiled resources lack: $1"; }
expect "FILEVERSION $major, $minor, $patch, 0"
expect "PRODUCTVERSION $major, $minor, $patch, 0"
expect 'FILEOS 0x40004'
expect 'FILETYPE 0x1'
expect 'BLOCK "000004b0"'
string_value() { expect "VALUE \"$1\", \"$2\""; }
string_value CompanyName vantrel
string_value FileDescription vantrel-ui
string_value FileVersion "$version"
string_value ProductName vantrel-ui
string_value ProductVersion "$version"
expect 'VALUE "Translation", 0x0, 1200'
expect '1 24 /* RT_MANIFEST */'
expect 'Microsoft.Windows.Common-Controls'
# The icon group: 16, 32 and 48 pixels and 256 (written as 0), 32 bits each.
expect '32512 14 /* RT_GROUP_ICON */'
expect 'Has 4 elements'
for size in '\020\020' '\040\040' '\060\060' '\000\000'; do
  expect "\"$size\\000\\000\", 1, 32,"
done
echo "ok: Windows resources compile and carry the version, manifest and icon group"
