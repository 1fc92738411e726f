#!/usr/bin/env bash
# Sets up the machine, builds MOKAN and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)"
if [ ! -x build/release/app/MOKAN ]; then
  echo "The standalone application is not written yet. Built so far: the engine, the plug-in core,"
  echo "the graphics layer and the VST3 plug-in build/release/MOKAN.vst3, with their tests (scripts/test.sh)."
  exit 1
fi
exec build/release/app/MOKAN "$@"
