// Shared pieces of the shift, multiply, divide and modulus families.
#include "expressions/families/routine_forms.h"

#include "core/emitter.h"
#include "core/reports.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace routine_forms {

// A negative constant wraps: a count of -1 becomes 4294967295, so Word_shift takes its k > 15
// branch for it.
std::uint32_t Value(const Arg& k) { return static_cast<std::uint32_t>(k.value); }
std::string H(const std::string& name) { return Make_dest_high_name(name); }

// The switch covers every Kind and has no default, so a new Kind would emit no load until it gets
// a case here.
void Load_pair(Compiler& c, Kind kind, const Arg& x, const std::string& pair) {
  switch (kind) {
    case kBT: Copy_byte_to_word(c, x.text, pair); break;
    case kWD: Copy_word(c, x.text, pair); break;
    case kNM: Load_constant_to_word(c, x.text, pair); break;
    case kBI: Copy_bit_to_word(c, x.text, x.bit, pair); break;
  }
}

void Load_count(Compiler& c, Kind kind, const Arg& x) {
  switch (kind) {
    case kBT: Load_byte_to_w(c, x.text); break;
    case kWD: Load_word_to_w(c, x.text); break;
    case kNM: Load_constant_to_w(c, x.text); break;
    case kBI: Load_bit_to_w(c, x.text, x.bit); break;
  }
}

void Shift_by_routine(Compiler& c, Kind a_kind, Kind b_kind, Dest dest, const Arg& a, const Arg& b, const Arg& d,
                      std::uint8_t TLibraryRequests::*flag, const char* routine) {
  Use_system_variable(c, "PP0");
  Use_system_variable(c, "PP0H");
  if (Is12(c)) Use_system_variable(c, "PP2");
  // The pointer to member lets one body serve both directions: the shift-left family passes
  // need_l_sh, the shift-right family need_r_sh.
  c.requests.*flag = 1;
  Load_pair(c, a_kind, a, "PP0");
  // The count goes last because it must still be in W at the call, and loading PP0 can use W
  // itself.
  Load_count(c, b_kind, b);
  Emit_call(c, routine);
  Take_result(c, dest, "PP0", true, d);
}

void Take_result(Compiler& c, Dest dest, const std::string& pair, bool w_holds_low, const Arg& d) {
  // A 12-bit core returns with RETLW, which overwrites W, so there the low byte is always read
  // back from the pair.
  if (w_holds_low && !Is12(c)) {
    switch (dest) {
      // W already is the destination, so no instruction is needed.
      case kToW: break;
      case kToByte: Store_w_to_byte(c, d.text); break;
      case kToBit: Store_w_to_bit(c, d.text, d.bit); break;
      case kToWord: Store_w_low_and_copy_high(c, pair, d.text); break;
    }
    return;
  }
  switch (dest) {
    case kToW: Load_byte_to_w(c, pair); break;
    case kToByte: Copy_byte(c, pair, d.text); break;
    case kToBit: Copy_byte_to_bit(c, pair, d.text, d.bit); break;
    case kToWord: Copy_word(c, pair, d.text); break;
  }
}

void Load_constant_result(Compiler& c, Dest dest, const std::string& text, const Arg& d) {
  switch (dest) {
    case kToW: Load_constant_to_w(c, text); break;
    case kToByte: Load_constant_to_byte(c, text, d.text); break;
    case kToBit: Load_constant_to_bit(c, text, d.text, d.bit); break;
    case kToWord: Load_constant_to_word(c, text, d.text); break;
  }
}

void Clear_result(Compiler& c, Dest dest, const Arg& d) { Load_constant_result(c, dest, "0", d); }

std::string Next_math_label(Compiler& c, const char* prefix) {
  // Taken by reference so that the increment stays in the compiler state. With the counter at 7,
  // prefix SL@LB gives SL@LB7 and leaves 8; since all prefixes share the counter, no number is
  // handed out twice.
  auto& counter = c.counters.math_label_counter;
  const std::string label = prefix + std::to_string(counter);
  counter += 1;
  Use_system_variable(c, "PP0");
  return label;
}

// The bank at the label must be the bank at the branch back. A paged loop end goes back
// with bank 0 selected; Decfsz of a banked PP0 leaves PP0's bank selected, which Movwf PP0
// selected before the label; an unbanked PP0 selects nothing, so the loop goes back to the
// label in bank 0.
void Loop_start(Compiler& c, std::uint32_t rounds, const std::string& label) {
  // The loop end decrements before it tests, so the body runs at least once, and a count byte of 0
  // would give 256 rounds. Rounds should therefore lie in 1 to 255.
  Emit_movlw(c, std::to_string(rounds));
  Emit_movwf(c, "PP0");
  if (c.device.pic_pages > 1 || Is_unbanked_register(c, "PP0") == 1) Reset_ram_bank0(c);
  Emit_asm_line(c, label);
}

void Loop_end(Compiler& c, const std::string& label) {
  if (c.device.pic_pages > 1) {
    Emit_decrement_branch_if_not_zero(c, "PP0", label, 1);
    return;
  }
  // The bank reset has to come before Decfsz: that instruction skips exactly the one after it,
  // which must be the jump back to the label.
  if (Is_unbanked_register(c, "PP0") == 1) Reset_ram_bank0(c);
  Emit_decfsz_to_f(c, "PP0");
  if (Is16(c)) {
    Emit_bra(c, label);
  } else {
    Emit_goto(c, label);
  }
}

void Declare_multiply_registers(Compiler& c) {
  for (const char* name : {"PP0", "PP0H", "PP1", "PP1H", "PP2", "PP2H", "PP3", "PP3H"}) Use_system_variable(c, name);
  Use_system_variable(c, Is12(c) ? "PP4" : "PP6H");
  c.requests.need_m_py = 1;
}

void Declare_divide_registers(Compiler& c) {
  for (const char* name : {"PP0", "PP0H", "PP1", "PP1H", "PP2", "PP2H", "PP3"}) Use_system_variable(c, name);
  c.requests.need_d_vd = 1;
}

// Each operand is widened to 16 bits by its own kind, so mixed kinds need no extra code. A
// constant 300 as b arrives as PP1 = 44 and PP1H = 1.
void Call_multiply(Compiler& c, Kind a_kind, const Arg& a, Kind b_kind, const Arg& b) {
  Declare_multiply_registers(c);
  Load_pair(c, a_kind, a, "PP3");
  Load_pair(c, b_kind, b, "PP1");
  Emit_call(c, "m@py");
}

void Call_divide(Compiler& c, Kind a_kind, const Arg& a, Kind b_kind, const Arg& b) {
  Declare_divide_registers(c);
  Load_pair(c, a_kind, a, "PP0");
  Load_pair(c, b_kind, b, "PP1");
  Emit_call(c, "d@vd");
}

// Only reports the error and emits no instructions, so the destination gets no value.
void Refuse(Compiler& c, const char* operation) { Report_error(c, ecExpressionNotSupported, operation); }

}  // namespace routine_forms
