// The push of the 12-bit software GOSUB stack, the variable fetch of LOOKUPL/LOOKDOWNL,
// the computed jump of the 12-bit LOOKUP family and READ's data-table jump (14-bit).
#include "library/writer.h"

namespace {
using R = TLibraryRequests;
}

// Pushes the GOSUB site number in W: the byte at the address in S@STP := W, then
// S@STP + 1. The stack's four bytes S@ST .. S@ST3 must follow each other in RAM.
void Write_go_sub(LibraryWriter& w) {
  const char* stack[] = {"S@ST", "S@ST1", "S@ST2", "S@ST3"};
  if (w.dry) {
    for (const char* name : stack) w.Named(name);
  } else {
    const std::int32_t base = w.Address_of("S@ST");
    for (int i = 1; i < 4; ++i) {
      std::int32_t address = w.Address_of(stack[i]);
      if (base < 0 || address != base + i) {
        w.faults.push_back("\tThe GOSUB stack S@ST .. S@ST3 does not lie in four consecutive RAM bytes.");
        break;
      }
    }
  }
  const std::string pointer = w.Reg("S@STP");
  const std::string pp4 = w.Reg("PP4");
  w.Code_at("go@sub", "movwf " + pp4);
  w.Code("movfw " + pointer);
  w.Code("incf " + pointer + ",f");
  w.Code("movwf " + w.Reg("FSR"));
  w.Code("movfw " + pp4);
  w.Code("movwf " + w.Reg("INDF"));
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
}

// Lookup mode in W: 0 nothing to fetch; bit 7 set: a BIT variable, its bit number in bits 0
// to 2; otherwise bit 1 set: a WORD, clear: a BYTE. The variable's address is in PP0 (14-bit:
// its bit 8 in bit 0 of PP0H). The value is left in PP0:PP0H.
void Write_l_kl(LibraryWriter& w) {
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H"), pp4 = w.Reg("PP4");
  const std::string fsr = w.Reg("FSR"), indf = w.Reg("INDF"), status = w.Reg("STATUS");
  if (w.core12) {
    const std::string pp1 = w.Reg("PP1"), pp1h = w.Reg("PP1H");
    // FSR's bank bits go back to bank 0 after each indirect read.
    const bool banked = w.c.device.ram_banks > 1;
    w.Code_at("l@kl", "iorlw 0");
    w.Code("btfsc " + status + ",2");
    w.Code("goto i@nt");
    w.Code("movwf " + pp4);
    w.Code("movfw " + pp0);
    w.Code("movwf " + pp1);
    w.Code("clrf " + pp0);
    w.Code("clrf " + pp0h);
    w.Code("btfsc " + pp4 + ",7");
    w.Code(banked ? "goto $ + 13" : "goto $ + 11");
    w.Code("movwf " + fsr);
    w.Code("movfw " + indf);
    if (banked) w.Code("clrf " + fsr);
    w.Code("movwf " + pp0);
    w.Code("btfss " + pp4 + ",1");
    w.Code("goto i@nt");
    w.Code("incf " + pp1 + ",w");
    w.Code("movwf " + fsr);
    w.Code("movfw " + indf);
    if (banked) w.Code("clrf " + fsr);
    w.Code("movwf " + pp0h);
    w.Code("goto i@nt");
    w.Code("call c@bt");
    w.Code("movwf " + pp1h);
    w.Code("movfw " + pp1);
    w.Code("movwf " + fsr);
    w.Code("movfw " + indf);
    if (banked) w.Code("clrf " + fsr);
    w.Code("andwf " + pp1h + ",w");
    w.Code("btfss " + status + ",2");
    w.Code("incf " + pp0 + ",f");
    w.Code("goto i@nt");
  } else {
    // Every early way out goes to the final jump to i@nt, which also clears IRP again.
    w.Code_at("l@kl", "iorlw 0");
    w.Code("skpnz");
    w.Code("goto $ + 22");
    w.Code("movwf " + pp4);
    w.Code("movfw " + pp0);
    w.Code("movwf " + fsr);
    w.Code("btfsc " + pp0h + ",0");
    w.Code("bsf " + status + ",7");
    w.Code("clrf " + pp0h);
    w.Code("clrf " + pp0);
    w.Code("btfsc " + pp4 + ",7");
    w.Code("goto $ + 9");
    w.Code("movfw " + indf);
    w.Code("movwf " + pp0);
    w.Code("btfss " + pp4 + ",1");
    w.Code("goto $ + 9");
    w.Code("incf " + fsr + ",f");
    w.Code("movfw " + indf);
    w.Code("movwf " + pp0h);
    w.Code("goto $ + 5");
    w.Code("call c@bt");
    w.Code("andwf " + indf + ",w");
    w.Code("skpz");
    w.Code("incf " + pp0 + ",f");
    w.Code("goto i@nt");
  }
  w.Request(&R::need_c_bt);
  w.Request(&R::need_i_nt);
}

// 12-bit: STATUS (with the target's page bits) from W, then PCL from PP4.
void Write_v_g(LibraryWriter& w) {
  w.Code_at("v@g", "movwf " + w.Reg("STATUS"));
  w.Code("movfw " + w.Reg("PP4"));
  w.Code("movwf " + w.Reg("PCL"));
  w.Request(&R::need_i_nt);
}

// 14-bit: jumps to the table address in PP8:PP8H (read@datw: the high byte already in W).
void Write_read_dat(LibraryWriter& w) {
  w.Code_at("read@dat", "movfw " + w.Named("PP8H"));
  w.Code_at("read@datw", "movwf " + w.Reg("PCLATH"));
  w.Code("movfw " + w.Named("PP8"));
  w.Code("movwf " + w.Reg("PCL"));
}
