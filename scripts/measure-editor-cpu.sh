#!/usr/bin/env bash
# Measures (does not test) the CPU time of a host process idling with MOKAN's
# editor closed, shown, in a host window the host has hidden, and shown
# again, beside an empty host window shown and hidden, SECONDS each
# (default 10), in the project's JUCE-based host under a private Xvfb.
# Usage: scripts/measure-editor-cpu.sh [BUILD_DIR] [SECONDS] [BUNDLE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-10}
bundle=${3:-$build/MOKAN.vst3}
cmake --build "$build" --target mokan_vst3host mokan_vst3_bundle -j 3 >/dev/null
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
  "$build/tests/vst3host/mokan_vst3host" editor-cpu "$bundle" "$seconds" 2>/dev/null | grep -v "BadAtom"
