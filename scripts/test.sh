#!/usr/bin/env bash
# Sets up the machine, builds MOKAN (every build with warnings as errors) and runs every test:
#   1. the normal build: all unit, window and host tests and the layer check (ctest);
#   2. each test program of the normal build run whole, in one process;
#   3. the normal build installed into a fresh prefix: the bundle loads in the VST3 host, the
#      program starts;
#   4. the engine and plug-in tests under AddressSanitizer + UBSan;
#   5. the same tests under ThreadSanitizer;
#   6. each libFuzzer target for a short time.
# Usage: scripts/test.sh   (FUZZ_SECONDS=n to change the fuzzing time, JOBS=n the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-60}
status=0
stages_passed=0
stages_failed=0

configure_and_build() { # dir, cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DMOKAN_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

record() { # exit status of one stage
  if [ "$1" -eq 0 ]; then stages_passed=$((stages_passed + 1)); else stages_failed=$((stages_failed + 1)); status=1; fi
}

# Window tests need an X server: a private Xvfb with GLX (Mesa) for each stage that runs them.
under_xvfb() { xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" "$@"; }

run_ctest() { # dir, label
  echo "=== tests: $2"
  local rc=0
  under_xvfb ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600 || rc=1
  record "$rc"
}

configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest build/release "release build"

echo "=== test programs run whole: release build"
rc=0; under_xvfb bash scripts/run_test_binaries.sh build/release || rc=1; record "$rc"

echo "=== install: release build"
rc=0; under_xvfb bash scripts/check_install.sh build/release || rc=1; record "$rc"

configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DMOKAN_SANITIZE=address,undefined \
  -DMOKAN_WITH_WINDOW=OFF -DMOKAN_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest build/asan "AddressSanitizer + UBSan"

configure_and_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOKAN_SANITIZE=thread \
  -DMOKAN_WITH_WINDOW=OFF -DMOKAN_BUILD_BENCH=OFF
# tests/tsan.supp says what it hides and why that is safe.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp \
  run_ctest build/tsan "ThreadSanitizer"

echo "=== fuzzing (${fuzz_seconds} s per target)"
configure_and_build build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOKAN_BUILD_FUZZ=ON -DMOKAN_BUILD_TESTS=OFF \
  -DMOKAN_BUILD_BENCH=OFF -DMOKAN_WITH_WINDOW=OFF
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "--- $name"
  if "$target" "$corpus" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 >"build/fuzz/$name.log" 2>&1; then
    tail -n 12 "build/fuzz/$name.log"
    record 0
  else
    tail -n 60 "build/fuzz/$name.log"
    echo "FAILED: $name"
    record 1
  fi
done

[ "$status" -eq 0 ] || echo "scripts/test.sh: FAILURES above"
echo "stages: $stages_passed passed, $stages_failed failed"
exit "$status"
