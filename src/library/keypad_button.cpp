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

// 12-bit: waits W milliseconds (1 to 255), counting them in `counter`. The wait calls dl@us
// itself, a quarter millisecond at a time, so that it nests only one routine below its caller.
void Wait_ms_12(LibraryWriter& w, const std::string& label, const std::string& counter) {
  w.Code("movwf " + counter);
  for (int i = 0; i < 4; ++i) {
    if (i == 0) {
      w.Code_at(label, "movlw 250");
    } else {
      w.Code("movlw 250");
    }
    w.Code("call dl@us");
  }
  w.Code("decfsz " + counter + ",f");
  w.Code("goto " + label);
  w.Request(&R::need_dl_us);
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
      Wait_ms_12(w, "bt@ms", gen);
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

namespace {

// The row scan: W = the row pattern (the row driven low). Each row settles for 10
// microseconds (counted down in `counter`) before the columns are read; the columns passed
// are added to `key`, and the carry is set when a column reads low (a key), clear after the
// fourth column.
void Write_scan_row(LibraryWriter& w, const std::string& label, const std::string& key, const std::string& counter) {
  const std::string& port = w.c.settings.keypad_port;
  const std::string status = w.Reg("STATUS");
  const std::int64_t cycles = (10 * std::max<std::int64_t>(w.c.xtal_mhz, 1) + 3) / 4;
  const std::int64_t passes = std::clamp<std::int64_t>(cycles / 3, 1, 255);
  if (w.c.directives.watchdog_enabled) {
    w.Code_at(label, "clrwdt");
    w.Code("movwf " + port);
  } else {
    w.Code_at(label, "movwf " + port);
  }
  w.Code("movlw " + std::to_string(passes));
  w.Code("movwf " + counter);
  w.Code("decfsz " + counter + ",f");
  w.Code("goto $ - 1");
  w.Code("bsf " + status + ",0");
  for (int column = 4; column <= 7; ++column) {
    w.Code("btfss " + port + "," + std::to_string(column));
    w.Code(Return(w));
    w.Code("incf " + key + ",f");
  }
  w.Code("bcf " + status + ",0");
  w.Code(Return(w));
}

// The four rows in turn, bit 0 low first; `found` follows the row that finds a key, and
// after the last row the carry tells.
void Write_row_scans(LibraryWriter& w, const std::string& scan, const std::string& found) {
  const char* rows[] = {"14", "13", "11", "7"};
  for (int i = 0; i < 4; ++i) {
    w.Code(std::string("movlw ") + rows[i]);
    w.Code("call " + scan);
    if (i < 3) {
      w.Code("btfsc " + w.Reg("STATUS") + ",0");
      w.Code(found);
    }
  }
}

// A line with a label of its own, or without one when `label` is empty.
void Code_labelled(LibraryWriter& w, const std::string& label, const std::string& text) {
  if (label.empty()) {
    w.Code(text);
  } else {
    w.Code_at(label, text);
  }
}

// After the first scan: no key (16 in `key`) goes to `no_key`.
void Write_no_key_exit(LibraryWriter& w, const std::string& label, const std::string& key,
                       const std::string& no_key) {
  Code_labelled(w, label, "movlw 16");
  w.Code("xorwf " + key + ",w");
  w.Code("btfsc " + w.Reg("STATUS") + ",2");
  w.Code("goto " + no_key);
}

// After the second scan: a key other than the first scan's (in `first`) becomes 16, a bounce.
void Write_same_key_test(LibraryWriter& w, const std::string& label, const std::string& key,
                         const std::string& first) {
  Code_labelled(w, label, "movfw " + first);
  w.Code("xorwf " + key + ",w");
  w.Code("movlw 16");
  w.Code("btfss " + w.Reg("STATUS") + ",2");
  w.Code("movwf " + key);
}

// 12-bit: the key number in PP0. The stack keeps two return addresses, so that inkey calls
// only routines that call nothing: the two scans are one loop in inkey itself, and the wait
// between them calls dl@us directly. GENH holds the first scan's key (255 before it).
void Write_inkey_12(LibraryWriter& w) {
  const std::string& port = w.c.settings.keypad_port;
  const std::string status = w.Reg("STATUS"), key = w.Reg("PP0"), gen = w.Reg("GEN"), genh = w.Reg("GENH");
  w.Code_words("inkey\ttris_num_byte 240," + port, 3);
  w.Code("movlw 255");
  w.Code("movwf " + genh);
  w.Code_at("ik@scan", "clrf " + key);
  Write_row_scans(w, "scan@row", "goto ik@got");
  // No key: 16 at once. A first key: kept, and scanned again 10 milliseconds later.
  Write_no_key_exit(w, "ik@got", key, "i@nt");
  w.Code("incf " + genh + ",w");
  w.Code("btfss " + status + ",2");
  w.Code("goto ik@chk");
  w.Code("movfw " + key);
  w.Code("movwf " + genh);
  w.Code("movlw 10");
  Wait_ms_12(w, "ik@ms", gen);
  w.Code("goto ik@scan");
  Write_same_key_test(w, "ik@chk", key, genh);
  w.Code("goto i@nt");
  Write_scan_row(w, "scan@row", key, gen);
  w.Request(&R::need_i_nt);
}

}  // namespace

// 14-bit: the key number 0 to 15 (4 x row + column) in W and PP2, 16 for no key. The rows
// are bits 0 to 3 of the keypad port, driven low one at a time; the columns are bits 4 to 7,
// read as inputs with pull-ups. Each row settles for 10 microseconds before the columns are
// read; a key counts only when a second scan 10 milliseconds later finds the same key.
void Write_inkey(LibraryWriter& w) {
  if (w.core12) {
    Write_inkey_12(w);
    return;
  }
  const std::string& port = w.c.settings.keypad_port;
  // The key counter PP2 keeps clear of the expression compiler's intermediates (PP7 on); the
  // first scan's key and the settling count (PP3H, PP3) keep clear of GEN and GENH, which
  // hold the pin of a SEROUT or the line of a PRINT AT whose item reads the keypad.
  const std::string status = w.Reg("STATUS"), key = w.Reg("PP2"), first = w.Reg("PP3H");
  const std::string bank1 = "bsf " + status + ",5", bank0 = "bcf " + status + ",5";
  w.Code_at("inkey", bank1);
  w.Code("movlw 240");
  w.Code("movwf " + port);
  if (port == "PORTB") w.Code("bcf " + std::to_string(w.Address_of("OPTION_REG") & 127) + ",7");
  w.Code(bank0);
  w.Code("call ik@scan");
  Write_no_key_exit(w, "", key, "ik@end");
  w.Code("movfw " + key);
  w.Code("movwf " + first);
  w.Code("movlw 10");
  w.Code("call dl@ms");
  w.Code("call ik@scan");
  Write_same_key_test(w, "", key, first);
  w.Code_at("ik@end", "movfw " + key);
  w.Code("goto i@nt");
  // One scan of the four rows; the carry set when a key was found.
  w.Code_at("ik@scan", "clrf " + key);
  Write_row_scans(w, "Scan@row", "return");
  w.Code("return");
  Write_scan_row(w, "Scan@row", key, w.Reg("PP3"));
  for (int pin = 0; pin < 8; ++pin) Make_pin_digital(w, port, pin);
  w.Request(&R::need_dl_ms);
  w.Request(&R::need_i_nt);
}
