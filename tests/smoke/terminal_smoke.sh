#!/usr/bin/env bash
# Opens a real terminal (x-terminal-emulator, xterm on Debian) under Xvfb
# through run_in_terminal and checks that the recording stand-in launcher
# received exactly the launch's words, that a launch name full of shell
# syntax ran nothing, and that no script was left behind.
#   terminal_smoke.sh INVOKE RECORDING_STAND_IN
# Its X server is started as the window smoke tests start theirs.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/smoke_lib.sh"
invoke=$1 recorder=$2
smoke_tmp=$(mktemp -d) out=$smoke_tmp tag=terminal
trap smoke_cleanup EXIT
work=$smoke_tmp
start_display

mkdir -p "$work/tmp" "$work/launcher" "$work/cwd"
launcher="$work/launcher/vantrel.sh"
cp "$recorder" "$launcher"
chmod 755 "$launcher"

name='smoke $(touch pwned) `touch pwned2`'
workspace="$work/my project \$HOME \`id\` \"q\" it's !x"
config='{"agent":"claude","agentArgs":"--model \"big one\" -v","yolo":true,"memory":"auto","cpus":"auto","gpu":"off","embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],"hostAgentsConfig":"ro","gitAuth":false,"yoloConfig":false,"verbose":false,"skipSandboxWarning":false,"aptPackages":"","brewPackages":"","snapPackages":"","env":[],"langs":[],"skipBuild":false,"noCacheVolumes":false,"cacheDirs":"node_modules","initScript":"","logKeep":10}'
json_string() { local s=${1//\\/\\\\}; s=${s//\"/\\\"}; printf '"%s"' "$s"; }
request=$(printf '{"cmd":"run_in_terminal","args":{"scriptPath":%s,"workspace":%s,"launchName":%s,"config":%s,"rebuild":true}}' \
  "$(json_string "$launcher")" "$(json_string "$workspace")" "$(json_string "$name")" "$config")
# The terminal's shell runs in the program's folder: there the name would
# leave its marks.
answer=$(cd "$work/cwd" && printf '%s\n' "$request" | TMPDIR="$work/tmp" "$invoke")
[ "$answer" = '{"ok":null}' ] || { echo "run_in_terminal answered: $answer"; exit 1; }

# The stand-in renames its record into place once it is complete.
deadline=$((SECONDS + 90))
until [ -e "$launcher.out" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "the launcher was never started"; exit 1; }
  sleep 0.1
done
expected=("--path" "$workspace" "--launch" "$name" "--rebuild" "claude-yolo" "--" "--model" "big one" "-v")
mapfile -d '' got < "$launcher.out" || true
if [ "${got[*]@Q}" != "${expected[*]@Q}" ]; then
  echo "launcher received: ${got[*]@Q}"
  echo "expected:          ${expected[*]@Q}"
  exit 1
fi
[ -z "$(ls -A "$work/cwd")" ] || { echo "the launch name ran commands: $(ls -A "$work/cwd")"; exit 1; }
[ -z "$(ls -A "$work/tmp")" ] || { echo "the terminal script was left behind: $(ls -A "$work/tmp")"; exit 1; }
echo "terminal smoke test passed"
