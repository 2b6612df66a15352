// The subtraction family: d := a - b over BYTE, WORD, BIT and constant operands into W, a
// BYTE, a BIT or a WORD. Every pair of operand kinds has sequences of its own; none is the
// exchange of another.
//
// Subwf x,W computes x - W and Sublw k computes k - W; the carry is set when no borrow
// occurred. A WORD operand takes part with its low byte unless the destination is a WORD; a
// BYTE or W destination keeps the low byte of the difference, a BIT destination its bit 0
// (which is bit 0 of a + b as well). A borrow out of the low byte lowers the high byte by
// one. The 12-bit core has neither Sublw nor Addlw: it puts a constant or a bit into PP4 and
// subtracts W from it.
#include "core/emitter.h"
#include "core/reports.h"
#include "core/variables.h"
#include "expressions/families/shared.h"

namespace {

using family::Arg;
using family::H;
using family::Is12;
using family::Is16;
using family::Unsigned;
using family::Value;

// PP4 := a constant (its low byte), or := a bit (0 or 1).
void Pp4_constant(Compiler& c, const std::string& text) {
  Use_system_variable(c, "PP4");
  Load_constant_to_byte(c, text, "PP4");
}
void Pp4_bit(Compiler& c, const Arg& y) {
  Use_system_variable(c, "PP4");
  Copy_bit_to_byte(c, y.text, y.bit, "PP4");
}

// W := the bit (0 or 1), leaving the carry alone.
void Bit_to_w(Compiler& c, const Arg& y) {
  Emit_clrw(c);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_movlw(c, "1");
}

// The assembler expressions of a negated constant: its low byte, its high byte, and the
// high byte plus a carry.
std::string Negated_low(const Arg& k) { return "low (-" + Unsigned(Value(k)) + ")"; }
std::string Negated_high(const Arg& k) { return "low ((-" + Unsigned(Value(k)) + ") >> 8)"; }
std::string Negated_high_plus_one(const Arg& k) { return Negated_high(k) + " + 1"; }
std::string Negated_low_of_bit_form(const Arg& k) { return "low(-" + Unsigned(Value(k)) + ")"; }
std::string Negated_high_of_bit_form(const Arg& k) { return "low(-(" + Unsigned(Value(k)) + ") >> 8)"; }

// ---- Register minus register (a, b BYTE or WORD) ----------------------------------------------

void A1(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
  Load_byte_to_w(c, b.text);
  Emit_subwf_to_w(c, a.text);
}

void A2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  A1(c, a, b, d);
  Store_w_to_bit(c, d.text, d.bit);
}

void A3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  A1(c, a, b, d);
  Store_w_to_byte(c, d.text);
}

// Into a byte: in place when d is the minuend.
void A4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (family::Byte_in_place<Emit_subwf_to_f>(c, a, b, d)) return;
  A3(c, a, b, d);
}

// A byte minus a byte into a word: the high byte is 0, or 255 after a borrow.
void A5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  A1(c, a, b, d);
  Store_w_to_byte(c, d.text);
  Emit_clrf(c, H(d.text));
  Emit_skpc(c);
  Emit_decf_to_f(c, H(d.text));
}

// ---- Register minus constant (a BYTE or WORD, k the constant) ---------------------------------

void B1(Compiler& c, const Arg& a, const Arg& k, const Arg&) {
  if (Value(k) == 1) {
    Emit_decf_to_w(c, a.text);
    return;
  }
  Emit_movlw(c, k.text);
  Emit_subwf_to_w(c, a.text);
}

// A byte minus a constant into a byte.
void B2(Compiler& c, const Arg& a, const Arg& k, const Arg& d) {
  if (Works_in_place(c, d.text, a.text)) {
    if (Value(k) == 1) {
      Emit_decf_to_f(c, d.text);
    } else {
      Emit_movlw(c, k.text);
      Emit_subwf_to_f(c, d.text);
    }
    return;
  }
  B1(c, a, k, d);
  Store_w_to_byte(c, d.text);
}

// A word minus a constant into a byte.
void B3(Compiler& c, const Arg& a, const Arg& k, const Arg& d) {
  B1(c, a, k, d);
  Store_w_to_byte(c, d.text);
}

void B4(Compiler& c, const Arg& a, const Arg& k, const Arg& d) {
  Emit_movlw(c, k.text);
  Emit_subwf_to_w(c, a.text);
  Store_w_to_bit(c, d.text, d.bit);
}

// A byte minus a constant into a word: the negated constant is added.
void B5(Compiler& c, const Arg& a, const Arg& k, const Arg& d) {
  Emit_movlw(c, Negated_low(k));
  Emit_addwf_to_w(c, a.text);
  Store_w_to_byte(c, d.text);
  Emit_movlw(c, Negated_high(k));
  Emit_skpnc(c);
  if (Is12(c)) {
    Emit_movlw(c, Negated_high_plus_one(k));
  } else {
    Emit_addlw(c, "1");
  }
  Emit_movwf(c, H(d.text));
}

// ---- Constant minus register (k the constant, b BYTE or WORD) ---------------------------------

// W := k - b; b's low byte alone when it is a WORD.
template <bool kWordB>
void C1(Compiler& c, const Arg& k, const Arg& b, const Arg&) {
  if (Is12(c)) {
    Pp4_constant(c, k.text);
    Load_byte_to_w(c, b.text);
    Emit_subwf_to_w(c, "PP4");
    return;
  }
  Load_byte_to_w(c, b.text);
  Emit_sublw(c, kWordB ? Unsigned(Value(k) & 255) : k.text);
}

template <bool kWordB>
void C2(Compiler& c, const Arg& k, const Arg& b, const Arg& d) {
  C1<kWordB>(c, k, b, d);
  Store_w_to_byte(c, d.text);
}

template <bool kWordB>
void C3(Compiler& c, const Arg& k, const Arg& b, const Arg& d) {
  C1<kWordB>(c, k, b, d);
  Store_w_to_bit(c, d.text, d.bit);
}

// A constant minus a byte into a word.
void C4(Compiler& c, const Arg& k, const Arg& b, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  const std::string dh = H(d.text);
  if (Is12(c)) {
    Pp4_constant(c, k.text);
    Load_byte_to_w(c, b.text);
    Emit_subwf_to_w(c, "PP4");
    Store_w_to_byte(c, d.text);
    Emit_movlw(c, split.high_text);
    Emit_btfss(c, "STATUS", 0);
    Emit_movlw(c, Unsigned(split.high - 1));
    Emit_movwf(c, dh);
    return;
  }
  Load_byte_to_w(c, b.text);
  Emit_sublw(c, split.low_text);
  Store_w_to_byte(c, d.text);
  Emit_movlw(c, split.high_text);
  Emit_skpc(c);
  Emit_addlw(c, "255");
  Emit_movwf(c, dh);
}

// A constant minus a word into a word.
void C5(Compiler& c, const Arg& k, const Arg& b, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  const std::string bh = H(b.text);
  const std::string dh = H(d.text);
  if (Is12(c)) {
    Pp4_constant(c, k.text);
    Load_byte_to_w(c, b.text);
    Emit_subwf_to_w(c, "PP4");
    Store_w_to_byte(c, d.text);
    Load_constant_to_byte(c, split.high_text, "PP4");
    Load_byte_to_w(c, bh);
    Emit_btfss(c, "STATUS", 0);
    Emit_direct(c, "\tIncf\t" + bh + ",W");
    Emit_subwf_to_w(c, "PP4");
    Store_w_to_byte(c, dh);
    return;
  }
  Load_byte_to_w(c, b.text);
  Emit_sublw(c, split.low_text);
  Store_w_to_byte(c, d.text);
  Load_byte_to_w(c, bh);
  Emit_skpc(c);
  Emit_addlw(c, "1");
  Emit_sublw(c, split.high_text);
  Store_w_to_byte(c, dh);
}

// ---- Two constants ------------------------------------------------------------------------------

struct Difference {
  static std::uint32_t Fold(std::uint32_t a, std::uint32_t b) { return a - b; }
};

// ---- Constant minus bit (k the constant, y the bit) -------------------------------------------

void D1(Compiler& c, const Arg& k, const Arg& y, const Arg&) {
  Emit_movlw(c, k.text);
  Emit_btfsc_banked(c, y.text, y.bit);
  if (Is12(c)) {
    Emit_movlw(c, Unsigned(Value(k) - 1));
  } else {
    Emit_addlw(c, "255");
  }
}

void D2(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  D1(c, k, y, d);
  Store_w_to_byte(c, d.text);
}

// Into a bit: the bit for an even constant, its inverse for an odd one.
void D3(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  family::Bit_or_inverse(c, y, (Value(k) & 1) != 0, d);
}

void D4(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  const std::uint32_t v = Value(k);
  const std::string dh = H(d.text);
  if (Is12(c)) {
    Pp4_constant(c, k.text);
    Load_bit_to_w(c, y.text, y.bit);
    Emit_subwf_to_w(c, "PP4");
    Store_w_to_byte(c, d.text);
    Emit_movlw(c, Unsigned(v >> 8));
    Emit_btfss(c, "STATUS", 0);
    Emit_movlw(c, Unsigned((v >> 8) - 1));
    Emit_movwf(c, dh);
    return;
  }
  Emit_setc(c);
  Emit_movlw(c, Unsigned(v & 255));
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_addlw(c, "255");
  Store_w_to_word(c, d.text);
  Emit_movlw(c, Unsigned(v >> 8));
  Emit_skpc(c);
  Emit_addlw(c, "255");
  Emit_movwf(c, dh);
}

// ---- Register minus bit (a BYTE or WORD, y the bit) ------------------------------------------

void E1(Compiler& c, const Arg& a, const Arg& y, const Arg&) {
  if (Is12(c)) {
    Load_bit_to_w(c, y.text, y.bit);
    Emit_subwf_to_w(c, a.text);
    return;
  }
  Load_byte_to_w(c, a.text);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_addlw(c, "255");
}

void E2(Compiler& c, const Arg& a, const Arg& y, const Arg& d) {
  E1(c, a, y, d);
  Store_w_to_bit(c, d.text, d.bit);
}

void E3(Compiler& c, const Arg& a, const Arg& y, const Arg& d) {
  E1(c, a, y, d);
  Store_w_to_byte(c, d.text);
}

// A byte minus a bit into a byte: in place when d is the byte and the bit can be tested
// with d's bank selected.
void E4(Compiler& c, const Arg& a, const Arg& y, const Arg& d) {
  if (!Is16(c) && Works_in_place(c, d.text, a.text) && Reachable_with_bank_of(c, d.text, y.text)) {
    Select_ram_bank(c, d.text);
    Emit_btfsc(c, y.text, y.bit);
    Emit_direct(c, "\tDecf " + d.text + ",F");
    return;
  }
  E3(c, a, y, d);
}

// A byte minus a bit into a word.
void E5(Compiler& c, const Arg& a, const Arg& y, const Arg& d) {
  const std::string dh = H(d.text);
  if (Is12(c)) {
    Load_bit_to_w(c, y.text, y.bit);
    Emit_subwf_to_w(c, a.text);
    Store_w_to_word(c, d.text);
    Select_ram_bank(c, dh);
    Emit_btfss(c, "STATUS", 0);
    Emit_direct(c, "\tDecf " + dh + ",F");
    return;
  }
  Emit_setc(c);
  Load_byte_to_w(c, a.text);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_addlw(c, "255");
  Store_w_to_byte(c, d.text);
  Emit_clrf(c, dh);
  Emit_skpc(c);
  Emit_direct(c, "\tDecf " + dh + ",F");
}

// ---- Bit minus register (y the bit, b BYTE or WORD) --------------------------------------------

void F1(Compiler& c, const Arg& y, const Arg& b, const Arg&) {
  if (Is12(c)) {
    Pp4_bit(c, y);
    Load_byte_to_w(c, b.text);
    Emit_subwf_to_w(c, "PP4");
    return;
  }
  Emit_comf_to_w(c, b.text);
  Emit_addlw(c, "1");
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_addlw(c, "1");
}

void F2(Compiler& c, const Arg& y, const Arg& b, const Arg& d) {
  F1(c, y, b, d);
  Store_w_to_byte(c, d.text);
}

void F3(Compiler& c, const Arg& y, const Arg& b, const Arg& d) {
  if (Is12(c)) {
    F1(c, y, b, d);
  } else {
    Load_byte_to_w(c, b.text);
    Emit_btfsc_banked(c, y.text, y.bit);
    Emit_addlw(c, "1");
  }
  Store_w_to_bit(c, d.text, d.bit);
}

// A bit minus a byte into a word. The borrow must come from one subtraction: -b + 1 + y
// in two additions loses the carry of the first (1 - 0 would leave a high byte of 255), so
// every core subtracts the byte from the bit parked in PP4.
void F4(Compiler& c, const Arg& y, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  Pp4_bit(c, y);
  Load_byte_to_w(c, b.text);
  Emit_subwf_to_w(c, "PP4");
  Store_w_to_word(c, d.text);
  Select_ram_bank(c, dh);
  Emit_skpc(c);
  Emit_direct(c, "\tDecf " + dh + ",F");
}

// A bit minus a word into a word: the high byte is ~bH plus the carry of the low byte
// (taken from one subtraction, as in F4).
void F5(Compiler& c, const Arg& y, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  Pp4_bit(c, y);
  Load_byte_to_w(c, b.text);
  Emit_subwf_to_w(c, "PP4");
  Store_w_to_byte(c, d.text);
  Emit_comf_to_w(c, H(b.text));
  Store_w_to_byte(c, dh);
  Emit_btfsc(c, "STATUS", 0);
  Emit_incf_to_f(c, dh);
}

// ---- Bit minus constant (y the bit, k the constant) --------------------------------------------

void H1(Compiler& c, const Arg& y, const Arg& k, const Arg&) {
  if (Is12(c)) {
    Pp4_bit(c, y);
    Load_constant_to_w(c, k.text);
    Emit_subwf_to_w(c, "PP4");
    return;
  }
  Emit_movlw(c, Unsigned((256 - Value(k)) & 255));
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_addlw(c, "1");
}

void H2(Compiler& c, const Arg& y, const Arg& k, const Arg& d) {
  if (Value(k) > 1) Report_warning(c, wkAtLine, "Possible incorrect SUBTRACTION");
  H1(c, y, k, d);
  Store_w_to_byte(c, d.text);
}

void H3(Compiler& c, const Arg& y, const Arg& k, const Arg& d) {
  family::Bit_or_inverse(c, y, (Value(k) & 1) != 0, d);
}

// A bit minus a constant into a word: the negated constant is added to the bit. (Subtracting
// the constant's low byte would leave no borrow for a low byte of 0, and the high byte of
// the negated constant already counts that borrow.)
void H4(Compiler& c, const Arg& y, const Arg& k, const Arg& d) {
  const std::string dh = H(d.text);
  if (Is12(c)) {
    Pp4_bit(c, y);
    Emit_movlw(c, Negated_low_of_bit_form(k));
    Emit_addwf_to_w(c, "PP4");
    Store_w_to_byte(c, d.text);
    Emit_movlw(c, Negated_high_of_bit_form(k));
    Emit_btfsc(c, "STATUS", 0);
    Emit_movlw(c, Negated_high_of_bit_form(k) + " + 1");
    Emit_movwf(c, dh);
    return;
  }
  Bit_to_w(c, y);
  Emit_addlw(c, Negated_low_of_bit_form(k));
  Store_w_to_byte(c, d.text);
  Emit_movlw(c, Negated_high_of_bit_form(k));
  Emit_skpnc(c);
  Emit_addlw(c, "1");
  Emit_movwf(c, dh);
}

// ---- Two bits (a, b bits) ------------------------------------------------------------------------

void I1(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
  if (Is12(c)) {
    Pp4_bit(c, a);
    Load_bit_to_w(c, b.text, b.bit);
    Emit_subwf_to_w(c, "PP4");
    return;
  }
  Bit_to_w(c, a);
  Emit_btfsc_banked(c, b.text, b.bit);
  Emit_addlw(c, "255");
}

void I2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  I1(c, a, b, d);
  Store_w_to_byte(c, d.text);
}

// Into a bit: a XOR b.
void I3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (Is12(c)) {
    I1(c, a, b, d);
    Store_w_to_bit(c, d.text, d.bit);
    return;
  }
  Emit_clrw(c);
  Emit_btfsc_banked(c, a.text, a.bit);
  Emit_addlw(c, "1");
  Emit_btfsc_banked(c, b.text, b.bit);
  Emit_xorlw(c, "1");
  family::Bit_from_w(c, d);
}

void I4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  if (Is12(c)) {
    I1(c, a, b, d);
    Emit_movwf(c, d.text);
    Emit_clrf(c, dh);
    Emit_btfss(c, "STATUS", 0);
    Emit_decf_to_f(c, dh);
    return;
  }
  Emit_setc(c);
  Bit_to_w(c, a);
  Emit_btfsc_banked(c, b.text, b.bit);
  Emit_addlw(c, "255");
  Store_w_to_byte(c, d.text);
  Emit_clrf(c, dh);
  Emit_skpc(c);
  Emit_decf_to_f(c, dh);
}

// ---- Word results ----------------------------------------------------------------------------------

// A byte minus a word into a word: the high byte is ~bH plus the carry.
void G1(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  Load_byte_to_w(c, b.text);
  Emit_subwf_to_w(c, a.text);
  Store_w_to_byte(c, d.text);
  Emit_comf_to_w(c, H(b.text));
  if (Is12(c)) {
    Store_w_to_byte(c, dh);
    Emit_btfsc(c, "STATUS", 0);
    Emit_direct(c, "\tIncf\t" + dh + ",F");
    return;
  }
  Emit_skpnc(c);
  Emit_addlw(c, "1");
  Store_w_to_byte(c, dh);
}

// A word minus a byte into a word.
void G2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, a.text)) {
    Load_byte_to_w(c, b.text);
    Emit_subwf_to_f(c, d.text);
    Select_ram_bank(c, dh);
    Emit_skpc(c);
    Emit_decf_to_f(c, dh);
    return;
  }
  if (Is12(c)) {
    Load_byte_to_w(c, H(a.text));
    Emit_movwf(c, dh);
    Load_byte_to_w(c, b.text);
    Emit_subwf_to_w(c, a.text);
    Emit_movwf(c, d.text);
    Select_ram_bank(c, dh);
    Emit_btfss(c, "STATUS", 0);
    Emit_decf_to_f(c, dh);
    return;
  }
  Load_byte_to_w(c, b.text);
  Emit_subwf_to_w(c, a.text);
  Store_w_to_byte(c, d.text);
  Load_byte_to_w(c, H(a.text));
  Emit_skpc(c);
  Emit_addlw(c, "255");
  Store_w_to_byte(c, dh);
}

// W := the constant's high part plus the borrow of the low byte.
void Load_high_plus_borrow(Compiler& c, std::uint32_t high) {
  Emit_movlw(c, Unsigned(high));
  Emit_skpc(c);
  if (Is12(c)) {
    Emit_movlw(c, Unsigned(high + 1));
  } else {
    Emit_addlw(c, "1");
  }
}

// A word minus a constant into a word.
void G3(Compiler& c, const Arg& a, const Arg& k, const Arg& d) {
  const std::uint32_t v = Value(k);
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, a.text)) {
    Emit_movlw(c, Unsigned(v & 255));
    Emit_subwf_to_f(c, d.text);
    Load_high_plus_borrow(c, v >> 8);
    Emit_subwf_to_f(c, dh);
    return;
  }
  Emit_movlw(c, Unsigned(v & 255));
  Emit_subwf_to_w(c, a.text);
  Store_w_to_byte(c, d.text);
  Load_high_plus_borrow(c, v >> 8);
  Emit_subwf_to_w(c, H(a.text));
  Store_w_to_byte(c, dh);
}

// A word minus a bit into a word.
void G4(Compiler& c, const Arg& a, const Arg& y, const Arg& d) {
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, a.text)) {
    Bit_to_w(c, y);
    Emit_subwf_to_f(c, d.text);
    Select_ram_bank(c, dh);
    Emit_skpc(c);
    Emit_decf_to_f(c, dh);
    return;
  }
  if (Is12(c)) {
    Load_bit_to_w(c, y.text, y.bit);
    Emit_subwf_to_w(c, a.text);
    Store_w_to_byte(c, d.text);
    Load_byte_to_w(c, H(a.text));
    Store_w_to_byte(c, dh);
    Emit_skpc(c);
    Emit_decf_to_f(c, dh);
    return;
  }
  Bit_to_w(c, y);
  Emit_subwf_to_w(c, a.text);
  Store_w_to_byte(c, d.text);
  Load_byte_to_w(c, H(a.text));
  Emit_skpc(c);
  Emit_addlw(c, "255");
  Store_w_to_byte(c, dh);
}

// A word minus a word into a word.
void G5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string ah = H(a.text);
  const std::string bh = H(b.text);
  const std::string dh = H(d.text);
  const bool in_place = Works_in_place(c, d.text, a.text);
  Load_byte_to_w(c, b.text);
  if (in_place) {
    Emit_subwf_to_f(c, d.text);
  } else {
    Emit_subwf_to_w(c, a.text);
    Store_w_to_byte(c, d.text);
  }
  Load_byte_to_w(c, bh);
  Emit_skpc(c);
  if (Is12(c)) {
    Emit_direct(c, "\tIncf " + bh + ",W");
  } else {
    Emit_addlw(c, "1");
  }
  if (in_place) {
    Emit_subwf_to_f(c, dh);
  } else {
    Emit_subwf_to_w(c, ah);
    Store_w_to_byte(c, dh);
  }
}

}  // namespace

// Rows by (a, b): BT 0, NM 1, BI 2, WD 3; sequences for the results WR, BT, BI, WD.
const OperationFamily kSubtractionFamily = {
    "SUBTRACTION",
    {{
        /* BT - BT */ {false, {A1, A4, A2, A5}},
        /* BT - NM */ {false, {B1, B2, B4, B5}},
        /* BT - BI */ {false, {E1, E4, E2, E5}},
        /* BT - WD */ {false, {A1, A4, A2, G1}},
        /* NM - BT */ {false, {C1<false>, C2<false>, C3<false>, C4}},
        /* NM - NM */ family::Constant_row<Difference>(),
        /* NM - BI */ {false, {D1, D2, D3, D4}},
        /* NM - WD */ {false, {C1<true>, C2<true>, C3<true>, C5}},
        /* BI - BT */ {false, {F1, F2, F3, F4}},
        /* BI - NM */ {false, {H1, H2, H3, H4}},
        /* BI - BI */ {false, {I1, I2, I3, I4}},
        /* BI - WD */ {false, {F1, F2, F3, F5}},
        /* WD - BT */ {false, {A1, A3, A2, G2}},
        /* WD - NM */ {false, {B1, B3, B4, G3}},
        /* WD - BI */ {false, {E1, E3, E2, G4}},
        /* WD - WD */ {false, {A1, A3, A2, G5}},
    }},
};
