// The multiply family, d := a * b cut to the destination (the low byte, the low word or
// bit 0), and the high (a ** b, bits 16 to 31) and middle (a */ b, bits 8 to 23) forms of
// the product. The library's m@py multiplies PP3:PP3H by PP1:PP1H into PP2:PP2H (low word)
// and PP0:PP0H (high word); constant multipliers have inline forms, a BIT operand selects
// the other operand or 0, the 16-bit core uses Mulwf/Mullw, two constants are multiplied
// here.
#include "core/emitter.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/families/routine_forms.h"
#include "expressions/records.h"

namespace {

using namespace routine_forms;

// While a 32-bit division of the product is requested, the whole product comes from m@py.
bool Product_for_dv32(const Compiler& c) { return c.requests.need_dv_32 != 0 || c.requests.need_dv_32w != 0; }
bool Hardware(const Compiler& c) { return Is16(c) && !Product_for_dv32(c); }

template <OperationSequence F>
void Swapped(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  F(c, b, a, d);
}

// W (or the destination) by destination kind, from W.
template <Dest D>
void Store(Compiler& c, const Arg& d) {
  switch (D) {
    case kToW: break;
    case kToByte: Store_w_to_byte(c, d.text); break;
    case kToBit: Store_w_to_bit(c, d.text, d.bit); break;
    case kToWord: Store_w_to_word(c, d.text); break;
  }
}

// ---- Library form, hardware forms, two constants ------------------------------------------

template <Kind A, Kind B, Dest D>
void L(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Call_multiply(c, A, a, B, b);
  Take_result(c, D, "PP2", true, d);
}

template <Dest D>
void T(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Load_constant_result(c, D, std::to_string(static_cast<std::int32_t>(Value(a) * Value(b))), d);
}

// Byte times byte (a WORD taking part with its low byte).
template <Dest D>
void H_bytes(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (!Hardware(c)) {
    L<kBT, kBT, D>(c, a, b, d);
    return;
  }
  Load_byte_to_w(c, a.text);
  Emit_mulwf(c, b.text);
  switch (D) {
    case kToW: Load_byte_to_w(c, "PRODL"); break;
    case kToByte: Copy_byte(c, "PRODL", d.text); break;
    case kToBit: Copy_byte_to_bit(c, "PRODL", d.text, d.bit); break;
    case kToWord:
      Copy_byte(c, "PRODH", H(d.text));
      Copy_byte(c, "PRODL", d.text);
      break;
  }
}

// A byte times a word.
template <Dest D>
void H_byte_word(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (!Hardware(c)) {
    L<kBT, kWD, D>(c, a, b, d);
    return;
  }
  if (D == kToWord) {
    Load_byte_to_w(c, a.text);
    Emit_mulwf(c, b.text);
    Emit_movff(c, "PRODL", d.text);
    Emit_movff(c, "PRODH", H(d.text));
    Emit_mulwf(c, H(b.text));
    Load_byte_to_w(c, "PRODL");
    Emit_addwf_to_f(c, H(d.text));
    return;
  }
  Load_byte_to_w(c, b.text);
  Emit_mulwf(c, a.text);
  if (D == kToW) {
    Load_byte_to_w(c, "PRODL");
  } else {
    Emit_movff(c, "PRODL", d.text);
  }
}

// ---- Constant multipliers (x the register operand, k the constant) -------------------------

// Into W.
void K1(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const std::uint32_t v = Value(k);
  if (Hardware(c)) {
    Load_byte_to_w(c, x.text);
    Emit_mullw(c, std::to_string(v & 255));
    Load_byte_to_w(c, "PRODL");
  } else if (Product_for_dv32(c) || v > 2) {
    L<kBT, kNM, kToW>(c, x, k, d);
  } else if (v == 0) {
    Emit_clrw(c);
  } else if (v == 1) {
    Load_byte_to_w(c, x.text);
  } else {
    Emit_clrc(c);
    Emit_rlf_to_w(c, x.text);
  }
}

// Into a BYTE. A direction or option copy of the 12-bit core goes through the library
// form, whose store sends it on to the hardware.
void K2(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const std::uint32_t v = Value(k);
  if (Hardware(c)) {
    Load_byte_to_w(c, x.text);
    Emit_mullw(c, std::to_string(v & 255));
    Emit_movff(c, "PRODL", d.text);
    return;
  }
  const bool known = v <= 8 || v == 16 || v == 32 || v == 64 || v == 128;
  const bool in = Works_in_place(c, d.text, x.text);
  if (Product_for_dv32(c) || !known || Is_hardware_copy(c, d.text) || (v == 7 && !in)) {
    L<kBT, kNM, kToByte>(c, x, k, d);
    return;
  }
  const std::string& s = in ? d.text : x.text;
  auto clrc_rlf_d = [&](int times) {
    for (int i = 0; i < times; ++i) {
      Emit_clrc(c);
      Emit_rlf_to_f(c, d.text);
    }
  };
  switch (v) {
    case 0: Emit_clrf(c, d.text); return;
    case 1:
      Load_byte_to_w(c, s);
      Emit_movwf(c, d.text);
      return;
    case 2: case 4: case 8:
      if (in) {
        clrc_rlf_d(v == 2 ? 1 : v == 4 ? 2 : 3);
        return;
      }
      Emit_clrc(c);
      Emit_rlf_to_w(c, x.text);
      Emit_movwf(c, d.text);
      clrc_rlf_d(v == 2 ? 0 : v == 4 ? 1 : 2);
      return;
    case 3: case 5: case 6: case 7: {
      // Twice s, then s added until the multiplier is made (6: three times, then doubled).
      const int additions = v == 6 ? 1 : static_cast<int>(v) - 2;
      Emit_clrc(c);
      Emit_rlf_to_w(c, s);
      for (int i = 0; i < additions; ++i) {
        if (in && i == additions - 1) {
          Emit_addwf_to_f(c, d.text);
        } else {
          Emit_addwf_to_w(c, s);
        }
      }
      if (!in) Emit_movwf(c, d.text);
      if (v == 6) clrc_rlf_d(1);
      return;
    }
    case 16: case 32:
      Emit_swapf_to_w(c, s);
      Emit_andlw(c, "240");
      Emit_movwf(c, d.text);
      if (v == 32) clrc_rlf_d(1);
      return;
    default:   // 64, 128: right rotations through the nine-bit ring
      if (in) {
        Emit_rrf_to_f(c, d.text);
      } else {
        Emit_rrf_to_w(c, x.text);
        if (v == 64) Emit_movwf(c, d.text);
      }
      for (int i = 0; i < (v == 64 ? 2 : 1); ++i) Emit_rrf_to_f(c, d.text);
      Emit_movlw(c, v == 64 ? "192" : "128");
      Emit_andwf_to_f(c, d.text);
      return;
  }
}

// Into a BIT.
void K3(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  if (Value(k) == 1) {
    Copy_byte_to_bit(c, x.text, d.text, d.bit);
    return;
  }
  L<kBT, kNM, kToBit>(c, x, k, d);
}

// The byte x into the high byte of d, the low byte cleared, then shifted `shifts` times.
void Byte_to_high(Compiler& c, const std::string& x, const Arg& d, int shifts) {
  const std::string dh = H(d.text);
  Load_byte_to_w(c, x);
  Emit_movwf(c, dh);
  Emit_clrf(c, d.text);
  for (int i = 0; i < shifts; ++i) {
    Emit_clrc(c);
    Emit_rlf_to_f(c, dh);
  }
}

// A BYTE into a WORD.
void K4(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const std::uint32_t v = Value(k);
  const std::string dh = H(d.text);
  if (Hardware(c)) {
    if (v == 256 || v == 512) {
      Emit_movff(c, x.text, dh);
      Emit_clrf(c, d.text);
      if (v == 512) {
        Emit_clrc(c);
        Emit_rlf_to_f(c, dh);
      }
      return;
    }
    Load_byte_to_w(c, x.text);
    Emit_mullw(c, std::to_string(v & 255));
    Emit_movff(c, "PRODL", d.text);
    Emit_movff(c, "PRODH", dh);
    if (v > 512) {
      Emit_mullw(c, std::to_string(v >> 8));
      Load_byte_to_w(c, "PRODL");
    }
    if (v > 256) Emit_addwf_to_f(c, dh);
    return;
  }
  switch (v) {
    case 0:
      Emit_clrf(c, d.text);
      Emit_clrf(c, dh);
      return;
    case 1:
      Load_byte_to_w(c, x.text);
      Store_w_to_word(c, d.text);
      return;
    case 2:
      Emit_clrc(c);
      Emit_rlf_to_w(c, x.text);
      Store_w_to_byte(c, d.text);
      Emit_clrf(c, dh);
      Emit_rlf_to_f(c, dh);
      return;
    case 4:
      Load_byte_to_w(c, x.text);
      Emit_movwf(c, d.text);
      Emit_clrf(c, dh);
      Emit_clrc(c);
      for (int i = 0; i < 2; ++i) {
        Emit_rlf_to_f(c, d.text);
        Emit_rlf_to_f(c, dh);
      }
      return;
    case 256: Byte_to_high(c, x.text, d, 0); return;
    case 512: Byte_to_high(c, x.text, d, 1); return;
    case 1024: Byte_to_high(c, x.text, d, 2); return;
    case 2048: Byte_to_high(c, x.text, d, 3); return;
    default: L<kBT, kNM, kToWord>(c, x, k, d); return;
  }
}

// A WORD into a WORD.
void K5(Compiler& c, const Arg& x, const Arg& k, const Arg& d) {
  const std::uint32_t v = Value(k);
  const bool in = Works_in_place(c, d.text, x.text);
  const std::string dh = H(d.text);
  const std::string& s = in ? d.text : x.text;
  const std::string sh = H(s);
  auto word_shifts = [&](int times) {
    for (int i = 0; i < times; ++i) {
      Emit_clrc(c);
      Emit_rlf_to_f(c, d.text);
      Emit_rlf_to_f(c, dh);
    }
  };
  auto loop = [&](std::uint32_t rounds) {
    Counted_loop(c, "M@LB", rounds, [] {}, [&] { word_shifts(1); });
  };
  if (Product_for_dv32(c)) {
    L<kWD, kNM, kToWord>(c, x, k, d);
    return;
  }
  switch (v) {
    case 0: case 65536:
      Emit_clrf(c, d.text);
      Emit_clrf(c, dh);
      return;
    case 1:
      if (!in) Copy_word(c, x.text, d.text);
      return;
    case 2: case 4:
      if (!in) {
        Emit_clrc(c);
        Emit_rlf_to_w(c, x.text);
        Emit_movwf(c, d.text);
        Emit_rlf_to_w(c, sh);
        Emit_movwf(c, dh);
      }
      word_shifts(in ? (v == 2 ? 1 : 2) : (v == 2 ? 0 : 1));
      return;
    case 8: case 16: case 32: case 64:
      if (!in) {
        Load_byte_to_w(c, sh);
        Emit_movwf(c, dh);
        Load_byte_to_w(c, x.text);
        Emit_movwf(c, d.text);
      }
      loop(v == 8 ? 3 : v == 16 ? 4 : v == 32 ? 5 : 6);
      return;
    case 128:
      Emit_rrf_to_w(c, sh);
      Emit_rrf_to_w(c, s);
      Emit_movwf(c, dh);
      Emit_clrf(c, d.text);
      Emit_rrf_to_f(c, d.text);
      return;
    case 256: Byte_to_high(c, s, d, 0); return;
    case 512: Byte_to_high(c, s, d, 1); return;
    case 1024: Byte_to_high(c, s, d, 2); return;
    case 2048:
      if (in) {
        loop(11);
      } else {
        Next_math_label(c, "M@LB");   // the label is numbered in both forms
        Byte_to_high(c, s, d, 3);
      }
      return;
    case 4096: case 8192:
      Emit_swapf_to_w(c, s);
      Emit_andlw(c, "240");
      Emit_movwf(c, dh);
      if (v == 8192) {
        Emit_clrc(c);
        Emit_rlf_to_f(c, dh);
      }
      Emit_clrf(c, d.text);
      return;
    case 16384: case 32768:
      Emit_rrf_to_w(c, s);
      if (v == 16384) Emit_movwf(c, dh);
      for (int i = 0; i < (v == 16384 ? 2 : 1); ++i) Emit_rrf_to_f(c, dh);
      Emit_movlw(c, v == 16384 ? "192" : "128");
      Emit_andwf_to_f(c, dh);
      Emit_clrf(c, d.text);
      return;
    default: L<kWD, kNM, kToWord>(c, x, k, d); return;
  }
}

// ---- A BIT operand: the other operand or 0 --------------------------------------------------

// x (a BYTE, or a WORD's low byte) times the bit y.
template <Dest D>
void S1(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  Load_byte_to_w(c, x.text);
  Emit_btfss_banked(c, y.text, y.bit);
  Emit_clrw(c);
  Store<D>(c, d);
}

// The constant k times the bit y.
template <Dest D>
void S2(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  Load_constant_to_w(c, k.text);
  Emit_btfss_banked(c, y.text, y.bit);
  Emit_clrw(c);
  Store<D>(c, d);
}

// Into a BIT: the bit for an odd constant, else 0.
void S3(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  if ((Value(k) & 1) != 0) {
    Copy_bit_to_bit(c, y.text, y.bit, d.text, d.bit);
  } else {
    Clear_result(c, kToBit, d);
  }
}

// Both bytes of a WORD result, each the byte `low`/`high` or 0 by the bit y. The byte of d
// that holds the bit is written last, so that both tests see the bit as it was.
template <typename LoadLow, typename LoadHigh>
void Word_by_bit(Compiler& c, const Arg& y, const Arg& d, LoadLow load_low, LoadHigh load_high) {
  const std::string dh = H(d.text);
  auto part = [&](auto load, const std::string& target) {
    load();
    Emit_btfss_banked(c, y.text, y.bit);
    Emit_clrw(c);
    Emit_movwf(c, target);
  };
  if (Same_register(c, y.text, d.text)) {
    part(load_high, dh);
    part(load_low, d.text);
  } else {
    part(load_low, d.text);
    part(load_high, dh);
  }
}

// A constant times a bit into a WORD.
void S4(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  const SplitConstant split = Split_constant(Value(k));
  Word_by_bit(c, y, d, [&] { Load_constant_to_w(c, split.low_text); },
              [&] { Load_constant_to_w(c, split.high_text); });
}

// A bit times a bit.
template <Dest D>
void S5(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Emit_movlw(c, "1");
  Emit_btfss_banked(c, a.text, a.bit);
  Emit_clrw(c);
  Emit_btfss_banked(c, b.text, b.bit);
  Emit_clrw(c);
  Store<D>(c, d);
}

// A bit times a bit into a bit: Z ends clear only when both are set.
void S6(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  if (Is_hardware_copy(c, d.text)) {   // through the store that sends it on
    S5<kToBit>(c, a, b, d);
    return;
  }
  Emit_clrz(c);
  Emit_btfss_banked(c, a.text, a.bit);
  Emit_setz(c);
  Emit_btfss_banked(c, b.text, b.bit);
  Emit_setz(c);
  Select_ram_bank(c, d.text);
  Emit_skpnz(c);
  Emit_bcf(c, d.text, d.bit);
  Emit_skpz(c);
  Emit_bsf(c, d.text, d.bit);
}

// A WORD times a bit into a WORD.
void S7(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  const std::string xh = H(x.text);
  Word_by_bit(c, y, d, [&] { Load_byte_to_w(c, x.text); }, [&] { Load_byte_to_w(c, xh); });
}

}  // namespace

const OperationFamily kMultiplyFamily = {
    "MULTIPLY",
    {{
        /* BT * BT */ {false, {H_bytes<kToW>, H_bytes<kToByte>, H_bytes<kToBit>, H_bytes<kToWord>}},
        /* BT * NM */ {false, {K1, K2, K3, K4}},
        /* BT * BI */ {false, {S1<kToW>, S1<kToByte>, S1<kToBit>, S1<kToWord>}},
        /* BT * WD */ {false, {H_byte_word<kToW>, H_byte_word<kToByte>, L<kBT, kWD, kToBit>, H_byte_word<kToWord>}},
        /* NM * BT */ {true, {K1, K2, K3, K4}},
        /* NM * NM */ {false, {T<kToW>, T<kToByte>, T<kToBit>, T<kToWord>}},
        /* NM * BI */ {false, {S2<kToW>, S2<kToByte>, S3, S4}},
        /* NM * WD */ {true, {K1, K2, L<kWD, kNM, kToBit>, K5}},
        /* BI * BT */ {true, {S1<kToW>, S1<kToByte>, S1<kToBit>, S1<kToWord>}},
        /* BI * NM */ {true, {S2<kToW>, S2<kToByte>, S3, S4}},
        /* BI * BI */ {false, {S5<kToW>, S5<kToByte>, S6, S5<kToWord>}},
        /* BI * WD */ {true, {S1<kToW>, S1<kToByte>, S1<kToBit>, S7}},
        /* WD * BT */ {false, {H_bytes<kToW>, Swapped<H_byte_word<kToByte>>, H_bytes<kToBit>,
                               Swapped<H_byte_word<kToWord>>}},
        /* WD * NM */ {false, {K1, K2, L<kWD, kNM, kToBit>, K5}},
        /* WD * BI */ {false, {S1<kToW>, S1<kToByte>, S1<kToBit>, S7}},
        /* WD * WD */ {false, {H_bytes<kToW>, H_bytes<kToByte>, H_bytes<kToBit>, L<kWD, kWD, kToWord>}},
    }},
};

// ---- a ** b: bits 16 to 31 of the product ----------------------------------------------------

namespace {

template <Kind A, Kind B, Dest D>
void High_L(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Call_multiply(c, A, a, B, b);
  Take_result(c, D, "PP0", false, d);
}

template <Dest D>
void High_T(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Load_constant_result(c, D, std::to_string((Value(a) * Value(b)) >> 16), d);
}

void High_E(Compiler& c, const Arg&, const Arg&, const Arg&) { Refuse(c, "MULTIPLY HIGH"); }

template <Kind A, Kind B>
constexpr FamilyRow High_row() {
  return {false, {High_L<A, B, kToW>, High_L<A, B, kToByte>, High_L<A, B, kToBit>, High_L<A, B, kToWord>}};
}
constexpr FamilyRow kHighRefused{false, {High_E, High_E, High_E, High_E}};

}  // namespace

const OperationFamily kMultiplyHighFamily = {
    "MULTIPLY HIGH",
    {{
        High_row<kBT, kBT>(), High_row<kBT, kNM>(), kHighRefused, High_row<kBT, kWD>(),
        High_row<kNM, kBT>(), {false, {High_T<kToW>, High_T<kToByte>, High_T<kToBit>, High_T<kToWord>}},
        kHighRefused, High_row<kNM, kWD>(),
        kHighRefused, kHighRefused, kHighRefused, kHighRefused,
        High_row<kWD, kBT>(), High_row<kWD, kNM>(), kHighRefused, High_row<kWD, kWD>(),
    }},
};

// ---- a */ b: bits 8 to 23 of the product -------------------------------------------------------

namespace {

template <Kind A, Kind B, Dest D>
void Middle_L(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Call_multiply(c, A, a, B, b);
  switch (D) {
    case kToW: Load_byte_to_w(c, "PP2H"); break;
    case kToByte: Copy_byte(c, "PP2H", d.text); break;
    case kToBit: Copy_byte_to_bit(c, "PP2H", d.text, d.bit); break;
    case kToWord:
      Copy_byte(c, "PP2H", d.text);
      Copy_byte(c, "PP0", H(d.text));
      break;
  }
}

template <Dest D>
void Middle_T(Compiler& c, const Arg& a, const Arg& b, const Arg& d) {
  Load_constant_result(c, D, std::to_string((Value(a) * Value(b)) >> 8), d);
}

// A BYTE times a bit, or two bits: below 256, so the middle is 0.
template <Dest D>
void Middle_Z(Compiler& c, const Arg&, const Arg&, const Arg& d) {
  Clear_result(c, D, d);
}

// A constant k times a bit y: (k >> 8) or 0, k taken in 16 bits as the library form takes it.
template <Dest D>
void Middle_C1(Compiler& c, const Arg& k, const Arg& y, const Arg& d) {
  const std::uint32_t middle = (Value(k) >> 8) & 255;
  if (D == kToBit) {
    if ((middle & 1) != 0) {
      Copy_bit_to_bit(c, y.text, y.bit, d.text, d.bit);
    } else {
      Clear_result(c, kToBit, d);
    }
    return;
  }
  Load_constant_to_w(c, std::to_string(middle));
  Emit_btfss_banked(c, y.text, y.bit);
  Emit_clrw(c);
  Store<D>(c, d);
}

// A WORD x times a bit y: the high byte of x or 0.
template <Dest D>
void Middle_C2(Compiler& c, const Arg& x, const Arg& y, const Arg& d) {
  Load_byte_to_w(c, H(x.text));
  Emit_btfss_banked(c, y.text, y.bit);
  Emit_clrw(c);
  Store<D>(c, d);
}

template <Kind A, Kind B>
constexpr FamilyRow Middle_row() {
  return {false, {Middle_L<A, B, kToW>, Middle_L<A, B, kToByte>, Middle_L<A, B, kToBit>, Middle_L<A, B, kToWord>}};
}
constexpr FamilyRow kMiddleZero{false, {Middle_Z<kToW>, Middle_Z<kToByte>, Middle_Z<kToBit>, Middle_Z<kToWord>}};
constexpr FamilyRow Middle_c1(bool exchanged) {
  return {exchanged, {Middle_C1<kToW>, Middle_C1<kToByte>, Middle_C1<kToBit>, Middle_C1<kToWord>}};
}
constexpr FamilyRow Middle_c2(bool exchanged) {
  return {exchanged, {Middle_C2<kToW>, Middle_C2<kToByte>, Middle_C2<kToBit>, Middle_C2<kToWord>}};
}

}  // namespace

const OperationFamily kMultiplyMiddleFamily = {
    "MULTIPLY MIDDLE",
    {{
        Middle_row<kBT, kBT>(), Middle_row<kBT, kNM>(), kMiddleZero, Middle_row<kBT, kWD>(),
        Middle_row<kNM, kBT>(), {false, {Middle_T<kToW>, Middle_T<kToByte>, Middle_T<kToBit>, Middle_T<kToWord>}},
        Middle_c1(false), Middle_row<kNM, kWD>(),
        kMiddleZero, Middle_c1(true), kMiddleZero, Middle_c2(true),
        Middle_row<kWD, kBT>(), Middle_row<kWD, kNM>(), Middle_c2(false), Middle_row<kWD, kWD>(),
    }},
};
