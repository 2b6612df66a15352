// The shift-right family: d := a >> b (zeros in from the top) over BYTE, WORD and constant
// values and counts into W, a BYTE, a BIT or a WORD. A count in a variable goes to the
// library's r@sh (PP0:PP0H shifted by W); a constant count is shifted inline where a short
// form exists; two constants are shifted here. A BIT value or count is refused. A BIT
// destination receives bit 0 of the shifted value.
#include "core/emitter.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/families/routine_forms.h"
#include "expressions/records.h"

namespace {

using namespace routine_forms;

constexpr const char* kName = "SHIFT RIGHT";

template <Kind A, Kind B, Dest D>
void L(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Shift_by_routine(c, A, B, D, a, b, d, &TLibraryRequests::need_r_sh, "r@sh");
}

void R(Compiler& c, const Arg&, const Arg&, const Arg&) { Refuse(c, kName); }

template <Dest D>
void K(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t v = Value(a) >> (Value(b) & 31);
  Load_constant_result(c, D, std::to_string(static_cast<std::int32_t>(v)), d);
}

void Clrc_rrf_f(Compiler& c, const std::string& x, int times) {
  for (int i = 0; i < times; ++i) {
    Emit_clrc(c);
    Emit_rrf_to_f(c, x);
  }
}

// A BYTE into W.
void C1(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (k == 1) {
    Emit_clrc(c);
    Emit_rrf_to_w(c, a.text);
  } else if (k == 4) {
    Emit_swapf_to_w(c, a.text);
    Emit_andlw(c, "15");
  } else {
    L<kBT, kNM, kToW>(c, a, b, d);
  }
}

// A BYTE into a BYTE. A direction or option copy of the 12-bit core goes through the
// library form, whose store sends it on to the hardware.
void C2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (k == 0 || Is_hardware_copy(c, d.text)) {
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
    case 1: case 2: case 3:
      if (in) {
        Clrc_rrf_f(c, d.text, static_cast<int>(k));
      } else if (k == 1) {
        Emit_clrc(c);
        Emit_rrf_to_w(c, a.text);
        Store_w_to_byte(c, d.text);
      } else {
        Emit_clrc(c);
        Emit_rrf_to_w(c, a.text);
        Emit_movwf(c, d.text);
        Clrc_rrf_f(c, d.text, static_cast<int>(k) - 1);
      }
      return;
    case 4: case 5:
      Emit_swapf_to_w(c, x);
      Emit_andlw(c, "15");
      Emit_movwf(c, d.text);
      Clrc_rrf_f(c, d.text, static_cast<int>(k) - 4);
      return;
    default:   // 6 and 7: left rotations through the nine-bit ring bring the top bits down
      if (in) {
        Emit_rlf_to_f(c, d.text);
      } else {
        Emit_rlf_to_w(c, a.text);
        if (k == 6) Emit_movwf(c, d.text);
      }
      for (int i = 0; i < (k == 6 ? 2 : 1); ++i) Emit_rlf_to_f(c, d.text);
      Emit_movlw(c, k == 6 ? "3" : "1");
      Emit_andwf_to_f(c, d.text);
      return;
  }
}

// A BYTE or WORD into a BIT: bit k of the value; 0 once every bit is shifted out.
void C3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (k < 8) {
    Copy_bit_to_bit(c, a.text, static_cast<std::uint8_t>(k), d.text, d.bit);
  } else {
    Clear_result(c, kToBit, d);
  }
}

// A BYTE into a WORD: the byte shifted, the high byte cleared after it.
void C4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  C2(c, a, b, d);
  Emit_clrf(c, H(d.text));
}

// A WORD into W.
void C5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (Value(b) == 1) {
    Emit_clrc(c);
    Emit_rrf_to_w(c, H(a.text));
    Emit_rrf_to_w(c, a.text);
    return;
  }
  L<kWD, kNM, kToW>(c, a, b, d);
}

// The bits 8 to 15 of a WORD (its high byte xh) shifted right by k - 8 into the byte d.
void High_byte_down(Compiler& c, const std::string& xh, std::uint32_t k, const std::string& d) {
  switch (k) {
    case 8: case 9: case 10:
      Load_byte_to_w(c, xh);
      Emit_movwf(c, d);
      Clrc_rrf_f(c, d, static_cast<int>(k) - 8);
      return;
    case 12: case 13:
      Emit_swapf_to_w(c, xh);
      Emit_andlw(c, "15");
      Emit_movwf(c, d);
      Clrc_rrf_f(c, d, static_cast<int>(k) - 12);
      return;
    default:   // 14, 15
      Emit_rlf_to_w(c, xh);
      if (k == 14) Emit_movwf(c, d);
      for (int i = 0; i < (k == 14 ? 2 : 1); ++i) Emit_rlf_to_f(c, d);
      Emit_movlw(c, k == 14 ? "3" : "1");
      Emit_andwf_to_f(c, d);
      return;
  }
}

bool Has_inline_form(std::uint32_t k) { return k == 1 || k == 2 || k == 8 || k == 9 || k == 10 || k >= 12; }

// A WORD into a BYTE.
void C6(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (!Has_inline_form(k) || Is_hardware_copy(c, d.text)) {
    L<kWD, kNM, kToByte>(c, a, b, d);
    return;
  }
  const std::string ah = H(a.text);
  if (k > 15) {
    Emit_clrf(c, d.text);
  } else if (k == 1) {
    Emit_rrf_to_w(c, ah);
    Emit_rrf_to_w(c, a.text);
    Emit_movwf(c, d.text);
  } else if (k == 2) {
    Use_system_variable(c, "PP4");
    Emit_rrf_to_w(c, ah);
    Emit_movwf(c, "PP4");
    Emit_rrf_to_w(c, a.text);
    Emit_movwf(c, d.text);
    Emit_rrf_to_f(c, "PP4");
    Emit_rrf_to_f(c, d.text);
  } else {
    High_byte_down(c, ah, k, d.text);
  }
}

// A WORD into a BIT.
void C7(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (k < 8) {
    Copy_bit_to_bit(c, a.text, static_cast<std::uint8_t>(k), d.text, d.bit);
  } else if (k < 16) {
    Copy_bit_to_bit(c, H(a.text), static_cast<std::uint8_t>(k - 8), d.text, d.bit);
  } else {
    Clear_result(c, kToBit, d);
  }
}

// A WORD into a WORD.
void C8(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t k = Value(b);
  if (!Has_inline_form(k)) {
    L<kWD, kNM, kToWord>(c, a, b, d);
    return;
  }
  const bool in = Works_in_place(c, d.text, a.text);
  const std::string dh = H(d.text);
  const std::string xh = H(in ? d.text : a.text);
  if (k > 15) {
    Emit_clrf(c, d.text);
    Emit_clrf(c, dh);
  } else if (k <= 2) {
    Emit_clrc(c);
    if (in) {
      Emit_rrf_to_f(c, dh);
      Emit_rrf_to_f(c, d.text);
    } else {
      Emit_rrf_to_w(c, xh);
      Emit_movwf(c, dh);
      Emit_rrf_to_w(c, a.text);
      Emit_movwf(c, d.text);
    }
    if (k == 2) {
      Emit_clrc(c);
      Emit_rrf_to_f(c, dh);
      Emit_rrf_to_f(c, d.text);
    }
  } else if (k <= 10) {
    Load_byte_to_w(c, xh);
    Emit_movwf(c, d.text);
    Emit_clrf(c, dh);
    Clrc_rrf_f(c, d.text, static_cast<int>(k) - 8);
  } else {
    High_byte_down(c, xh, k, d.text);
    Emit_clrf(c, dh);
  }
}

}  // namespace

const OperationFamily kShiftRightFamily = {
    kName,
    {{
        /* BT >> BT */ {false, {L<kBT, kBT, kToW>, L<kBT, kBT, kToByte>, L<kBT, kBT, kToBit>, L<kBT, kBT, kToWord>}},
        /* BT >> NM */ {false, {C1, C2, C3, C4}},
        /* BT >> BI */ {false, {R, R, R, R}},
        /* BT >> WD */ {false, {L<kBT, kWD, kToW>, L<kBT, kWD, kToByte>, L<kBT, kWD, kToBit>, L<kBT, kWD, kToWord>}},
        /* NM >> BT */ {false, {L<kNM, kBT, kToW>, L<kNM, kBT, kToByte>, L<kNM, kBT, kToBit>, L<kNM, kBT, kToWord>}},
        /* NM >> NM */ {false, {K<kToW>, K<kToByte>, K<kToBit>, K<kToWord>}},
        /* NM >> BI */ {false, {R, R, R, R}},
        /* NM >> WD */ {false, {L<kNM, kWD, kToW>, L<kNM, kWD, kToByte>, L<kNM, kWD, kToBit>, L<kNM, kWD, kToWord>}},
        /* BI >> BT */ {false, {R, R, R, R}},
        /* BI >> NM */ {false, {R, R, R, R}},
        /* BI >> BI */ {false, {R, R, R, R}},
        /* BI >> WD */ {false, {R, R, R, R}},
        /* WD >> BT */ {false, {L<kWD, kBT, kToW>, L<kWD, kBT, kToByte>, L<kWD, kBT, kToBit>, L<kWD, kBT, kToWord>}},
        /* WD >> NM */ {false, {C5, C6, C7, C8}},
        /* WD >> BI */ {false, {R, R, R, R}},
        /* WD >> WD */ {false, {L<kWD, kWD, kToW>, L<kWD, kWD, kToByte>, L<kWD, kWD, kToBit>, L<kWD, kWD, kToWord>}},
    }},
};
