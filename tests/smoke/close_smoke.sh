#!/usr/bin/env bash
# Closes the real window while its engine probe still runs: a `docker` that
# hangs after starting a child of its own. Both must end with the program,
# not live on (as they did, for as long as they liked) once the window and
# the probe's time limit were gone.
#   close_smoke.sh APP OUTPUT_FOLDER CLOSE_WINDOW
set -euo pipefail

source "$(dirname "$(realpath "$0")")/smoke_lib.sh"
smoke_setup "$1" "$2" close
close_window=$3
start_display

bin="$smoke_tmp/bin"
mkdir -p "$bin" "$smoke_tmp/home/project" "$smoke_tmp/runtime"
chmod 700 "$smoke_tmp/runtime"
# The page asks for the engine's status as it starts.
cat >"$bin/docker" <<SCRIPT
#!/bin/sh
echo \$\$ >"$bin/docker.pid.part" && mv "$bin/docker.pid.part" "$bin/docker.pid"
sleep 300 &
echo \$! >"$bin/child.pid.part" && mv "$bin/child.pid.part" "$bin/child.pid"
wait
SCRIPT
chmod 755 "$bin/docker"

start_app PATH="$bin:/usr/bin:/bin" -- "$app" "$smoke_tmp/home/project"
poll 60 test -s "$bin/docker.pid" || fail "the page never asked for the engine's status"
poll 60 test -s "$bin/child.pid" || fail "the docker stand-in did not start its child"
docker_pid=$(cat "$bin/docker.pid") child_pid=$(cat "$bin/child.pid")
# Well within the probe's own time limit of 10 s.
kill -0 "$docker_pid" 2>/dev/null || fail "the probe ended before the window closed"

"$close_window" "$window" || fail "could not ask the window to close"
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
poll 60 app_ended || fail "the application did not end when its window closed"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# Gone, or a zombie that nobody reaps in this container.
gone() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
poll 30 gone "$docker_pid" || fail "docker ($docker_pid) still runs after the window closed"
poll 30 gone "$child_pid" || fail "what docker started ($child_pid) still runs after the window closed"
echo "ok: closing the window ended the probe and its child"
