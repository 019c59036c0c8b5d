#!/usr/bin/env bash
# on_display.sh COMMAND...: runs COMMAND on an X server of its own (for tests
# of the window's pieces that need a display but no application).
set -euo pipefail
source "$(dirname "$0")/smoke_lib.sh"
tag=on-display
smoke_tmp=$(mktemp -d)
out=$smoke_tmp
trap smoke_cleanup EXIT
start_display
"$@"
