// The push button (but@n) and the 4 x 4 keypad (inkey) of both cores.
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

// The skip instructions, by address on both cores.
struct Flags {
  std::string skip_if_zero, skip_if_not_zero;   // btfss/btfsc STATUS,2
  std::string clear_carry, set_carry;
};

Flags Flags_of(LibraryWriter& w) {
  const std::string status = w.Reg("STATUS");
  return {"btfss " + status + ",2", "btfsc " + status + ",2", "bcf " + status + ",0", "bsf " + status + ",0"};
}

}  // namespace

// W = the workspace value, GEN/GENH = the pin, and the down state, delay, rate and target in
// their core's registers. Carry set: report the button in the target state. The new
// workspace value: 14-bit in W, 12-bit in PP0.
//
// The 12-bit core keeps two return addresses: the debounce wait calls dl@us directly, one
// millisecond at a time, so that nothing nests deeper than but@n and one routine.
void Write_but_n(LibraryWriter& w) {
  const bool core12 = w.core12;
  const Flags f = Flags_of(w);
  const std::string gen = w.Reg("GEN"), genh = w.Reg("GENH"), fsr = w.Reg("FSR"), indf = w.Reg("INDF");
  const std::string work = w.Reg(core12 ? "PP0" : "PP2");
  const std::string down = w.Reg(core12 ? "PP3" : "PP6");
  const std::string delay = w.Reg(core12 ? "PP2" : "PP5");
  const std::string rate = w.Reg(core12 ? "PP2H" : "PP5H");
  const std::string target = w.Reg(core12 ? "PP3H" : "PP6H");
  const std::int32_t debounce = w.c.settings.button_delay & 255;
  w.Code_at("but@n", "movwf " + work);
  // The pin becomes an input.
  w.Code("movfw " + gen);
  w.Code("movwf " + fsr);
  w.Code("movfw " + genh);
  if (core12) {
    w.Code("call i@bi");
    w.Request(&R::need_i_bi);
  } else {
    w.Code("bsf " + fsr + ",7");
    w.Code("iorwf " + indf + ",f");
    w.Code("bcf " + fsr + ",7");
  }
  // W nonzero when the pin is at its down level.
  w.Code("movfw " + genh);
  w.Code("andwf " + indf + ",w");
  w.Code("btfss " + down + ",0");
  w.Code("xorwf " + genh + ",w");
  w.Code(f.skip_if_not_zero);
  w.Code("goto bt@e");
  w.Code("movf " + work + ",f");
  w.Code(f.skip_if_zero);
  w.Code("goto bt@nz");
  // First detection: 255 without a delay (no repeat), else the debounce wait and the delay.
  w.Code("movf " + delay + ",f");
  w.Code(f.skip_if_not_zero);
  w.Code("goto bt@255t");
  if (debounce > 0) {
    w.Code("movlw " + std::to_string(debounce));
    if (core12) {
      w.Code("movwf " + gen);
      for (int i = 0; i < 4; ++i) {
        if (i == 0) {
          w.Code_at("bt@ms", "movlw 250");
        } else {
          w.Code("movlw 250");
        }
        w.Code("call dl@us");
      }
      w.Code("decfsz " + gen + ",f");
      w.Code("goto bt@ms");
      w.Request(&R::need_dl_us);
    } else {
      w.Code("call dl@ms");
      w.Request(&R::need_dl_ms);
    }
  }
  w.Code("movfw " + delay);
  w.Code("goto bt@t");
  w.Code_at("bt@255t", "movlw 255");
  w.Code("goto bt@t");
  // Held: 255 stays (no repeat), 1 reports and reloads the rate, others count down.
  w.Code_at("bt@nz", "incf " + work + ",w");
  w.Code(f.skip_if_not_zero);
  w.Code("goto bt@k255");
  w.Code("decf " + work + ",w");
  w.Code(f.skip_if_zero);
  w.Code("goto bt@e");
  w.Code("movfw " + rate);
  w.Code("goto bt@t");
  w.Code_at("bt@k255", "movlw 255");
  // Not reported: carry = NOT target; reported: carry = target.
  w.Code_at("bt@e", f.clear_carry);
  w.Code("btfss " + target + ",0");
  w.Code(f.set_carry);
  w.Code("goto bt@x");
  w.Code_at("bt@t", f.clear_carry);
  w.Code("btfsc " + target + ",0");
  w.Code(f.set_carry);
  if (core12) {
    w.Code_at("bt@x", "movwf " + work);
    w.Code("goto i@nt");
  } else {
    w.Code_at("bt@x", "goto i@nt");
  }
  w.Request(&R::need_i_nt);
}
