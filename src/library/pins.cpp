// Pin decoding and the pin routines (HIGH, LOW, TOGGLE, INPUT, OUTPUT and the decoded pins
// of the timing and bus commands), and the common exit i@nt.
// Pin code in W: bits 0 to 2 the bit number, bit 3 set for PORTA, clear for PORTB (GPIO on
// single-port devices). The plain entries take FSR = the port and W = the bit mask.
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

// 12-bit: the TRIS bits live in RAM shadows that "tris" writes to the hardware. `op` is
// iorwf (input: set the bit) or andwf (output: clear it with the inverted mask).
void Port_path(LibraryWriter& w, const std::string& label, const char* op, const std::string& port,
               const std::string& tris, bool jump_to_exit) {
  w.Code_at(label, std::string(op) + " " + w.Reg(tris) + ",w");
  w.Code("movwf " + w.Reg(tris));
  w.Code("tris " + w.Reg(port));
  if (jump_to_exit) w.Code("goto i@nt");
}

}  // namespace

void Write_p_gen(LibraryWriter& w) {
  w.Code_at("p@gen", "call c@pin");
  w.Code("movwf " + w.Reg("GENH"));
  w.Code("movfw " + w.Reg("FSR"));
  w.Code("movwf " + w.Reg("GEN"));
  w.Code(Return(w));
  w.Request(&R::need_c_pin);
}

void Write_p_gen2(LibraryWriter& w) {
  w.Code_at("p@gen2", "call c@pin");
  w.Code("movwf " + w.Reg(w.core12 ? "PP2H" : "GEN2H"));
  w.Code("movfw " + w.Reg("FSR"));
  w.Code("movwf " + w.Reg(w.core12 ? "PP2" : "GEN2"));
  w.Code(Return(w));
  w.Request(&R::need_c_pin);
}

void Write_t_gl(LibraryWriter& w) {
  w.Code_at("t@gl", "call c@pin");
  w.Code("xorwf " + w.Reg("INDF") + ",f");
  w.Code("goto out@t");
  w.Request(&R::need_c_pin);
  w.Request(&R::need_out_t);
}

// FSR := the port of the pin code in W, then into c@bt for the mask. Pin codes 8 to 15
// (bit 3) take the device's high port, the same port that constant pin numbers 8 to 15
// name: PORTA on two-port devices, PORTC on devices with three or more. The port
// registers are written by address; a device without a high port takes every pin code
// as its low port.
void Write_c_pin(LibraryWriter& w) {
  const std::string pp4 = w.Reg("PP4");
  const auto& dev = w.c.device;
  const std::string& high_port = dev.porthi_name;
  const bool has_high = high_port != dev.portlo_name && w.Known(high_port) && (high_port != "PORTA" || w.porta);
  w.Code_at("c@pin", "movwf " + pp4);
  w.Code("movlw " + w.Reg("PORTB"));
  if (has_high) {
    w.Code("btfsc " + pp4 + ",3");
    w.Code("movlw " + w.Reg(high_port));
  }
  w.Code("movwf " + w.Reg("FSR"));
  w.Request(&R::need_c_bt);
}

// W := 1 shifted left by the low 3 bits of PP4, from a table.
void Write_c_bt(LibraryWriter& w) {
  const std::string pp4 = w.Reg("PP4");
  const std::string pcl = w.Reg("PCL");
  if (w.core12) {
    // The 12-bit library lies in the first 256 words, where a write to PCL lands with the
    // page bits cleared.
    w.Code_at("c@bt", "clrf " + w.Reg("STATUS"));
    w.Code("movfw " + pp4);
    w.Code("andlw 7");
    w.Code("addwf " + pcl + ",f");
  } else {
    // The table may lie across a 256-word boundary: the jump carries into PCLATH.
    const std::string pclath = w.Reg("PCLATH");
    w.Code_at("c@bt", "movlw high c@tbl");
    w.Code("movwf " + pclath);
    w.Code("movfw " + pp4);
    w.Code("andlw 7");
    w.Code("addlw low c@tbl");
    w.Code("skpnc");
    w.Code("incf " + pclath + ",f");
    w.Code("movwf " + pcl);
  }
  w.Code_at("c@tbl", "retlw 1");
  for (int mask = 2; mask <= 128; mask <<= 1) w.Code("retlw " + std::to_string(mask));
}

void Write_high_n(LibraryWriter& w) {
  w.Code_at("high@n", "call c@pin");
  w.Request(&R::need_c_pin);
  w.Request(&R::need_b_hi);
}

// The output latch is set before the pin becomes an output.
void Write_b_hi(LibraryWriter& w) {
  w.Code_at("b@hi", "iorwf " + w.Reg("INDF") + ",f");
  w.Code("goto out@t");
  w.Request(&R::need_o_bi);
  w.Request(&R::need_out_t);
}

void Write_low_n(LibraryWriter& w) {
  w.Code_at("low@n", "call c@pin");
  w.Request(&R::need_c_pin);
  w.Request(&R::need_b_lo);
}

void Write_b_lo(LibraryWriter& w) {
  w.Code_at("b@lo", "xorlw 255");
  w.Code("andwf " + w.Reg("INDF") + ",f");
  w.Code("goto o@bi");
  w.Request(&R::need_o_bi);
}

void Write_input(LibraryWriter& w) {
  w.Code_at("input", "call c@pin");
  w.Request(&R::need_c_pin);
  w.Request(&R::need_i_bi);
}

void Write_i_bi(LibraryWriter& w) {
  if (w.core12) {
    const std::string fsr = w.Reg("FSR");
    w.Text("i@bi");
    if (w.porta) {
      w.Code("btfss\t" + fsr + ",1");
      w.Code("goto in@a");
    }
    if (w.portc) {
      w.Code("btfss " + fsr + ",0");
      w.Code("goto in@b");
      w.Code("iorwf " + w.Reg("TRISC") + ",w");
      w.Code("movwf " + w.Reg("TRISC"));
      w.Code("tris " + w.Reg("PORTC"));
      w.Code("goto i@nt");
    }
    Port_path(w, "in@b", "iorwf", "PORTB", "TRISB", true);
    if (w.porta) Port_path(w, "in@a", "iorwf", "PORTA", "TRISA", true);
  } else {
    // FSR bit 7 turns the port's address into its TRIS register's.
    w.Code_at("i@bi", "bsf " + w.Reg("FSR") + ",7");
    w.Code("iorwf " + w.Reg("INDF") + ",f");
    w.Code("goto i@nt");
  }
  w.Request(&R::need_i_nt);
}

void Write_output(LibraryWriter& w) {
  w.Code_at("output", "call c@pin");
  w.Request(&R::need_c_pin);
  w.Request(&R::need_out_t);
}

void Write_out_t(LibraryWriter& w) {
  w.Code_at("out@t", "xorlw 255");
  w.Request(&R::need_o_bi);
}

// Clears the TRIS bit (W = the inverted mask) and runs into i@nt.
void Write_o_bi(LibraryWriter& w) {
  if (w.core12) {
    const std::string fsr = w.Reg("FSR");
    w.Text("o@bi");
    if (w.porta) {
      w.Code("btfss " + fsr + ",1");
      w.Code("goto out@a");
    }
    if (w.portc) {
      w.Code("btfss " + fsr + ",0");
      w.Code("goto out@b");
      w.Code("andwf " + w.Reg("TRISC") + ",w");
      w.Code("movwf " + w.Reg("TRISC"));
      w.Code("tris " + w.Reg("PORTC"));
      w.Code("goto i@nt");
    }
    Port_path(w, "out@b", "andwf", "PORTB", "TRISB", w.porta);
    if (w.porta) Port_path(w, "out@a", "andwf", "PORTA", "TRISA", false);
  } else {
    w.Code_at("o@bi", "bsf " + w.Reg("FSR") + ",7");
    w.Code("andwf " + w.Reg("INDF") + ",f");
  }
  w.Request(&R::need_i_nt);
}

// The common exit: RAM bank 0 for direct and indirect access, the watchdog cleared when it
// is in use, and the return (12-bit: W = 0, flags kept; 14-bit: W and the flags kept).
void Write_i_nt(LibraryWriter& w) {
  const char* pad = w.c.directives.watchdog_enabled ? "clrwdt" : "nop";
  if (w.core12) {
    const std::string fsr = w.Reg("FSR");
    w.Code_at("i@nt", "bcf " + fsr + ",6");
    w.Code("bcf " + fsr + ",5");
    w.Code(pad);
    w.Code("retlw 0");
  } else {
    const std::string status = w.Reg("STATUS");
    w.Code_at("i@nt", "bcf " + status + ",7");
    w.Code("bcf " + status + ",5");
    w.Code("bcf " + status + ",6");
    w.Code(pad);
    w.Code("return");
  }
}
