#!/usr/bin/env bash
# Builds the Debian package build-release/vantrel-ui_<version>_<arch>.deb
# from the release preset: installs what is missing, builds the application
# and packs what `cmake --install` installs with CPack's DEB generator.
# Install it with: sudo apt install ./build-release/vantrel-ui_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

# The changelog's date: the last commit's, so that the same sources give
# the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && commit_time=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$commit_time
fi
cmake --preset release
# Only the application is installed: its tools and benchmark need not be built.
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target vantrel-ui
# A package left from another version would be taken for this one.
rm -f build-release/vantrel-ui_*.deb
cpack --config build-release/CPackConfig.cmake -B build-release
ls build-release/vantrel-ui_*.deb
