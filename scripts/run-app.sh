#!/usr/bin/env bash
# Sets up the machine, builds MOKAN and starts the standalone application; arguments are passed
# to it ("--no-io", "--screenshot PATH").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target MOKAN
exec build/release/app/MOKAN "$@"
