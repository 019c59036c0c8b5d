#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, and nothing twice.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config git
  nlohmann-json3-dev libbrotli-dev libgtk-3-dev libwebkit2gtk-4.1-dev libcpp-httplib-dev
  googletest libgtest-dev
  clang libclang-rt-14-dev g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  xvfb xauth xdotool xterm chromium imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Node.js 20 or later builds the page; a machine that has none gets Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f web/package-lock.json ]; then
  stamp=web/node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ web/package-lock.json -nt "$stamp" ]; then
    (cd web && npm ci --no-audit --no-fund)
  fi
fi
