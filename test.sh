#!/usr/bin/env bash
# Builds dorvex and runs every test; then again under AddressSanitizer and UBSan.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install_deps.sh"
jobs="$(nproc)"
run_suite() {
  local dir="$1"; shift
  # Tests and warnings on whatever an earlier configure of the folder said; no tests found
  # is a failure.
  cmake -S "$here" -B "$dir" -DBUILD_TESTING=ON -DDORVEX_WARNINGS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$jobs")
}
run_suite "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DDORVEX_SANITIZE=ON
