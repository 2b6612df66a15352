// The run-time library include file of 12-bit and 14-bit cores.
#pragma once
#include <cstdint>

#include "core/compiler.h"

// Each writes the library file and returns its number of library words: the words in
// front of Start@ (12-bit), the words up to the end of the common exit i@nt (14-bit).
std::int32_t Write_library_12(Compiler& c);
std::int32_t Write_library_14(Compiler& c);
// Declares the system variables that the requested routine blocks (with the blocks they
// call) and the start-up code use, so that a block requested by #ENABLE alone finds its
// registers. The driver calls it after pass 3, whose request flags equal pass 4's.
void Declare_library_registers(Compiler& c);
// The smallest bit time (mode & 8191) of a SERIN/SEROUT mode word that the run-time bit
// delay can time at the program's crystal.
std::int32_t Serial_mode_minimum(const Compiler& c);
// The shortest SERIN mode that the wait without a time-out serves in its 19-cycle form, or
// with a time-out in its 32-cycle form (a call of srin@b a pass, the first sample half a bit
// after a bit time), with its samples in the middle of the bit; a shorter mode and a mode in
// a variable take the waits of need_srin_mid.
std::int32_t Serial_plain_wait_minimum(const Compiler& c, bool timeout);
