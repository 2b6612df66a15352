// Software serial on fixed pins (RSOUT, RSIN), the shared bit delay sr@dly and the 14-bit
// character dispatchers ch@snd and ch@rcv, through which the number routines reach the
// channel that the calling statement selected in BPFH (output) or RPFH (input).
//
// Bit timing: one bit of rsout and of the rsin receive loop is the delay sr@dly plus 14
// instruction cycles of the loop around it, on both cores. sr@dly waits through dlus@w,
// whose time from the load of the low count byte to its return is known to the cycle
// (Dlus_cycles), after a few cycles of filler where the count alone cannot come close
// enough to the rate (Timing_for): a rate the counts serve costs no filler words. The
// receiver times the way from the start edge it saw to the middle of the first data bit the
// same way, in a delay followed by the first bit time or in one delay, aimed for the wait
// that saw the edge (rsin's 4-cycle pass, rsin2's pass with its time-out, or the average of
// the two where a program has both), then samples a bit time apart.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "library/library.h"
#include "library/serial_timing.h"
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

constexpr std::int32_t kLoopCycles = 14;   // the bit loop's own cycles around sr@dly
constexpr double kBitTolerance = 0.02;     // largest relative bit-time error accepted

// A bit that misses the rate by no more than this share needs no filler cycles: RSOUT's
// frame drifts by at most 5% of a bit, and the receiver centres its samples on the drift.
constexpr double kPlainBitTolerance = 0.008;

// The receiver's samples fall this close to the middle of each bit (by the model below),
// whichever pass of the wait saw the start edge; the chip's own are within 0.35-0.65.
constexpr double kSampleMargin = 0.12;

// A wait of dlus@w with `pad` cycles of filler before it: `cycles` in all with the
// `fixed` cycles around it.
struct Delay {
  std::int32_t count = 0;
  std::int32_t pad = 0;
  double cycles = 0;
};

std::int32_t Most_pad(std::int32_t x) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>((std::int64_t{x} + 3) / 4 - 1, 0, 4));
}

// The words that `pad` cycles of filler take.
std::int32_t Pad_words(std::int32_t pad) { return (pad + 1) / 2; }

// The count of at least the minimum whose wait with `pad` cycles of filler comes closest to
// `target` cycles.
Delay Closest_count(const LibraryWriter& w, double target, double fixed, std::int32_t pad) {
  const std::int32_t x = w.c.xtal_mhz;
  const std::int32_t minimum = Dlus_minimum(w.core12, x);
  const double guess = std::round((target - fixed - pad + 1) * 4.0 / x);
  const auto first = static_cast<std::int32_t>(std::clamp(guess - 6, 0.0, 70000.0));
  Delay best;
  double best_error = 1e18;
  const std::int32_t low = std::max(first, minimum);
  for (std::int32_t n = low; n <= low + 12; ++n) {
    const double cycles = fixed + pad + Dlus_cycles(w.core12, x, n);
    if (std::fabs(cycles - target) < best_error - 1e-9) {
      best_error = std::fabs(cycles - target);
      best = {n, pad, cycles};
    }
  }
  return best;
}

// How a wait finds the start edge: the pin test that sees it comes `earliest` to `latest`
// cycles after the edge (`mean` on the average of an edge at any moment), and rsin@st starts
// `entry` cycles after that test.
struct Poll {
  double earliest, latest, mean, entry;
};
// rsin: a 4-cycle pass whose test skips into rsin@st.
constexpr Poll kRsinPoll{0, 3, 1.5, 2};
// rsin2: a 20-cycle pass that tests the pin every 10 cycles and jumps to rsin@st.
constexpr Poll kRsin2Poll{0, 9, 4.5, 3};
// rsin2's quick pass: 25 cycles that test the pin 4 to 6 cycles apart (5 words more).
constexpr Poll kRsin2QuickPoll{0, 5, 52.0 / 25, 3};
constexpr std::int32_t kQuickPassWords = 5;

// rsin@st from its entry to the first sample: its pad and dlus@w and 7 cycles when it waits
// the whole way in one delay and then jumps over the first call of sr@dly; the bit loop less
// 5 cycles in place of the 7 when that call ends the wait.
constexpr double kFirstSampleCycles = 7;
constexpr double kSplitFirstLess = 5;

struct Timing {
  bool ok = false;
  Delay bit;                          // sr@dly: a bit time less the bit loop's own cycles
  Delay first;                        // rsin@st's wait for the first sample
  bool first_ends_with_bit = false;   // rsin@st calls sr@dly before the first sample
  bool quick_rsin2 = false;           // rsin2 tests the pin 4 to 6 cycles apart
};

// The farthest a sample falls from the middle of its bit, as a share of the bit: the first
// sample `first` cycles after rsin@st's entry, one every `bit_cycles` after it.
double Worst_sample(double bit, double first, double bit_cycles, const Poll& p) {
  double worst = 0;
  for (double latency : {p.earliest, p.latest}) {
    for (int k : {0, 7}) {
      const double at = latency + p.entry + first + k * bit_cycles;
      worst = std::max(worst, std::fabs(at / bit - (1.5 + k)));
    }
  }
  return worst;
}

// The bit delay, rsin@st's first wait and rsin2's pass for `baud`: the fewest words whose bit
// is within kPlainBitTolerance of the rate and whose samples lie within kSampleMargin of the
// middle for each receive routine of the program; failing that, the closest.
Timing Timing_for(const LibraryWriter& w, std::int64_t baud) {
  Timing t;
  const double x = w.c.xtal_mhz;
  if (baud <= 0 || x <= 0) return t;
  const double bit = x * 1000000.0 / 4.0 / baud;
  const std::int32_t most_pad = Most_pad(w.c.xtal_mhz);
  const bool rsin2 = w.r.need_rsin2 != 0;
  const bool receives = rsin2 || w.r.need_rsin != 0;
  std::int32_t best_words = 0;
  double best_score = 1e18;
  bool best_good = false;
  for (std::int32_t bit_pad = 0; bit_pad <= most_pad; ++bit_pad) {
    const Delay b = Closest_count(w, bit, kLoopCycles, bit_pad);
    const double bit_error = std::fabs(b.cycles - bit) / bit;
    for (bool split : {true, false}) {
      for (std::int32_t first_pad = 0; first_pad <= most_pad; ++first_pad) {
        for (bool quick : {false, true}) {
          if (quick && !rsin2) continue;
          std::vector<Poll> polls;
          if (w.r.need_rsin || !receives) polls.push_back(kRsinPoll);
          if (rsin2) polls.push_back(quick ? kRsin2QuickPoll : kRsin2Poll);
          double reach = 0;
          for (const Poll& p : polls) reach += (p.mean + p.entry) / static_cast<double>(polls.size());
          // Aimed so that the samples' drift over the byte is centred on the bits' middles.
          const double target = 1.5 * bit - 3.5 * (b.cycles - bit) - reach;
          const double fixed = split ? b.cycles - kSplitFirstLess : kFirstSampleCycles;
          const Delay f = Closest_count(w, target, fixed, first_pad);
          if (f.count > 65535) continue;
          double worst = 0;
          for (const Poll& p : polls) worst = std::max(worst, Worst_sample(bit, f.cycles, b.cycles, p));
          std::int32_t words = Pad_words(bit_pad);
          if (receives) words += Pad_words(first_pad) + (split ? 0 : 1) + (quick ? kQuickPassWords : 0);
          // The bit is plain within the tolerance, or to the cycle where that is finer.
          const bool plain_bit = std::fabs(b.cycles - bit) <= std::max(kPlainBitTolerance * bit, 0.5);
          // The first sample within the bit tolerance of 1.5 bits after the edge, on the average.
          const bool first_close = std::fabs(reach + f.cycles - 1.5 * bit) <= kBitTolerance * 1.5 * bit + 0.5;
          const bool good = plain_bit && (!receives || (worst <= kSampleMargin && first_close));
          // Without a receiver the first wait is only the rate's check: the closest is kept.
          const double score = receives ? worst + bit_error : bit_error + std::fabs(f.cycles - target) / bit;
          const bool closer = score < best_score - 1e-12;
          const bool better = good ? !best_good || words < best_words || (words == best_words && closer)
                                   : !best_good && closer;
          if (!better) continue;
          best_good = good;
          best_words = words;
          best_score = score;
          t.bit = b;
          t.first = f;
          t.first_ends_with_bit = split;
          t.quick_rsin2 = quick;
          t.ok = b.count < 65536 && bit_error <= kBitTolerance &&
                 ((good && receives) || std::fabs(f.cycles - target) <= kBitTolerance * bit);
        }
      }
    }
  }
  return t;
}

// The serial timing of the program's SERIAL_BAUD; a rate the crystal cannot serve is a
// fault of the library file that names the fastest one it can.
Timing Serial_timing(LibraryWriter& w) {
  const Timing t = Timing_for(w, w.c.settings.serial_baud);
  if (!t.ok && !w.dry) {
    std::string fastest = "none";
    for (std::int32_t baud : {115200, 57600, 38400, 28800, 19200, 14400, 9600, 4800, 2400, 1200, 600, 300}) {
      if (Timing_for(w, baud).ok) {
        fastest = std::to_string(baud);
        break;
      }
    }
    w.faults.push_back("\tSERIAL_BAUD " + std::to_string(w.c.settings.serial_baud) + " cannot be served at XTAL = " +
                       std::to_string(w.c.xtal_mhz) + " within 2%: the fastest rate at this crystal is " + fastest +
                       " baud.");
  }
  return t;
}

std::string Pin(const std::string& port, std::int32_t pin) { return port + "," + std::to_string(pin); }

// The skip that passes the next line when the RSIN pin shows a start bit (true mode: low).
std::string Skip_if_start(LibraryWriter& w) {
  const std::string pin = Pin(w.c.settings.rsin_port, w.c.settings.rsin_pin);
  return (w.c.settings.rsin_mode == 0 ? "btfsc " : "btfss ") + pin;
}
// The skip that passes the next line while the RSIN pin is idle.
std::string Skip_if_idle(LibraryWriter& w) {
  const std::string pin = Pin(w.c.settings.rsin_port, w.c.settings.rsin_pin);
  return (w.c.settings.rsin_mode == 0 ? "btfss " : "btfsc ") + pin;
}

void Rsin_equates(LibraryWriter& w) {
  const Settings& s = w.c.settings;
  w.Text("RSIN_PORT = " + s.rsin_port);
  w.Text("RSIN_PIN = " + std::to_string(s.rsin_pin));
  w.Text("RSIN_MODE = " + std::to_string(s.rsin_mode));
}

// The RSIN pin made an input.
void Rsin_pin_input(LibraryWriter& w, const std::string& label) {
  const Settings& s = w.c.settings;
  if (w.core12) {
    const std::string line = "tris_num_bit 1," + Pin(s.rsin_port, s.rsin_pin);
    if (label.empty()) {
      w.Code_words("\t" + line, 3);
    } else {
      w.Code_words(label + " " + line, 3);
    }
    return;
  }
  const std::string status = w.Reg("STATUS");
  if (label.empty()) {
    w.Code("bsf " + status + ",5");
  } else {
    w.Code_at(label, "bsf " + status + ",5");
  }
  w.Code("bsf " + Pin(s.rsin_port, s.rsin_pin));
  w.Code("bcf " + status + ",5");
}

}  // namespace

// The smallest count dlus@w times exactly.
std::int32_t Dlus_minimum(bool core12, std::int32_t x) {
  const std::int64_t floor_cycles = core12 ? 26 : 24;
  return static_cast<std::int32_t>((floor_cycles * 4 + x - 1) / x);
}

// The cycles dlus@w takes for a count of at least Dlus_minimum, from the caller's load of
// the low count byte to its return (measured on both cores): N * XTAL / 4 (at 10 MHz an odd
// count half a cycle less), less one (none on the 12-bit core at 20 MHz), and a few more
// when a count of 256 or more has a low byte under the loop's overhead, so that the first
// pass borrows from the high byte.
double Dlus_cycles(bool core12, std::int32_t x, std::int32_t n) {
  double cycles = n * (x / 4.0);   // a crystal without the routine: dl@us reports it
  std::int32_t borrow_below = 0, borrow_extra = 0;
  if (x == 4) {
    cycles = n;
    borrow_below = core12 ? 25 : 24;
    borrow_extra = core12 ? 5 : 2;
  } else if (x == 10) {
    cycles = 5 * (n >> 1) + 2 * (n & 1);
    borrow_below = 10;
    borrow_extra = 5;
  } else if (x == 20) {
    cycles = 5.0 * n;
    borrow_below = 4;
    borrow_extra = 5;
  }
  if (!(core12 && x == 20)) cycles -= 1;
  if (n >= 256 && (n & 255) < borrow_below) cycles += borrow_extra;
  return cycles;
}

// rsout: W = the byte (12-bit: rsoutb with the byte in PP1; rsoutd, the entry of r@dec,
// with GPR bit 5 set). The pin is set to its idle level before it becomes an output, so
// the first start bit starts from idle.
void Write_rsout(LibraryWriter& w) {
  const Settings& s = w.c.settings;
  const std::string pin = Pin(s.rsout_port, s.rsout_pin);
  const std::string idle = s.rsout_mode == 0 ? "bsf " : "bcf ";
  const std::string pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H"), gpr = w.Reg("GPR"), status = w.Reg("STATUS");
  const std::string bit_label = w.core12 ? "r@bi" : "rso@bit";
  if (!w.core12) w.Text("rsout@");
  w.Text("RSOUT_PORT = " + s.rsout_port);
  w.Text("RSOUT_PIN = " + std::to_string(s.rsout_pin));
  w.Text("RSOUT_MODE = " + std::to_string(s.rsout_mode));
  if (w.core12) {
    if (w.r.need_r_dec) {
      w.Code_at("rsout", "bcf " + gpr + ",5");
      w.Code_at("rsoutd", "movwf " + pp1);
    } else {
      w.Code_at("rsout", "movwf " + pp1);
    }
    w.Code_at("rsoutb", idle + pin);
    w.Code_words("\ttris_num_bit 0," + pin, 3);
    w.Code("movlw 9");
  } else {
    w.Code_at("rsout", "movwf " + gpr);
    w.Code("movwf " + pp1);
    w.Code(idle + pin);
    w.Code("bsf " + status + ",5");
    w.Code("bcf " + pin);
    w.Code("bcf " + status + ",5");
    w.Code("movlw 9");
  }
  w.Code("movwf " + pp1h);
  w.Code(w.core12 ? "bcf " + status + ",0" : "clrc");
  w.Code("call " + bit_label);
  w.Code("rrf " + pp1 + ",f");
  w.Code("decfsz " + pp1h + ",f");
  w.Code("goto $ - 3");
  w.Code(w.core12 ? "bsf " + status + ",0" : "setc");
  w.Code("call " + bit_label);
  if (s.rsout_pace > 0) {
    w.Code("movlw " + std::to_string((s.rsout_pace >> 8) & 255));
    w.Code("movwf " + w.Reg("PP0H"));
    w.Code("movlw " + std::to_string(s.rsout_pace & 255));
    w.Code("call dlus@w");
  }
  if (w.core12) {
    if (w.r.need_r_dec) {
      w.Code("btfsc " + gpr + ",5");
      w.Code("goto rs@g");
    }
  } else {
    w.Code("movfw " + gpr);
    if (w.r.need_sro_t) w.Code("setc");
  }
  w.Code("goto i@nt");
  // One bit: the carry's level on the pin, then a bit time; both paths take three cycles
  // to the pin write.
  const std::string zero = s.rsout_mode == 0 ? "bcf " : "bsf ";
  const std::string one = s.rsout_mode == 0 ? "bsf " : "bcf ";
  w.Code_at(bit_label, w.core12 ? "btfsc " + status + ",0" : "skpnc");
  w.Code("goto $ + 4");
  w.Code(Pad(w));
  w.Code(zero + pin);
  w.Code("goto sr@dly");
  w.Code(one + pin);
  w.Code("goto sr@dly");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_sr_dly);
  w.Request(&R::need_dl_us);
  if (!w.core12) w.Request(&R::need_ch_snd);
}

// rsin2: rsin with a time-out; the carry is clear after it. 14-bit: RSIN_TIMEOUT
// milliseconds; 12-bit: PP3:PP3H milliseconds, loaded by the statement. The waiting loop
// takes 20 cycles a pass and looks at the pin twice in it, 10 cycles apart; where the rate
// needs it (Timing_for), 25 cycles a pass that look at the pin five times, 4 to 6 apart.
void Write_rsin2(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), status = w.Reg("STATUS");
  const std::uint32_t x = static_cast<std::uint32_t>(w.c.xtal_mhz > 0 ? w.c.xtal_mhz : 1);
  const bool quick = Timing_for(w, w.c.settings.serial_baud).quick_rsin2;
  const std::uint32_t passes = quick ? x * 10 : (x * 50) >> 2;
  const std::string skpc = w.core12 ? "btfss " + status + ",0" : "skpc";
  const std::string skpnz = w.core12 ? "btfsc " + status + ",2" : "skpnz";
  const std::string reload = "movlw " + std::to_string(passes > 1 ? (passes - 1) & 255 : 0);
  Rsin_equates(w);
  if (w.core12) {
    w.Code_at("rsin2", "movfw " + w.Reg("PP3"));
    w.Code("movwf " + pp0);
    w.Code("movfw " + w.Reg("PP3H"));
    w.Code("movwf " + pp0h);
  } else {
    const std::int32_t t = w.c.settings.rsin_timeout;
    w.Code_at("rsin2", "movlw " + std::to_string(t & 255));
    w.Code("movwf " + pp0);
    w.Code("movlw " + std::to_string((t >> 8) & 255));
    w.Code("movwf " + pp0h);
  }
  w.Code("clrf " + pp1);
  Rsin_pin_input(w, "");
  auto look = [&] {
    w.Code(Skip_if_idle(w));
    w.Code("goto rsin@st");
  };
  if (quick) {
    look();                                  // 0
    w.Code(Pad(w));                          // 2
    w.Code("movlw 255");
    w.Code("addwf " + pp1 + ",f");
    look();                                  // 5
    w.Code(skpc);
    w.Code("addwf " + pp0 + ",f");
    w.Code(skpc);
    w.Code("addwf " + pp0h + ",f");
    look();                                  // 11
    w.Code("incf " + pp1 + ",w");
    w.Code(reload);
    w.Code(skpnz);
    w.Code("movwf " + pp1);
    look();                                  // 17
    w.Code(skpc);                            // 19: the borrow of PP0H
    w.Code("goto i@nt");
    look();                                  // 21
    w.Code("goto $ - 23");                   // 23
  } else {
    w.Code(Pad(w));                          // 1
    look();                                  // 2 while idle
    w.Code("movlw 255");                     // 4
    w.Code("addwf " + pp1 + ",f");           // 5
    w.Code(skpc);                            // 7
    w.Code("addwf " + pp0 + ",f");
    w.Code(skpc);                            // 9
    w.Code("addwf " + pp0h + ",f");
    w.Code(skpc);                            // 11
    w.Code("goto i@nt");
    look();                                  // 13
    w.Code("incf " + pp1 + ",w");            // 14
    w.Code(reload);                          // 15
    w.Code(skpnz);                           // 17
    w.Code("movwf " + pp1);
    w.Code("nop");                           // 18
    w.Code("goto $ - 18");                   // 20
  }
  w.Request(&R::need_i_nt);
  w.Request(&R::need_rsin_st);
}

// rsin: waits for a start bit without limit.
void Write_rsin(LibraryWriter& w) {
  if (!w.r.need_rsin2) Rsin_equates(w);
  Rsin_pin_input(w, "rsin");
  w.Code(Pad(w));
  w.Code(Skip_if_start(w));
  w.Code("goto $ - 2");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_rsin_st);
}

namespace {

// `cycles` cycles of filler in as few words as it takes.
void Pad_cycles(LibraryWriter& w, std::int32_t cycles) {
  for (; cycles >= 2; cycles -= 2) w.Code("goto $ + 1");
  if (cycles == 1) w.Code(Pad(w));
}

// PP0H := the high byte of the delay's count; its pad; W := the low byte.
void Load_delay(LibraryWriter& w, const std::string& label, const Delay& d) {
  w.Code_at(label, "movlw " + std::to_string((d.count >> 8) & 255));
  w.Code("movwf " + w.Reg("PP0H"));
  Pad_cycles(w, d.pad);
  w.Code("movlw " + std::to_string(d.count & 255));
}

}  // namespace

// The receive part, entered just after a start edge: the wait to the middle of the first
// data bit, then eight bits sampled a bit time apart, then the stop bit. 14-bit: the byte
// in W and PP1; 12-bit: in PP1 (sr@dly follows and returns with W = 0).
void Write_rsin_st(LibraryWriter& w) {
  const Timing t = Timing_for(w, w.c.settings.serial_baud);   // sr@dly reports a bad rate
  const std::string pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H"), status = w.Reg("STATUS");
  const Settings& s = w.c.settings;
  const std::string pin = Pin(s.rsin_port, s.rsin_pin);
  Load_delay(w, "rsin@st", t.first);
  w.Code("call dlus@w");
  w.Code("movlw 8");
  w.Code("movwf " + pp1h);
  if (!t.first_ends_with_bit) w.Code("goto $ + 2");
  w.Code("call sr@dly");
  w.Code(w.core12 ? "bcf " + status + ",0" : "clrc");
  w.Code((s.rsin_mode == 0 ? "btfsc " : "btfss ") + pin);
  w.Code(w.core12 ? "bsf " + status + ",0" : "setc");
  w.Code("rrf " + pp1 + ",f");
  w.Code(w.core12 ? Pad(w) : "clrwdt");
  w.Code("goto $ + 1");
  w.Code("decfsz " + pp1h + ",f");
  w.Code("goto $ - 8");
  if (!w.core12) {
    w.Code("call sr@dly");
    if (w.r.need_rsin2) w.Code("setc");
    w.Code("movfw " + pp1);
    w.Code("goto i@nt");
  }
  w.Request(&R::need_sr_dly);
  w.Request(&R::need_dl_us);
}

// sr@dly: one bit time less the bit loop's own cycles.
void Write_sr_dly(LibraryWriter& w) {
  const Timing t = Serial_timing(w);
  w.Text("SERIAL_BAUD = " + std::to_string(w.c.settings.serial_baud));
  Load_delay(w, "sr@dly", t.bit);
  w.Code("goto dlus@w");
  w.Request(&R::need_dl_us);
}

namespace {

// A routine a router can pick: its request, its bit in the routing register, its label.
struct Route {
  std::uint8_t R::*flag;
  int bit;
  const char* label;
};

// `label`: the first set bit of `reg` among the routines in use picks the routine.
void Write_router(LibraryWriter& w, const char* label, const std::string& reg, std::initializer_list<Route> routes) {
  w.Text(label);
  for (const Route& t : routes) {
    if (!(w.r.*(t.flag))) continue;
    w.Code("btfsc " + reg + "," + std::to_string(t.bit));
    w.Code(std::string("goto ") + t.label);
  }
  // A channel that no routine of the program serves sends nothing.
  w.Code("return");
}

}  // namespace

// ch@snd: W = the character; the first set routing bit of BPFH picks the output routine.
void Write_ch_snd(LibraryWriter& w) {
  Write_router(w, "ch@snd", w.Reg("BPFH"),
               {{&R::need_print, 7, "print"},
                {&R::need_rsout, 6, "rsout@"},
                {&R::need_serout, 5, "serout"},
                {&R::need_sro_f, 4, "sro@f"},
                {&R::need_sro_t, 3, "sro@t"}});
}

// ch@rcv: the first set routing bit of RPFH picks the input routine.
void Write_ch_rcv(LibraryWriter& w) {
  Write_router(w, "ch@rcv", w.Reg("RPFH"),
               {{&R::need_rsin, 7, "rsin"},
                {&R::need_rsin2, 6, "rsin2"},
                {&R::need_serin, 5, "serin"},
                {&R::need_srin_f, 4, "Srin@f"},
                {&R::need_srin_t, 3, "Srin@t"},
                {&R::need_srin_ft, 2, "Srin@ft"}});
}
