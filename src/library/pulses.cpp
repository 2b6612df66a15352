// The pin-timing routines: COUNT (c@ntn, c@nt), PULSIN (p@inn, p@in, fl@st), PULSOUT
// (p@outn, p@out), PWM (pwm@n, pwm), POT (potn, pot), SOUND (noise) and its
// pseudo-random step rn@dm.
//
// A routine that works on a pin takes FSR = the port and W = the bit mask; its entry whose
// name ends in "n" takes a pin number in W and decodes it through c@pin first. Every loop
// takes the same number of instruction cycles on each of its paths, so that a count of
// passes is a time: COUNT 20 cycles a pass, PULSIN and PULSOUT 10, PWM 18, and a SOUND
// pass 50 microseconds at every crystal it accepts. A pin is written only by a single
// iorwf/andwf/xorwf on INDF, as a bsf/bcf of the pin would do: no port value read earlier
// is ever written back.
#include <algorithm>
#include <initializer_list>

#include "library/writer.h"

namespace {

using R = TLibraryRequests;

// The register that holds the pin's mask while the routine runs.
std::string Mask(LibraryWriter& w) { return w.Reg(w.core12 ? "GENH" : "GEN"); }

// The pin (FSR = port, W = the wanted TRIS bits) made an input (W = mask) or an output
// (W = the inverted mask). The 12-bit core calls its TRIS-shadow routines, which leave W
// at 0; the 14-bit core reaches the TRIS register through FSR bit 7 and keeps W.
void Set_direction(LibraryWriter& w, bool input) {
  const std::string fsr = w.Reg("FSR");
  if (w.core12) {
    w.Code(input ? "call i@bi" : "call o@bi");
    w.Request(input ? &R::need_i_bi : &R::need_o_bi);
  } else {
    w.Code("bsf " + fsr + ",7");
    w.Code((input ? "iorwf " : "andwf ") + w.Reg("INDF") + ",f");
    w.Code("bcf " + fsr + ",7");
  }
}

void Make_input(LibraryWriter& w) { Set_direction(w, true); }
void Make_output(LibraryWriter& w) { Set_direction(w, false); }

// The counter in `bytes` (low byte first) counted up by one; Z set when it wraps to 0.
void Count_up(LibraryWriter& w, std::initializer_list<std::string> bytes) {
  bool low = true;
  for (const auto& byte : bytes) {
    if (!low) w.Code("skpnz");
    w.Code("incf " + byte + ",f");
    low = false;
  }
}

// Exactly `cycles` instruction cycles; a counting loop on `counter` for the longer waits
// (W is changed then), two-cycle jumps without a counter.
void Pad_cycles(LibraryWriter& w, std::int32_t cycles, const std::string& counter) {
  while (!counter.empty() && cycles >= 4) {
    const std::int32_t passes = std::min<std::int32_t>((cycles - 1) / 3, 255);
    w.Code("movlw " + std::to_string(passes));
    w.Code("movwf " + counter);
    w.Code("decfsz " + counter + ",f");
    w.Code("goto $ - 1");
    cycles -= 3 * passes + 1;
  }
  for (; cycles >= 2; cycles -= 2) w.Code("goto $ + 1");
  if (cycles == 1) w.Code("nop");
}

// PP0:PP0H = 0 sets Z.
void Test_pp0_zero(LibraryWriter& w) {
  w.Code("movfw " + w.Reg("PP0"));
  w.Code("iorwf " + w.Reg("PP0H") + ",w");
}

// The entry that takes a pin number: c@pin, then the plain routine that follows it.
void Write_number_entry(LibraryWriter& w, const char* label, std::uint8_t R::*main_flag) {
  w.Code_at(label, "call c@pin");
  w.Request(main_flag);
  w.Request(&R::need_c_pin);
}

}  // namespace

// ---- COUNT ----------------------------------------------------------------------------------

void Write_c_ntn(LibraryWriter& w) { Write_number_entry(w, "c@ntn", &R::need_c_nt); }

// Counts the rising edges of the pin during PP1:PP1H milliseconds: T passes of 20 cycles
// make a millisecond. The passes, period x T (at most 24 bits), are counted up from their
// negation to zero, so that the loop runs exactly that many passes; a period of 0 counts
// nothing. The count comes back in PP1:PP1H (14-bit: also W = PP1).
void Write_c_nt(LibraryWriter& w) {
  const std::int64_t x = w.c.xtal_mhz;
  const std::int64_t t = x * 50 / 4;
  if (x <= 0 || x * 50 % 4 != 0 || t > 255) {
    w.Fault("COUNT is not supported at XTAL = " + std::to_string(x) +
                 ": a millisecond must be a whole number of counting passes (use an even crystal up to 20 MHz).");
  }
  const std::string genh = w.Reg("GENH"), indf = w.Reg("INDF");
  const std::string pp0 = w.Reg("PP0"), pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H");
  const std::string pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H"), pp3 = w.Reg("PP3"), pp3h = w.Reg("PP3H");
  w.Code_at("c@nt", "movwf " + genh);
  Make_input(w);
  w.Code("movlw " + std::to_string(t & 255));
  w.Code("movwf " + pp3);
  w.Code("clrf " + pp3h);
  w.Code("call m@py");
  // The passes in PP0 (high), PP2H, PP2 (low); none: the count stays 0.
  w.Code("clrf " + pp1);
  w.Code("clrf " + pp1h);
  w.Code("movfw " + pp0);
  w.Code("iorwf " + pp2h + ",w");
  w.Code("iorwf " + pp2 + ",w");
  w.Code("skpnz");
  w.Code("goto $ + 31");
  w.Code("comf " + pp2 + ",f");
  w.Code("comf " + pp2h + ",f");
  w.Code("comf " + pp0 + ",f");
  Count_up(w, {pp2, pp2h, pp0});
  w.Code("movfw " + indf);
  w.Code("andwf " + genh + ",w");
  w.Code("movwf " + pp3);
  // One pass, 20 cycles: PP3H := the level; a rise since the last pass (W nonzero) counts.
  w.Code(Pad(w));
  w.Code("movfw " + indf);
  w.Code("andwf " + genh + ",w");
  w.Code("movwf " + pp3h);
  w.Code("xorwf " + pp3 + ",w");
  w.Code("andwf " + pp3h + ",w");
  w.Code("skpz");
  w.Code("incfsz " + pp1 + ",f");
  w.Code("goto $ + 2");
  w.Code("incf " + pp1h + ",f");
  w.Code("movfw " + pp3h);
  w.Code("movwf " + pp3);
  Count_up(w, {pp2, pp2h, pp0});
  w.Code("skpz");
  w.Code("goto $ - 18");
  if (!w.core12) w.Code("movfw " + pp1);
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_m_py);
}

// ---- PULSIN ---------------------------------------------------------------------------------

void Write_p_inn(LibraryWriter& w) { Write_number_entry(w, "p@inn", &R::need_p_in); }

// PP0 bit 0 = the state to measure. PP1 holds the level that fl@st waits at (0 or the
// mask), flipped by each call: the first call waits out a pulse already under way, the
// second waits for the pulse to begin, the third measures it. PP0:PP0H = the width in
// passes of 10 cycles, 0 after a time-out.
void Write_p_in(LibraryWriter& w) {
  const std::string mask = Mask(w), pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1");
  const std::string status = w.Reg("STATUS");
  w.Code_at("p@in", "movwf " + mask);
  Make_input(w);
  if (w.core12) {
    w.Code("movfw " + mask);
    w.Code("movwf " + pp1);
    w.Code("btfsc " + pp0 + ",0");
    w.Code("clrf " + pp1);
  } else {
    w.Code("clrf " + pp1);
    w.Code("btfss " + pp0 + ",0");
    w.Code("movwf " + pp1);
  }
  for (int i = 0; i < 2; ++i) {
    w.Code("call fl@st");
    w.Code("btfsc " + status + ",2");
    w.Code("goto i@nt");
  }
  w.Code("call fl@st");
  const std::int32_t maximum = w.c.settings.pulsin_maximum;
  if (maximum > 0) {
    // The counter started at 65537 - M: bring it back to the width.
    const std::int32_t add = (maximum + 1) & 0xFFFF;
    w.Code("btfsc " + status + ",2");
    w.Code("goto i@nt");
    w.Code("movlw " + std::to_string(add & 255));
    w.Code("addwf " + pp0 + ",f");
    w.Code("skpnc");
    w.Code("incf " + pp0h + ",f");
    w.Code("movlw " + std::to_string(add >> 8));
    w.Code("addwf " + pp0h + ",f");
  }
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_fl_st);
}

// Waits while the pin is at the level PP1 (after flipping it), 10 cycles a pass. From the
// pass that sees the previous level end to the first pass here there are 20 cycles, so
// that a width counted from 2 is the pulse's time in passes within one (for pulses of one
// pass and more), with or without PULSIN_MAXIMUM. Returns Z clear
// when the level ended, Z set with PP0:PP0H = 0 after the time-out (65534 passes, or
// PULSIN_MAXIMUM - 1).
void Write_fl_st(LibraryWriter& w) {
  const std::string mask = Mask(w), pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1");
  const std::int32_t maximum = w.c.settings.pulsin_maximum;
  const std::int32_t start = maximum > 0 ? (65537 - maximum) & 0xFFFF : 2;
  w.Code_at("fl@st", "movfw " + mask);
  w.Code("xorwf " + pp1 + ",f");
  w.Code("movlw " + std::to_string(start & 255));
  w.Code("movwf " + pp0);
  w.Code("movlw " + std::to_string(start >> 8));
  w.Code("movwf " + pp0h);
  w.Code("goto $ + 1");
  w.Code("goto $ + 1");
  w.Code("movfw " + mask);
  w.Code("andwf " + w.Reg("INDF") + ",w");
  w.Code("xorwf " + pp1 + ",w");
  w.Code("skpz");
  w.Code(Return(w));
  w.Code("incfsz " + pp0 + ",f");
  w.Code("goto $ - 7");
  w.Code("incfsz " + pp0h + ",f");
  w.Code("goto $ - 8");
  w.Code(Return(w));
}

// ---- PULSOUT --------------------------------------------------------------------------------

void Write_p_outn(LibraryWriter& w) { Write_number_entry(w, "p@outn", &R::need_p_out); }

// One pulse of PP0:PP0H x 10 cycles, from the first write of the pin to the second. The
// pin becomes an output at its latch level; the pulse goes to the other level and back.
void Write_p_out(LibraryWriter& w) {
  const std::string mask = Mask(w), indf = w.Reg("INDF"), pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H");
  w.Code_at("p@out", "movwf " + mask);
  w.Code("xorlw 255");
  Make_output(w);
  Test_pp0_zero(w);
  w.Code("skpnz");
  w.Code("goto i@nt");
  w.Code("call n@gt");
  w.Code("movfw " + mask);
  w.Code("andwf " + indf + ",w");
  w.Code("skpz");
  w.Code("goto $ + 7");
  // From low: a high pulse. (14-bit: W for the second write is loaded before the wait,
  // which keeps it; the 12-bit wait returns with W = 0.)
  auto pulse = [&](const std::string& begin_load, const std::string& begin, const std::string& end_load,
                   const std::string& end) {
    w.Code(begin_load);
    w.Code(begin);
    if (!w.core12) w.Code(end_load);
    w.Code("call p@ow");
    if (w.core12) w.Code(end_load);
    w.Code(end);
    w.Code("goto i@nt");
  };
  pulse("movfw " + mask, "iorwf " + indf + ",f", "comf " + mask + ",w", "andwf " + indf + ",f");
  pulse("comf " + mask + ",w", "andwf " + indf + ",f", "movfw " + mask, "iorwf " + indf + ",f");
  // PP0:PP0H (negated) counted up to 0, 10 cycles a pass; 10 x N - 4 cycles with the
  // return, which makes the pulse 10 x N cycles long.
  w.Code_at("p@ow", "incf " + pp0 + ",f");
  w.Code("skpnz");
  w.Code("incf " + pp0h + ",f");
  w.Code("skpnz");
  w.Code(Return(w));
  w.Code(Pad(w));
  w.Code("goto $ + 1");
  w.Code("goto $ - 7");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_n_gt);
}

// ---- PWM ------------------------------------------------------------------------------------

void Write_pwm_n(LibraryWriter& w) { Write_number_entry(w, "pwm@n", &R::need_pwm); }

// PP1 = the duty (0-255), PP0:PP0H = the number of PWM cycles of 256 passes. Each pass
// of 18 cycles adds the duty to PP1H and sets the pin on a carry, else clears it, both at
// the same cycle of the pass; the pin is high on duty / 256 of the passes. The pin is an
// input again at the end.
void Write_pwm(LibraryWriter& w) {
  const std::string mask = Mask(w), indf = w.Reg("INDF"), fsr = w.Reg("FSR");
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H");
  const std::string pp2 = w.Reg("PP2");
  w.Code_at("pwm", "movwf " + mask);
  Test_pp0_zero(w);
  w.Code("skpnz");
  w.Code("goto i@nt");
  w.Code("call n@gt");
  w.Code("clrf " + pp1h);
  w.Code("clrf " + pp2);
  w.Code("comf " + mask + ",w");
  Make_output(w);
  w.Code(Pad(w));
  w.Code("movfw " + pp1);
  w.Code("addwf " + pp1h + ",f");
  w.Code("skpc");
  w.Code("goto $ + 5");
  w.Code("nop");
  w.Code("movfw " + mask);
  w.Code("iorwf " + indf + ",f");
  w.Code("goto $ + 4");
  w.Code("comf " + mask + ",w");
  w.Code("andwf " + indf + ",f");
  w.Code("goto $ + 1");
  Count_up(w, {pp2, pp0, pp0h});
  w.Code("skpz");
  w.Code("goto $ - 18");
  w.Code("movfw " + mask);
  if (w.core12) {
    w.Code("goto i@bi");
    w.Request(&R::need_i_bi);
  } else {
    w.Code("bsf " + fsr + ",7");
    w.Code("iorwf " + indf + ",f");
    w.Code("goto i@nt");
  }
  w.Request(&R::need_i_nt);
  w.Request(&R::need_n_gt);
}

// ---- POT ------------------------------------------------------------------------------------

void Write_potn(LibraryWriter& w) { Write_number_entry(w, "potn", &R::need_pot); }

// PP2 = the scale. The capacitor is charged through the pin for 10 ms, then each pass
// discharges it for 2 microseconds (14-bit) and reads the pin; the passes times the scale
// / 256, at most 255, come back in PP0H (14-bit: also W).
void Write_pot(LibraryWriter& w) {
  const std::string mask = Mask(w), indf = w.Reg("INDF"), fsr = w.Reg("FSR");
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp2 = w.Reg("PP2");
  w.Code_at("pot", "movwf " + mask);
  w.Code("call b@hi");
  w.Code("movlw 39");
  w.Code("movwf " + pp0h);
  w.Code("movlw 16");
  w.Code("call dlus@w");
  w.Code("movfw " + mask);
  if (w.core12) {
    w.Code("call i@bi");
  } else {
    w.Code("iorwf " + indf + ",f");   // b@hi left FSR on the TRIS register
    w.Code("bcf " + fsr + ",7");
  }
  w.Code("comf " + mask + ",w");
  w.Code("andwf " + indf + ",f");
  w.Code("clrf " + pp0h);
  w.Code("clrf " + pp0);
  if (w.core12) {
    w.Text("p@lp");
    w.Code("comf " + mask + ",w");
    w.Code("call o@bi");
    w.Code("movfw " + mask);
    w.Code("call i@bi");
    w.Code("movfw " + mask);
  } else {
    // The pin is an output for X / 2 cycles: 2 microseconds.
    w.Code_at("p@lp", "bsf " + fsr + ",7");
    w.Code("movfw " + mask);
    w.Code("xorwf " + indf + ",f");
    w.Code(Pad(w));
    Pad_cycles(w, std::max<std::int32_t>(0, w.c.xtal_mhz / 2 - 2), "");
    w.Code("xorwf " + indf + ",f");
    w.Code("bcf " + fsr + ",7");
  }
  w.Code("andwf " + indf + ",w");
  w.Code("skpnz");
  w.Code("goto $ + 7");
  w.Code("movfw " + pp2);
  w.Code("addwf " + pp0 + ",f");
  w.Code("skpnc");
  w.Code("incfsz " + pp0h + ",f");
  w.Code("goto p@lp");
  w.Code("decf " + pp0h + ",f");
  if (!w.core12) w.Code("movfw " + pp0h);
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_b_hi);
  w.Request(&R::need_dl_us);
  if (w.core12) {
    w.Request(&R::need_i_bi);
    w.Request(&R::need_o_bi);
  }
}

// ---- SOUND ----------------------------------------------------------------------------------

namespace {
// The fixed cycles of a SOUND pass besides its pad, with the rn@dm call.
constexpr std::int32_t kSoundPassCycles12 = 44;
constexpr std::int32_t kSoundPassCycles14 = 45;
}  // namespace

// One note: W = the duration in units of 240 passes (12 ms), PP1 = the note, GEN/GENH =
// the pin. A pass lasts 50 microseconds; the pin toggles every 128 - note passes (notes
// 1-127), toggles then only when the random bit is set (128-255, noise), or stays (0).
void Write_noise(LibraryWriter& w) {
  const std::int64_t x = w.c.xtal_mhz;
  const std::int32_t fixed = w.core12 ? kSoundPassCycles12 : kSoundPassCycles14;
  const std::int64_t pass = x * 50 / 4;
  if (x <= 0 || x * 50 % 4 != 0 || pass - fixed < 1 || pass - fixed > 3000) {
    w.Fault("SOUND is not supported at XTAL = " + std::to_string(x) +
                 ": its 50 microsecond step needs an even crystal of 4 MHz or more.");
  }
  const std::string fsr = w.Reg("FSR"), indf = w.Reg("INDF"), gen = w.Reg("GEN"), genh = w.Reg("GENH");
  const std::string pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H"), pp2 = w.Reg("PP2"), pp2h = w.Reg("PP2H");
  const std::string random_low = w.core12 ? w.Reg("PP0") : w.Named("KWX@RND");
  w.Code_at("noise", "movwf " + pp1h);
  w.Code("movfw " + gen);
  w.Code("movwf " + fsr);
  w.Code("comf " + genh + ",w");
  Make_output(w);
  w.Code("movf " + pp1h + ",f");
  w.Code("skpnz");
  w.Code("goto i@nt");
  w.Code("movlw 240");
  w.Code("movwf " + pp2h);
  w.Code_at("n@lp", "movlw 128");
  w.Code("iorwf " + pp1 + ",w");
  w.Code("movwf " + pp2);
  w.Code_at("n@lp1", Pad(w));
  Pad_cycles(w, static_cast<std::int32_t>(std::clamp<std::int64_t>(pass - fixed - 1, 0, 3000)),
             w.Reg(w.core12 ? "PP3" : "PP0"));
  // Every 240 passes one unit of the duration.
  w.Code("movlw 240");
  w.Code("decf " + pp2h + ",f");
  w.Code("skpnz");
  w.Code("movwf " + pp2h);
  w.Code("skpnz");
  w.Code("decf " + pp1h + ",f");
  w.Code("skpnz");
  w.Code("goto i@nt");
  w.Code("call rn@dm");
  w.Code("movlw 0");
  w.Code("btfsc " + random_low + ",0");
  w.Code("movfw " + genh);
  w.Code("btfss " + pp1 + ",7");
  w.Code("movfw " + genh);
  w.Code("movf " + pp1 + ",f");
  w.Code("skpnz");
  w.Code("movlw 0");
  w.Code("incf " + pp2 + ",f");
  w.Code("skpnz");
  w.Code("goto $ + 5");
  w.Code("goto $ + 1");
  w.Code("goto $ + 1");
  w.Code("nop");
  w.Code("goto n@lp1");
  w.Code("xorwf " + indf + ",f");
  w.Code("goto n@lp");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_rn_dm);
  if (w.core12) w.Request(&R::need_o_bi);
}

// One step of the 16-bit pseudo-random sequence (period 65535): the state shifted left
// with bit 15 ^ bit 4 ^ bit 2 ^ bit 1 shifted in; a state of 0 first becomes 1. 12-bit:
// PP0:PP0H; 14-bit KWX@RND:KWX@RNDH, with W = the new low byte. A fixed number of cycles.
void Write_rn_dm(LibraryWriter& w) {
  const std::string low = w.core12 ? w.Reg("PP0") : w.Named("KWX@RND");
  const std::string high = w.core12 ? w.Reg("PP0H") : w.Named("KWX@RNDH");
  w.Code_at("rn@dm", "movfw " + low);
  w.Code("iorwf " + high + ",w");
  w.Code("skpnz");
  w.Code("incf " + low + ",f");
  w.Code("movlw 128");
  for (int bit : {4, 2, 1}) {
    w.Code("btfsc " + low + "," + std::to_string(bit));
    w.Code("xorwf " + high + ",f");
  }
  w.Code("rlf " + high + ",w");
  w.Code("rlf " + low + ",f");
  w.Code("rlf " + high + ",f");
  if (!w.core12) w.Code("movfw " + low);
  w.Code(Return(w));
}
