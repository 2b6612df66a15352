#!/usr/bin/env bash
# Compiles one BASIC program: ./run.sh [-q] [-m] [--] FILE.bas
# The options may also stand after the source; "--" ends them. Without a source it prints
# its usage and exits 2.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The source is what the compiler takes as one: the first argument that is not an option.
have_source=0
options_ended=0
for arg in "$@"; do
  if [ "$options_ended" -eq 0 ] && { [ "$arg" = -q ] || [ "$arg" = -m ]; }; then
    continue
  elif [ "$options_ended" -eq 0 ] && [ "$arg" = -- ]; then
    options_ended=1
  else
    have_source=1
    break
  fi
done
if [ "$have_source" -eq 0 ]; then
  echo "usage: ./run.sh [-q] [-m] [--] FILE.bas" >&2
  exit 2
fi
"$here/scripts/install_deps.sh"
# A build folder of its own: the tests' build (test.sh) keeps its settings.
build="$here/build-run"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDORVEX_WARNINGS=OFF >/dev/null
cmake --build "$build" --target dorvex -j"$(nproc)" >/dev/null
exec "$build/dorvex" "$@"
