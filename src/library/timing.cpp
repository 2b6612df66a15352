// Delays, sleep and RAM clearing: the microsecond delay dl@us/dlus@w on which every timed
// routine rests, the millisecond delay dl@ms/dly@w, SLEEP (dl@s/dl@sw), NAP (sn@ze) with
// the 12-bit e@sleep piece, and CLEAR (cl@r, cl@rh).
//
// The delay loops take a fixed number of instruction cycles per pass on every path; the
// crystal (XTAL, in MHz) chooses the loop's step and its pads. Counted from the caller's
// "movlw" of the count, dl@us waits exactly N microseconds for counts above its fixed
// overhead at 4 and 20 MHz (12-bit 20 MHz: N + 0.2), N or N - 0.2 at 10 MHz.
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

// One loop shape per core and crystal.
struct MicroLoop {
  int overhead;          // the negated fixed overhead added to the low byte
  int step;              // the negated microseconds of one inner pass
  bool step_at_head;     // the step is loaded at the head of the inner loop (else once before)
  bool pad_in_inner;     // a watchdog pad opens the inner pass
};

// The cycle-exact remainder of the 4 MHz loop: one more cycle for PP0 bit 0, two more for
// bit 1 (a base of five cycles).
void Fine_adjust_4(LibraryWriter& w, const std::string& pp0) {
  w.Code("btfsc " + pp0 + ",0");
  w.Code("goto $ + 1");
  w.Code("btfss " + pp0 + ",1");
  w.Code("goto $ + 3");
  w.Code("goto $ + 1");
  w.Code("nop");
}

// At 10 MHz one inner pass is two microseconds (five cycles): an odd count adds two cycles.
void Fine_adjust_10(LibraryWriter& w, const std::string& pp0) {
  w.Code("btfsc " + pp0 + ",0");
  w.Code("goto $ + 1");
  w.Code("btfsc " + pp0 + ",0");
  w.Code("goto $ + 1");
}

}  // namespace

// dl@us: W = microseconds (0-255); dlus@w: PP0H:W = microseconds.
void Write_dl_us(LibraryWriter& w) {
  const std::int32_t x = w.c.xtal_mhz;
  MicroLoop loop{};
  if (x == 4) {
    loop = {w.core12 ? 231 : 232, 252, false, false};
  } else if (x == 10) {
    loop = {246, 254, true, true};
  } else if (x == 20) {
    loop = {252, 255, true, true};
  } else {
    w.Fault("The microsecond delay routine (DELAYUS, and the library routines that wait) is not supported at XTAL = " +
            std::to_string(x) + ": use 4, 10 or 20.");
    return;
  }
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), status = w.Reg("STATUS");
  const std::string skip_if_borrow = w.core12 ? "btfss " + status + ",0" : "skpc";
  const std::string loop_while_no_borrow = w.core12 ? "btfsc " + status + ",0" : "skpnc";
  w.Code_at("dl@us", "clrf " + pp0h);
  if (w.core12) {
    w.Code_at("dlus@w", "movwf " + pp0);
    w.Code("movlw " + std::to_string(loop.overhead));
    w.Code("addwf " + pp0 + ",f");
  } else {
    w.Code_at("dlus@w", "addlw " + std::to_string(loop.overhead));
    w.Code("movwf " + pp0);
  }
  w.Code("comf " + pp0h + ",f");
  const std::string step = "movlw " + std::to_string(loop.step);
  if (!loop.step_at_head) {
    // 4 MHz: a borrow skips the inner loop (to the extra addition, or on the 12-bit core
    // to the pad).
    w.Code(step);
    w.Code(skip_if_borrow);
    w.Code(w.core12 ? "goto $ + 5" : "goto $ + 4");
    w.Code("addwf " + pp0 + ",f");
    w.Code(loop_while_no_borrow);
    w.Code("goto $ - 2");
    w.Code("addwf " + pp0 + ",f");
    w.Code(Pad(w));
    w.Code("incfsz " + pp0h + ",f");
    w.Code("goto $ - 6");
    Fine_adjust_4(w, pp0);
  } else {
    w.Code(skip_if_borrow);
    w.Code("goto $ + 7");
    w.Code(step);
    w.Code(Pad(w));
    w.Code("addwf " + pp0 + ",f");
    w.Code(loop_while_no_borrow);
    w.Code("goto $ - 3");
    w.Code("addwf " + pp0 + ",f");
    w.Code(Pad(w));
    w.Code("incfsz " + pp0h + ",f");
    w.Code("goto $ - 8");
    if (x == 10) {
      if (!w.core12) w.Code(Pad(w));
      Fine_adjust_10(w, pp0);
    }
  }
  w.Code(Return(w));
}

// dl@ms: W = milliseconds (0-255); dly@w: PP1H:W. One pass: dlus@w with the millisecond
// loop constant and the loop's own cycles.
void Write_dl_ms(LibraryWriter& w) {
  const std::uint32_t x = static_cast<std::uint32_t>(w.c.xtal_mhz > 0 ? w.c.xtal_mhz : 1);
  const std::uint32_t constant = 1000 - 36 / x;
  const std::string pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H"), status = w.Reg("STATUS");
  const std::string skip_if_no_borrow = w.core12 ? "btfss " + status + ",0" : "skpc";
  w.Code_at("dl@ms", "clrf " + pp1h);
  w.Code_at("dly@w", "movwf " + pp1);
  w.Code("movlw 255");
  w.Code("addwf " + pp1 + ",f");
  w.Code(skip_if_no_borrow);
  w.Code("addwf " + pp1h + ",f");
  w.Code(skip_if_no_borrow);
  w.Code("goto i@nt");
  w.Code("movlw " + std::to_string(constant >> 8));
  w.Code("movwf " + w.Reg("PP0H"));
  w.Code("movlw " + std::to_string(constant & 255));
  w.Code("call dlus@w");
  w.Code("goto $ - 10");
  w.Request(&R::need_i_nt);
  w.Request(&R::need_dl_us);
}

// The 12-bit sleep: a watchdog time-out resets the device, and the start-up code returns
// from here to the routine that slept.
namespace {
void Write_e_sleep(LibraryWriter& w) {
  w.Code_at("e@sleep", "sleep");
  w.wake_up_test = true;
}
}  // namespace

// NAP: W = the watchdog prescaler code; one sleep with that period.
void Write_sn_ze(LibraryWriter& w) {
  if (w.core12) {
    const std::string option = w.Reg("OPTION_REG");
    w.Code_at("sn@ze", "iorlw 8");
    w.Code("andlw 15");
    w.Code("xorwf " + option + ",w");
    w.Code("andlw 15");
    w.Code("xorwf " + option + ",w");
    w.Code("option");
    w.Code("call e@sleep");
    w.Code("goto i@nt");
    // e@sleep follows the dl@s block, which comes right after this one.
    if (w.r.need_dl_s != 1) Write_e_sleep(w);
  } else {
    const std::string status = w.Reg("STATUS");
    const std::string option = std::to_string(w.Address_of("OPTION_REG") & 127);
    w.Code_at("sn@ze", "bsf " + status + ",5");
    w.Code("iorlw 248");
    w.Code("andwf " + option + ",f");
    w.Code("andlw 15");
    w.Code("iorwf " + option + ",f");
    w.Code("clrwdt");
    w.Code("sleep");
    w.Code("movlw 15");
    w.Code("iorwf " + option + ",f");
    w.Code("goto i@nt");
  }
  w.Request(&R::need_i_nt);
}

// SLEEP n: PP3H:W seconds, slept as whole watchdog periods of 2.304 seconds.
void Write_dl_s(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), status = w.Reg("STATUS");
  w.Code_at("dl@s", "clrf " + w.Reg("PP3H"));
  w.Code_at("dl@sw", "movwf " + w.Reg("PP3"));
  w.Code("movlw 28");
  w.Code("movwf " + w.Reg("PP1"));
  w.Code("movlw 111");
  w.Code("movwf " + w.Reg("PP1H"));
  w.Code("call m@py");
  if (w.core12) {
    w.Code("movfw " + w.Reg("OPTION_REG"));
    w.Code("iorlw 15");
    w.Code("option");
    w.Code("call e@sleep");
    w.Code("movlw 255");
    w.Code("addwf " + pp0 + ",f");
    w.Code("btfss " + status + ",0");
    w.Code("addwf " + pp0h + ",f");
    w.Code("btfsc " + status + ",0");
    w.Code("goto $ - 9");
    w.Code("goto i@nt");
    Write_e_sleep(w);
  } else {
    const std::string option = std::to_string(w.Address_of("OPTION_REG") & 127);
    w.Code("movlw 15");
    w.Code("bsf " + status + ",5");
    w.Code("iorwf " + option + ",f");
    w.Code("bcf " + status + ",5");
    w.Code("movlw 255");
    w.Code("clrwdt");
    w.Code("sleep");
    w.Code("addwf " + pp0 + ",f");
    w.Code("skpc");
    w.Code("addwf " + pp0h + ",f");
    w.Code("skpnc");
    w.Code("goto $ - 6");
    w.Code("goto i@nt");
  }
  w.Request(&R::need_i_nt);
  w.Request(&R::need_m_py);
}

// CLEAR: 12-bit W = the first address, cleared to the end of its 16-register block;
// 14-bit FSR = the first address, W = the count (cl@rh for banks 2 and 3).
void Write_cl_r(LibraryWriter& w) {
  const std::string fsr = w.Reg("FSR"), indf = w.Reg("INDF");
  if (w.core12) {
    w.Code_at("cl@r", "movwf " + fsr);
    w.Code("clrf " + indf);
    w.Code("incf " + fsr + ",f");
    w.Code("btfsc " + fsr + ",4");
    w.Code("goto $ - 3");
    w.Code("goto i@nt");
  } else {
    if (w.c.device.ram_banks > 2) w.Code_at("cl@rh", "bsf " + w.Reg("STATUS") + ",7");
    if (w.c.directives.watchdog_enabled) w.Code("clrwdt");
    w.Code_at("cl@r", "clrf " + indf);
    w.Code("incf " + fsr + ",f");
    w.Code("addlw 255");
    w.Code("skpz");
    w.Code("goto $ - 4");
    w.Code("goto i@nt");
  }
  w.Request(&R::need_i_nt);
}
