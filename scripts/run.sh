#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Arguments go
# to the application (the first one is the workspace folder to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"
if [ -x build/src/vantrel-ui ]; then
  exec build/src/vantrel-ui "$@"
fi
echo "The back end is built (build/tools/vantrel-invoke); the application window is not there yet."
