// The XOR family: d := a ^ b over BYTE, WORD, BIT and constant operands into W, a BYTE, a
// BIT or a WORD, in the shapes it shares with the OR family (families/inclusive.h). An odd
// constant inverts bit 0 where OR would set it.
#include "core/emitter.h"
#include "expressions/families/inclusive.h"

namespace {

using family::Arg;

struct XorOp {
  static void To_w(Compiler& c, const std::string& name) { Emit_xorwf_to_w(c, name); }
  static void To_f(Compiler& c, const std::string& name) { Emit_xorwf_to_f(c, name); }
  static void Lw(Compiler& c, const std::string& text) { Emit_xorlw(c, text); }
  static std::uint32_t Fold(std::uint32_t a, std::uint32_t b) { return a ^ b; }
};

// A constant and a bit into a bit: the inverse of the bit for an odd constant (the Xorlw
// always runs and sets Z), else the bit itself.
void Constant_xor_bit_to_bit(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  if ((family::Value(k) & 1) == 0) {
    Copy_bit_to_bit(c, y.text, y.bit, d.text, d.bit);
    return;
  }
  Emit_clrw(c);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_movlw(c, "1");
  Emit_xorlw(c, "1");
  family::Bit_from_w(c, d);
}

}  // namespace

// A constant and a word into a bit is the register-and-constant form: bit 0 of the word,
// inverted by an odd constant.
const OperationFamily kXorFamily = family::Inclusive<XorOp>::Family("XOR", Constant_xor_bit_to_bit,
                                                                    family::Inclusive<XorOp>::B4);
