// The timing of dlus@w, the run-time microsecond delay that the software serial routines
// wait their bits with, shared by RSIN/RSOUT and SERIN/SEROUT.
#pragma once
#include <cstdint>

// The smallest count dlus@w times exactly, on a 12-bit or 14-bit core at `x` MHz.
std::int32_t Dlus_minimum(bool core12, std::int32_t x);
// The cycles dlus@w takes for a count `n` of at least Dlus_minimum, from the caller's load of
// the low count byte to its return.
double Dlus_cycles(bool core12, std::int32_t x, std::int32_t n);
