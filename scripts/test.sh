#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Windows build's
# tests under wine, the fuzzers, the default build (unit, contract, page,
# browser and smoke tests), the Debian package and the sanitizer build. The
# first failure stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

# The Windows build (mingw-w64): its unit and contract tests and
# vantrel-invoke.exe run under wine, in a wine prefix inside build-wine/.
cmake --preset windows-wine
cmake --build --preset windows-wine -j "$jobs"
ctest --preset windows-wine -j "$jobs"

# Fuzzing: the launch-file reader, the launch-configuration JSON reader and
# the read-after-write of generated configurations; the workspace-list reader,
# the dispatcher's argument reading, the lossy UTF-8 text of answers and the
# bounded output of the programs the program starts; the JSON text reader
# (NUL bytes and tails) and the launcher's VERSION.txt. Each
# runs for a fixed number of inputs from the committed seeds (new inputs go to
# a scratch folder, never into fuzz/corpus; a failing input is kept in
# build-fuzz/).
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
for target in launch_file:20000 launch_config_json:50000 launch_round_trip:30000 \
              workspace_list:40000 command_args:40000 lossy_answer:50000 captured_output:50000 \
              json_text:50000 version_file:5000; do
  name=${target%%:*}
  scratch=build-fuzz/corpus/$name
  rm -rf "$scratch" && mkdir -p "$scratch"
  echo "Fuzzing $name for ${target##*:} inputs"
  if ! "build-fuzz/fuzz/${name}_fuzzer" -runs="${target##*:}" -seed=1 -artifact_prefix=build-fuzz/ \
      "$scratch" "fuzz/corpus/$name" >"build-fuzz/$name.log" 2>&1; then
    tail -n 40 "build-fuzz/$name.log"
    exit 1
  fi
done

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

# The Debian package (release preset, the application alone), checked and
# its program started as the application menu starts it.
JOBS=$jobs scripts/package.sh
tests/package/package_test.sh build-release build/smoke

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
