#!/usr/bin/env bash
# Compiles one BASIC program: ./run.sh FILE.bas [-q] [-m]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: ./run.sh FILE.bas [-q] [-m]" >&2
  exit 2
fi
"$here/scripts/install_deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build" --target dorvex -j"$(nproc)" >/dev/null
exec "$here/build/dorvex" "$@"
