#!/usr/bin/env bash
# Makes every icon file of the application from the one source image
# src/manifest/icons/icon-source.svg (ImageMagick). The results are
# committed, so the build never needs to run this; run it again after
# changing the source image.
set -euo pipefail
cd "$(dirname "$0")/.."

src=src/manifest/icons/icon-source.svg
out=src/manifest/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Reproducible 8-bit RGBA PNGs: no time stamps or text chunks.
png_opts=(-strip -define png:exclude-chunks=date,time -depth 8)

convert -background none -density 384 "$src" -resize 1024x1024 "${png_opts[@]}" "PNG32:$work/1024.png"
for size in 16 32 48 64 128 256 512; do
  convert "$work/1024.png" -filter Lanczos -resize "${size}x${size}" "${png_opts[@]}" "PNG32:$work/$size.png"
done

cp "$work/32.png" "$out/32x32.png"
cp "$work/128.png" "$out/128x128.png"
cp "$work/256.png" "$out/128x128@2x.png"
cp "$work/128.png" web/public/logo.png

# The window icon as raw RGBA rows from the top: 16 pixels for the Windows
# build (the same pixels as the 16-pixel image of icon.ico), 32 elsewhere.
convert "$work/16.png" -depth 8 "RGBA:$out/window-icon-16.rgba"
convert "$work/32.png" -depth 8 "RGBA:$out/window-icon-32.rgba"

# Windows icon: 16, 32 and 48 as 32-bit bitmaps, 256 as PNG.
convert "$work/16.png" "$work/32.png" "$work/48.png" "$work/256.png" "$out/icon.ico"

# macOS icon: the PNG-based image types of the icns format.
be32() { printf '%08x' "$1" | xxd -r -p; }
icns_body="$work/icns-body"
: > "$icns_body"
for entry in icp4:16 icp5:32 icp6:64 ic07:128 ic08:256 ic09:512; do
  type=${entry%%:*}
  file="$work/${entry##*:}.png"
  { printf '%s' "$type"; be32 $(( $(stat -c %s "$file") + 8 )); cat "$file"; } >> "$icns_body"
done
{ printf 'icns'; be32 $(( $(stat -c %s "$icns_body") + 8 )); cat "$icns_body"; } > "$out/icon.icns"

echo "icons written to $out and web/public/logo.png"
