#!/usr/bin/env bash
# Compiles the Windows resources with mingw-w64's windres and reads the
# result back, so that the .rc file, its manifest and its icon stay valid.
#   windres_check.sh WINDRES MANIFEST_FOLDER OUTPUT_FOLDER
set -euo pipefail
windres=$1 manifest=$2 out=$3
mkdir -p "$out"
cd "$manifest"
"$windres" --input windows/vantrel-ui.rc --input-format rc --output "$out/vantrel-ui.res" --output-format coff \
  --include-dir "$manifest"
"$windres" --input "$out/vantrel-ui.res" --input-format coff --output "$out/decompiled.rc" --output-format rc

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$1" "$out/decompiled.rc" || fail "the compiled resources lack: $1"; }
expect 'FILEVERSION 0, 9, 5, 0'
expect 'PRODUCTVERSION 0, 9, 5, 0'
expect 'FILEOS 0x40004'
expect 'FILETYPE 0x1'
expect 'BLOCK "000004b0"'
for field in '"CompanyName", "vantrel"' '"FileDescription", "vantrel-ui"' '"FileVersion", "0.9.5"' \
             '"ProductName", "vantrel-ui"' '"ProductVersion", "0.9.5"'; do
  expect "VALUE $field"
done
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
