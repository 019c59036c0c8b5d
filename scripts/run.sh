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
echo "build/src/vantrel-ui was not built: the default preset builds it (VANTREL_APP=ON)." >&2
exit 1
