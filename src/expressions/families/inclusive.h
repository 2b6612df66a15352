// The sequences that the OR and XOR families share: the same shapes, with Iorwf/Iorlw or
// Xorwf/Xorlw as Op gives them. Op has To_w(c, register), To_f(c, register), Lw(c, text) and
// Fold(a, b) for two constants.
//
// A WORD operand takes part with its low byte unless the destination is a WORD; a WORD
// destination receives both bytes, its high byte being the WORD operand's high byte combined
// with the other operand's (0 for a BYTE or BIT, the high part of a constant). A BIT operand
// takes part as 0 or 1: a bit test guards the combination with 1.
//
// Operand order: the sequences take (a, b) for two registers or two bits, (x, k) for a
// register and a constant, (k, y) for a constant and a bit and (x, y) for a register and a
// bit; a row whose operands come the other way round calls them exchanged.
#pragma once
#include "core/emitter.h"
#include "expressions/families/shared.h"

namespace family {

template <class Op>
struct Inclusive {
  // ---- Registers (a, b) ----------------------------------------------------------------------
  static void A1(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
    Load_byte_to_w(c, a.text);
    Op::To_w(c, b.text);
  }
  static void A2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    A1(c, a, b, d);
    Store_w_to_bit(c, d.text, d.bit);
  }
  static void A3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    A1(c, a, b, d);
    Store_w_to_byte(c, d.text);
  }
  // A byte and a word into a byte: in place when d is the byte a.
  static void A4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    if (Works_in_place(c, d.text, a.text)) {
      Load_byte_to_w(c, b.text);
      Op::To_f(c, a.text);
      return;
    }
    A3(c, a, b, d);
  }
  // Two bytes into a byte: in place when d is either.
  static void A5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    if (Works_in_place(c, d.text, a.text)) {
      Load_byte_to_w(c, b.text);
      Op::To_f(c, a.text);
    } else if (Works_in_place(c, d.text, b.text)) {
      Load_byte_to_w(c, a.text);
      Op::To_f(c, b.text);
    } else {
      A3(c, a, b, d);
    }
  }
  static void A6(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    A1(c, a, b, d);
    Store_w_to_word(c, d.text);
  }

  // ---- Register and constant (x, k) ----------------------------------------------------------
  static void B1(Compiler& c, const Arg& x, const Arg& k, const Arg&) {
    Emit_movlw(c, k.text);
    Op::To_w(c, x.text);
  }
  static void B2(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
    if (Works_in_place(c, d.text, x.text)) {
      Emit_movlw(c, k.text);
      Op::To_f(c, x.text);
      return;
    }
    B3(c, x, k, d);
  }
  static void B3(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
    B1(c, x, k, d);
    Store_w_to_byte(c, d.text);
  }
  // Into a bit: bit 0 of x combined with bit 0 of k.
  static void B4(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
    if ((Value(k) & 1) != 0) {
      Load_byte_to_w(c, x.text);
      Op::Lw(c, k.text);
      Store_w_to_bit(c, d.text, d.bit);
      return;
    }
    Copy_byte_to_bit(c, x.text, d.text, d.bit);
  }
  // A byte and a constant into a word: the high byte is the constant's high part.
  static void B5(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
    const SplitConstant split = Split_constant(Value(k));
    Emit_movlw(c, split.low_text);
    Op::To_w(c, x.text);
    Store_w_to_byte(c, d.text);
    Emit_load_literal_to_register(c, split.high_text, H(d.text));
  }
  // A word and a constant into a word.
  static void B6(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
    const SplitConstant split = Split_constant(Value(k));
    const std::string dh = H(d.text);
    if (Works_in_place(c, d.text, x.text)) {
      Emit_movlw(c, split.low_text);
      Op::To_f(c, d.text);
      Emit_movlw(c, split.high_text);
      Op::To_f(c, dh);
      return;
    }
    Emit_movlw(c, split.low_text);
    Op::To_w(c, x.text);
    Store_w_to_byte(c, d.text);
    Emit_movlw(c, split.high_text);
    Op::To_w(c, H(x.text));
    Store_w_to_byte(c, dh);
  }

  // ---- Constant and bit (k, y) ---------------------------------------------------------------
  static void D1(Compiler& c, const Arg& k, const Arg& y, const Arg&) {
    Emit_movlw(c, k.text);
    Emit_btfsc_banked(c, y.text, y.bit);
    Op::Lw(c, "1");
  }
  static void D2(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
    D1(c, k, y, d);
    Store_w_to_byte(c, d.text);
  }
  static void D4(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
    const SplitConstant split = Split_constant(Value(k));
    Emit_movlw(c, split.low_text);
    Emit_btfsc_banked(c, y.text, y.bit);
    Op::Lw(c, "1");
    Store_w_to_byte(c, d.text);
    Emit_load_literal_to_register(c, split.high_text, H(d.text));
  }

  // ---- Register and bit (x, y) ---------------------------------------------------------------
  static void E1(Compiler& c, const Arg& x, const Arg& y, const Arg&) {
    Load_byte_to_w(c, x.text);
    Emit_btfsc_banked(c, y.text, y.bit);
    Op::Lw(c, "1");
  }
  static void E2(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
    E1(c, x, y, d);
    Store_w_to_bit(c, d.text, d.bit);
  }
  // Into a bit from the Z flag: Andlw 1 sets Z for the case in which the bit test skips.
  static void E3(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
    Load_byte_to_w(c, x.text);
    Emit_andlw(c, "1");
    Emit_btfsc_banked(c, y.text, y.bit);
    Op::Lw(c, "1");
    Bit_from_w(c, d);
  }
  // d combined in place with the bit: Movlw 1; Btfsc y; <op>wf d,F. The bit test must not
  // leave d's bank, so d's bank is selected first and y must be reachable from it.
  static bool In_place_with_bit(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
    if (Is16(c) || !Works_in_place(c, d.text, x.text) || !Reachable_with_bank_of(c, d.text, y.text)) return false;
    Emit_movlw(c, "1");
    Select_ram_bank(c, d.text);
    Emit_btfsc_banked(c, y.text, y.bit);
    Op::To_f(c, d.text);
    return true;
  }
  // A byte and a bit into a byte.
  static void E4(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
    if (In_place_with_bit(c, x, y, d)) return;
    E6(c, x, y, d);
  }
  static void E5(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
    E1(c, x, y, d);
    Store_w_to_word(c, d.text);
  }
  static void E6(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
    E1(c, x, y, d);
    Store_w_to_byte(c, d.text);
  }
  // A word and a bit into a word: the high byte is the word's.
  static void E7(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
    if (In_place_with_bit(c, x, y, d)) return;
    E6(c, x, y, d);
    Copy_byte(c, H(x.text), H(d.text));
  }

  // ---- Two bits (a, b) -----------------------------------------------------------------------
  static void F1(Compiler& c, const Arg& a, const Arg& b, const Arg&) {
    Emit_clrw(c);
    Emit_btfsc_banked(c, a.text, a.bit);
    if (Is12(c)) {
      Emit_movlw(c, "1");
    } else {
      Emit_addlw(c, "1");
    }
    Emit_btfsc_banked(c, b.text, b.bit);
    Op::Lw(c, "1");
  }
  static void F2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    F1(c, a, b, d);
    Store_w_to_byte(c, d.text);
  }
  static void F3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    F1(c, a, b, d);
    Store_w_to_word(c, d.text);
  }
  // Into a bit. Movlw sets no flag, so the 12-bit form takes bit 0 through the bit store;
  // elsewhere Addlw and the combination leave Z set from W.
  static void F4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    F1(c, a, b, d);
    if (Is12(c)) {
      Store_w_to_bit(c, d.text, d.bit);
      return;
    }
    Bit_from_w(c, d);
  }

  // ---- Word results --------------------------------------------------------------------------
  // A byte and a word into a word (a the byte, b the word).
  static void G1(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    if (Works_in_place(c, d.text, b.text)) {
      Load_byte_to_w(c, a.text);
      Op::To_f(c, d.text);
      return;
    }
    A3(c, a, b, d);
    Copy_byte(c, H(b.text), H(d.text));
  }
  // Two words into a word.
  static void G2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
    const std::string dh = H(d.text);
    if (Works_in_place(c, d.text, a.text)) {
      Load_byte_to_w(c, b.text);
      Op::To_f(c, d.text);
      Load_byte_to_w(c, H(b.text));
      Op::To_f(c, dh);
    } else if (Works_in_place(c, d.text, b.text)) {
      Load_byte_to_w(c, a.text);
      Op::To_f(c, d.text);
      Load_byte_to_w(c, H(a.text));
      Op::To_f(c, dh);
    } else {
      A3(c, a, b, d);
      Load_byte_to_w(c, H(a.text));
      Op::To_w(c, H(b.text));
      Store_w_to_byte(c, dh);
    }
  }

  // The family's table; the two members into a bit that differ between OR and XOR (a
  // constant and a bit; a constant and a word) are given.
  static constexpr OperationFamily Family(const char* name, OperationSequence constant_and_bit_to_bit,
                                          OperationSequence constant_and_word_to_bit) {
    return {name,
            {{
                /* BT, BT */ {false, {A1, A5, A2, A6}},
                /* BT, NM */ {false, {B1, B2, B4, B5}},
                /* BT, BI */ {false, {E1, E4, E2, E5}},
                /* BT, WD */ {false, {A1, A4, A2, G1}},
                /* NM, BT */ {true, {B1, B2, B4, B5}},
                /* NM, NM */ Constant_row<Op>(),
                /* NM, BI */ {false, {D1, D2, constant_and_bit_to_bit, D4}},
                /* NM, WD */ {true, {B1, B3, constant_and_word_to_bit, B6}},
                /* BI, BT */ {true, {E1, E4, E3, E5}},
                /* BI, NM */ {true, {D1, D2, constant_and_bit_to_bit, D4}},
                /* BI, BI */ {false, {F1, F2, F4, F3}},
                /* BI, WD */ {true, {E1, E6, E3, E7}},
                /* WD, BT */ {true, {A1, A4, A2, G1}},
                /* WD, NM */ {false, {B1, B3, B4, B6}},
                /* WD, BI */ {false, {E1, E6, E3, E7}},
                /* WD, WD */ {false, {A1, A3, A2, G2}},
            }}};
  }
};

}  // namespace family
