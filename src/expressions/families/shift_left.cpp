// The shift-left family: d := a << b over BYTE, WORD and constant values and counts into
// W, a BYTE, a BIT or a WORD. A count in a variable goes to the library's l@sh (PP0:PP0H
// shifted by W); a constant count is shifted inline where a short form exists; two
// constants are shifted here. A BIT value or count is refused.
//
// A BIT destination receives bit 0 of the shifted value: bit 0 of a for a count of 0, else 0.
// A BYTE shifted into a WORD is widened first, whatever the count, so that the bits
// shifted out of the low byte reach the high byte.
#include "core/emitter.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/families/routine_forms.h"
#include "expressions/records.h"

namespace {

using namespace routine_forms;

constexpr const char* kName = "SHIFT LEFT";

// ---- Library form, refusal, two constants --------------------------------------------------

template <Kind A, Kind B, Dest D>
void L(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Shift_by_routine(c, A, B, D, a, b, d, &TLibraryRequests::need_l_sh, "l@sh");
}

void R(Compiler& c, const Arg&, const Arg&, const Arg&) { Refuse(c, kName); }

template <Dest D>
void K(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t v = Value(a) << (Value(b) & 31);
  Load_constant_result(c, D, std::to_string(static_cast<std::int32_t>(v)), d);
}

// Into a BIT: bit 0 of a for a count of 0, else 0; a count in a variable through l@sh.
template <Kind A, Kind B>
void Z(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (B != kNM) {
    L<A, B, kToBit>(c, a, b, d);
    return;
  }
  if (Value(b) == 0) {
    Copy_byte_to_bit(c, a.text, d.text, d.bit);
    return;
  }
  Clear_result(c, kToBit, d);
}

// ---- Constant counts -----------------------------------------------------------------------

void Clrc_rlf_f(Compiler& c, const std::string& x, int times) {
  for (int i = 0; i < times; ++i) {
    Emit_clrc(c);
    Emit_rlf_to_f(c, x);
  }
}

// A BYTE into W.
void C1(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (k > 7) {
    Emit_clrw(c);
  } else if (k == 1) {
    Emit_clrc(c);
    Emit_rlf_to_w(c, a.text);
  } else if (k == 2) {
    Emit_clrc(c);
    Emit_rlf_to_w(c, a.text);
    Emit_addwf_to_w(c, a.text);
    Emit_addwf_to_w(c, a.text);
  } else if (k == 4) {
    Emit_swapf_to_w(c, a.text);
    Emit_andlw(c, "240");
  } else {
    L<kBT, kNM, kToW>(c, a, b, d);
  }
}

// A BYTE (or a WORD's low byte) into a BYTE. A direction or option copy of the 12-bit core
// goes through the library form, whose store sends it on to the hardware.
void C2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (Is_hardware_copy(c, d.text)) {
    L<kBT, kNM, kToByte>(c, a, b, d);
    return;
  }
  const bool in = Works_in_place(c, d.text, a.text);
  const std::string& x = in ? d.text : a.text;
  if (k > 7) {
    Emit_clrf(c, d.text);
    return;
  }
  switch (k) {
    case 0:
      if (!in) L<kBT, kNM, kToByte>(c, a, b, d);
      return;
    case 1: case 2: case 3:
      if (in) {
        Clrc_rlf_f(c, d.text, static_cast<int>(k));
      } else {
        Emit_clrc(c);
        Emit_rlf_to_w(c, a.text);
        Emit_movwf(c, d.text);
        Clrc_rlf_f(c, d.text, static_cast<int>(k) - 1);
      }
      return;
    case 4: case 5:
      Emit_swapf_to_w(c, x);
      Emit_andlw(c, "240");
      Emit_movwf(c, d.text);
      Clrc_rlf_f(c, d.text, static_cast<int>(k) - 4);
      return;
    case 6: case 7:
      // Right rotations through the nine-bit ring bring the low bits to the top.
      if (in) {
        Emit_rrf_to_f(c, d.text);
      } else {
        Emit_rrf_to_w(c, a.text);
        if (k == 6) Emit_movwf(c, d.text);
      }
      for (int i = 0; i < (k == 6 ? 2 : 1); ++i) Emit_rrf_to_f(c, d.text);
      Emit_movlw(c, k == 6 ? "192" : "128");
      Emit_andwf_to_f(c, d.text);
      return;
    default:
      return;
  }
}

// A WORD shifted left by k inside d (in place) or from a into d.
void Word_shift(Compiler& c, const Arg& a, std::uint32_t k, const Arg& d, bool in) {
  const std::string dh = H(d.text);
  const std::string& x = in ? d.text : a.text;
  const std::string xh = H(x);
  if (k > 15) {
    Emit_clrf(c, d.text);
    Emit_clrf(c, dh);
    return;
  }
  switch (k) {
    case 1: case 2:
      if (in) {
        Emit_clrc(c);
        Emit_rlf_to_f(c, d.text);
        Emit_rlf_to_f(c, dh);
      } else {
        Emit_clrc(c);
        Emit_rlf_to_w(c, a.text);
        Emit_movwf(c, d.text);
        Emit_rlf_to_w(c, xh);
        Emit_movwf(c, dh);
      }
      if (k == 2) {
        Emit_clrc(c);
        Emit_rlf_to_f(c, d.text);
        Emit_rlf_to_f(c, dh);
      }
      return;
    case 3: case 4: case 5: case 6: case 11:   // in place only
      Counted_loop(c, "SL@LB", k, [] {}, [&] {
        Emit_clrc(c);
        Emit_rlf_to_f(c, d.text);
        Emit_rlf_to_f(c, dh);
      });
      return;
    case 7:
      Emit_rrf_to_w(c, xh);
      Emit_rrf_to_w(c, x);
      Emit_movwf(c, dh);
      Emit_clrf(c, d.text);
      Emit_rrf_to_f(c, d.text);
      return;
    case 8: case 9: case 10:
      Load_byte_to_w(c, x);
      Emit_movwf(c, dh);
      Emit_clrf(c, d.text);
      Clrc_rlf_f(c, dh, static_cast<int>(k) - 8);
      return;
    case 12: case 13:
      Emit_swapf_to_w(c, x);
      Emit_andlw(c, "240");
      Emit_movwf(c, dh);
      Clrc_rlf_f(c, dh, static_cast<int>(k) - 12);
      Emit_clrf(c, d.text);
      return;
    case 14: case 15:
      Emit_rrf_to_w(c, x);
      if (k == 14) Emit_movwf(c, dh);
      for (int i = 0; i < (k == 14 ? 2 : 1); ++i) Emit_rrf_to_f(c, dh);
      Emit_movlw(c, k == 14 ? "192" : "128");
      Emit_andwf_to_f(c, dh);
      Emit_clrf(c, d.text);
      return;
    default:
      return;
  }
}

// A BYTE into a WORD: widened into d, then shifted there.
void C3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (k > 15) {
    Word_shift(c, a, k, d, true);
    return;
  }
  Load_byte_to_w(c, a.text);
  Store_w_to_word(c, d.text);
  if (k != 0) Word_shift(c, d, k, d, true);
}

// A WORD into W.
void C5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (Value(b) == 1) {
    Emit_clrc(c);
    Emit_rlf_to_w(c, a.text);
    return;
  }
  L<kWD, kNM, kToW>(c, a, b, d);
}

// A WORD into a WORD.
void C6(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  const bool in = Works_in_place(c, d.text, a.text);
  const bool looped = k >= 3 && (k <= 6 || k == 11);
  if (k == 0 || (looped && !in)) {
    L<kWD, kNM, kToWord>(c, a, b, d);
    return;
  }
  Word_shift(c, a, k, d, in);
}

}  // namespace

const OperationFamily kShiftLeftFamily = {
    kName,
    {{
        /* BT << BT */ {false, {L<kBT, kBT, kToW>, L<kBT, kBT, kToByte>, Z<kBT, kBT>, L<kBT, kBT, kToWord>}},
        /* BT << NM */ {false, {C1, C2, Z<kBT, kNM>, C3}},
        /* BT << BI */ {false, {R, R, R, R}},
        /* BT << WD */ {false, {L<kBT, kWD, kToW>, L<kBT, kWD, kToByte>, Z<kBT, kWD>, L<kBT, kWD, kToWord>}},
        /* NM << BT */ {false, {L<kNM, kBT, kToW>, L<kNM, kBT, kToByte>, Z<kNM, kBT>, L<kNM, kBT, kToWord>}},
        /* NM << NM */ {false, {K<kToW>, K<kToByte>, K<kToBit>, K<kToWord>}},
        /* NM << BI */ {false, {R, R, R, R}},
        /* NM << WD */ {false, {L<kNM, kWD, kToW>, L<kNM, kWD, kToByte>, Z<kNM, kWD>, L<kNM, kWD, kToWord>}},
        /* BI << BT */ {false, {R, R, R, R}},
        /* BI << NM */ {false, {R, R, R, R}},
        /* BI << BI */ {false, {R, R, R, R}},
        /* BI << WD */ {false, {R, R, R, R}},
        /* WD << BT */ {false, {L<kWD, kBT, kToW>, L<kWD, kBT, kToByte>, Z<kWD, kBT>, L<kWD, kBT, kToWord>}},
        /* WD << NM */ {false, {C5, C2, Z<kWD, kNM>, C6}},
        /* WD << BI */ {false, {R, R, R, R}},
        /* WD << WD */ {false, {L<kWD, kWD, kToW>, L<kWD, kWD, kToByte>, Z<kWD, kWD>, L<kWD, kWD, kToWord>}},
    }},
};
