#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, and nothing twice.
#   install-deps.sh           everything: the builds, the tests and the package
#   install-deps.sh package   only what building the application and its
#                             Debian package needs (scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config git
  nlohmann-json3-dev libbrotli-dev libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libcpp-httplib-dev
  dpkg-dev
  # Unicode's case folding, from which the build makes its table.
  unicode-data
  # At run time: Arial of the page's font stack, as Liberation Sans.
  fonts-liberation2
)
case "${1:-all}" in
  package) ;;
  all)
    packages+=(
      googletest libgtest-dev
      clang clang-format libclang-rt-14-dev g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
      xvfb xauth xdotool x11-utils xterm chromium imagemagick
      lintian desktop-file-utils appstream libglib2.0-bin
      # The benchmark's screen watch (scripts/bench.sh).
      libx11-dev libxext-dev libxdamage-dev
    )
    ;;
  *) echo "usage: $0 [package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The page's build needs Node.js 20 or later. Debian 12's own nodejs is 18:
# it is installed only for its npm, which then brings Node.js 20 from the npm
# registry (the `node` package) into /usr/local/bin, ahead of /usr/bin.
node_major() { node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0; }
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$(node_major)" -lt 20 ]; then
  echo "Node.js $(node --version 2>/dev/null || echo '(none)') is too old for the page's build: installing Node.js 20 from the npm registry"
  "${sudo_cmd[@]}" npm install --global --prefix /usr/local --no-audit --no-fund node@20 || true
  hash -r
  if [ "$(node_major)" -lt 20 ]; then
    echo "The page's build needs Node.js 20 or later, and $(command -v node || echo 'no node') is $(node --version 2>/dev/null || echo 'missing')." >&2
    echo "Install Node.js 20 or later (for example from https://nodejs.org) so that it comes first on PATH, then run this again." >&2
    exit 1
  fi
fi

if [ -f web/package-lock.json ]; then
  stamp=web/node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ web/package-lock.json -nt "$stamp" ]; then
    (cd web && npm ci --no-audit --no-fund)
  fi
fi
