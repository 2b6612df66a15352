#!/usr/bin/env bash
# Compiles one BASIC program: ./run.sh FILE.bas [-q] [-m]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: ./run.sh FILE.bas [-q] [-m]" >&2
  exit 2
fi
"$here/scripts/install_deps.sh"
# A build folder of its own: the tests' build (test.sh) keeps its settings.
build="$here/build-run"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDORVEX_WARNINGS=OFF >/dev/null
cmake --build "$build" --target dorvex -j"$(nproc)" >/dev/null
exec "$build/dorvex" "$@"
