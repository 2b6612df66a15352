// What the shift, multiply, divide and modulus families share: loading operands into the
// library routines' register pairs, taking a result back by destination, the counted loops
// of their constant forms and the refusal of an operand combination.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"
#include "expressions/records.h"

namespace routine_forms {

using Arg = OperationArg;

// Operand kinds of a row (BYTE, constant, BIT, WORD) and destination columns.
enum Kind : char { kBT = 'B', kNM = 'N', kBI = 'I', kWD = 'W' };
enum Dest : int { kToW = 0, kToByte = 1, kToBit = 2, kToWord = 3 };

inline bool Is12(const Compiler& c) { return c.device.core_type == 12; }
inline bool Is16(const Compiler& c) { return c.device.core_type == 18; }
// A constant operand's value, modulo 2^32.
std::uint32_t Value(const Arg& k);
std::string H(const std::string& name);

// The operand into the 16-bit pair `pair`/`pair`H: a BYTE widened, a WORD copied, a
// constant loaded (its low 16 bits), a BIT as 0 or 1.
void Load_pair(Compiler& c, Kind kind, const Arg& x, const std::string& pair);
// A shift count into W: a BYTE, the low byte of a WORD, the low byte of a constant.
void Load_count(Compiler& c, Kind kind, const Arg& x);
// d := the routine's result in `pair` (low byte) and its high byte `pair`H. With
// `w_holds_low` the routine returns the low byte in W on the 14-bit and 16-bit cores.
void Take_result(Compiler& c, Dest dest, const std::string& pair, bool w_holds_low, const Arg& d);
// d := a shifted by b through the library shift routine `routine` (l@sh or r@sh), whose
// request flag is `flag`: a in PP0/PP0H, the count in W, the result back from PP0.
void Shift_by_routine(Compiler& c, Kind a_kind, Kind b_kind, Dest dest, const Arg& a, const Arg& b, const Arg& d,
                      std::uint8_t TLibraryRequests::*flag, const char* routine);
// d := a constant by destination (the typed constant loads).
void Load_constant_result(Compiler& c, Dest dest, const std::string& text, const Arg& d);
// d := 0 by destination (through the typed loads, so a 12-bit direction or option copy is
// sent on to the hardware).
void Clear_result(Compiler& c, Dest dest, const Arg& d);

// A counted loop: label prefix + math_label_counter (then incremented), "PP0" counts
// `rounds` times over `body`. The RAM bank at the label is the bank at the branch back,
// whatever bank PP0 lies in and however the loop ends on a device with several pages.
// `prepare` runs after the label is made and PP0 declared, before the count is loaded.
template <typename Prepare, typename Body>
void Counted_loop(Compiler& c, const char* prefix, std::uint32_t rounds, Prepare prepare, Body body);
std::string Next_math_label(Compiler& c, const char* prefix);
void Loop_start(Compiler& c, std::uint32_t rounds, const std::string& label);
void Loop_end(Compiler& c, const std::string& label);

template <typename Prepare, typename Body>
void Counted_loop(Compiler& c, const char* prefix, std::uint32_t rounds, Prepare prepare, Body body) {
  const std::string label = Next_math_label(c, prefix);
  prepare();
  Loop_start(c, rounds, label);
  body();
  Loop_end(c, label);
}

// The registers of m@py (PP0 .. PP3H and its loop counter), and need_m_py.
void Declare_multiply_registers(Compiler& c);
// The registers of d@vd (PP0 .. PP2H, PP3), and need_d_vd.
void Declare_divide_registers(Compiler& c);
// A multiply library form: a into PP3, b into PP1, Call m@py.
void Call_multiply(Compiler& c, Kind a_kind, const Arg& a, Kind b_kind, const Arg& b);
// A divide library form: a into PP0, b into PP1, Call d@vd.
void Call_divide(Compiler& c, Kind a_kind, const Arg& a, Kind b_kind, const Arg& b);

// Error 9 "This type of expression not supported in <operation>".
void Refuse(Compiler& c, const char* operation);

}  // namespace routine_forms
