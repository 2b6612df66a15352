// The unary generators: ~ (bitwise complement) and - (two's-complement negation) of one
// value into a destination. The callers pick the member by the kinds they hold.
//
// A BYTE widened into a WORD is complemented or negated as a 16-bit value; a WORD into a
// BYTE or W keeps the low byte; into a BIT goes bit 0 of the result. The 14-bit and
// 16-bit cores add 1 with Addlw; the 12-bit core, which has no Addlw, increments a register.
#include "core/emitter.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"
#include "expressions/records.h"

namespace {

bool Is12(const Compiler& c) { return c.device.core_type == 12; }
std::string H(const std::string& name) { return Make_dest_high_name(name); }

// Serves each member here that has a DWORD or FLOAT on either side: such a member makes this
// report and emits no sequence.
void Refuse_wide(Compiler& c) { Report_not_supported(c, "Unary minus and complement of DWORD and FLOAT values"); }

// W := 0 or 255 by the bit: 255 when set (negation) / the complement's 255 or 254.
void Bit_negated_to_w(Compiler& c, const std::string& x, std::uint8_t n) {
  // Btfsc skips the next instruction when the bit is clear, so W keeps the 0 from Clrw; a set bit
  // lets Movlw run, and 255 is -1 in a byte.
  Emit_clrw(c);
  Emit_btfsc_banked(c, x, n);
  Emit_movlw(c, "255");
}

// The bit counts as the number 0 or 1, not as a mask: ~0 is 255 and ~1 is 254. Bit 0 of W is
// therefore the inverted bit, and the upper seven bits are set either way.
void Bit_complemented_to_w(Compiler& c, const std::string& x, std::uint8_t n) {
  Emit_movlw(c, "255");
  Emit_btfsc_banked(c, x, n);
  Emit_movlw(c, "254");
}

// W := -x (the low byte of x).
void Negated_byte_to_w(Compiler& c, const std::string& x) {
  // Incf works on a register, so the complement passes through PP4 and x stays unchanged: x = 5
  // puts 250 in PP4 and leaves 251 in W. Whatever PP4 held before is lost.
  if (Is12(c)) {
    Use_system_variable(c, "PP4");
    Emit_comf_to_w(c, x);
    Store_w_to_byte(c, "PP4");
    Emit_incf_to_w(c, "PP4");
    return;
  }
  Emit_comf_to_w(c, x);
  Emit_addlw(c, "1");
}

// d := -x for a byte d that is another register than x.
void Negated_byte_to_byte(Compiler& c, const std::string& x, const std::string& d) {
  if (Is_hardware_copy(c, d)) {   // the whole value in W before the store sends it on
    Negated_byte_to_w(c, x);
    Store_w_to_byte(c, d);
    return;
  }
  Emit_comf_to_w(c, x);
  // The destination doubles as the register to increment, which spares PP4; d holds the bare
  // complement until the Incf has run.
  if (Is12(c)) {
    Store_w_to_byte(c, d);
    Emit_incf_to_f(c, d);
    return;
  }
  Emit_addlw(c, "1");
  Store_w_to_byte(c, d);
}

}  // namespace

// ---- Complement --------------------------------------------------------------------------------

void Integer_complement_WR_to_WR(Compiler& c) {
  // Comf takes its operand from a register, so W is first parked in PP4, whose former content is
  // lost.
  Use_system_variable(c, "PP4");
  Store_w_to_byte(c, "PP4");
  Emit_comf_to_w(c, "PP4");
}

void Integer_complement_BT_to_WR(Compiler& c, const std::string& x) { Emit_comf_to_w(c, x); }

void Integer_complement_BT_to_BT(Compiler& c, const std::string& x, const std::string& d) {
  // In place a single Comf does the work. A hardware copy fails this test even when d and x are
  // the same register, and takes the path through W and Store_w_to_byte below.
  if (Works_in_place(c, d, x)) {
    Emit_comf_to_f(c, d);
    return;
  }
  Emit_comf_to_w(c, x);
  Store_w_to_byte(c, d);
}

void Integer_complement_BT_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m) {
  Emit_comf_to_w(c, x);
  Store_w_to_bit(c, d, m);
}

void Integer_complement_BT_to_WD(Compiler& c, const std::string& x, const std::string& d) {
  Emit_comf_to_w(c, x);
  Store_w_to_byte(c, d);
  // The BYTE counts as a 16-bit value with a high byte of 0, whose complement is 255 whatever x
  // holds: x = 5 gives 250 and 255, that is 65530.
  Emit_movlw(c, "255");
  Emit_movwf(c, H(d));
}

void Integer_complement_BT_to_DW(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }

void Integer_complement_NM_to_WR(Compiler& c, std::int64_t k) {
  // The complement is worked out at compile time and cut to the low byte, so k = 5 loads 250 and k
  // = 0 loads 255.
  Emit_movlw(c, std::to_string(Signed_constant_bits('~', k) & 255u));
}

void Integer_complement_NM_to_BT(Compiler& c, std::int64_t k, const std::string& d) {
  Load_constant_to_byte(c, std::to_string(Signed_constant_bits('~', k) & 255u), d);
}

void Integer_complement_NM_to_BI(Compiler& c, std::int64_t k, const std::string& d, std::uint8_t m) {
  // Only bit 0 of the complement counts, so an even constant sets the destination bit and an odd
  // one clears it.
  Load_constant_to_bit(c, (Signed_constant_bits('~', k) & 1) != 0 ? "1" : "0", d, m);
}

void Integer_complement_NM_to_WD(Compiler& c, std::int64_t k, const std::string& d) {
  // The text is the signed 32-bit reading of the complement: k = 5 is passed on as -6.
  Load_constant_to_word(c, std::to_string(static_cast<std::int32_t>(Signed_constant_bits('~', k))), d);
}

void Integer_complement_NM_to_DW(Compiler& c, std::int64_t, const std::string&) { Refuse_wide(c); }

void Integer_complement_BI_to_WR(Compiler& c, const std::string& x, std::uint8_t n) {
  Bit_complemented_to_w(c, x, n);
}

void Integer_complement_BI_to_BT(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d) {
  Bit_complemented_to_w(c, x, n);
  Store_w_to_byte(c, d);
}

void Integer_complement_BI_to_BI(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d,
                                 std::uint8_t m) {
  // W and Z together carry the result. Clrw leaves W = 0 and Z set; the instruction after Btfss
  // runs only when the source bit is clear, and then turns W into 1.
  Emit_clrw(c);
  Emit_btfss_banked(c, x, n);
  if (Is_hardware_copy(c, d)) {   // through the store that sends it on
    Emit_movlw(c, "1");
    Store_w_to_bit(c, d, m);
    return;
  }
  // This instruction has to clear Z when it runs, which Movlw would not do. Either form turns 0
  // into 1; Xorlw is used where the core has no Addlw.
  if (Is12(c)) {
    Emit_xorlw(c, "1");
  } else {
    Emit_addlw(c, "1");
  }
  // The bank is selected before the tests because each skip covers just one instruction. Z must
  // survive the selection. Z set means the source bit was 1, so Bcf runs; Z clear means it was 0,
  // so Bsf runs. Neither changes Z, so exactly one of them writes d.
  Select_ram_bank(c, d);
  Emit_btfsc(c, "STATUS", 2);
  Emit_bcf(c, d, m);
  Emit_btfss(c, "STATUS", 2);
  Emit_bsf(c, d, m);
}

void Integer_complement_BI_to_WD(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d) {
  Bit_complemented_to_w(c, x, n);
  Store_w_to_byte(c, d);
  // As for a BYTE, the high byte of the widened value is 0 and its complement 255: a set bit gives
  // 65534, a clear one 65535.
  Emit_movlw(c, "255");
  Emit_movwf(c, H(d));
}

void Integer_complement_BI_to_DW(Compiler& c, const std::string&, std::uint8_t, const std::string&) {
  Refuse_wide(c);
}

void Integer_complement_WD_to_WR(Compiler& c, const std::string& x) { Emit_comf_to_w(c, x); }

void Integer_complement_WD_to_BT(Compiler& c, const std::string& x, const std::string& d) {
  Emit_comf_to_w(c, x);
  Store_w_to_byte(c, d);
}

void Integer_complement_WD_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m) {
  Emit_comf_to_w(c, x);
  Store_w_to_bit(c, d, m);
}

void Integer_complement_WD_to_WD(Compiler& c, const std::string& x, const std::string& d) {
  // No carry passes between the bytes in a complement, so each is handled on its own, in place or
  // through W.
  if (Works_in_place(c, d, x)) {
    Emit_comf_to_f(c, d);
    Emit_comf_to_f(c, H(d));
    return;
  }
  Emit_comf_to_w(c, x);
  Store_w_to_byte(c, d);
  Emit_comf_to_w(c, H(x));
  Store_w_to_byte(c, H(d));
}

void Integer_complement_WD_to_DW(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_complement_DW_to_BT(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_complement_DW_to_BI(Compiler& c, const std::string&, const std::string&, std::uint8_t) {
  Refuse_wide(c);
}
void Integer_complement_DW_to_WD(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_complement_DW_to_DW(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }

// ---- Negation ------------------------------------------------------------------------------------

void Integer_negate_WR_to_WR(Compiler& c) {
  // The 12-bit core has no Sublw either, so the complement and the increment are done on PP4, with
  // the result taken back into W.
  if (Is12(c)) {
    Use_system_variable(c, "PP4");
    Store_w_to_byte(c, "PP4");
    Emit_comf_to_f(c, "PP4");
    Emit_incf_to_w(c, "PP4");
    return;
  }
  // Sublw subtracts W from the literal, so this is 0 - W: 5 becomes 251 and 0 stays 0.
  Emit_sublw(c, "0");
}

void Integer_negate_BT_to_WR(Compiler& c, const std::string& x) { Negated_byte_to_w(c, x); }

void Integer_negate_BT_to_BT(Compiler& c, const std::string& x, const std::string& d) {
  if (Works_in_place(c, d, x)) {
    Emit_comf_to_f(c, d);
    Emit_incf_to_f(c, d);
    return;
  }
  Negated_byte_to_byte(c, x, d);
}

void Integer_negate_BT_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m) {
  // Negation keeps bit 0, since the complement flips it and adding 1 flips it back, so a plain
  // copy of bit 0 is enough: 5 and 251 are both odd.
  Copy_byte_to_bit(c, x, d, m);
}

// The high byte is 0 when the byte is 0, else 255.
void Integer_negate_BT_to_WD(Compiler& c, const std::string& x, const std::string& d) {
  const std::string dh = H(d);
  if (Is12(c)) {
    Emit_comf_to_w(c, x);
    // The word store has to leave the high byte 0, because the code below only decrements it, from
    // 0 to 255, when the result is not 0.
    Store_w_to_word(c, d);
    // Incfsz skips the Decf when the low byte wraps to 0, which happens only for x = 0. The Decf
    // is written directly, since a bank selection in front of it would be skipped in its place.
    if (Reachable_with_bank_of(c, d, dh)) {
      Emit_incfsz_to_f(c, d);
      Emit_direct(c, "\tDecf " + dh + ",F");
      return;
    }
    // The two bytes lie in different banks: the high byte's bank is selected between the
    // increment and the test of its result.
    Emit_incf_to_f(c, d);
    Select_ram_bank(c, dh);
    Emit_btfss(c, "STATUS", 2);
    Emit_direct(c, "\tDecf " + dh + ",F");
    return;
  }
  Emit_comf_to_w(c, x);
  // Adding 1 carries only when the complement is 255, that is when x is 0. The carry is tested
  // later rather than Z because clearing a register for the high byte changes Z but not the carry.
  Emit_addlw(c, "1");
  Store_w_to_word(c, d);
  // Selecting the bank here keeps the selection out of the skip. For x = 5 the low byte is 251
  // without a carry, so the high byte goes from 0 to 255 and the word is 65531.
  Select_ram_bank(c, dh);
  Emit_btfss(c, "STATUS", 0);
  Emit_decf_to_f(c, dh);
}

void Integer_negate_BT_to_DW(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }

void Integer_negate_NM_to_WR(Compiler& c, std::int64_t k) {
  Emit_movlw(c, std::to_string(Signed_constant_bits('-', k) & 255u));
}

void Integer_negate_NM_to_BT(Compiler& c, std::int64_t k, const std::string& d) {
  Integer_negate_NM_to_WR(c, k);
  Store_w_to_byte(c, d);
}

void Integer_negate_NM_to_BI(Compiler& c, std::int64_t k, const std::string& d, std::uint8_t m) {
  // Negation does not change whether a number is odd, so the bit loaded equals bit 0 of k.
  Load_constant_to_bit(c, (Signed_constant_bits('-', k) & 1) != 0 ? "1" : "0", d, m);
}

void Integer_negate_NM_to_WD(Compiler& c, std::int64_t k, const std::string& d) {
  Load_constant_to_word(c, std::to_string(static_cast<std::int32_t>(Signed_constant_bits('-', k))), d);
}

void Integer_negate_NM_to_DW(Compiler& c, std::int64_t, const std::string&) { Refuse_wide(c); }

void Integer_negate_BI_to_WR(Compiler& c, const std::string& x, std::uint8_t n) { Bit_negated_to_w(c, x, n); }

void Integer_negate_BI_to_BT(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d) {
  Bit_negated_to_w(c, x, n);
  Store_w_to_byte(c, d);
}

void Integer_negate_BI_to_BI(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d,
                             std::uint8_t m) {
  // -1 and 1 have the same bit 0, so the negated bit is the bit itself.
  Copy_bit_to_bit(c, x, n, d, m);
}

void Integer_negate_BI_to_WD(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d) {
  Bit_negated_to_w(c, x, n);
  Store_w_to_byte(c, d);
  // W must still hold the value after the low byte's store: both bytes are equal, 255 and 255 for
  // -1 (65535), or 0 and 0.
  Emit_movwf(c, H(d));
}

void Integer_negate_BI_to_DW(Compiler& c, const std::string&, std::uint8_t, const std::string&) {
  Refuse_wide(c);
}

// The low byte of -x depends only on the low byte of x, so the high byte is never read.
void Integer_negate_WD_to_WR(Compiler& c, const std::string& x) { Negated_byte_to_w(c, x); }

void Integer_negate_WD_to_BT(Compiler& c, const std::string& x, const std::string& d) {
  Negated_byte_to_byte(c, x, d);
}

void Integer_negate_WD_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m) {
  Copy_word_to_bit(c, x, d, m);
}

void Integer_negate_WD_to_WD(Compiler& c, const std::string& x, const std::string& d) {
  const std::string dh = H(d);
  if (Works_in_place(c, d, x)) {
    // The increment of the low byte comes last because its Z decides whether the high byte gets
    // the carry. Example: 256 has bytes 1 and 0, which become 254 and 255; the low byte wraps to
    // 0, the high byte rises to 255, and the result is 65280.
    Emit_comf_to_f(c, H(x));
    Emit_comf_to_f(c, x);
    Emit_incf_to_f(c, x);
    Select_ram_bank(c, H(x));
    Emit_btfsc(c, "STATUS", 2);
    // Written without a bank selection of its own, so that Btfsc skips the Incf itself; the bank
    // was selected before the test.
    Emit_direct(c, "\tIncf " + dh + ",F");
    return;
  }
  if (Is12(c)) {
    // Both complements are stored before the increment, since the Comf of the high byte would
    // overwrite the Z that the increment leaves for the test.
    Emit_comf_to_w(c, x);
    Store_w_to_byte(c, d);
    Emit_comf_to_w(c, H(x));
    Store_w_to_byte(c, dh);
    Emit_incf_to_f(c, d);
    Select_ram_bank(c, dh);
    Emit_btfsc(c, "STATUS", 2);
    Emit_direct(c, "\tIncf " + dh + ",F");
    return;
  }
  Emit_comf_to_w(c, x);
  Emit_addlw(c, "1");
  Store_w_to_byte(c, d);
  Emit_comf_to_w(c, H(x));
  // The carry from the low byte is still intact here, as Comf changes Z only. It is set only when
  // the low byte of x was 0, and the high byte's complement then takes the extra 1 while still in
  // W.
  Emit_btfsc(c, "STATUS", 0);
  Emit_addlw(c, "1");
  Store_w_to_byte(c, dh);
}

void Integer_negate_WD_to_DW(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_negate_DW_to_BT(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_negate_DW_to_BI(Compiler& c, const std::string&, const std::string&, std::uint8_t) {
  Refuse_wide(c);
}
void Integer_negate_DW_to_WD(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_negate_DW_to_DW(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_negate_FL_to_BT(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
void Integer_negate_FL_to_BI(Compiler& c, const std::string&, const std::string&, std::uint8_t) { Refuse_wide(c); }
void Integer_negate_FL_to_FL(Compiler& c, const std::string&, const std::string&) { Refuse_wide(c); }
