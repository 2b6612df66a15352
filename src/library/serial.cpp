// Software serial on fixed pins (RSOUT, RSIN), the shared bit delay sr@dly and the 14-bit
// character dispatchers ch@snd and ch@rcv, through which the number routines reach the
// channel that the calling statement selected in BPFH (output) or RPFH (input).
//
// Bit timing: one bit of rsout and of the rsin receive loop is the delay sr@dly plus 14
// instruction cycles of the loop around it, on both cores. sr@dly waits through dlus@w,
// whose time from the load of the low count byte to its return is N * XTAL / 4 cycles plus
// a small fixed correction (Serial_timing). The receiver waits half a bit after it saw the
// start edge and then a bit per data bit, so it samples each bit in its middle.
#include <cmath>

#include "library/writer.h"

namespace {

using R = TLibraryRequests;

const char* Pad(LibraryWriter& w) { return w.c.directives.watchdog_enabled ? "clrwdt" : "nop"; }

// The cycles dlus@w takes beyond N * XTAL / 4, from the caller's load of the low count
// byte to its return (measured per core; the 10 MHz loop is within a cycle of this).
double Dlus_correction(const LibraryWriter& w) {
  if (w.core12) return w.c.xtal_mhz >= 20 ? 1.0 : 0.0;
  return -1.0;
}

// The smallest count dlus@w times exactly.
std::int32_t Dlus_minimum(const LibraryWriter& w) {
  const std::int32_t x = w.c.xtal_mhz;
  const std::int32_t floor_cycles = w.core12 ? 26 : 24;
  return (floor_cycles * 4 + x - 1) / x;
}

constexpr std::int32_t kLoopCycles = 14;   // the bit loop's own cycles around sr@dly
constexpr double kBitTolerance = 0.02;     // largest relative bit-time error accepted

// A dlus@w count for `cycles` cycles; a low byte of 0 costs the routine extra cycles, so it
// is avoided.
std::int32_t Count_for(const LibraryWriter& w, double cycles) {
  const double x = w.c.xtal_mhz;
  auto n = static_cast<std::int32_t>(std::lround((cycles - Dlus_correction(w)) * 4.0 / x));
  if (n > 0 && (n & 255) == 0) n -= 1;
  return n;
}

struct Timing {
  bool ok = false;
  std::int32_t bit_count = 0;    // sr@dly's dlus@w count
  std::int32_t half_count = 0;   // the count of the half bit after a start edge
};

Timing Timing_for(const LibraryWriter& w, std::int32_t baud) {
  Timing t;
  const double x = w.c.xtal_mhz;
  if (baud <= 0 || x <= 0) return t;
  const double bit = x * 1000000.0 / 4.0 / baud;
  t.bit_count = Count_for(w, bit - kLoopCycles);
  t.half_count = Count_for(w, bit / 2.0);
  const double actual = kLoopCycles + t.bit_count * x / 4.0 + Dlus_correction(w);
  const std::int32_t minimum = Dlus_minimum(w);
  t.ok = t.bit_count >= minimum && t.half_count >= minimum && t.bit_count < 65536 &&
         std::fabs(actual - bit) <= kBitTolerance * bit;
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
// takes 20 cycles a pass and looks at the pin twice in it.
void Write_rsin2(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), status = w.Reg("STATUS");
  const std::uint32_t x = static_cast<std::uint32_t>(w.c.xtal_mhz > 0 ? w.c.xtal_mhz : 1);
  const std::uint32_t passes = (x * 50) >> 2;
  const std::string skpc = w.core12 ? "btfss " + status + ",0" : "skpc";
  const std::string skpnz = w.core12 ? "btfsc " + status + ",2" : "skpnz";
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
  w.Code(Pad(w));                          // 1
  w.Code(Skip_if_idle(w));                 // 2 while idle
  w.Code("goto rsin@st");
  w.Code("movlw 255");                     // 4
  w.Code("addwf " + pp1 + ",f");           // 5
  w.Code(skpc);                            // 7
  w.Code("addwf " + pp0 + ",f");
  w.Code(skpc);                            // 9
  w.Code("addwf " + pp0h + ",f");
  w.Code(skpc);                            // 11
  w.Code("goto i@nt");
  w.Code(Skip_if_idle(w));                 // 13
  w.Code("goto rsin@st");
  w.Code("incf " + pp1 + ",w");            // 14
  w.Code("movlw " + std::to_string(passes > 1 ? (passes - 1) & 255 : 0));   // 15
  w.Code(skpnz);                           // 17
  w.Code("movwf " + pp1);
  w.Code("nop");                           // 18
  w.Code("goto $ - 18");                   // 20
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

// The receive part, entered just after a start edge: half a bit, then eight bits sampled
// a bit time apart, then the stop bit. 14-bit: the byte in W and PP1; 12-bit: in PP1
// (sr@dly follows and returns with W = 0).
void Write_rsin_st(LibraryWriter& w) {
  const Timing t = Timing_for(w, w.c.settings.serial_baud);   // sr@dly reports a bad rate
  const std::string pp0h = w.Reg("PP0H"), pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H"), status = w.Reg("STATUS");
  const Settings& s = w.c.settings;
  const std::string pin = Pin(s.rsin_port, s.rsin_pin);
  w.Code_at("rsin@st", "movlw " + std::to_string((t.half_count >> 8) & 255));
  w.Code("movwf " + pp0h);
  w.Code("movlw " + std::to_string(t.half_count & 255));
  w.Code("call dlus@w");
  w.Code("movlw 8");
  w.Code("movwf " + pp1h);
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
  w.Code_at("sr@dly", "movlw " + std::to_string((t.bit_count >> 8) & 255));
  w.Code("movwf " + w.Reg("PP0H"));
  w.Code("movlw " + std::to_string(t.bit_count & 255));
  w.Code("goto dlus@w");
  w.Request(&R::need_dl_us);
}

// ch@snd: W = the character; the first set routing bit of BPFH picks the output routine.
void Write_ch_snd(LibraryWriter& w) {
  const std::string bpfh = w.Reg("BPFH");
  w.Text("ch@snd");
  struct Target {
    std::uint8_t TLibraryRequests::*flag;
    int bit;
    const char* label;
  };
  const Target targets[] = {{&R::need_print, 7, "print"},  {&R::need_rsout, 6, "rsout@"},
                            {&R::need_serout, 5, "serout"}, {&R::need_sro_f, 4, "sro@f"},
                            {&R::need_sro_t, 3, "sro@t"}};
  for (const Target& t : targets) {
    if (!(w.r.*(t.flag))) continue;
    w.Code("btfsc " + bpfh + "," + std::to_string(t.bit));
    w.Code(std::string("goto ") + t.label);
  }
}

// ch@rcv: the first set routing bit of RPFH picks the input routine.
void Write_ch_rcv(LibraryWriter& w) {
  const std::string rpfh = w.Reg("RPFH");
  w.Text("ch@rcv");
  struct Target {
    std::uint8_t TLibraryRequests::*flag;
    int bit;
    const char* label;
  };
  const Target targets[] = {{&R::need_rsin, 7, "rsin"},     {&R::need_rsin2, 6, "rsin2"},
                            {&R::need_serin, 5, "serin"},   {&R::need_srin_f, 4, "Srin@f"},
                            {&R::need_srin_t, 3, "Srin@t"}, {&R::need_srin_ft, 2, "Srin@ft"}};
  for (const Target& t : targets) {
    if (!(w.r.*(t.flag))) continue;
    w.Code("btfsc " + rpfh + "," + std::to_string(t.bit));
    w.Code(std::string("goto ") + t.label);
  }
}
