// The modulus family: the unsigned remainder d := a // b cut to the destination, read from
// PP2:PP2H after the library's d@vd (a divisor of 0 leaves the dividend as the remainder).
// A constant divisor that is a power of two is a mask; two constants are reduced here (a
// divisor of 0 is reported, as in a constant expression). A BIT operand is refused, but
// for a WORD reduced by a bit into W.
#include "core/emitter.h"
#include "core/reports.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/families/routine_forms.h"
#include "expressions/records.h"

namespace {

using namespace routine_forms;

constexpr const char* kName = "MODULUS";

template <Kind A, Kind B, Dest D>
void L(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (B == kNM && Value(b) > 65535) {   // above every 16-bit dividend
    Use_system_variable(c, "PP2");
    Use_system_variable(c, "PP2H");
    Load_pair(c, A, a, "PP2");
    Take_result(c, D, "PP2", false, d);
    return;
  }
  Call_divide(c, A, a, B, b);
  Take_result(c, D, "PP2", false, d);
}

void E(Compiler& c, const Arg&, const Arg&, const Arg&) { Refuse(c, kName); }

template <Dest D>
void T(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (Value(b) == 0) {
    Report_error(c, ecText, "Division by Zero error");
    return;
  }
  Load_constant_result(c, D, std::to_string(static_cast<std::int32_t>(Value(a) % Value(b))), d);
}

// log2 of v when v is a power of two from 2 ^ from to 2 ^ to, else -1.
int Power_of_two(std::uint32_t v, int from, int to) {
  for (int n = from; n <= to; ++n) {
    if (v == (1u << n)) return n;
  }
  return -1;
}

std::string Mask(int n) { return std::to_string((1u << n) - 1); }

// d := the byte x (a plain move on the 16-bit core).
void Move_byte(Compiler& c, const std::string& x, const std::string& d) {
  if (Is16(c)) {
    Emit_movff(c, x, d);
    return;
  }
  Load_byte_to_w(c, x);
  Store_w_to_byte(c, d);
}

// A BYTE into W.
void R1(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Load_byte_to_w(c, a.text);
  const int n = Power_of_two(Value(b), 1, 7);
  if (n < 0) {
    L<kBT, kNM, kToW>(c, a, b, d);
    return;
  }
  Emit_andlw(c, Mask(n));
}

// A BYTE into a BYTE.
void R2(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const int n = Power_of_two(Value(b), 1, 8);
  if (n < 0) {
    L<kBT, kNM, kToByte>(c, a, b, d);
    return;
  }
  const bool in = Works_in_place(c, d.text, a.text);
  if (n == 8) {
    if (!in) Move_byte(c, a.text, d.text);
    return;
  }
  Emit_movlw(c, Mask(n));
  if (in) {
    Emit_andwf_to_f(c, d.text);
    return;
  }
  Emit_andwf_to_w(c, a.text);
  Store_w_to_byte(c, d.text);
}

// A WORD into W.
void R3(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t v = Value(b);
  if (v == 1) {
    Emit_clrw(c);
  } else if (v == 2) {
    Load_byte_to_w(c, a.text);
    Emit_andlw(c, "1");
  } else {
    L<kWD, kNM, kToW>(c, a, b, d);
  }
}

// A WORD into a BYTE.
void R4(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const std::uint32_t v = Value(b);
  const int n = Power_of_two(v, 0, 15);
  if (n == 0) {
    Clear_result(c, kToByte, d);
  } else if (n >= 1 && n <= 7) {
    Emit_movlw(c, Mask(n));
    Emit_andwf_to_w(c, a.text);
    Store_w_to_byte(c, d.text);
  } else if (n >= 8 || v > 65535) {
    Load_byte_to_w(c, a.text);
    Store_w_to_byte(c, d.text);
  } else {
    L<kWD, kNM, kToByte>(c, a, b, d);
  }
}

// A WORD into a WORD.
void R5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  const int n = Power_of_two(Value(b), 0, 16);
  if (n < 0) {
    L<kWD, kNM, kToWord>(c, a, b, d);
    return;
  }
  const bool in = Works_in_place(c, d.text, a.text);
  const std::string dh = H(d.text);
  const std::string ah = H(a.text);
  if (n == 0) {
    Emit_clrf(c, d.text);
    Emit_clrf(c, dh);
  } else if (n <= 7) {
    Emit_movlw(c, Mask(n));
    if (in) {
      Emit_andwf_to_f(c, d.text);
    } else {
      Emit_andwf_to_w(c, a.text);
      Emit_movwf(c, d.text);
    }
    Emit_clrf(c, dh);
  } else if (n == 8) {
    if (!in) Move_byte(c, a.text, d.text);
    Emit_clrf(c, dh);
  } else if (n <= 15) {
    const std::string high_mask = Mask(n - 8);
    if (in) {
      Emit_movlw(c, high_mask);
      Emit_andwf_to_f(c, dh);
      return;
    }
    Move_byte(c, a.text, d.text);
    Emit_movlw(c, high_mask);
    Emit_andwf_to_w(c, ah);
    Emit_movwf(c, dh);
  } else if (!in) {   // 65536
    Move_byte(c, a.text, d.text);
    Move_byte(c, ah, dh);
  }
}

template <Kind A, Kind B>
constexpr FamilyRow Library_row() {
  return {false, {L<A, B, kToW>, L<A, B, kToByte>, L<A, B, kToBit>, L<A, B, kToWord>}};
}
constexpr FamilyRow kRefused{false, {E, E, E, E}};

}  // namespace

const OperationFamily kModulusFamily = {
    kName,
    {{
        Library_row<kBT, kBT>(), {false, {R1, R2, L<kBT, kNM, kToBit>, L<kBT, kNM, kToWord>}}, kRefused,
        Library_row<kBT, kWD>(),
        Library_row<kNM, kBT>(), {false, {T<kToW>, T<kToByte>, T<kToBit>, T<kToWord>}}, kRefused,
        Library_row<kNM, kWD>(),
        kRefused, kRefused, kRefused, kRefused,
        Library_row<kWD, kBT>(), {false, {R3, R4, L<kWD, kNM, kToBit>, R5}}, {false, {L<kWD, kBI, kToW>, E, E, E}},
        Library_row<kWD, kWD>(),
    }},
};
