#!/usr/bin/env bash
# Compile-speed benchmark: generated programs of each size, for a 14-bit and a 12-bit
# device, that fit the device and that are too large for it (at every size: their first
# lines alone need more than the device's program memory). Prints per size our own time
# and peak memory (everything before the assembler), gpasm's alone over the .ASM we wrote (when the
# compile runs it), the total (the whole compile, assembler included), and each time's
# ratio to the smallest size. Asserts nothing about time: it reports. The lines column is
# what was written (source and include): a size below a program's fixed part (its
# declarations, subroutines and, too large, those first lines) is written larger.
# Fails when a program generated to fit does not compile or one generated too large does.
#
#   tools/bench/bench.sh [BUILD_DIR] [SIZE ...]      (default sizes: 1000 5000 10000 50000)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 5000 10000 50000)
dorvex="$build/dorvex"
benchgen="$build/benchgen"
for tool in "$dorvex" "$benchgen"; do
  [ -x "$tool" ] || { echo "bench: $tool is not built" >&2; exit 2; }
done
command -v gpasm >/dev/null || { echo "bench: gpasm is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time is not installed" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A stand-in assembler that does nothing: the compile then stops where gpasm would start,
# and its own time and memory are ours alone.
mkdir -p "$work/stub"
printf '#!/bin/sh\nexit 0\n' > "$work/stub/gpasm"
chmod +x "$work/stub/gpasm"

# Seconds and peak KB of a command, as "S KB".
measure() {
  local out="$work/time.txt"
  /usr/bin/time -o "$out" -f "%e %M" "$@" >/dev/null 2>&1 || true
  tail -1 "$out"
}

failed=0
printf '%-8s %-5s %7s | %8s %8s | %8s %8s | %8s | %6s %6s %6s | %s\n' \
  device mode lines ours_s ours_MB gpasm_s gpasm_MB total_s r_ours r_gpasm r_total result
for device in 16F877A 16F57; do
  for mode in fit over; do
    base_ours=""; base_gpasm=""; base_total=""
    for n in "${sizes[@]}"; do
      dir="$work/$device-$mode-$n"
      mkdir -p "$dir"
      "$benchgen" "$device" "$n" "$mode" "$dir/prog.bas"
      lines=$(cat "$dir"/prog.bas | wc -l)
      [ ! -f "$dir/prog.inc" ] || lines=$((lines + $(cat "$dir"/prog.inc | wc -l)))
      read -r ours_s ours_kb < <(PATH="$work/stub:$PATH" measure "$dorvex" "$dir/prog.bas" -q)
      # The real compile, assembler included: the user's whole wait, and its verdict.
      read -r total _ < <(measure "$dorvex" "$dir/prog.bas" -q)
      result="$(head -1 "$dir/prog.KWE" 2>/dev/null | tr -d '\r' | cut -c1-40)"
      # gpasm alone over what we wrote, when the compile ran it (a program refused for its
      # size before assembling never makes the user wait on the assembler).
      if [ -f "$dir/prog.hex" ] || [ "$mode" = fit ]; then
        read -r gp_s gp_kb < <(cd "$dir" && measure gpasm -k -i -w 2 -e OFF prog.ASM)
      else
        gp_s=0; gp_kb=0
      fi
      # A program generated to fit must compile; one generated too large must not.
      if [ "$mode" = fit ] && [ "${result%%,*}" != "$device" ]; then failed=1; fi
      if [ "$mode" = over ] && [ "${result%%,*}" = "$device" ]; then failed=1; fi
      [ -n "$base_ours" ] || { base_ours=$ours_s; base_gpasm=$gp_s; base_total=$total; }
      ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else printf "-" }'; }
      printf '%-8s %-5s %7s | %8s %8.1f | %8s %8.1f | %8s | %6s %6s %6s | %s\n' \
        "$device" "$mode" "$lines" "$ours_s" "$(awk -v k="$ours_kb" 'BEGIN{print k/1024}')" \
        "$gp_s" "$(awk -v k="$gp_kb" 'BEGIN{print k/1024}')" "$total" \
        "$(ratio "$ours_s" "$base_ours")" "$(ratio "$gp_s" "$base_gpasm")" "$(ratio "$total" "$base_total")" "$result"
    done
  done
done
if [ "$failed" -ne 0 ]; then
  echo "bench: a program generated to fit its device did not compile, or one generated too large did" >&2
  exit 1
fi
