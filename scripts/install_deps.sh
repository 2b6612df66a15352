#!/usr/bin/env bash
# Installs what building and testing dorvex needs; does nothing when all is present.
#   install_deps.sh [--fuzz]
set -euo pipefail
need=()
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v gpasm >/dev/null 2>&1 || need+=(gputils)
command -v gpsim >/dev/null 2>&1 || need+=(gpsim)
[ -x /usr/bin/time ] || need+=(time)
# --fuzz: clang and its libFuzzer runtime, for the fuzz target of test.sh.
if [ "${1:-}" = "--fuzz" ]; then
  if ! command -v clang++ >/dev/null 2>&1; then
    need+=(clang libclang-rt-14-dev)
  elif [ ! -f "$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a" ]; then
    need+=(libclang-rt-14-dev)
  fi
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
