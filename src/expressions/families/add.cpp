// The addition family: d := a + b over BYTE, WORD, BIT and constant operands into W, a
// BYTE, a BIT or a WORD. A table from operand codes to sequences; the sequences below name
// their operands in one order each, and a row whose operands come the other way round
// calls them exchanged.
//
// A WORD operand takes part with its low byte unless the destination is a WORD; a BYTE
// or W destination keeps the low byte of the sum, a BIT destination its bit 0. The 12-bit
// core has no Addlw: it loads the other value with Movlw and tests the carry itself.
#include "core/emitter.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/families/shared.h"

namespace {

using family::Arg;
using family::H;
using family::Is12;
using family::Is16;
using family::Value;

std::string Plus_one(std::uint32_t v) { return std::to_string(static_cast<std::uint64_t>(v) + 1); }

// The carry out of the low byte into W holding the high byte: 14-bit Skpnc; Addlw 1.
void Add_carry_to_w(Compiler& c) {
  Emit_skpnc(c);
  Emit_addlw(c, "1");
}

// W := the high byte of a constant plus the carry.
void Load_high_plus_carry(Compiler& c, const SplitConstant& k) {
  Emit_movlw(c, k.high_text);
  if (Is12(c)) {
    Emit_btfsc(c, "STATUS", 0);
    Emit_direct(c, "\tMovlw " + Plus_one(k.high));
  } else {
    Add_carry_to_w(c);
  }
}

// ---- Byte sums (a, b registers) ------------------------------------------------------------

void A1(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
  Load_byte_to_w(c, a.text);
  Emit_addwf_to_w(c, b.text);
}

void A2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  A1(c, a, b, d);
  Store_w_to_bit(c, d.text, d.bit);
}

void A3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  A1(c, a, b, d);
  Store_w_to_byte(c, d.text);
}

// A byte plus a word into a byte: in place when d is the byte.
void A4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (family::Byte_in_place<Emit_addwf_to_f>(c, a, b, d)) return;
  A3(c, a, b, d);
}

// A byte plus a byte into a byte: in place when d is either operand.
void A5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (family::Byte_in_place<Emit_addwf_to_f>(c, a, b, d)) return;
  if (family::Byte_in_place<Emit_addwf_to_f>(c, b, a, d)) return;
  A3(c, a, b, d);
}

// A byte plus a byte into a word: the carry is the high byte.
void A6(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  A1(c, a, b, d);
  Store_w_to_byte(c, d.text);
  Emit_clrf(c, H(d.text));
  Emit_rlf_to_f(c, H(d.text));
}

// ---- Register plus constant (x a BYTE or WORD, k the constant) ---------------------------------

void B1(Compiler& c, const Arg& x, const Arg& k, const Arg&) {
  if (Value(k) == 1) {
    Emit_incf_to_w(c, x.text);
    return;
  }
  Emit_movlw(c, k.text);
  Emit_addwf_to_w(c, x.text);
}

// A byte plus a constant into a byte.
void B2(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  if (Works_in_place(c, d.text, x.text)) {
    if (Value(k) == 1) {
      Emit_incf_to_f(c, d.text);
    } else {
      Emit_movlw(c, k.text);
      Emit_addwf_to_f(c, d.text);
    }
    return;
  }
  B1(c, x, k, d);
  Store_w_to_byte(c, d.text);
}

// A word plus a constant into a byte.
void B3(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  B1(c, x, k, d);
  Store_w_to_byte(c, d.text);
}

// A register plus a constant into a bit: bit 0 of x, inverted when k is odd.
void B4(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  if ((Value(k) & 1) == 0) {
    Copy_byte_to_bit(c, x.text, d.text, d.bit);
    return;
  }
  if (Is_hardware_copy(c, d.text)) {   // through the store that sends it on
    Emit_comf_to_w(c, x.text);
    Store_w_to_bit(c, d.text, d.bit);
    return;
  }
  Emit_rrf_to_w(c, x.text);
  Select_ram_bank(c, d.text);
  Emit_skpnc(c);
  Emit_bcf(c, d.text, d.bit);
  Emit_skpc(c);
  Emit_bsf(c, d.text, d.bit);
}

// A byte plus a constant into a word.
void B5(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  Emit_movlw(c, split.low_text);
  Emit_addwf_to_w(c, x.text);
  if (Is16(c)) {
    Store_w_to_word(c, d.text);
    if (split.high == 0) {
      Emit_rlf_to_f(c, H(d.text));
    } else {
      Emit_movlw(c, split.high_text);
      Emit_movwf_access(c, H(d.text));
    }
    return;
  }
  Store_w_to_byte(c, d.text);
  if (split.high == 0) {
    Emit_clrf(c, H(d.text));
    Emit_rlf_to_f(c, H(d.text));
    return;
  }
  Load_high_plus_carry(c, split);
  Emit_movwf(c, H(d.text));
}

// A constant plus a word into a word (x the word).
void B6(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, x.text)) {
    // The high byte's bank is selected before the skip (no selection is written when it
    // is the bank already selected).
    if (Value(k) == 1) {
      Emit_incf_to_f(c, d.text);
      Select_ram_bank(c, dh);
      Emit_skpnz(c);
      Emit_direct(c, "\tIncf " + dh + ",F");
      return;
    }
    Emit_movlw(c, split.low_text);
    Emit_addwf_to_f(c, d.text);
    Select_ram_bank(c, dh);
    if (split.high == 0) {
      Emit_skpnc(c);
      Emit_direct(c, "\tIncf " + dh + ",F");
      return;
    }
    Load_high_plus_carry(c, split);
    Emit_addwf_to_f(c, dh);
    return;
  }
  const std::string xh = H(x.text);
  Emit_movlw(c, split.low_text);
  Emit_addwf_to_w(c, x.text);
  Store_w_to_byte(c, d.text);
  if (split.high == 0) {
    Load_byte_to_w(c, xh);
    if (Is12(c)) {
      Emit_btfsc(c, "STATUS", 0);
      Emit_direct(c, "\tIncf\t" + xh + ",W");
    } else {
      Add_carry_to_w(c);
    }
  } else {
    Load_high_plus_carry(c, split);
    Emit_addwf_to_w(c, xh);
  }
  Store_w_to_byte(c, dh);
}

// ---- Two constants -------------------------------------------------------------------------------

struct Sum {
  static std::uint32_t Fold(std::uint32_t a, std::uint32_t b) { return a + b; }
};

// ---- Constant plus bit (k the constant, y the bit) --------------------------------------------

void D1(Compiler& c, const Arg& k, const Arg& y, const Arg&) {
  Emit_movlw(c, k.text);
  Emit_btfsc_banked(c, y.text, y.bit);
  if (Is12(c)) {
    Emit_direct(c, "\tMovlw " + Plus_one(Value(k)));
  } else {
    Emit_addlw(c, "1");
  }
}

void D2(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  D1(c, k, y, d);
  Store_w_to_byte(c, d.text);
}

// Into a bit: the bit itself for an even constant, its inverse (through the digit carry)
// for an odd one.
void D3(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  family::Bit_or_inverse(c, y, (Value(k) & 1) != 0, d);
}

void D4(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  const std::string dh = H(d.text);
  if (Is12(c)) {
    Emit_direct(c, "\tMovlw " + split.low_text);
    Emit_btfsc_banked(c, y.text, y.bit);
    Emit_direct(c, "\tMovlw " + Plus_one(split.low));
    Emit_bcf(c, "STATUS", 0);
    if (split.low == 255) {   // the carry out of the low byte
      Emit_btfsc_banked(c, y.text, y.bit);
      Emit_bsf(c, "STATUS", 0);
    }
    Store_w_to_byte(c, d.text);
    if (split.high == 0) {
      Emit_clrf(c, dh);
      Emit_rlf_to_f(c, dh);
    } else {
      Load_high_plus_carry(c, split);
      Emit_movwf(c, dh);
    }
    return;
  }
  Emit_clrw(c);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_movlw(c, "1");
  Emit_addlw(c, split.low_text);
  if (Is16(c)) {
    Store_w_to_word(c, d.text);
    if (split.high == 0) {
      Emit_rlf_to_f(c, dh);
    } else {
      Emit_movlw(c, split.high_text);
      Emit_movwf_access(c, dh);
    }
    return;
  }
  Store_w_to_byte(c, d.text);
  if (split.high == 0) {
    Emit_clrf(c, dh);
    Emit_rlf_to_f(c, dh);
  } else {
    Load_high_plus_carry(c, split);
    Emit_movwf(c, dh);
  }
}

// ---- Register plus bit (x a BYTE or WORD, y the bit) --------------------------------------------

void E1(Compiler& c, const Arg& x, const Arg& y, const Arg&) {
  if (Is12(c)) {
    Emit_clrw(c);
    Emit_btfsc_banked(c, y.text, y.bit);
    Emit_movlw(c, "1");
    Emit_addwf_to_w(c, x.text);
    return;
  }
  Load_byte_to_w(c, x.text);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_addlw(c, "1");
}

void E2(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  E1(c, x, y, d);
  Store_w_to_bit(c, d.text, d.bit);
}

void E3(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  E1(c, x, y, d);
  Store_w_to_byte(c, d.text);
}

// A byte plus a bit into a byte: in place when d is the byte and the bit can be tested with
// d's bank selected.
void E4(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  if (!Is16(c) && Works_in_place(c, d.text, x.text) && Reachable_with_bank_of(c, d.text, y.text)) {
    Select_ram_bank(c, d.text);
    Emit_btfsc(c, y.text, y.bit);
    Emit_direct(c, "\tIncf " + d.text + ",F");
    return;
  }
  E3(c, x, y, d);
}

// A byte plus a bit into a word.
void E5(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  const std::string dh = H(d.text);
  if (Is12(c)) {
    E1(c, x, y, d);
    Store_w_to_word(c, d.text);
    Emit_rlf_to_f(c, dh);
    return;
  }
  Load_byte_to_w(c, x.text);
  Emit_clrc(c);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_addlw(c, "1");
  Store_w_to_byte(c, d.text);
  Emit_clrf(c, dh);
  Emit_rlf_to_f(c, dh);
}

// A bit plus a word into a word (x the word).
void E6(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  const std::string dh = H(d.text);
  Emit_clrw(c);
  Emit_btfsc_banked(c, y.text, y.bit);
  Emit_movlw(c, "1");
  if (Works_in_place(c, d.text, x.text)) {
    Emit_addwf_to_f(c, d.text);
    Select_ram_bank(c, dh);
    Emit_skpnc(c);
    Emit_direct(c, "\t Incf " + dh + ",F");
    return;
  }
  const std::string xh = H(x.text);
  Emit_addwf_to_w(c, x.text);
  Store_w_to_byte(c, d.text);
  Load_byte_to_w(c, xh);
  if (Is12(c)) {
    Emit_btfsc(c, "STATUS", 0);
    Emit_direct(c, "\tIncf " + xh + ",W");
  } else {
    Add_carry_to_w(c);
  }
  Store_w_to_byte(c, dh);
}

// ---- Two bits ------------------------------------------------------------------------------------

// W := a + b (0, 1 or 2). On the 12-bit core each bit is taken into W on its own and the
// first parked in PP4, so that no bank selection stands between a bit test and the
// instruction it skips.
void F1(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
  if (Is12(c)) {
    Use_system_variable(c, "PP4");
    Emit_clrw(c);
    Emit_btfsc_banked(c, a.text, a.bit);
    Emit_movlw(c, "1");
    Emit_movwf(c, "PP4");
    Emit_clrw(c);
    Emit_btfsc_banked(c, b.text, b.bit);
    Emit_movlw(c, "1");
    Emit_addwf_to_w(c, "PP4");
    return;
  }
  Emit_clrw(c);
  Emit_btfsc_banked(c, a.text, a.bit);
  Emit_addlw(c, "1");
  Emit_btfsc_banked(c, b.text, b.bit);
  Emit_addlw(c, "1");
}

void F2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  F1(c, a, b, d);
  Store_w_to_byte(c, d.text);
}

void F3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  F1(c, a, b, d);
  Store_w_to_word(c, d.text);
}

// Into a bit: a XOR b.
void F4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Emit_clrw(c);
  Emit_btfsc_banked(c, a.text, a.bit);
  if (Is12(c)) {
    Emit_movlw(c, "1");
    Emit_btfsc_banked(c, b.text, b.bit);
    Emit_xorlw(c, "1");
    Store_w_to_bit(c, d.text, d.bit);
    return;
  }
  Emit_addlw(c, "1");
  Emit_btfsc_banked(c, b.text, b.bit);
  Emit_xorlw(c, "1");
  Select_ram_bank(c, d.text);
  Emit_skpnz(c);
  Emit_bcf(c, d.text, d.bit);
  Emit_skpz(c);
  Emit_bsf(c, d.text, d.bit);
}

// ---- Word results ----------------------------------------------------------------------------------

// A byte plus a word into a word (a the byte, b the word).
void G1(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, b.text)) {
    Load_byte_to_w(c, a.text);
    Emit_addwf_to_f(c, d.text);
    Select_ram_bank(c, dh);
    Emit_skpnc(c);
    Emit_direct(c, "\tIncf " + dh + ",F");
    return;
  }
  const std::string bh = H(b.text);
  Load_byte_to_w(c, a.text);
  Emit_addwf_to_w(c, b.text);
  Store_w_to_byte(c, d.text);
  if (Is16(c)) {
    Emit_clrf(c, "WREG");
    Emit_addwfc_to_w(c, bh);
  } else {
    Load_byte_to_w(c, bh);
    if (Is12(c)) {
      Emit_btfsc(c, "STATUS", 0);
      Emit_direct(c, "\tIncf\t" + bh + ",W");
    } else {
      Add_carry_to_w(c);
    }
  }
  Store_w_to_byte(c, dh);
}

// A word plus a word into a word.
void G2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string ah = H(a.text);
  const std::string bh = H(b.text);
  const std::string dh = H(d.text);
  if (Works_in_place(c, d.text, a.text)) {
    Load_byte_to_w(c, b.text);
    Emit_addwf_to_f(c, d.text);
    Load_byte_to_w(c, bh);
    Emit_skpnc(c);
    if (Is12(c)) {
      Emit_direct(c, "\tIncf " + bh + ",W");
    } else {
      Emit_addlw(c, "1");
    }
    Emit_addwf_to_f(c, dh);
    return;
  }
  if (Works_in_place(c, d.text, b.text)) {
    Load_byte_to_w(c, a.text);
    Emit_addwf_to_f(c, d.text);
    Load_byte_to_w(c, ah);
    if (Is16(c)) {
      Emit_movwf_access(c, dh);
      return;
    }
    Emit_skpnc(c);
    if (Is12(c)) {
      Emit_direct(c, "\tIncf " + ah + ",W");
    } else {
      Emit_addlw(c, "1");
    }
    Emit_addwf_to_f(c, dh);
    return;
  }
  if (Is16(c)) {
    Load_byte_to_w(c, b.text);
    Emit_addwf_to_w(c, a.text);
    Emit_movwf(c, d.text);
    Load_byte_to_w(c, bh);
    Emit_addwfc_to_w(c, ah);
    Emit_movwf(c, dh);
    return;
  }
  Load_byte_to_w(c, a.text);
  Emit_addwf_to_w(c, b.text);
  Store_w_to_byte(c, d.text);
  Load_byte_to_w(c, ah);
  Emit_skpnc(c);
  if (Is12(c)) {
    Emit_direct(c, "\tIncf " + ah + ",W");
  } else {
    Emit_addlw(c, "1");
  }
  Emit_addwf_to_w(c, bh);
  Store_w_to_byte(c, dh);
}

}  // namespace

// Rows by (a, b): BT 0, NM 1, BI 2, WD 3; sequences for the results WR, BT, BI, WD.
const OperationFamily kAdditionFamily = {
    "ADDITION",
    {{
        /* BT + BT */ {false, {A1, A5, A2, A6}},
        /* BT + NM */ {false, {B1, B2, B4, B5}},
        /* BT + BI */ {false, {E1, E4, E2, E5}},
        /* BT + WD */ {false, {A1, A4, A2, G1}},
        /* NM + BT */ {true, {B1, B2, B4, B5}},
        /* NM + NM */ family::Constant_row<Sum>(),
        /* NM + BI */ {false, {D1, D2, D3, D4}},
        /* NM + WD */ {true, {B1, B3, B4, B6}},
        /* BI + BT */ {true, {E1, E4, E2, E5}},
        /* BI + NM */ {true, {D1, D2, D3, D4}},
        /* BI + BI */ {false, {F1, F2, F4, F3}},
        /* BI + WD */ {true, {E1, E3, E2, E6}},
        /* WD + BT */ {true, {A1, A4, A2, G1}},
        /* WD + NM */ {false, {B1, B3, B4, B6}},
        /* WD + BI */ {false, {E1, E3, E2, E6}},
        /* WD + WD */ {false, {A1, A3, A2, G2}},
    }},
};

void Integer_addition_NM_BT_to_BT(Compiler& c, std::int64_t k, const std::string& b, const std::string& d) {
  Call_family_member(c, kAdditionFamily, "NMBTBT", Constant_arg(k), {b, 0}, {d, 0});
}

void Integer_addition_NM_WD_to_WD(Compiler& c, std::int64_t k, const std::string& b, const std::string& d) {
  Call_family_member(c, kAdditionFamily, "NMWDWD", Constant_arg(k), {b, 0}, {d, 0});
}
