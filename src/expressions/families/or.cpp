// The OR family: d := a | b over BYTE, WORD, BIT and constant operands into W, a BYTE, a BIT
// or a WORD, in the shapes it shares with the XOR family (families/inclusive.h).
#include "core/emitter.h"
#include "expressions/families/inclusive.h"

namespace {

using family::Arg;

struct OrOp {
  static void To_w(Compiler& c, const std::string& name) { Emit_iorwf_to_w(c, name); }
  static void To_f(Compiler& c, const std::string& name) { Emit_iorwf_to_f(c, name); }
  static void Lw(Compiler& c, const std::string& text) { Emit_iorlw(c, text); }
  static std::uint32_t Fold(std::uint32_t a, std::uint32_t b) { return a | b; }
};

// A constant and a bit into a bit: set for an odd constant, else the bit itself.
void Constant_or_bit_to_bit(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  if ((family::Value(k) & 1) != 0) {
    Load_constant_to_bit(c, "1", d.text, d.bit);
    return;
  }
  Copy_bit_to_bit(c, y.text, y.bit, d.text, d.bit);
}

// A constant and a word into a bit (x the word): set for an odd constant, else the word's
// bit 0.
void Constant_or_word_to_bit(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  if ((family::Value(k) & 1) != 0) {
    Load_constant_to_bit(c, "1", d.text, d.bit);
    return;
  }
  Copy_word_to_bit(c, x.text, d.text, d.bit);
}

}  // namespace

const OperationFamily kOrFamily =
    family::Inclusive<OrOp>::Family("OR", Constant_or_bit_to_bit, Constant_or_word_to_bit);
