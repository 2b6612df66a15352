// Small pieces the operator families share: core tests, constant values, the constant
// members (two constants folded at compile time) and the bit stores that take their value
// from the flags.
#pragma once
#include <cstdint>
#include <string>

#include "core/emitter.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"
#include "expressions/records.h"

namespace family {

using Arg = OperationArg;

inline bool Is12(const Compiler& c) { return c.device.core_type == 12; }
inline bool Is16(const Compiler& c) { return c.device.core_type == 18; }

// A constant operand's value, modulo 2^32.
inline std::uint32_t Value(const Arg& k) { return static_cast<std::uint32_t>(k.value); }
// A number the member computes, written in unsigned 32-bit decimal (0 - 1 is 4294967295).
inline std::string Unsigned(std::uint32_t v) { return std::to_string(v); }
inline std::string H(const std::string& name) { return Make_dest_high_name(name); }

// d := d op other, worked in place when d is the register x: W := other, then the
// operator's F form on d. Emits nothing and answers false when d cannot be worked in place.
template <void (*OpToF)(Compiler&, const std::string&)>
bool Byte_in_place(Compiler& c, const Arg& x, const Arg& other, const Arg& d) {
  if (!Works_in_place(c, d.text, x.text)) return false;
  Load_byte_to_w(c, other.text);
  OpToF(c, d.text);
  return true;
}

// d.m := 1 when W is not 0, read from the Z flag that the last instruction set from W
// (W is 0 or 1 then). A 12-bit RAM copy of a direction or option register takes the bit
// through the store that sends it on to the hardware.
inline void Bit_from_w(Compiler& c, const Arg& d) {
  if (Is_hardware_copy(c, d.text)) {
    Store_w_to_bit(c, d.text, d.bit);
    return;
  }
  Select_ram_bank(c, d.text);
  Emit_skpnz(c);
  Emit_bcf(c, d.text, d.bit);
  Emit_skpz(c);
  Emit_bsf(c, d.text, d.bit);
}

// d.m := y.n, or its inverse (carried through the digit-carry flag across a bank change).
inline void Bit_or_inverse(Compiler& c, const Arg& y, bool invert, const Arg& d) {
  if (!invert) {
    Copy_bit_to_bit(c, y.text, y.bit, d.text, d.bit);
    return;
  }
  if (Is_hardware_copy(c, d.text)) {   // through the store that sends it on
    Emit_clrw(c);
    Emit_btfss_banked(c, y.text, y.bit);
    Emit_movlw(c, "1");
    Store_w_to_bit(c, d.text, d.bit);
    return;
  }
  Emit_clrdc(c);
  Emit_btfss_banked(c, y.text, y.bit);
  Emit_setdc(c);
  Select_ram_bank(c, d.text);
  Emit_skpndc(c);
  Emit_bsf(c, d.text, d.bit);
  Emit_skpdc(c);
  Emit_bcf(c, d.text, d.bit);
}

// Two constants: Op::Fold combines their values in 32 bits; the result is loaded as a
// signed decimal text into the destination. Nothing is computed at run time.
template <class Op>
std::string Folded_text(const Arg& a, const Arg& b) {
  return std::to_string(static_cast<std::int32_t>(Op::Fold(Value(a), Value(b))));
}
template <class Op>
void K_to_w(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
  Load_constant_to_w(c, Folded_text<Op>(a, b));
}
template <class Op>
void K_to_byte(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Load_constant_to_byte(c, Folded_text<Op>(a, b), d.text);
}
template <class Op>
void K_to_bit(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Load_constant_to_bit(c, Folded_text<Op>(a, b), d.text, d.bit);
}
template <class Op>
void K_to_word(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Load_constant_to_word(c, Folded_text<Op>(a, b), d.text);
}
template <class Op>
constexpr FamilyRow Constant_row() {
  return {false, {K_to_w<Op>, K_to_byte<Op>, K_to_bit<Op>, K_to_word<Op>}};
}

}  // namespace family
