// The data EEPROM (ee_rd, ee_wr) and the A/D converter (rd@ad) of 14-bit devices.
//
// Device registers are written by address within their bank (the bank bits are set by the
// routine itself); their bits by the names of the device include file.
#include "core/device.h"
#include "library/writer.h"

namespace {

using R = TLibraryRequests;

// A device register's address within its bank.
std::string Banked(LibraryWriter& w, const std::string& name) {
  if (w.dry) return "0";
  const std::int32_t address = w.Address_of(name);
  if (address < 0) {
    w.missing_registers.insert(name);
    return "0";
  }
  return std::to_string(address & 127);
}

std::int32_t Bank_of(LibraryWriter& w, const std::string& name) {
  const std::int32_t address = w.Address_of(name);
  return address < 0 ? 0 : (address >> 7) & 3;
}

// The EEPROM blocks serve EEADR in banks 0 to 2.
bool Eeprom_bank_served(LibraryWriter& w, std::int32_t bank) {
  if (bank <= 2) return true;
  if (!w.dry) w.faults.push_back("\tThe EEPROM routines do not serve a device whose EEADR lies in RAM bank 3.");
  return false;
}

// The routine's first lines at `label`: W stored in `reg` of the EEPROM block, which ends
// in the bank of EECON1 (bank 1, or bank 3 for a block in bank 2, with EEPGD cleared).
void Enter_eeprom_bank(LibraryWriter& w, std::int32_t bank, const std::string& label, const std::string& reg) {
  const std::string status = w.Reg("STATUS");
  if (bank == 0) {
    w.Code_at(label, "movwf " + reg);
    w.Code("bsf " + status + ",5");
  } else if (bank == 1) {
    w.Code_at(label, "bsf " + status + ",5");
    w.Code("movwf " + reg);
  } else {
    w.Code_at(label, "bsf " + status + ",6");
    w.Code("movwf " + reg);
    w.Code("bsf " + status + ",5");
    w.Code("bcf " + Banked(w, "EECON1") + ",EEPGD");
  }
}

// Waits while `bit` ("register,bit") is set, clearing the watchdog when it runs.
void Wait_while_set(LibraryWriter& w, const std::string& bit) {
  if (w.c.directives.watchdog_enabled) w.Code("clrwdt");
  w.Code("btfsc " + bit);
  w.Code(w.c.directives.watchdog_enabled ? "goto $ - 2" : "goto $ - 1");
}

}  // namespace

// W = the EEPROM address; W := the byte there.
void Write_ee_rd(LibraryWriter& w) {
  const std::string status = w.Reg("STATUS");
  const std::string eeadr = Banked(w, "EEADR"), eecon1 = Banked(w, "EECON1"), eedat = Banked(w, "EEDAT");
  const std::int32_t bank = Bank_of(w, "EEADR");
  if (!Eeprom_bank_served(w, bank)) return;
  Enter_eeprom_bank(w, bank, "ee_rd", eeadr);
  w.Code("bsf " + eecon1 + ",RD");
  if (bank != 1) w.Code("bcf " + status + ",5");   // back to the bank of EEDAT
  w.Code("movfw " + eedat);
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
}

// EEADR = the address, W = the byte. Interrupts are held off over the unlock sequence and
// enabled again (when they were) once the write has started; the carry keeps their state.
void Write_ee_wr(LibraryWriter& w) {
  const std::string status = w.Reg("STATUS"), intcon = w.Reg("INTCON");
  const std::string eecon1 = Banked(w, "EECON1"), eecon2 = Banked(w, "EECON2"), eedat = Banked(w, "EEDAT");
  const std::int32_t bank = Bank_of(w, "EEADR");
  if (!Eeprom_bank_served(w, bank)) return;
  w.Text("ee_wr");
  Enter_eeprom_bank(w, bank, "ee_wr@w", eedat);
  w.Code("bsf " + eecon1 + ",WREN");
  w.Code("bcf " + status + ",0");
  w.Code("btfsc " + intcon + ",7");
  w.Code("bsf " + status + ",0");
  w.Code("bcf " + intcon + ",7");
  w.Code("movlw 85");
  w.Code("movwf " + eecon2);
  w.Code("movlw 170");
  w.Code("movwf " + eecon2);
  w.Code("bsf " + eecon1 + ",WR");
  w.Code("btfsc " + status + ",0");
  w.Code("bsf " + intcon + ",7");
  Wait_while_set(w, eecon1 + ",WR");
  w.Code("bcf " + eecon1 + ",WREN");
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
}

// W = the channel; PP0H:PP0 := the conversion, W := its low byte. Results wider than 8 bits
// are read right-justified from ADRESH:ADRESL, narrower ones left-justified from ADRESH.
//
// Three converter layouts: the older one (ADCON0 = clock, channel in bits 3-5, GO, ADON;
// ADFM in ADCON1 bit 7), the newer one with the clock in ADCON1 bits 4-6 (ADCON0 = ADFM,
// VCFG, channel from bit 2, GO, ADON), and the one without ADCON1, whose clock lies in
// ANSEL bits 4-6. The newer devices are those with their analog selection in ANSEL at 145
// or in ANSEL/ANSELH.
void Write_rd_ad(LibraryWriter& w) {
  Compiler& c = w.c;
  const auto& s = c.settings;
  const std::int32_t res = s.adin_res != 0 ? s.adin_res : c.device.adc_resolution;
  const bool wide = res > 8;
  const std::int32_t tad = s.adin_tad;
  const std::int32_t stime = s.adin_stime;
  w.Text("ADIN_STIME = " + std::to_string(stime));
  w.Text("ADIN_TAD = " + std::to_string(tad));
  w.Text("ADIN_RES = " + std::to_string(res));
  const std::string status = w.Reg("STATUS"), pp3 = w.Reg("PP3");
  const std::string adcon0 = Banked(w, "ADCON0"), adresh = Banked(w, "ADRESH");
  const AdcClockSelect layout = Adc_clock_select(c);
  const std::string on_and_format = std::to_string(1 + (wide ? 128 : 0));
  auto channel_times_4 = [&](int mask) {
    w.Code("andlw " + std::to_string(mask));
    w.Code("movwf " + pp3);
    w.Code("bcf " + status + ",0");
    w.Code("rlf " + pp3 + ",f");
    w.Code("rlf " + pp3 + ",f");
  };
  auto adcon0_from_pp3 = [&] {
    w.Code("movfw " + adcon0);
    w.Code("andlw 64");   // keeps the reference choice
    w.Code("iorwf " + pp3 + ",w");
    w.Code("iorlw " + on_and_format);
    w.Code("movwf " + adcon0);
  };
  if (layout == AdcClockSelect::kAnsel) {
    const std::string ansel_reg = Banked(w, "ANSEL");
    w.Text("rd@ad");
    channel_times_4(3);
    w.Code("bsf " + status + ",5");
    w.Code("movfw " + ansel_reg);
    w.Code("andlw 143");
    w.Code("iorlw " + std::to_string((tad & 7) << 4));
    w.Code("movwf " + ansel_reg);
    w.Code("bcf " + status + ",5");
    adcon0_from_pp3();
  } else if (layout == AdcClockSelect::kAdcon1) {
    const std::string adcon1 = Banked(w, "ADCON1");
    w.Text("rd@ad");
    channel_times_4(c.device.onboard_adc > 8 ? 15 : 7);
    w.Code("movlw " + std::to_string((tad & 7) << 4));
    w.Code("bsf " + status + ",5");
    w.Code("movwf " + adcon1);
    w.Code("bcf " + status + ",5");
    adcon0_from_pp3();
  } else {
    const std::string adcon1 = Banked(w, "ADCON1");
    w.Code_at("rd@ad", "movwf " + pp3);
    w.Code("rlf " + pp3 + ",f");
    w.Code("rlf " + pp3 + ",f");
    w.Code("rlf " + pp3 + ",w");
    w.Code("andlw 56");
    w.Code("iorlw " + std::to_string((tad & 3) * 64 + 1));
    w.Code("movwf " + adcon0);
    w.Code("bsf " + status + ",5");
    w.Code(std::string(wide ? "bsf " : "bcf ") + adcon1 + ",7");
    w.Code("bcf " + status + ",5");
  }
  if (stime > 255) {
    w.Code("movlw " + std::to_string((stime >> 8) & 255));
    w.Code("movwf " + w.Reg("PP0H"));
    w.Code("movlw " + std::to_string(stime & 255));
    w.Code("call dlus@w");
    w.Request(&R::need_dl_us);
  } else if (stime > 0) {
    w.Code("movlw " + std::to_string(stime));
    w.Code("call dl@us");
    w.Request(&R::need_dl_us);
  }
  w.Code("bsf " + adcon0 + ",GO_DONE");
  Wait_while_set(w, adcon0 + ",GO_DONE");
  // The result in PP0H:PP0, clear of the expression compiler's intermediates (PP7 on).
  const std::string pp0 = w.Reg("PP0"), pp0h = w.Reg("PP0H");
  if (wide) {
    w.Code("movfw " + adresh);
    w.Code("movwf " + pp0h);
    w.Code("bsf " + status + ",5");
    w.Code("movfw " + Banked(w, "ADRESL"));
    w.Code("bcf " + status + ",5");
  } else {
    w.Code("clrf " + pp0h);
    w.Code("movfw " + adresh);
  }
  w.Code("movwf " + pp0);
  w.Code("goto i@nt");
  w.Request(&R::need_i_nt);
}
