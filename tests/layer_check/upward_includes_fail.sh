#!/usr/bin/env bash
# The layer check on a small tree whose engine, framework and plug-in files
# include headers of layers above them, and whose editor includes the plug-in
# (as it may): the check must fail and name exactly the three upward includes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(bash "$here/../../scripts/check_layers.sh" "$here/upward_includes")
status=$?
echo "$out"
fail() { echo "FAIL: $1"; exit 1; }
[ "$status" -ne 0 ] || fail "the check passed"
for expected in 'engine/reaches_plugin.h:2: includes "plugin/MOKAN.h"' \
                'framework/core/reaches_editor.h:2: includes "editor/layout.h"' \
                'plugin/reaches_control.h:2: includes "editor/waveform_control.h"' \
                'check_layers: 3 include(s) against the layers'; do
  grep -qF "$expected" <<<"$out" || fail "missing: $expected"
done
grep -q '^editor/' <<<"$out" && fail "the editor's include of the plug-in was refused"
echo "upward includes refused"
