// SERIN and SEROUT on the 14-bit core: the bit-banged receive and send routines with their
// time-outs, flow pins, parity and modes, timed in cycles from the mode word at run time.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "library/library.h"
#include "library/serial_timing.h"
#include "library/writer.h"

// ---- SERIN and SEROUT (14-bit) ---------------------------------------------------------------
// Pins are handed over at run time: the data pin's port in GEN and mask in GENH, the flow
// pin's in GEN2/GEN2H; the mode word in PP5:PP5H (bits 0-12 the bit time in microseconds
// less 20, bit 13 parity, bit 14 inverted, bit 15 open output). One bit of either routine is
// the dlus@w count (mode & 8191) + D plus 35 cycles of the loops around it; D is chosen so
// that the whole bit lasts (mode & 8191) + 20 microseconds. Parity is even.

namespace {

using R = TLibraryRequests;

constexpr std::int32_t kRuntimeBitCycles = 32;   // the bit loops' cycles beyond N * XTAL / 4
constexpr std::int32_t kFlowPassCycles = 32;     // one pass of the time-out waits

// D as the 16-bit two's complement that srin@d adds to the mode's bit time.
std::int32_t Bit_correction(std::int32_t xtal_mhz) {
  const double x = xtal_mhz > 0 ? xtal_mhz : 1;
  const auto d = static_cast<std::int32_t>(std::lround(20.0 - kRuntimeBitCycles * 4.0 / x));
  return d & 65535;
}

// D as a signed number of microseconds.
std::int32_t Signed_bit_correction(std::int32_t xtal_mhz) {
  const std::int32_t d = Bit_correction(xtal_mhz);
  return d >= 32768 ? d - 65536 : d;
}

// The microseconds that srin@d's first delay adds to a bit and a half, so that the samples
// of a byte fall around the middles of their bits (measured on the chip): the way from the
// pin test that saw the start edge to the first sample, less the average wait of serin's
// 7-cycle pass and srin@t's 25-cycle pass and the 3 cycles of the addition itself, and at 10
// MHz half the drift of an odd mode's bit, which the counts time half a cycle short (an even
// mode's a cycle short without need_srin_even). At 20 MHz the bit is exact and none is needed.
std::int32_t First_sample_correction(std::int32_t xtal_mhz) {
  switch (xtal_mhz) {
    case 4: return 3;
    case 10: return 2;
    default: return 0;
  }
}

std::string Passes_per_ms(const LibraryWriter& w) {
  const std::int32_t x = w.c.xtal_mhz > 0 ? w.c.xtal_mhz : 1;
  const std::int32_t passes = x * 250 / kFlowPassCycles;
  return std::to_string(std::clamp<std::int32_t>(passes - 1, 1, 255));
}

// The pin in FSR (port) and `mask` made an input; W := its level as 0 or the mask, turned
// by the inverted mode; the carry set for the idle (1) level. 13 cycles with the call.
void Read_runtime_pin(LibraryWriter& w, const std::string& label, const std::string& port, const std::string& mask) {
  const std::string fsr = w.Reg("FSR"), indf = w.Reg("INDF"), m = w.Reg(mask);
  w.Code_at(label, "movfw " + w.Reg(port));
  w.Code("movwf " + fsr);
  w.Code("movfw " + m);
  w.Code("bsf " + fsr + ",7");
  w.Code("iorwf " + indf + ",f");
  w.Code("bcf " + fsr + ",7");
  w.Code("movfw " + indf);
  w.Code("andwf " + m + ",w");
  w.Code("btfsc " + w.Reg("PP5H") + ",6");
  w.Code("xorwf " + m + ",w");
  w.Code("addlw 255");
  w.Code("return");
}

// A 32-cycle wait for `ready` (a routine that leaves the carry clear when the line is
// ready) that counts PP0:PP0H milliseconds down and leaves through i@nt with the carry clear.
void Timed_wait(LibraryWriter& w, const std::string& ready, const std::string& go) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1");
  w.Code("clrf " + pp1);
  w.Code(Pad(w));
  w.Code("call " + ready);
  w.Code("skpc");
  w.Code("goto " + go);
  w.Code("movlw 255");
  w.Code("addwf " + pp1 + ",f");
  w.Code("skpc");
  w.Code("addwf " + pp0 + ",f");
  w.Code("skpc");
  w.Code("addwf " + pp0h + ",f");
  w.Code("skpc");
  w.Code("goto i@nt");
  w.Code("incf " + pp1 + ",w");
  w.Code("movlw " + Passes_per_ms(w));
  w.Code("skpnz");
  w.Code("movwf " + pp1);
  w.Code("goto $ - 16");
  w.Request(&R::need_i_nt);
}

// The data pin (GEN, GENH) made an input with FSR left on its port, and PP4 := the level
// that Look_for_start's pin test turns into 0 at a start bit: GENH in inverted mode, else 0.
void Start_wait_setup(LibraryWriter& w) {
  w.Code("call srin@b");
  w.Code("movfw " + w.Reg("GENH"));
  w.Code("btfss " + w.Reg("PP5H") + ",6");
  w.Code("clrw");
  w.Code("movwf " + w.Reg("PP4"));
}

// One look at the data pin: the Z flag set at a start bit. The port is read by the first line.
void Look_for_start(LibraryWriter& w) {
  w.Code("movfw " + w.Reg("INDF"));
  w.Code("andwf " + w.Reg("GENH") + ",w");
  w.Code("xorwf " + w.Reg("PP4") + ",w");
}

// SERIAL_DATA: 4 to 9 data bits in a frame (0: 8), a parity bit the last of them. The
// routines carry a byte: a ninth data bit is sent as 1 and dropped on receipt.
std::int32_t Data_bits(const LibraryWriter& w) {
  const std::int32_t bits = w.c.settings.serial_data;
  return bits >= 4 && bits <= 9 ? bits : 8;
}

// A bit of srin@s is dlus@w's wait for the count (mode & 8191) + D, a cycle under the
// count's microseconds (at 10 MHz half a cycle more for an odd count), and 33 cycles of the
// loop, 2 of them the clearing of the parity count in a mode without parity. D is 20
// microseconds less 32 cycles, rounded: exact at 4 MHz; at 20 MHz 13.6 taken as 14, 2
// cycles long, so there the clearing goes after the loop; at 10 MHz 7.2 taken as 7, and an
// even mode's count is odd: an even mode's bit a cycle short, an odd mode's half a cycle.
// With need_srin_even the clearing goes after the loop there too, for a test of the mode's
// low bit that takes 3 cycles at an even mode and 2 at an odd one.
enum class Bit_loop { kClearInLoop, kClearAfter, kEvenCycle };

Bit_loop Serin_bit_loop(const LibraryWriter& w) {
  if (w.c.xtal_mhz == 20) return Bit_loop::kClearAfter;
  if (w.c.xtal_mhz == 10 && w.r.need_srin_even) return Bit_loop::kEvenCycle;
  return Bit_loop::kClearInLoop;
}

// srin@s's first lines: the bit count into PP1H, and the next delay of srin@d the first.
void Srin_s_head(LibraryWriter& w, const std::string& label) {
  const std::string count = "movlw " + std::to_string(Data_bits(w));
  if (label.empty()) {
    w.Code(count);
  } else {
    w.Code_at(label, count);
  }
  w.Code("movwf " + w.Reg("PP1H"));
  w.Code("bsf " + w.Reg("GPR") + ",6");
}

// The flow-pin receive at `label`: signal ready on the flow pin, call `receive`, signal stop.
void Flow_receive(LibraryWriter& w, const std::string& label, const std::string& receive,
                  std::uint8_t R::*need_receive) {
  const std::string fsr = w.Reg("FSR"), gen2 = w.Reg("GEN2"), gen2h = w.Reg("GEN2H");
  w.Code_at(label, "movfw " + gen2);
  w.Code("movwf " + fsr);
  w.Code("movfw " + gen2h);
  w.Code("btfss " + w.Reg("PP5H") + ",6");
  w.Code("call b@lo");
  w.Code("btfsc " + w.Reg("PP5H") + ",6");
  w.Code("call b@hi");
  w.Code("call " + receive);
  w.Code("movfw " + gen2);
  w.Code("movwf " + fsr);
  w.Code("movfw " + gen2h);
  w.Code("xorwf " + w.Reg("INDF") + ",f");
  w.Code("movfw " + w.Reg("PP1"));
  w.Code("return");
  w.Request(&R::need_b_hi);
  w.Request(&R::need_b_lo);
  w.Request(need_receive);
}

// One 25-cycle pass of srin@t's wait that looks at the pin twice, 12 and 13 cycles apart,
// and counts PP0:PP0H milliseconds down (a time-out leaves through i@nt, carry clear):
// at a start bit it goes to `target`, or with `until_stop` at the stop level.
void Timed_look_pass(LibraryWriter& w, bool until_stop, const std::string& target) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1");
  const std::int32_t x = w.c.xtal_mhz > 0 ? w.c.xtal_mhz : 1;
  const std::string seen = until_stop ? "skpz" : "skpnz";
  w.Code(Pad(w));                          // 0
  Look_for_start(w);                       // 1: the pin
  w.Code(seen);
  w.Code("goto " + target);
  w.Code("movlw 255");                     // 6
  w.Code("addwf " + pp1 + ",f");
  w.Code("skpc");                          // 8
  w.Code("addwf " + pp0 + ",f");
  w.Code("skpc");                          // 10
  w.Code("addwf " + pp0h + ",f");
  w.Code("skpc");                          // 12
  w.Code("goto i@nt");
  Look_for_start(w);                       // 14: the pin
  w.Code(seen);
  w.Code("goto " + target);
  w.Code("incf " + pp1 + ",w");            // 19
  w.Code("movlw " + std::to_string(std::clamp<std::int32_t>(x * 10 - 1, 1, 255)));
  w.Code("skpnz");                         // 21
  w.Code("movwf " + pp1);
  w.Code("goto $ - 23");                   // 23
}

}  // namespace

// srin@f: signal ready on the flow pin, receive, signal stop.
void Write_srin_f(LibraryWriter& w) { Flow_receive(w, "srin@f", "serin", &R::need_serin); }

// srin@ft: srin@f with the time-out of srin@t; the carry of srin@t is kept.
void Write_srin_ft(LibraryWriter& w) { Flow_receive(w, "srin@ft", "srin@t", &R::need_srin_t); }

// srin@t: serin with GEN3:GEN3H milliseconds of time-out. With need_srin_mid it does
// srin@s's first lines before it waits, so that a start edge goes straight to srin@sb: the
// wait's passes take 25 cycles and look at the pin twice, 12 and 13 cycles apart, where the
// 7-cycle pass of serin looks every 7; srin@sb's three cycles fewer keep the first sample
// where serin's is. With need_srin_next, passes of the same kind first wait for the stop
// level, counting the same milliseconds. Without need_srin_mid, 32-cycle passes that call
// srin@b.
void Write_srin_t(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1");
  w.Request(&R::need_srin_s);
  w.Code_at("srin@t", "movfw " + w.Reg("GEN3"));
  w.Code("movwf " + pp0);
  w.Code("movfw " + w.Reg("GEN3H"));
  w.Code("movwf " + pp0h);
  if (!w.r.need_srin_mid) {
    // Every mode of the program long enough for 32-cycle passes that call srin@b.
    Timed_wait(w, "srin@b", "srin@s");
    return;
  }
  Start_wait_setup(w);
  Srin_s_head(w, "");
  w.Code("clrf " + pp1);
  if (w.r.need_srin_next) {
    Timed_look_pass(w, true, "srin@tw");
    w.Text("srin@tw");
  }
  Timed_look_pass(w, false, "srin@sb");
  w.Request(&R::need_i_nt);
}

// serin: waits for a start bit without limit, then srin@s: looking at the pin every 7
// cycles (with need_srin_next once the line is at the stop level), or in 19-cycle passes
// that call srin@b where every mode of the program is long enough for them (need_srin_mid
// clear).
void Write_serin(LibraryWriter& w) {
  w.Request(&R::need_srin_s);
  if (!w.r.need_srin_mid) {
    w.Code_at("serin", Pad(w));
    w.Code("call srin@b");
    w.Code("skpnc");
    w.Code("goto $ - 3");
    return;
  }
  w.Text("serin");
  Start_wait_setup(w);
  if (w.r.need_srin_next) {
    // The stop level first.
    w.Code(Pad(w));
    Look_for_start(w);
    w.Code("skpnz");
    w.Code("goto $ - 5");
  }
  w.Code(Pad(w));
  Look_for_start(w);
  w.Code("skpz");
  w.Code("goto $ - 5");
}

// srin@s: a bit and a half after the start edge (the first delay of srin@d, or half a bit
// and a bit time without need_srin_mid), then the data bits a bit apart, each sampled in its
// middle; PP4 counts the one bits in parity mode (bit 0 set: the parity failed). The last
// bit received (the parity bit in parity mode) ends in PP1 bit 7; with nine bits the first
// eight are rotated back into PP1. It returns in the middle of the stop bit, or with
// need_srin_next right after the last bit's sample: from there to the next start edge of
// frames back to back, about a bit and a half less a fast sender's drift, is the time for
// the return, the statement's store and tests and the next wait's setup.
void Write_srin_s(LibraryWriter& w) {
  const std::string pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H"), pp4 = w.Reg("PP4"), pp5h = w.Reg("PP5H");
  const std::int32_t bits = Data_bits(w);
  if (w.r.need_srin_mid) {
    Srin_s_head(w, "srin@s");
    w.Code_at("srin@sb", "clrf " + pp4);
  } else {
    // Half a bit, then the first bit time of the loop.
    w.Code_at("srin@s", "call srin@sd");
    w.Code("clrf " + pp4);
    w.Code("movlw " + std::to_string(bits));
    w.Code("movwf " + pp1h);
  }
  // The bit loop. Without parity PP4 is cleared: in the loop where its 2 cycles belong to
  // the bit, else after it.
  const Bit_loop loop = Serin_bit_loop(w);
  w.Code("call srin@d");
  w.Code("call srin@b");
  w.Code("skpnc");
  w.Code("incf " + pp4 + ",f");
  if (loop == Bit_loop::kClearInLoop) {
    w.Code("btfss " + pp5h + ",5");
    w.Code("clrf " + pp4);
  } else if (loop == Bit_loop::kEvenCycle) {
    w.Code("btfss " + w.Reg("PP5") + ",0");
    w.Code("goto $ + 1");
  }
  w.Code("rrf " + pp1 + ",f");
  w.Code("decfsz " + pp1h + ",f");
  w.Code(loop == Bit_loop::kClearAfter ? "goto $ - 6" : "goto $ - 8");
  if (loop != Bit_loop::kClearInLoop) {
    w.Code("btfss " + pp5h + ",5");
    w.Code("clrf " + pp4);
  }
  w.Code("btfsc " + pp5h + ",5");
  w.Code("bcf " + pp1 + ",7");
  if (bits == 9) w.Code("rlf " + pp1 + ",f");
  // The middle of the stop bit; with need_srin_next the next wait looks for the stop level.
  if (!w.r.need_srin_next) w.Code("call srin@d");
  for (std::int32_t i = bits; i < 8; ++i) {
    w.Code("bcf " + w.Reg("STATUS") + ",0");
    w.Code("rrf " + pp1 + ",f");
  }
  if (w.r.need_srin_t || w.r.need_rsin2) w.Code("setc");
  w.Code("movfw " + pp1);
  w.Code("return");
  Read_runtime_pin(w, "srin@b", "GEN", "GENH");
  w.Request(&R::need_srin_sd);
}

// sro@t: sro@f that gives up after PP7:PP7H milliseconds (carry clear, nothing sent).
void Write_sro_t(LibraryWriter& w) {
  w.Code_at("sro@t", "movwf " + w.Reg("PP3"));
  w.Code("movfw " + w.Reg("PP7"));
  w.Code("movwf " + w.Reg("PP0"));
  w.Code("movfw " + w.Reg("PP7H"));
  w.Code("movwf " + w.Reg("PP0H"));
  Timed_wait(w, "sro@gf", "sro@x");
  w.Request(&R::need_sro_gf);
  w.Request(&R::need_sro_x);
}

// sro@f: waits while the flow pin says stop, then sends.
void Write_sro_f(LibraryWriter& w) {
  w.Code_at("sro@f", "movwf " + w.Reg("PP3"));
  w.Code("call sro@gf");
  w.Code("skpnc");
  w.Code("goto $ - 2");
  w.Code("call sro@x");
  w.Code("goto i@nt");
  w.Request(&R::need_sro_gf);
  w.Request(&R::need_sro_x);
  w.Request(&R::need_i_nt);
}

void Write_serout(LibraryWriter& w) {
  w.Code_at("serout", "movwf " + w.Reg("PP3"));
  w.Request(&R::need_sro_x);
}

// sro@x: the frame of PP3: start bit, data bits (in parity mode the last is the even
// parity of the others), stop bit, then GEN3:GEN3H milliseconds of pace. Each rotation
// moves the carry that the bit delay left into PP3 bit 7, so a ninth rotation brings out no
// bit of the byte: the ninth data bit of a nine-bit frame without parity is set to 1.
void Write_sro_x(LibraryWriter& w) {
  const std::string fsr = w.Reg("FSR"), indf = w.Reg("INDF"), gpr = w.Reg("GPR"), pp3 = w.Reg("PP3"),
                    pp3h = w.Reg("PP3H"), genh = w.Reg("GENH"), pp5h = w.Reg("PP5H");
  w.Code_at("sro@x", "movfw " + w.Reg("GEN"));
  w.Code("movwf " + fsr);
  // A pin that is still an input first shows a bit time of idle level.
  w.Code("movfw " + genh);
  w.Code("bsf " + fsr + ",7");
  w.Code("andwf " + indf + ",w");
  w.Code("bcf " + fsr + ",7");
  w.Code("skpz");
  w.Code("call sx@idle");
  w.Code("clrf " + gpr);
  const std::int32_t bits = Data_bits(w);
  w.Code("movlw " + std::to_string(bits));
  w.Code("movwf " + pp3h);
  w.Code("clrc");
  w.Code("skpnc");   // 8 cycles from here to the next sro@b, as after the last two bits
  w.Code("incf " + gpr + ",f");
  w.Code("call sro@b");
  w.Code("rrf " + pp3 + ",f");
  w.Code("decfsz " + pp3h + ",f");
  w.Code("goto $ - 5");
  w.Code(bits == 9 ? "setc" : "nop");
  w.Code("btfsc " + pp5h + ",5");
  w.Code("rrf " + gpr + ",w");
  w.Code("call sro@b");
  w.Code("goto $ + 1");
  w.Code("goto $ + 1");
  w.Code(Pad(w));
  w.Code("setc");
  w.Code("call sro@b");
  w.Code("movfw " + w.Reg("GEN3H"));
  w.Code("movwf " + w.Reg("PP1H"));
  w.Code("movfw " + w.Reg("GEN3"));
  w.Code("call dly@w");
  if (w.r.need_sro_t) w.Code("setc");
  w.Code("goto i@nt");
  w.Code_at("sx@idle", "setc");
  // sro@b: the carry's level on the pin; 16 cycles around the pin change on both paths.
  w.Code_at("sro@b", "bcf " + fsr + ",7");
  w.Code("btfsc " + pp5h + ",7");
  w.Code("goto sb@open");
  w.Code("movfw " + indf);
  w.Code("iorwf " + genh + ",w");
  w.Code("skpc");
  w.Code("xorwf " + genh + ",w");
  w.Code("btfsc " + pp5h + ",6");
  w.Code("xorwf " + genh + ",w");
  w.Code("movwf " + indf);
  w.Code("bsf " + fsr + ",7");
  w.Code("comf " + genh + ",w");
  w.Code("andwf " + indf + ",f");
  w.Code("goto $ + 1");
  w.Code("goto srin@d");
  // Open output: the latch holds the active level; a 0 bit drives it, a 1 bit floats.
  w.Code_at("sb@open", "movfw " + indf);
  w.Code("iorwf " + genh + ",w");
  w.Code("btfss " + pp5h + ",6");
  w.Code("xorwf " + genh + ",w");
  w.Code("movwf " + indf);
  w.Code("bsf " + fsr + ",7");
  w.Code("movfw " + indf);
  w.Code("iorwf " + genh + ",w");
  w.Code("skpc");
  w.Code("xorwf " + genh + ",w");
  w.Code("movwf " + indf);
  w.Code("goto srin@d");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_dl_ms);
  w.Request(&R::need_srin_sd);
}

// sro@gf: the flow pin (GEN2/GEN2H) read like srin@b: the carry set for "stop".
void Write_sro_gf(LibraryWriter& w) { Read_runtime_pin(w, "sro@gf", "GEN2", "GEN2H"); }

// srin@m: a mode whose bit time (mode & 8191) is under the shortest that srin@d times
// exactly is raised to that shortest, where there is one; the statements call it for a mode
// that is not a constant (a constant one is checked when it is compiled). Without it the
// bit delay of a small mode could wrap round to some 65 milliseconds.
// srin@d: a bit, (mode & 8191) + D microseconds; with SERIN, the first delay after a start
// edge when GPR bit 6 is set (srin@s sets it): a bit and a half, or with the 19-cycle wait
// of serin (need_srin_mid clear) half a bit from srin@sd.
void Write_srin_sd(LibraryWriter& w) {
  const std::string gpr = w.Reg("GPR"), pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H");
  const std::int32_t d = Bit_correction(w.c.xtal_mhz);
  const std::int32_t shortest = Serial_mode_minimum(w.c);
  if (shortest > 0) {
    const std::string pp5 = w.Reg("PP5");
    w.Code_at("srin@m", "movfw " + w.Reg("PP5H"));
    w.Code("andlw 31");
    w.Code("skpz");
    w.Code("return");
    w.Code("movlw " + std::to_string(shortest));
    w.Code("subwf " + pp5 + ",w");
    w.Code("movlw " + std::to_string(shortest));
    w.Code("skpc");
    w.Code("movwf " + pp5);
    w.Code("return");
  }
  const bool half = w.r.need_srin_s && !w.r.need_srin_mid;
  if (half) w.Code_at("srin@sd", "bsf " + gpr + ",6");
  w.Code_at("srin@d", "movfw " + w.Reg("PP5H"));
  w.Code("andlw 31");
  w.Code("addlw " + std::to_string((d >> 8) & 255));
  w.Code("movwf " + pp0h);
  w.Code("movfw " + w.Reg("PP5"));
  w.Code("addlw " + std::to_string(d & 255));
  w.Code("skpnc");
  w.Code("incf " + pp0h + ",f");
  if (!w.r.need_srin_s) {
    w.Code(Pad(w));   // the cycle of the test below
    w.Code("goto dlus@w");
    w.Request(&R::need_dl_us);
    return;
  }
  w.Code("btfss " + gpr + ",6");
  w.Code("goto dlus@w");
  if (half) {
    w.Code("bcf " + gpr + ",6");
    w.Code("movwf " + pp0);
    w.Code("clrc");
    w.Code("rrf " + pp0h + ",f");
    w.Code("rrf " + pp0 + ",w");
    w.Code("goto dlus@w");
    w.Request(&R::need_dl_us);
    return;
  }
  // The first delay after a start edge: PP0H:PP0 := the count and a half (PP1, the byte to
  // come, holds the half's high byte for a moment).
  const std::string pp1 = w.Reg("PP1");
  w.Code("bcf " + gpr + ",6");
  w.Code("movwf " + pp0);
  w.Code("clrc");
  w.Code("rrf " + pp0h + ",w");
  w.Code("movwf " + pp1);
  w.Code("rrf " + pp0 + ",w");
  const std::int32_t early = First_sample_correction(w.c.xtal_mhz);
  if (early > 0) {
    w.Code("addlw " + std::to_string(early));
    w.Code("skpnc");
    w.Code("incf " + pp1 + ",f");
  } else if (early < 0) {
    w.Code("addlw " + std::to_string(256 + early));
    w.Code("skpc");
    w.Code("decf " + pp1 + ",f");
  }
  w.Code("addwf " + pp0 + ",f");
  w.Code("movfw " + pp1);
  w.Code("skpnc");
  w.Code("addlw 1");
  w.Code("addwf " + pp0h + ",f");
  w.Code("movfw " + pp0);
  w.Code("goto dlus@w");
  w.Request(&R::need_dl_us);
}

std::int32_t Serial_mode_minimum(const Compiler& c) {
  const std::int32_t correction = Signed_bit_correction(c.xtal_mhz);
  return std::max<std::int32_t>(0, Dlus_minimum(c.device.core_type == 12, std::max<std::int32_t>(c.xtal_mhz, 1)) - correction);
}

bool Serial_plain_wait_serves(const Compiler& c, std::int32_t mode, bool timeout) {
  // Measured on the chip, for a start edge at any moment of a pass: the 19-cycle pass of
  // serin, or the 32-cycle pass of srin@t, and the half-bit wait keep the samples within
  // 0.35-0.65 of the bit from these modes on.
  std::int32_t minimum = 0;
  switch (c.xtal_mhz) {
    case 4: minimum = timeout ? 174 : 84; break;
    case 10: minimum = timeout ? 60 : 20; break;
    case 20: minimum = timeout ? 60 : 40; break;
    default: break;
  }
  if (mode < minimum) return false;
  // At 4 MHz a count of 256 or more whose low byte is under dlus@w's overhead times each bit
  // 2 cycles long; with the 32-cycle pass the drift over a byte takes the last samples past
  // 0.65 below mode 279.
  if (c.xtal_mhz != 4 || !timeout || mode >= 279) return true;
  const std::int32_t count = mode + Signed_bit_correction(4);
  return Dlus_cycles(false, 4, count) == count - 1;
}

bool Serial_even_bit_short(const Compiler& c, std::int32_t mode, bool timeout) {
  // Measured on the chip, for a start edge at any moment of a pass: at 10 MHz an even mode's
  // bit, a cycle short, keeps the samples of a byte within 0.35-0.65 of the bit from mode 8
  // on with serin's 7-cycle pass, from mode 12 on with srin@t's 25-cycle pass.
  return c.xtal_mhz == 10 && (mode < 0 || (mode < (timeout ? 12 : 8) && mode % 2 == 0));
}

bool Serial_items_back_to_back_serve(const Compiler& c, std::int32_t mode, bool timeout, bool parity, bool flow) {
  // Measured on the chip, 8 items a statement from a sender at the rate and 2% either way:
  // srin@s's wait to the middle of the stop bit, the return, the store, the parity and
  // time-out tests and the next call's setup (the flow pin's two changes with one) reach the
  // next start edge in time from these modes on, with a few modes to spare. Indexed by
  // flow * 4 + timeout * 2 + parity.
  static constexpr std::int32_t k4[8] = {0, 44, 68, 78, 92, 100, 150, 162};
  static constexpr std::int32_t k10[8] = {0, 9, 14, 16, 22, 24, 45, 50};
  static constexpr std::int32_t k20[8] = {0, 0, 0, 0, 8, 12, 18, 22};
  const int index = (flow ? 4 : 0) + (timeout ? 2 : 0) + (parity ? 1 : 0);
  switch (c.xtal_mhz) {
    case 4: return mode >= k4[index];
    case 10: return mode >= k10[index];
    case 20: return mode >= k20[index];
    default: return mode >= 0;
  }
}
