#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks what the prefix holds: the VST3 bundle under
# lib/vst3/ loads in the project's VST3 host (tests/vst3host) and plays a riser, and the program
# under bin/ starts (its --screenshot mode writes the window's picture and exits with 0).
# Usage: scripts/check_install.sh BUILD_DIR   (needs $DISPLAY, e.g. under xvfb-run)
set -euo pipefail
build=$(cd "${1:?usage: scripts/check_install.sh BUILD_DIR}" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed:"
(cd "$prefix" && find . -type f | sort | sed 's/^/  /')
bundle=$prefix/lib/vst3/MOKAN.vst3
program=$prefix/bin/MOKAN
[ -f "$bundle/Contents/x86_64-linux/MOKAN.so" ] || { echo "no bundle under lib/vst3/"; exit 1; }
[ -x "$program" ] || { echo "no program under bin/"; exit 1; }

for check in factory play; do
  "$build/tests/vst3host/mokan_vst3host" "$check" "$bundle"
done

# The program's settings go to a folder of the prefix, not the user's.
XDG_CONFIG_HOME=$prefix/config "$program" --screenshot "$prefix/window.png"
[ -s "$prefix/window.png" ] || { echo "the installed program wrote no picture"; exit 1; }
echo "check_install: the installed bundle loads and plays, the installed program starts"
