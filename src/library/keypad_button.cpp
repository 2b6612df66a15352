// The push button (but@n) and the 4 x 4 keypad (inkey) of both cores.
#include <algorithm>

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

// 14-bit: the key number 0 to 15 (4 x row + column) in W and PP2, 16 for no key. The rows
// are bits 0 to 3 of the keypad port, driven low one at a time; the columns are bits 4 to 7,
// read as inputs with pull-ups. Each row settles for 10 microseconds before the columns are
// read; a key counts only when a second scan 10 milliseconds later finds the same key.
void Write_inkey(LibraryWriter& w) {
  if (w.core12) {
    if (!w.dry) w.faults.push_back("\tThe keypad routine (INKEY) is not supported on 12-bit core devices.");
    return;
  }
  const std::string& port = w.c.settings.keypad_port;
  // The key counter PP2 keeps clear of the expression compiler's intermediates (PP7 on).
  const std::string status = w.Reg("STATUS"), key = w.Reg("PP2"), gen = w.Reg("GEN"), genh = w.Reg("GENH");
  const std::string bank1 = "bsf " + status + ",5", bank0 = "bcf " + status + ",5";
  w.Code_at("inkey", bank1);
  w.Code("movlw 240");
  w.Code("movwf " + port);
  if (port == "PORTB") w.Code("bcf " + std::to_string(w.Address_of("OPTION_REG") & 127) + ",7");
  w.Code(bank0);
  w.Code("call ik@scan");
  w.Code("movlw 16");
  w.Code("xorwf " + key + ",w");
  w.Code("btfsc " + status + ",2");
  w.Code("goto ik@end");
  w.Code("movfw " + key);
  w.Code("movwf " + genh);
  w.Code("movlw 10");
  w.Code("call dl@ms");
  w.Code("call ik@scan");
  w.Code("movfw " + genh);
  w.Code("xorwf " + key + ",w");
  w.Code("movlw 16");
  w.Code("btfss " + status + ",2");
  w.Code("movwf " + key);
  w.Code_at("ik@end", "movfw " + key);
  w.Code("goto i@nt");
  // One scan of the four rows; the carry set when a key was found.
  w.Code_at("ik@scan", "clrf " + key);
  const char* rows[] = {"14", "13", "11", "7"};
  for (int i = 0; i < 4; ++i) {
    w.Code(std::string("movlw ") + rows[i]);
    w.Code("call Scan@row");
    if (i < 3) {
      w.Code("btfsc " + status + ",0");
      w.Code("return");
    }
  }
  w.Code("return");
  // W = the row pattern. Adds the columns passed to PP7; the carry set at a key.
  const std::int64_t cycles = (10 * std::max<std::int64_t>(w.c.xtal_mhz, 1) + 3) / 4;
  const std::int64_t passes = std::clamp<std::int64_t>(cycles / 3, 1, 255);
  if (w.c.directives.watchdog_enabled) {
    w.Code_at("Scan@row", "clrwdt");
    w.Code("movwf " + port);
  } else {
    w.Code_at("Scan@row", "movwf " + port);
  }
  w.Code("movlw " + std::to_string(passes));
  w.Code("movwf " + gen);
  w.Code("decfsz " + gen + ",f");
  w.Code("goto $ - 1");
  w.Code("bsf " + status + ",0");
  for (int column = 4; column <= 7; ++column) {
    w.Code("btfss " + port + "," + std::to_string(column));
    w.Code("return");
    w.Code("incf " + key + ",f");
  }
  w.Code("bcf " + status + ",0");
  w.Code("return");
  for (int pin = 0; pin < 8; ++pin) Make_pin_digital(w, port, pin);
  w.Request(&R::need_dl_ms);
  w.Request(&R::need_i_nt);
}
