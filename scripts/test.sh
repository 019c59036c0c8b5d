#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the default build
# (unit, contract, page, browser and smoke tests) and the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The Windows code compiles under the mingw-w64 cross compiler; building it
# is its test (nothing here can run it).
cmake --preset windows-cross
cmake --build --preset windows-cross -j "$jobs"
