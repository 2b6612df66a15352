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
// Whether the wait without a time-out in its 19-cycle form, or with a time-out in its 32-cycle
// form (a call of srin@b a pass, the first sample half a bit after a bit time), keeps the
// samples of the constant SERIN mode `mode` (mode & 8191) in the middle of the bit; another
// mode and a mode in a variable (-1) take the waits of need_srin_mid.
bool Serial_plain_wait_serves(const Compiler& c, std::int32_t mode, bool timeout);
// Whether the bit loop of srin@s needs need_srin_even for the SERIN mode `mode` (mode & 8191;
// -1: a mode in a variable), with or without a time-out, to keep the samples of a byte in
// the middle of their bits.
bool Serial_even_bit_short(const Compiler& c, std::int32_t mode, bool timeout);
// Whether srin@s, which waits until the middle of the stop bit before it returns, leaves
// the receiver time for the next item's work before the next start edge of frames sent back
// to back at the constant SERIN mode `mode` (mode & 8191), from a sender within 2% of it,
// with or without a time-out, a parity label and a flow pin; another mode and a mode in a
// variable (-1) take need_srin_next.
bool Serial_items_back_to_back_serve(const Compiler& c, std::int32_t mode, bool timeout, bool parity, bool flow);
