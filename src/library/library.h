// The run-time library include file of 12-bit and 14-bit cores.
#pragma once
#include <cstdint>

#include "core/compiler.h"

// Each writes the library file and returns its number of library words.
std::int32_t Write_library_12(Compiler& c);
std::int32_t Write_library_14(Compiler& c);
