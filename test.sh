#!/usr/bin/env bash
# Builds dorvex and runs every test; then again under AddressSanitizer and UBSan; then fuzzes
# the whole compile for a fixed time.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install_deps.sh" --fuzz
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

# The fuzz target (clang's libFuzzer with ASan and UBSan) over the whole compile, seeded with the
# example and test programs, for a fixed time from a fresh corpus. A crash, a sanitizer report, a
# leak or an input that runs past the time-out fails the run; the input is kept in crashes/.
fuzz="$here/build-fuzz"
cmake -S "$here" -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDORVEX_FUZZ=ON -DBUILD_TESTING=OFF -DDORVEX_WARNINGS=ON >/dev/null
cmake --build "$fuzz" --target compile_fuzzer -j"$jobs" >/dev/null
rm -rf "$fuzz/seeds" "$fuzz/corpus"
mkdir -p "$fuzz/seeds" "$fuzz/corpus" "$fuzz/crashes"
find "$here/examples" "$here/tests" -type f -iname '*.bas' -exec cp {} "$fuzz/seeds/" \;
if ! "$fuzz/compile_fuzzer" -max_total_time=60 -timeout=60 -print_final_stats=1 \
       -artifact_prefix="$fuzz/crashes/" "$fuzz/corpus" "$fuzz/seeds" </dev/null >"$fuzz/fuzz.log" 2>&1; then
  tail -n 80 "$fuzz/fuzz.log" >&2
  echo "fuzzing the compile failed; the input is in $fuzz/crashes/" >&2
  exit 1
fi
grep -E "^Done|^stat::number_of_executed_units" "$fuzz/fuzz.log" || true
# The seeds and the corpus are made afresh by each run; the log and crashes/ stay.
rm -rf "$fuzz/seeds" "$fuzz/corpus"
