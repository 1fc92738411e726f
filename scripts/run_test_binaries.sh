#!/usr/bin/env bash
# Runs every GoogleTest program of a build whole, each once in one process (ctest runs every test in
# a process of its own, which hides state that one test leaves behind for the next).
# Usage: scripts/run_test_binaries.sh BUILD_DIR   (window tests need $DISPLAY, e.g. under xvfb-run)
set -uo pipefail
build=${1:?usage: scripts/run_test_binaries.sh BUILD_DIR}
failed=0
count=0
while IFS= read -r program; do
  count=$((count + 1))
  log=$(mktemp)
  start=$SECONDS
  if "$program" >"$log" 2>&1; then
    echo "passed: ${program#"$build"/} ($((SECONDS - start)) s, $(grep -m1 -oE 'PASSED  \] [0-9]+ tests?' "$log" | grep -oE '[0-9]+ tests?'))"
  else
    echo "FAILED: ${program#"$build"/} ($((SECONDS - start)) s)"
    grep -E '^\[  FAILED  \]' "$log" || tail -n 40 "$log"
    failed=$((failed + 1))
  fi
  rm -f "$log"
done < <(find "$build/tests" -maxdepth 2 -type f -executable -name '*_tests' | sort)
if [ "$count" -eq 0 ]; then
  echo "no test programs under $build/tests"
  exit 1
fi
echo "test programs run whole: $((count - failed)) of $count passed"
[ "$failed" -eq 0 ]
