// The character LCD (HD44780 controller) on port pins, 4-bit or 8-bit: the byte driver
// print (both cores), the 14-bit clear and cursor routines lcd@cls, lcd@cur and lcd@crs,
// and the 12-bit decimal printer pr@dec.
//
// print: W = a character; 254 makes the next byte a command. The first call after reset
// initialises the display (BPF bit 1 then stays set). BPF bit 0 marks a command, and in
// the 4-bit transfer loop the second nibble still to come. Waits stand in for the busy
// flag: 16 ms (12-bit 15 ms) at power-on, 5 ms and 100 us after the first two start-up
// writes, 1.5 ms after clear and home (12-bit: 2 ms after every command), 50 us otherwise.
// 14-bit print returns with W as it was given, so that a repeated character is sent again
// without a reload.
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

std::string Pin(const std::string& port, std::int32_t pin) { return port + "," + std::to_string(pin); }

struct LcdPins {
  std::string en, rs, data_port;
  bool eight_bit;
  bool low_half;   // 4-bit on data bits 0-3
};

LcdPins Pins_of(const LibraryWriter& w) {
  const Settings& s = w.c.settings;
  return {Pin(s.lcd_enport, s.lcd_enpin), Pin(s.lcd_rsport, s.lcd_rspin), s.lcd_dtport, s.lcd_interface >= 5,
          s.lcd_dtpin == 0};
}

// Pins that share a line with another, or 4 data bits that are not a half of the port,
// make the display unusable: refused.
void Check_pins(LibraryWriter& w) {
  if (w.dry) return;
  const Settings& s = w.c.settings;
  auto data_bit = [&](const std::string& port, std::int32_t pin) {
    if (port != s.lcd_dtport) return false;
    if (s.lcd_interface >= 5) return true;
    return s.lcd_dtpin == 0 ? pin < 4 : pin >= 4;
  };
  std::string clash;
  if (s.lcd_rsport == s.lcd_enport && s.lcd_rspin == s.lcd_enpin) clash = "LCD_RSPIN and LCD_ENPIN are the same pin";
  if (data_bit(s.lcd_rsport, s.lcd_rspin)) clash = "LCD_RSPIN is one of the LCD data pins";
  if (data_bit(s.lcd_enport, s.lcd_enpin)) clash = "LCD_ENPIN is one of the LCD data pins";
  if (!clash.empty()) w.faults.push_back("\t" + clash + ": the LCD needs separate data, RS and EN pins.");
  // 4 data bits are the low or the high half of the port.
  if (s.lcd_interface < 5 && s.lcd_dtpin != 0 && s.lcd_dtpin != 4) {
    w.faults.push_back("\tLCD_DTPIN " + s.lcd_dtport + "." + std::to_string(s.lcd_dtpin) +
                       ": a 4-bit LCD takes bits 0-3 (.0) or bits 4-7 (.4) of its data port.");
  }
}

void Lcd_equates(LibraryWriter& w) {
  const Settings& s = w.c.settings;
  w.Text("LCD_DTPORT = " + s.lcd_dtport);
  w.Text("LCD_DTPIN = " + std::to_string(s.lcd_dtpin));
  w.Text("LCD_RSPORT = " + s.lcd_rsport);
  w.Text("LCD_RSPIN = " + std::to_string(s.lcd_rspin));
  w.Text("LCD_ENPORT = " + s.lcd_enport);
  w.Text("LCD_ENPIN = " + std::to_string(s.lcd_enpin));
  w.Text("LCD_INTERFACE = " + std::to_string(s.lcd_interface));
  w.Text("LCD_LINES = " + std::to_string(s.lcd_lines));
}

std::int32_t Function_set(const LibraryWriter& w) {
  const Settings& s = w.c.settings;
  const std::int32_t base = s.lcd_interface >= 5 ? 48 : 32;
  return s.lcd_lines > 1 ? base + 8 : base;
}

// PP0H:W microseconds through dlus@w.
void Wait_us(LibraryWriter& w, std::int32_t us, const char* how = "call") {
  w.Code("movlw " + std::to_string(us >> 8));
  w.Code("movwf " + w.Reg("PP0H"));
  w.Code("movlw " + std::to_string(us & 255));
  w.Code(std::string(how) + " dlus@w");
}

// The start-up sequence of the controller: three 8-bit function sets, the switch to
// 4 bits, then function set, display on and entry mode. `single` sends PP3 as one
// transfer, `command` W as a command.
void Initialise(LibraryWriter& w, std::int32_t power_on_us, const std::string& single, const std::string& command) {
  const std::string pp3 = w.Reg("PP3");
  Wait_us(w, power_on_us);
  w.Code("movlw 51");
  w.Code("movwf " + pp3);
  w.Code("call " + single);
  Wait_us(w, 5000);
  w.Code("call " + single);
  w.Code("movlw 100");
  w.Code("call dl@us");
  w.Code("call " + single);
  w.Code("movlw 100");
  w.Code("call dl@us");
  if (!Pins_of(w).eight_bit) {
    w.Code("movlw 34");
    w.Code("movwf " + pp3);
    w.Code("call " + single);
  }
  for (std::int32_t value : {Function_set(w), 12, 6}) {
    w.Code("movlw " + std::to_string(value));
    w.Code("call " + command);
  }
  w.Code("bsf " + w.Reg("BPF") + ",1");
}

// The byte (PP3H) into PP3 at `stored`; on the first call (BPF bit 1 clear) the display is
// initialised before it, and the byte is taken as a command at `command`.
void Initialise_once(LibraryWriter& w, std::int32_t power_on_us, const std::string& loop, const std::string& command,
                     const std::string& stored) {
  const std::string pp3h = w.Reg("PP3H"), bpf = w.Reg("BPF");
  w.Code("movfw " + pp3h);
  w.Code("btfsc " + bpf + ",1");
  w.Code("goto " + stored);
  Initialise(w, power_on_us, loop, command);
  w.Code("movfw " + pp3h);
  w.Code("goto " + stored);
  w.Code_at(command, "bsf " + bpf + ",0");
  w.Code_at(stored, "movwf " + w.Reg("PP3"));
}

// One byte in PP3 to the data pins, EN pulsed; 4-bit: high nibble first while BPF bit 0 is
// set at `loop` + 1, a single nibble from `loop`. `pad`: an extra cycle of EN high.
void Transfer(LibraryWriter& w, const std::string& loop, bool pad) {
  const LcdPins p = Pins_of(w);
  const std::string pp3 = w.Reg("PP3"), bpf = w.Reg("BPF");
  const char* pad_text = w.c.directives.watchdog_enabled ? "clrwdt" : "nop";
  if (p.eight_bit) {
    w.Code_at(loop, "movfw " + pp3);
    w.Code("bsf " + p.en);
    w.Code("movwf " + p.data_port);
    if (pad) w.Code(pad_text);
    w.Code("bcf " + bpf + ",0");
    w.Code("bcf " + p.en);
    return;
  }
  if (p.low_half) w.Code("swapf " + pp3 + ",f");
  w.Code("goto $ + 2");
  w.Code_at(loop, "bcf " + bpf + ",0");
  w.Code("bsf " + p.en);
  w.Code(p.low_half ? "movlw 240" : "movlw 15");
  w.Code("andwf " + p.data_port + ",f");
  w.Code("movfw " + pp3);
  w.Code(p.low_half ? "andlw 15" : "andlw 240");
  w.Code("iorwf " + p.data_port + ",f");
  w.Code("bcf " + p.en);
  w.Code("swapf " + pp3 + ",f");
  w.Code("btfsc " + bpf + ",0");
  w.Code("goto " + loop);
}

void Write_print_14(LibraryWriter& w) {
  const LcdPins p = Pins_of(w);
  const std::string pp3h = w.Reg("PP3H"), bpf = w.Reg("BPF"), status = w.Reg("STATUS");
  Check_pins(w);
  Lcd_equates(w);
  w.Code_at("print", "movwf " + pp3h);
  w.Code("bcf " + p.en);
  w.Code("bcf " + p.rs);
  w.Code("bsf " + status + ",5");
  w.Code("bcf " + p.en);
  w.Code("bcf " + p.rs);
  if (p.eight_bit) {
    w.Code("clrf " + p.data_port);
  } else {
    w.Code(p.low_half ? "movlw 240" : "movlw 15");
    w.Code("andwf " + p.data_port + ",f");
  }
  w.Code("bcf " + status + ",5");
  Initialise_once(w, 16000, "pr@lp", "prt@c", "prt@1");
  w.Code("btfss " + bpf + ",0");
  w.Code("goto prt@ch");
  // A command: clear and home (0 to 3) take the long wait.
  w.Code("bcf " + p.rs);
  w.Code("addlw 252");
  w.Code("skpnc");
  w.Code("goto prt@s");
  w.Code("call prt@s");
  Wait_us(w, 1500);
  w.Code("goto pr@ex");
  w.Code_at("prt@ch", "bsf " + bpf + ",0");
  w.Code("xorlw 254");
  w.Code("skpnz");
  w.Code("goto pr@ex");
  w.Code("bsf " + p.rs);
  w.Text("prt@s");
  Transfer(w, "pr@lp", w.c.xtal_mhz > 12);
  w.Code("movlw 50");
  w.Code("call dl@us");
  w.Code_at("pr@ex", "movfw " + pp3h);
  if (w.r.need_sro_t) w.Code("setc");
  w.Code("goto i@nt");
  w.bpf_clear_needed = true;
  w.Request(&R::need_ch_snd);
  w.Request(&R::need_i_nt);
  w.Request(&R::need_dl_us);
}

// 12-bit: print (W), printd (W, inside pr@dec), printb (the character in PP3H). After a
// command 2 ms; after a character 50 us, then pr@dec's next digit when GPR bit 5 is set.
void Write_print_12(LibraryWriter& w) {
  const LcdPins p = Pins_of(w);
  const std::string pp3h = w.Reg("PP3H"), bpf = w.Reg("BPF"), status = w.Reg("STATUS");
  const bool decimal = w.r.need_pr_dec != 0;
  Check_pins(w);
  Lcd_equates(w);
  if (decimal) {
    w.Code_at("print", "bcf " + w.Reg("GPR") + ",5");
    w.Code_at("printd", "movwf " + pp3h);
  } else {
    w.Code_at("print", "movwf " + pp3h);
  }
  w.Code_at("printb", "bcf " + p.en);
  w.Code("bcf " + p.rs);
  w.Code_words("\ttris_num_bit 0," + p.en, 3);
  w.Code_words("\ttris_num_bit 0," + p.rs, 3);
  if (p.eight_bit) {
    w.Code_words("\ttris_num_byte 0," + p.data_port, 3);
  } else {
    w.Code_words("\ttris_byte_wreg " + p.data_port, 1);
    w.Code(p.low_half ? "andlw 240" : "andlw 15");
    w.Code_words("\ttris_wreg_byte " + p.data_port, 2);
  }
  Initialise_once(w, 15000, "lcd@l", "lcd@cm", "lcd@1");
  w.Code("bcf " + p.rs);
  w.Code("btfsc " + bpf + ",0");
  w.Code("goto lcd@tx");
  w.Code_at("lcd@ch", "bsf " + bpf + ",0");
  w.Code("xorlw 254");
  w.Code("btfsc " + status + ",2");
  w.Code("goto i@nt");
  w.Code("bsf " + p.rs);
  w.Text("lcd@tx");
  Transfer(w, "lcd@l", w.c.xtal_mhz > 16);
  w.Code("btfsc " + p.rs);
  w.Code("goto $ + 5");
  Wait_us(w, 2000, "goto");
  w.Code("movlw 50");
  if (decimal) {
    w.Code("btfss " + w.Reg("GPR") + ",5");
    w.Code("goto dl@us");
    w.Code("call dl@us");
    w.Code("goto pr@g");
  } else {
    w.Code("goto dl@us");
  }
  w.bpf_clear_needed = true;
  w.Request(&R::need_i_nt);
  w.Request(&R::need_dl_us);
}

}  // namespace

void Write_print(LibraryWriter& w) {
  if (w.core12) {
    Write_print_12(w);
  } else {
    Write_print_14(w);
  }
}

// lcd@cls selects the LCD; cls sends 254, 1 on the selected channel and waits 30 ms.
void Write_lcd_cls(LibraryWriter& w) {
  const std::string bpfh = w.Reg("BPFH");
  w.Code_at("lcd@cls", "movlw 128");
  w.Code("movwf " + bpfh);
  w.Code_at("cls", "movlw 254");
  w.Code("call ch@snd");
  w.Code("movlw 1");
  w.Code("call ch@snd");
  Wait_us(w, 30000, "goto");
  w.bpf_clear_needed = true;
  w.Request(&R::need_ch_snd);
  w.Request(&R::need_dl_us);
}

namespace {

// `select` selects the LCD (BPFH bit 7 alone) and runs on into `entry`, which keeps W in PP5.
void Select_lcd_into(LibraryWriter& w, const std::string& select, const std::string& entry) {
  const std::string bpfh = w.Reg("BPFH");
  w.Code_at(select, "clrf " + bpfh);
  w.Code("bsf " + bpfh + ",7");
  w.Code_at(entry, "movwf " + w.Reg("PP5"));
}

// The cursor command through ch@snd: 254, then the display address in PP5.
void Send_cursor_address(LibraryWriter& w) {
  w.Code("movlw 254");
  w.Code("call ch@snd");
  w.Code("movfw " + w.Reg("PP5"));
  w.Code("goto ch@snd");
  w.bpf_clear_needed = true;
  w.Request(&R::need_ch_snd);
}

}  // namespace

// lcd@cur selects the LCD; cursor: GEN = the line (1 to LCD_LINES), W = the column (1 up;
// 0 counts as 1). A line outside the display sends nothing. Line bases: 128 and 192, and
// on a 4-line display 128 and 192 plus its width for lines 3 and 4. The address keeps
// bit 7 set, so whatever the column it stays a cursor command.
void Write_lcd_cur(LibraryWriter& w) {
  const std::string gen = w.Reg("GEN"), pp5 = w.Reg("PP5");
  const Settings& s = w.c.settings;
  Select_lcd_into(w, "lcd@cur", "cursor");
  w.Code("movf " + pp5 + ",f");
  w.Code("skpz");
  w.Code("decf " + pp5 + ",f");
  w.Code("movf " + gen + ",w");
  w.Code("skpnz");
  w.Code("goto i@nt");
  w.Code("sublw " + std::to_string(s.lcd_lines));
  w.Code("skpc");
  w.Code("goto i@nt");
  w.Code("decf " + gen + ",f");
  w.Code("movlw 128");
  w.Code("btfsc " + gen + ",0");
  w.Code("movlw 192");
  if (s.lcd_lines > 2) {
    w.Code("btfsc " + gen + ",1");
    w.Code("addlw " + std::to_string(s.lcd_columns));
  }
  w.Code("addwf " + pp5 + ",f");
  w.Code("bsf " + pp5 + ",7");
  Send_cursor_address(w);
  w.Request(&R::need_i_nt);
}

// lcd@crs selects the LCD; curs@: W = a display address, sent after 254.
void Write_lcd_crs(LibraryWriter& w) {
  Select_lcd_into(w, "lcd@crs", "curs@");
  Send_cursor_address(w);
}
