// The AND family: d := a & b over BYTE, WORD, BIT and constant operands into W, a BYTE, a
// BIT or a WORD. The sequences name their operands in one order each (the BYTE before the
// WORD, the register before the constant or the bit); a row whose operands come the other
// way round calls them exchanged.
//
// A WORD operand takes part with its low byte, except that WORD & WORD and WORD & constant
// into a WORD also AND the high bytes; any other result written to a WORD has a high byte
// of 0. A BIT operand acts as 0 or 1, so only bit 0 of the other operand survives.
#include "core/emitter.h"
#include "expressions/families/shared.h"

namespace {

using family::Arg;
using family::H;
using family::Is12;
using family::Is16;
using family::Unsigned;
using family::Value;

// ---- Register AND register (p loaded into W; the BYTE when one is a BYTE, one a WORD) -------

void A1(Compiler& c, const Arg& p, const Arg& q, const Arg&) {
  Load_byte_to_w(c, p.text);
  Emit_andwf_to_w(c, q.text);
}

void A2(Compiler& c, const Arg& p, const Arg& q, const Arg& d) {
  A1(c, p, q, d);
  Store_w_to_bit(c, d.text, d.bit);
}

void A1_store(Compiler& c, const Arg& p, const Arg& q, const Arg& d) {
  A1(c, p, q, d);
  Store_w_to_byte(c, d.text);
}

// Two bytes into a byte: in place when d is either.
void A3_bytes(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (family::Byte_in_place<Emit_andwf_to_f>(c, a, b, d)) return;
  if (family::Byte_in_place<Emit_andwf_to_f>(c, b, a, d)) return;
  A1_store(c, a, b, d);
}

// A byte and a word into a byte: in place when d is the byte p.
void A3_mixed(Compiler& c, const Arg& p, const Arg& q, const Arg& d) {
  if (family::Byte_in_place<Emit_andwf_to_f>(c, p, q, d)) return;
  A1_store(c, p, q, d);
}

void A4(Compiler& c, const Arg& p, const Arg& q, const Arg& d) {
  A1(c, p, q, d);
  Store_w_to_word(c, d.text);
}

// A byte and a word into a word: in place when d is the word q (its high byte becomes 0).
void A5(Compiler& c, const Arg& p, const Arg& q, const Arg& d) {
  if (Works_in_place(c, d.text, q.text)) {
    Load_byte_to_w(c, p.text);
    Emit_andwf_to_f(c, d.text);
    Emit_clrf(c, H(d.text));
    return;
  }
  A4(c, p, q, d);
}

// Two words into a word.
void A6(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, a.text)) {
    Load_byte_to_w(c, b.text);
    Emit_andwf_to_f(c, d.text);
    Load_byte_to_w(c, H(b.text));
    Emit_andwf_to_f(c, dh);
  } else if (Works_in_place(c, d.text, b.text)) {
    Load_byte_to_w(c, a.text);
    Emit_andwf_to_f(c, d.text);
    Load_byte_to_w(c, H(a.text));
    Emit_andwf_to_f(c, dh);
  } else {
    A1_store(c, a, b, d);
    Load_byte_to_w(c, H(a.text));
    Emit_andwf_to_w(c, H(b.text));
    Store_w_to_byte(c, dh);
  }
}

// ---- Register AND constant (x the BYTE or WORD, k the constant) --------------------------------

void B1(Compiler& c, const Arg& x, const Arg& k, const Arg&) {
  Emit_movlw(c, k.text);
  Emit_andwf_to_w(c, x.text);
}

void B1_store(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  B1(c, x, k, d);
  Store_w_to_byte(c, d.text);
}

// A byte and a constant into a byte: in place when d is the byte.
void B2_byte(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  if (Works_in_place(c, d.text, x.text)) {
    Emit_movlw(c, k.text);
    Emit_andwf_to_f(c, d.text);
    return;
  }
  B1_store(c, x, k, d);
}

// Into a bit: bit 0 of x when the constant is odd, else 0.
void B3(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  Emit_movlw(c, Unsigned(Value(k) & 1));
  Emit_andwf_to_w(c, x.text);
  family::Bit_from_w(c, d);
}

// A byte and a constant into a word.
void B4(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  Emit_movlw(c, split.low_text);
  Emit_andwf_to_w(c, x.text);
  Store_w_to_word(c, d.text);
}

// A word and a constant into a word: both bytes.
void B5(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, x.text)) {
    Emit_movlw(c, split.low_text);
    Emit_andwf_to_f(c, d.text);
    Emit_movlw(c, split.high_text);
    Emit_andwf_to_f(c, dh);
    return;
  }
  Emit_movlw(c, split.low_text);
  Emit_andwf_to_w(c, x.text);
  Store_w_to_byte(c, d.text);
  Emit_movlw(c, split.high_text);
  Emit_andwf_to_w(c, H(x.text));
  Store_w_to_byte(c, dh);
}

struct Conjunction {
  static std::uint32_t Fold(std::uint32_t a, std::uint32_t b) { return a & b; }
};

// ---- Register AND bit (x the BYTE or WORD, y the bit) --------------------------------------------

void C1(Compiler& c, const Arg& x, const Arg& y, const Arg&) {
  Load_byte_to_w(c, x.text);
  Emit_andlw(c, "1");
  Emit_btfss_banked(c, y.text, y.bit);
  Emit_clrw(c);
}

void C1_store(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  C1(c, x, y, d);
  Store_w_to_byte(c, d.text);
}

void C2(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  C1(c, x, y, d);
  family::Bit_from_w(c, d);
}

// W := the bit (0 or 1).
void Bit_to_w(Compiler& c, const Arg& y) {
  Emit_clrw(c);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_movlw(c, "1");
}

// A byte and a bit into a byte: in place when d is the byte and shares the bit's bank.
void C3_byte(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  if (!Is16(c) && Works_in_place(c, d.text, x.text) && Reachable_with_bank_of(c, y.text, d.text)) {
    Bit_to_w(c, y);
    Emit_andwf_to_f(c, d.text);
    return;
  }
  C1_store(c, x, y, d);
}

void C4(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  C1(c, x, y, d);
  Store_w_to_word(c, d.text);
}

// A word and a bit into a word.
void C5(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  Bit_to_w(c, y);
  if (Works_in_place(c, d.text, x.text)) {
    Emit_andwf_to_f(c, d.text);
    Emit_clrf(c, H(d.text));
    return;
  }
  Emit_andwf_to_w(c, x.text);
  Store_w_to_word(c, d.text);
}

// ---- Constant AND bit (k the constant, y the bit) ------------------------------------------------

void D1(Compiler& c, const Arg& k, const Arg& y, const Arg&) {
  Emit_movlw(c, Unsigned(Value(k) & 1));
  Emit_btfss_banked(c, y.text, y.bit);
  Emit_clrw(c);
}

void D2(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  D1(c, k, y, d);
  Store_w_to_byte(c, d.text);
}

// Into a bit: cleared for an even constant, the bit itself for an odd one.
void D3(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  if ((Value(k) & 1) == 0) {
    Load_constant_to_bit(c, "0", d.text, d.bit);
    return;
  }
  Copy_bit_to_bit(c, y.text, y.bit, d.text, d.bit);
}

void D4(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  D1(c, k, y, d);
  Store_w_to_word(c, d.text);
}

// ---- Two bits --------------------------------------------------------------------------------------

void F1(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
  Emit_movlw(c, "1");
  Emit_btfss_banked(c, a.text, a.bit);
  Emit_clrw(c);
  Emit_btfss_banked(c, b.text, b.bit);
  Emit_clrw(c);
}

void F2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  F1(c, a, b, d);
  Store_w_to_byte(c, d.text);
}

void F3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  F1(c, a, b, d);
  Store_w_to_word(c, d.text);
}

// Into a bit. The 14-bit form counts the clear bits in W: d.m := 1 when there are none.
void F4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (Is12(c)) {
    F1(c, a, b, d);
    Store_w_to_bit(c, d.text, d.bit);
    return;
  }
  Emit_clrw(c);
  Emit_btfss_banked(c, a.text, a.bit);
  Emit_addlw(c, "1");
  Emit_btfss_banked(c, b.text, b.bit);
  Emit_addlw(c, "1");
  Select_ram_bank(c, d.text);
  Emit_skpnz(c);
  Emit_bsf(c, d.text, d.bit);
  Emit_skpz(c);
  Emit_bcf(c, d.text, d.bit);
}

}  // namespace

// Rows by (a, b): BT 0, NM 1, BI 2, WD 3; sequences for the results WR, BT, BI, WD.
const OperationFamily kAndFamily = {
    "AND",
    {{
        /* BT & BT */ {false, {A1, A3_bytes, A2, A4}},
        /* BT & NM */ {false, {B1, B2_byte, B3, B4}},
        /* BT & BI */ {false, {C1, C3_byte, C2, C4}},
        /* BT & WD */ {false, {A1, A3_mixed, A2, A5}},
        /* NM & BT */ {true, {B1, B2_byte, B3, B4}},
        /* NM & NM */ family::Constant_row<Conjunction>(),
        /* NM & BI */ {false, {D1, D2, D3, D4}},
        /* NM & WD */ {true, {B1, B1_store, B3, B5}},
        /* BI & BT */ {true, {C1, C3_byte, C2, C4}},
        /* BI & NM */ {true, {D1, D2, D3, D4}},
        /* BI & BI */ {false, {F1, F2, F4, F3}},
        /* BI & WD */ {true, {C1, C1_store, C2, C5}},
        /* WD & BT */ {true, {A1, A3_mixed, A2, A5}},
        /* WD & NM */ {false, {B1, B1_store, B3, B5}},
        /* WD & BI */ {false, {C1, C1_store, C2, C5}},
        /* WD & WD */ {false, {A1, A1_store, A2, A6}},
    }},
};
