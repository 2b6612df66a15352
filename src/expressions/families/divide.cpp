// The divide family: the unsigned quotient d := a / b cut to the destination. The library's
// d@vd divides PP0:PP0H by PP1:PP1H (quotient in PP0:PP0H, remainder in PP2:PP2H; a divisor
// of 0 gives 65535 and leaves the dividend as the remainder). A constant divisor that is a
// power of two is shifted inline; two constants are divided here (a divisor of 0 is
// reported, as in a constant expression); a BIT divisor is refused.
#include "core/emitter.h"
#include "core/reports.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/families/routine_forms.h"
#include "expressions/records.h"

namespace {

using namespace routine_forms;

constexpr const char* kName = "DIVIDE";

template <Kind A, Kind B, Dest D>
void L(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (B == kNM && Value(b) > 65535) {   // above every 16-bit dividend
    Clear_result(c, D, d);
    return;
  }
  Call_divide(c, A, a, B, b);
  Take_result(c, D, "PP0", true, d);
}

void E(Compiler& c, const Arg&, const Arg&, const Arg&) { Refuse(c, kName); }

template <Dest D>
void T(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (Value(b) == 0) {
    Report_error(c, ecText, "Division by Zero error");
    return;
  }
  Load_constant_result(c, D, std::to_string(static_cast<std::int32_t>(Value(a) / Value(b))), d);
}

void Clrc_rrf_f(Compiler& c, const std::string& x, int times) {
  for (int i = 0; i < times; ++i) {
    Emit_clrc(c);
    Emit_rrf_to_f(c, x);
  }
}

// 2 ^ n for n from `from` to `to`, else -1.
int Power_of_two(std::uint32_t v, int from, int to) {
  for (int n = from; n <= to; ++n) {
    if (v == (1u << n)) return n;
  }
  return -1;
}

// A BYTE into W.
void Q1(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t v = Value(b);
  if (v == 2) {
    Emit_clrc(c);
    Emit_rrf_to_w(c, a.text);
  } else if (v == 16) {
    Emit_swapf_to_w(c, a.text);
    Emit_andlw(c, "15");
  } else if (v == 256) {
    Emit_clrw(c);
  } else {
    L<kBT, kNM, kToW>(c, a, b, d);
  }
}

// A BYTE into a BYTE. A direction or option copy of the 12-bit core goes through the
// library form, whose store sends it on to the hardware.
void Q2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const int n = Power_of_two(Value(b), 1, 8);
  if (n < 0 || Is_hardware_copy(c, d.text)) {
    L<kBT, kNM, kToByte>(c, a, b, d);
    return;
  }
  const bool in = Works_in_place(c, d.text, a.text);
  const std::string& s = in ? d.text : a.text;
  switch (n) {
    case 1: case 2: case 3:
      if (in) {
        Clrc_rrf_f(c, d.text, n);
      } else if (n == 1) {
        Emit_clrc(c);
        Emit_rrf_to_w(c, a.text);
        Store_w_to_byte(c, d.text);
      } else {
        Emit_clrc(c);
        Emit_rrf_to_w(c, a.text);
        Emit_movwf(c, d.text);
        Clrc_rrf_f(c, d.text, n - 1);
      }
      return;
    case 4: case 5:
      Emit_swapf_to_w(c, s);
      Emit_andlw(c, "15");
      Emit_movwf(c, d.text);
      Clrc_rrf_f(c, d.text, n - 4);
      return;
    case 6: case 7:   // left rotations through the nine-bit ring bring the top bits down
      if (in) {
        Emit_rlf_to_f(c, d.text);
      } else {
        Emit_rlf_to_w(c, a.text);
        if (n == 6) Emit_movwf(c, d.text);
      }
      for (int i = 0; i < (n == 6 ? 2 : 1); ++i) Emit_rlf_to_f(c, d.text);
      Emit_movlw(c, n == 6 ? "3" : "1");
      Emit_andwf_to_f(c, d.text);
      return;
    default:   // 256
      Emit_clrf(c, d.text);
      return;
  }
}

// A BYTE into a WORD: a shifted quotient with the high byte cleared, or the library's.
void Q2_word(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::string dh = H(d.text);
  if (Power_of_two(Value(b), 1, 8) < 0) {   // the library's word quotient (65535 for 0)
    L<kBT, kNM, kToWord>(c, a, b, d);
    return;
  }
  Q2(c, a, b, d);
  Emit_clrf(c, dh);
}

// A WORD into W.
void Q3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t v = Value(b);
  if (v == 2) {
    Emit_rrf_to_w(c, H(a.text));
    Emit_rrf_to_w(c, a.text);
  } else if (v == 256) {
    Load_byte_to_w(c, H(a.text));
  } else {
    L<kWD, kNM, kToW>(c, a, b, d);
  }
}

// The high byte sh divided by 2 ^ (n - 8) into the byte d (n from 8 to 15).
void High_byte_down(Compiler& c, const std::string& sh, int n, const std::string& d) {
  if (n <= 11) {
    Load_byte_to_w(c, sh);
    Emit_movwf(c, d);
    Clrc_rrf_f(c, d, n - 8);
  } else if (n <= 13) {
    Emit_swapf_to_w(c, sh);
    Emit_andlw(c, "15");
    Emit_movwf(c, d);
    Clrc_rrf_f(c, d, n - 12);
  } else {
    Emit_rlf_to_w(c, sh);
    if (n == 14) Emit_movwf(c, d);
    for (int i = 0; i < (n == 14 ? 2 : 1); ++i) Emit_rlf_to_f(c, d);
    Emit_movlw(c, n == 14 ? "3" : "1");
    Emit_andwf_to_f(c, d);
  }
}

// A WORD into a BYTE: the low byte of the quotient.
void Q4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const int n = Power_of_two(Value(b), 0, 16);
  if (n < 0 || Is_hardware_copy(c, d.text)) {
    L<kWD, kNM, kToByte>(c, a, b, d);
    return;
  }
  const std::string ah = H(a.text);
  if (n == 0) {
    Copy_byte(c, a.text, d.text);
  } else if (n == 1) {
    Emit_rrf_to_w(c, ah);
    Emit_rrf_to_w(c, a.text);
    Emit_movwf(c, d.text);
  } else if (n == 2) {
    Use_system_variable(c, "PP0");
    Emit_rrf_to_w(c, ah);
    Emit_movwf(c, "PP0");
    Emit_rrf_to_w(c, a.text);
    Emit_movwf(c, d.text);
    Emit_rrf_to_f(c, "PP0");
    Emit_rrf_to_f(c, d.text);
  } else if (n <= 7) {
    // PP0H and d rotate as one ring: after n rounds d holds bits n to n + 7 of a.
    Counted_loop(c, "D@LB", static_cast<std::uint32_t>(n),
                 [&] {
                   Use_system_variable(c, "PP0H");
                   Load_byte_to_w(c, a.text);
                   Emit_movwf(c, d.text);
                   Load_byte_to_w(c, ah);
                   Emit_movwf(c, "PP0H");
                 },
                 [&] {
                   Emit_rrf_to_f(c, "PP0H");
                   Emit_rrf_to_f(c, d.text);
                 });
  } else if (n <= 15) {
    High_byte_down(c, ah, n, d.text);
  } else {
    Emit_clrf(c, d.text);
  }
}

// A WORD into a WORD.
void Q5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const int n = Power_of_two(Value(b), 1, 16);
  if (n < 0) {
    L<kWD, kNM, kToWord>(c, a, b, d);
    return;
  }
  const bool in = Works_in_place(c, d.text, a.text);
  const std::string dh = H(d.text);
  const std::string sh = H(in ? d.text : a.text);
  auto word_shifts = [&](int times) {
    for (int i = 0; i < times; ++i) {
      Emit_clrc(c);
      Emit_rrf_to_f(c, dh);
      Emit_rrf_to_f(c, d.text);
    }
  };
  if (n <= 2) {
    if (!in) {
      Emit_clrc(c);
      Emit_rrf_to_w(c, sh);
      Emit_movwf(c, dh);
      Emit_rrf_to_w(c, a.text);
      Emit_movwf(c, d.text);
    }
    word_shifts(in ? n : n - 1);
  } else if (n <= 7) {
    if (!in) {
      Load_byte_to_w(c, a.text);
      Emit_movwf(c, d.text);
      Load_byte_to_w(c, sh);
      Emit_movwf(c, dh);
    }
    Counted_loop(c, "D@LB", static_cast<std::uint32_t>(n), [] {}, [&] { word_shifts(1); });
  } else if (n <= 15) {
    High_byte_down(c, sh, n, d.text);
    Emit_clrf(c, dh);
  } else {
    Emit_clrf(c, dh);
    Emit_clrf(c, d.text);
  }
}

template <Kind A, Kind B>
constexpr FamilyRow Library_row() {
  return {false, {L<A, B, kToW>, L<A, B, kToByte>, L<A, B, kToBit>, L<A, B, kToWord>}};
}
constexpr FamilyRow kRefused{false, {E, E, E, E}};

}  // namespace

const OperationFamily kDivideFamily = {
    kName,
    {{
        Library_row<kBT, kBT>(), {false, {Q1, Q2, L<kBT, kNM, kToBit>, Q2_word}}, kRefused, Library_row<kBT, kWD>(),
        Library_row<kNM, kBT>(), {false, {T<kToW>, T<kToByte>, T<kToBit>, T<kToWord>}}, kRefused,
        Library_row<kNM, kWD>(),
        Library_row<kBI, kBT>(), Library_row<kBI, kNM>(), kRefused, Library_row<kBI, kWD>(),
        Library_row<kWD, kBT>(), {false, {Q3, Q4, L<kWD, kNM, kToBit>, Q5}}, kRefused, Library_row<kWD, kWD>(),
    }},
};
