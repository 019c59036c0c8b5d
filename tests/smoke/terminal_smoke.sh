#!/usr/bin/env bash
# Opens a real terminal (x-terminal-emulator, xterm on Debian) under Xvfb
# through run_in_terminal and checks that a stand-in launcher received
# exactly the launch's words.
set -euo pipefail
invoke=$1
work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

mkdir -p "$work/tmp" "$work/launcher"
launcher="$work/launcher/vantrel.sh"
cat > "$launcher" <<'SH'
#!/bin/bash
for a in "$@"; do printf '%s\0' "$a"; done > "$(dirname "$0")/args.out"
SH
chmod 755 "$launcher"

workspace="$work/my project \$HOME \`id\` \"q\" it's !x"
config='{"agent":"claude","agentArgs":"--model \"big one\" -v","yolo":true,"memory":"auto","cpus":"auto","gpu":"off","embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],"hostAgentsConfig":"ro","gitAuth":false,"yoloConfig":false,"verbose":false,"skipSandboxWarning":false,"aptPackages":"","brewPackages":"","snapPackages":"","env":[],"langs":[],"skipBuild":false,"noCacheVolumes":false,"cacheDirs":"node_modules","initScript":"","logKeep":10}'
json_string() { local s=${1//\\/\\\\}; s=${s//\"/\\\"}; printf '"%s"' "$s"; }
request=$(printf '{"cmd":"run_in_terminal","args":{"scriptPath":%s,"workspace":%s,"launchName":"smoke","config":%s,"rebuild":true}}' \
  "$(json_string "$launcher")" "$(json_string "$workspace")" \
  "$config")
answer=$(printf '%s\n' "$request" | DISPLAY="$display" TMPDIR="$work/tmp" "$invoke")
[ "$answer" = '{"ok":null}' ] || { echo "run_in_terminal answered: $answer"; exit 1; }

for _ in $(seq 200); do [ -s "$work/launcher/args.out" ] && break; sleep 0.1; done
expected=("--path" "$workspace" "--launch" "smoke" "--rebuild" "claude-yolo" "--" "--model" "big one" "-v")
mapfile -d '' got < "$work/launcher/args.out" || true
if [ "${got[*]@Q}" != "${expected[*]@Q}" ]; then
  echo "launcher received: ${got[*]@Q}"
  echo "expected:          ${expected[*]@Q}"
  exit 1
fi
[ ! -e "$work/tmp/vantrel-smoke.command" ] || { echo "the terminal script was left behind"; exit 1; }
echo "terminal smoke test passed"
