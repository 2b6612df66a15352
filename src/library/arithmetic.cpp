// The arithmetic blocks: 16-bit division (with the 32-bit entries of the 14-bit core),
// 16 x 16-bit multiplication, bit reversal, shifts and negation. Operands and results in
// the 16-bit pairs PP0:PP0H .. PP3:PP3H (low byte first); the 14-bit exits also leave the
// low result byte in W.
#include "library/writer.h"

namespace {
using R = TLibraryRequests;

// to:to_high += from:from_high. The low bytes' carry goes into the high byte as from_high + 1;
// incfsz skips the add when that wraps to 0, which then adds nothing anyway.
void Add_pair(LibraryWriter& w, const std::string& from, const std::string& from_high, const std::string& to,
              const std::string& to_high) {
  w.Code("movfw " + from);
  w.Code("addwf " + to + ",f");
  w.Code("movfw " + from_high);
  w.Code("skpnc");
  w.Code("incfsz " + from_high + ",w");
  w.Code("addwf " + to_high + ",f");
}

}  // namespace

// 14-bit: the 32-bit dividend's words are exchanged (the low word becomes the dividend,
// the high word the starting remainder) and d@vd2 divides by PP1:PP1H. dv@32 clears the
// divisor's high byte; dv@32w takes its low byte from W.
void Write_dv_32(LibraryWriter& w) {
  w.Code_at("dv@32", "clrf " + w.Reg("PP1H"));
  w.Request(&R::need_dv_32w);
}

void Write_dv_32w(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  const std::string pp3 = w.Reg("PP3");
  w.Code_at("dv@32w", "movwf " + w.Reg("PP1"));
  w.Code_at("dv@32p", "movfw " + pp0);
  w.Code("movwf " + pp3);
  w.Code("movfw " + pp2);
  w.Code("movwf " + pp0);
  w.Code("movfw " + pp3);
  w.Code("movwf " + pp2);
  w.Code("movfw " + pp0h);
  w.Code("movwf " + pp3);
  w.Code("movfw " + pp2h);
  w.Code("movwf " + pp0h);
  w.Code("movfw " + pp3);
  w.Code("movwf " + pp2h);
  w.Code("goto $ + 3");   // d@vd2, past the two clears of d@vd that follows
  w.Request(&R::need_d_vd);
}

// Restoring division in 16 steps: dividend PP0:PP0H, divisor PP1:PP1H; quotient in
// PP0:PP0H, remainder in PP2:PP2H (d@vd2 starts with the remainder already there). Each step
// shifts the dividend's top bit into the remainder and subtracts the divisor; a borrow
// adds it back (quotient bit 0), else the jump reaches the shift with the carry set.
// A divisor of 0 gives 65535 with the dividend as the remainder.
// From d@vd the remainder stays below 2^15 before each shift, so it never needs a 17th bit.
// The 14-bit dv@32 enters at d@vd2 with a remainder up to the divisor, which a shift can
// carry past 16 bits: that step then subtracts without a test (quotient bit 1).
void Write_d_vd(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H");
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H"), pp3 = w.Reg("PP3");
  const bool wide = !w.core12;
  auto subtract = [&] {
    w.Code("subwf " + pp2 + ",f");
    w.Code("movfw " + pp1h);
    w.Code("skpc");
    w.Code("incfsz " + pp1h + ",w");
    w.Code("subwf " + pp2h + ",f");
  };
  w.Code_at("d@vd", "clrf " + pp2h);
  w.Code("clrf " + pp2);
  w.Code_at("d@vd2", "movlw 16");
  w.Code("movwf " + pp3);
  w.Code("rlf " + pp0h + ",w");
  w.Code("rlf " + pp2 + ",f");
  w.Code("rlf " + pp2h + ",f");
  w.Code("movfw " + pp1);
  if (wide) {
    w.Code("skpnc");
    w.Code("goto $ + 21");
  }
  subtract();
  w.Code("skpnc");
  w.Code("goto $ + 8");
  Add_pair(w, pp1, pp1h, pp2, pp2h);   // the divisor back
  w.Code("clrc");
  w.Code("rlf " + pp0 + ",f");
  w.Code("rlf " + pp0h + ",f");
  w.Code("decfsz " + pp3 + ",f");
  w.Code(wide ? "goto $ - 23" : "goto $ - 21");
  if (wide) w.Code("movfw " + pp0);
  w.Code("goto i@nt");
  if (wide) {
    // The 17-bit remainder: subtract, quotient bit 1, back to the shift.
    subtract();
    w.Code("setc");
    w.Code("goto $ - 12");
  }
  w.Request(&R::need_i_nt);
}

// Shift-and-add in 16 steps: PP1:PP1H times PP3:PP3H (consumed); the 32-bit product's high
// word in PP0:PP0H, its low word in PP2:PP2H.
void Write_m_py(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H");
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H"), pp3 = w.Reg("PP3"), pp3h = w.Reg("PP3H");
  const std::string counter = w.Reg(w.core12 ? "PP4" : "PP6H");
  w.Code_at("m@py", "movlw 16");
  w.Code("movwf " + counter);
  w.Code("clrf " + pp0h);
  w.Code("clrf " + pp0);
  w.Code("rrf " + pp3h + ",f");
  w.Code("rrf " + pp3 + ",f");
  w.Code("skpc");
  w.Code("goto $ + 7");
  Add_pair(w, pp1, pp1h, pp0, pp0h);
  w.Code("rrf " + pp0h + ",f");
  w.Code("rrf " + pp0 + ",f");
  w.Code("rrf " + pp2h + ",f");
  w.Code("rrf " + pp2 + ",f");
  w.Code("decfsz " + counter + ",f");
  w.Code("goto $ - 15");
  if (!w.core12) w.Code("movfw " + pp2);
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
}

// The low n bits (n in W) of PP0:PP0H in reverse order; the loop runs exactly n times.
void Write_r_bs(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H");
  const std::string pp4 = w.core12 ? w.Reg("PP4") : std::string();
  if (w.core12) {
    w.Code_at("r@bs", "movwf " + pp4);
    w.Code("incf " + pp4 + ",f");
    w.Code("clrf " + pp1);
  } else {
    w.Code_at("r@bs", "clrf " + pp1);
  }
  w.Code("clrf " + pp1h);
  w.Code("goto $ + 5");
  w.Code("rrf " + pp0h + ",f");
  w.Code("rrf " + pp0 + ",f");
  w.Code("rlf " + pp1 + ",f");
  w.Code("rlf " + pp1h + ",f");
  if (w.core12) {
    w.Code("decfsz " + pp4 + ",f");
    w.Code("goto $ - 5");
  } else {
    w.Code("addlw 255");
    w.Code("skpnc");
    w.Code("goto $ - 6");
  }
  w.Code("movfw " + pp1h);
  w.Code("movwf " + pp0h);
  w.Code("movfw " + pp1);
  w.Code("movwf " + pp0);
  w.Code("goto i@nt");
  w.Request(w.core12 ? &R::need_l_sh : &R::need_i_nt);
}

namespace {

// Logical shift of PP0:PP0H by the count in W (0 to 255; 16 or more gives 0).
void Shift(LibraryWriter& w, const char* label, bool left) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H");
  auto rotates = [&] {
    if (left) {
      w.Code("rlf " + pp0 + ",f");
      w.Code("rlf " + pp0h + ",f");
    } else {
      w.Code("rrf " + pp0h + ",f");
      w.Code("rrf " + pp0 + ",f");
    }
  };
  if (w.core12) {
    const std::string pp2 = w.Reg("PP2");
    w.Code_at(label, "movwf " + pp2);
    w.Code("incf " + pp2 + ",f");
    w.Code("goto $ + 4");
    w.Code("clrc");
    rotates();
    w.Code("decfsz " + pp2 + ",f");
    w.Code("goto $ - 4");
  } else {
    // The entry stands on the fourth line and counts W down.
    w.Code("clrc");
    rotates();
    w.Code_words(std::string(label) + "\taddlw 255", 1);
    w.Code("skpnc");
    w.Code("goto $ - 5");
    w.Code("movfw " + pp0);
  }
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
}

}  // namespace

void Write_l_sh(LibraryWriter& w) { Shift(w, "l@sh", true); }
void Write_r_sh(LibraryWriter& w) { Shift(w, "r@sh", false); }

// PP0:PP0H negated (two's complement), running into i@pp0.
void Write_n_gt(LibraryWriter& w) {
  w.Code_at("n@gt", "comf " + w.Reg("PP0") + ",f");
  w.Code("comf " + w.Reg("PP0H") + ",f");
  w.Request(&R::need_i_pp0);
}

void Write_i_pp0(LibraryWriter& w) {
  w.Code_at("i@pp0", "incf " + w.Reg("PP0") + ",f");
  w.Code("skpnz");
  w.Code("incf " + w.Reg("PP0H") + ",f");
  w.Code(Return(w));
}
