// The macros of the library file, its reset (and 14-bit interrupt) vector and the start-up
// code at Start@, for both cores.
#include <string>
#include <vector>

#include "library/writer.h"

namespace {

struct PortPair {
  std::string port;   // the port register's address
  std::string tris;   // 12-bit: the TRIS shadow's address
};

// The ports the 12-bit TRIS code serves, in the order A, B, C.
std::vector<PortPair> Ports_12(LibraryWriter& w) {
  std::vector<PortPair> ports;
  if (w.porta) ports.push_back({w.Reg("PORTA"), w.Reg("TRISA")});
  if (w.portb) ports.push_back({w.Reg("PORTB"), w.Reg("TRISB")});
  if (w.portc) ports.push_back({w.Reg("PORTC"), w.Reg("TRISC")});
  return ports;
}

std::string S(std::int32_t n) { return std::to_string(n); }

// One `if (ARG == port) ... endif` block for each port of the 12-bit TRIS code, its lines
// written by `body`.
template <class Body>
void Per_port_12(LibraryWriter& w, const std::string& arg, Body body) {
  for (const auto& p : Ports_12(w)) {
    w.Text("\tif (" + arg + " == " + p.port + ")");
    body(p);
    w.Text("\tendif");
  }
}

// A store into a shadow register also reaches the hardware register.
void Tris_tail(LibraryWriter& w, const std::string& var, bool reload) {
  for (const auto& p : Ports_12(w)) {
    w.Text("\tif (" + var + " == " + p.tris + ")");
    if (reload) w.Text("\tmovfw " + var);
    w.Text("\ttris " + p.port);
    w.Text("\tendif");
  }
  w.Text("\tif (" + var + " == " + w.Reg("OPTION_REG") + ")");
  if (reload) w.Text("\tmovfw " + var);
  w.Text("\toption");
  w.Text("\tendif");
}

void Bit_test_12(LibraryWriter& w, const std::string& value, std::int32_t mask, int bit) {
  const std::string status = w.Reg("STATUS");
  w.Text("\tif ((" + value + " & " + S(mask) + ") == 0)");
  w.Text("\tbcf " + status + "," + S(bit));
  w.Text("\telse");
  w.Text("\tbsf " + status + "," + S(bit));
  w.Text("\tendif");
}

// gpasm 1.4 crashes on any call of a macro whose body holds no line. set@page has nothing
// to do on a one-page device without the watchdog, yet the generated code calls it there
// (12-bit bit-test branches): the body then holds this comment alone.
void Set_page_macro_end(LibraryWriter& w, std::size_t header_index) {
  if (w.lines.size() == header_index + 1) w.Text("\t; one code page: no page bits to set");
  w.Text("\tendm");
}

void Page_test_12(LibraryWriter& w, const std::string& dest) {
  const std::int32_t p = w.c.device.program_memory_words;
  if (p > 1023) Bit_test_12(w, dest, 512, 5);
  if (p > 2047) Bit_test_12(w, dest, 1024, 6);
}

void Backward_page_test_12(LibraryWriter& w) {
  const std::int32_t p = w.c.device.program_memory_words;
  if (p <= 1023) return;
  w.Text("\tif ((dest & 1536) == 0)");
  w.Text("\tclrf " + w.Reg("STATUS"));
  w.Text("\telse");
  Page_test_12(w, "dest");
  w.Text("\tendif");
}

void Far_transfer_body_12(LibraryWriter& w, const std::string& instruction) {
  w.Text("\tif (dest < 1)");
  Page_test_12(w, "dest");
  w.Text("\telse");
  w.Text("\tif (dest > $)");
  Page_test_12(w, "dest");
  w.Text("\telse");
  Backward_page_test_12(w);
  w.Text("\tendif");
  w.Text("\tendif");
  w.Text("\t" + instruction + " dest");
}

// How the two cores write the bank macros: the bank bits sit at bits 5 and 6 of FSR (12-bit)
// or STATUS (14-bit), and take the address bits of bank_size and 2 * bank_size.
struct BankSelectForm {
  const char* before_macro;   // between the macro's name and the word macro
  const char* if_open;        // "\tif (" or "\tif("
  std::int32_t bank_size;
  std::string bank_register;
  bool clears_bit_6;          // r@b also clears bank bit 6
};

// s@b selects the bank of varin from the bank that the assembler variable ram_bank says is
// selected: each bank bit that differs is set or cleared, bit 5 before bit 6. Bank 1 and
// up are served as far as the device has them. r@b returns to bank 0.
void Bank_select(LibraryWriter& w, const BankSelectForm& f) {
  const std::int32_t banks = w.c.device.actual_banks;
  const std::string bank_bits = S(3 * f.bank_size);
  auto test = [&](const std::string& condition) { w.Text(f.if_open + condition + ")"); };
  auto line = [&](bool set, int bit) { w.Text(std::string("\t") + (set ? "bsf " : "bcf ") + f.bank_register + "," + S(bit)); };
  w.Text(std::string("s@b") + f.before_macro + "macro varin");
  for (int to = 0; to < 4; ++to) {
    if (to > 0 && banks < to) continue;
    test("(varin & " + bank_bits + ") == " + S(to * f.bank_size));
    for (int from = 0; from < 4; ++from) {
      if (from == to) continue;
      test("ram_bank == " + S(from));
      if ((from ^ to) & 1) line((to & 1) != 0, 5);
      if ((from ^ to) & 2) line((to & 2) != 0, 6);
      w.Text("\tendif");
    }
    w.Text("ram_bank = " + S(to));
    w.Text("\tendif");
  }
  w.Text("\tendm");
  w.Text(std::string("r@b") + f.before_macro + "macro");
  test("(ram_bank & 1) != 0"), line(false, 5), w.Text("\tendif");
  if (f.clears_bit_6) test("(ram_bank & 2) != 0"), line(false, 6), w.Text("\tendif");
  w.Text("ram_bank = 0");
  w.Text("\tendm");
}

void Bank_select_12(LibraryWriter& w) {
  Bank_select(w, {" ", "\tif (", 32, w.Reg("FSR"), true});
}

void Tris_macros_12(LibraryWriter& w) {
  w.Text("tris_wreg_byte macro byteout");
  Per_port_12(w, "byteout", [&](const PortPair& p) {
    w.Text("\tmovwf " + p.tris);
    w.Text("\ttris " + p.port);
  });
  w.Text("\tendm");
  w.Text("tris_byte_wreg macro bytein");
  Per_port_12(w, "bytein", [&](const PortPair& p) { w.Text("\tmovfw " + p.tris); });
  w.Text("\tendm");
  w.Text("tris_num_byte macro numin,byteout");
  w.Text("\tmovlw numin");
  Per_port_12(w, "byteout", [&](const PortPair& p) { w.Text("\tmovwf " + p.tris); });
  w.Text("\ttris byteout");
  w.Text("\tendm");
  w.Text("tris_num_bit macro numin,varout,bitout");
  Per_port_12(w, "varout", [&](const PortPair& p) {
    w.Text("\tif ((numin & 1) == 1)");
    w.Text("\tbsf " + p.tris + ",bitout");
    w.Text("\telse");
    w.Text("\tbcf " + p.tris + ",bitout");
    w.Text("\tendif");
    w.Text("\tmovfw " + p.tris);
    w.Text("\ttris " + p.port);
  });
  w.Text("\tendm");
}

void Paging_macros_12(LibraryWriter& w) {
  const std::int32_t p = w.c.device.program_memory_words;
  const bool watchdog = w.c.directives.watchdog_enabled != 0;
  const std::size_t set_page = w.lines.size();
  w.Text("set@page macro dest");
  if (watchdog) w.Text("\tif(dest == $)"), w.Text("\tclrwdt"), w.Text("\tendif");
  Page_test_12(w, "dest");
  Set_page_macro_end(w, set_page);
  w.Text("f@call macro dest");
  Far_transfer_body_12(w, "call");
  w.Text("\tendm");
  w.Text("f@jump macro dest");
  if (watchdog) w.Text("\tif ($ == dest)"), w.Text("\tclrwdt"), w.Text("\tendif");
  Far_transfer_body_12(w, "goto");
  w.Text("\tendm ");
  // GOSUB through the software stack: each site places a return slot at the top of program
  // memory; a return runs down the slots counting PP4 to the site's own.
  w.Text("gosub macro dest");
  w.Text("\tlocal ret@lab");
  w.Text("P@L = $");
  w.Text("G@C = G@C + 1");
  w.Text("\tOrg (" + S(p) + " - (G@C * (3 + (" + S(p) + " >> 10))) - 1)");
  w.Text("\tdecfsz " + w.Reg("PP4") + ",f");
  w.Text("\tgoto $ - 4 - (" + S(p) + " >> 10)");
  Page_test_12(w, "(ret@lab)");
  w.Text("\tgoto ret@lab");
  w.Text("\torg P@L");
  w.Text("\tmovlw G@C");
  w.Text("\tf@call go@sub");
  w.Text("\tf@jump dest");
  w.Text("ret@lab");
  w.Text("endm");
}

void Data_move_macros_12(LibraryWriter& w) {
  const std::string status = w.Reg("STATUS");
  const std::string option = w.Reg("OPTION_REG");
  w.Text("wreg_byte macro byteout");
  w.Text("\ts@b byteout"), w.Text("\tmovwf byteout");
  Tris_tail(w, "byteout", false);
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("wreg_bit macro varout,bitout");
  w.Text("\ts@b varout"), w.Text("\tandlw 1"), w.Text("\tbtfsc " + status + ",2");
  w.Text("\tbcf varout,bitout"), w.Text("\tbtfss " + status + ",2"), w.Text("\tbsf varout,bitout");
  Tris_tail(w, "varout", true);
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("wreg_word macro wordout");
  w.Text("\ts@b wordout + 1"), w.Text("\tclrf wordout + 1"), w.Text("\ts@b wordout"), w.Text("\tmovwf wordout");
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("byte_wreg macro bytein");
  w.Text("\ts@b bytein"), w.Text("\tmovfw bytein"), w.Text("\tr@b"), w.Text("\tendm");

  w.Text("byte_byte macro bytein,byteout");
  w.Text("\ts@b bytein"), w.Text("\tmovfw bytein"), w.Text("\ts@b byteout"), w.Text("\tmovwf byteout");
  Tris_tail(w, "byteout", false);
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("byte_bit macro bytein,varout,bitout");
  w.Text("\tif ((bytein & 65504) == (varout & 65504))");
  w.Text("\ts@b bytein"), w.Text("\tbtfsc bytein,0"), w.Text("\tbsf varout,bitout");
  w.Text("\tbtfss bytein,0"), w.Text("\tbcf varout,bitout");
  w.Text("\telse");
  w.Text("\ts@b bytein"), w.Text("\trrf bytein,w"), w.Text("\ts@b varout");
  w.Text("\tbtfsc " + status + ",0"), w.Text("\tbsf varout,bitout");
  w.Text("\tbtfss " + status + ",0"), w.Text("\tbcf varout,bitout");
  w.Text("\tendif");
  Tris_tail(w, "varout", true);
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("byte_word macro bytein,wordout");
  w.Text("\ts@b bytein"), w.Text("\tmovfw bytein"), w.Text("\ts@b wordout"), w.Text("\tmovwf wordout");
  w.Text("\ts@b wordout + 1"), w.Text("\tclrf wordout + 1"), w.Text("\tr@b"), w.Text("\tendm");

  w.Text("num_wreg macro numin");
  w.Text("\tmovlw (numin & 255)"), w.Text("\tendm");

  // A zero stored into a shadow also clears W, so that the tail writes 0 to the hardware.
  // Only the shadows of the device's own ports are named.
  w.Text("num_byte macro numin,byteout");
  w.Text("\tif (numin == 0)");
  w.Text("\ts@b byteout"), w.Text("\tclrf byteout");
  std::string shadows;
  for (const auto& p : Ports_12(w)) shadows += "(byteout == " + p.tris + ") | ";
  w.Text("\tif (" + shadows + "(byteout == " + option + "))");
  w.Text("\tclrw"), w.Text("\tendif");
  w.Text("\telse");
  w.Text("\ts@b byteout"), w.Text("\tmovlw (numin & 255)"), w.Text("\tmovwf byteout");
  w.Text("\tendif");
  Tris_tail(w, "byteout", false);
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("num_bit macro numin,varout,bitout");
  w.Text("\tif ((numin & 1) == 1)");
  w.Text("\ts@b varout"), w.Text("\tbsf varout,bitout");
  w.Text("\telse");
  w.Text("\ts@b varout"), w.Text("\tbcf varout,bitout");
  w.Text("\tendif");
  Tris_tail(w, "varout", true);
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("num_word macro numin,wordout");
  w.Text("\tif ((numin & 255) == 0)");
  w.Text("\ts@b wordout"), w.Text("\tclrf wordout");
  w.Text("\telse");
  w.Text("\ts@b wordout"), w.Text("\tmovlw (numin & 255)"), w.Text("\tmovwf wordout");
  w.Text("\tendif");
  w.Text("\tif ((numin >> 8) == 0)");
  w.Text("\ts@b wordout + 1"), w.Text("\tclrf wordout + 1");
  w.Text("\telse");
  w.Text("\ts@b wordout + 1"), w.Text("\tmovlw (numin >> 8)"), w.Text("\tmovwf wordout + 1");
  w.Text("\tendif");
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("bit_wreg macro varin,bitin");
  w.Text("\ts@b varin"), w.Text("\tmovlw 0"), w.Text("\tbtfsc varin,bitin"), w.Text("\tmovlw 1");
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("bit_byte macro varin,bitin,byteout");
  w.Text("\ts@b varin"), w.Text("\tmovlw 0"), w.Text("\tbtfsc varin,bitin"), w.Text("\tmovlw 1");
  w.Text("\twreg_byte byteout"), w.Text("\tendm");

  w.Text("bit_bit macro varin,bitin,varout,bitout");
  w.Text("\tif ((varin & 65504) == (varout & 65504))");
  w.Text("\ts@b varout"), w.Text("\tbtfsc varin,bitin"), w.Text("\tbsf varout,bitout");
  w.Text("\tbtfss varin,bitin"), w.Text("\tbcf varout,bitout");
  w.Text("\telse");
  w.Text("\ts@b varin"), w.Text("\tbcf status,dc"), w.Text("\tbtfsc varin,bitin"), w.Text("\tbsf status,dc");
  w.Text("\ts@b varout");
  w.Text("\tbtfsc " + status + ",1"), w.Text("\tbsf varout,bitout");
  w.Text("\tbtfss " + status + ",1"), w.Text("\tbcf varout,bitout");
  w.Text("\tendif");
  Tris_tail(w, "varout", true);
  w.Text("\tr@b"), w.Text("\tendm");

  w.Text("bit_word macro varin,bitin,wordout");
  w.Text("\ts@b varin"), w.Text("\tmovlw 0"), w.Text("\tbtfsc varin,bitin"), w.Text("\tmovlw 1");
  w.Text("\twreg_word wordout"), w.Text("\tendm");

  w.Text("word_wreg macro wordin"), w.Text("\tbyte_wreg wordin"), w.Text("\tendm");
  w.Text("word_byte macro wordin,byteout"), w.Text("\tbyte_byte wordin,byteout"), w.Text("\tendm");
  w.Text("word_bit macro wordin,varout,bitout"), w.Text("\tbyte_bit wordin,varout,bitout"), w.Text("\tendm");

  w.Text("word_word macro wordin,wordout");
  w.Text("\ts@b wordin"), w.Text("\tmovfw wordin"), w.Text("\ts@b wordout"), w.Text("\tmovwf wordout");
  Tris_tail(w, "wordout", false);
  w.Text("\tbyte_byte wordin + 1,wordout + 1"), w.Text("\tendm");
}

// 14-bit pages through PCLATH bits 3 and 4.
void Bit_test_14(LibraryWriter& w, std::int32_t mask, int bit) {
  const std::string pclath = w.Reg("PCLATH");
  w.Text("\tif ((dest & " + S(mask) + ") == 0)");
  w.Text("\tbcf " + pclath + "," + S(bit));
  w.Text("\telse");
  w.Text("\tbsf " + pclath + "," + S(bit));
  w.Text("\tendif");
}

void Page_test_14(LibraryWriter& w) {
  if (w.page_bit_mask > 3) Bit_test_14(w, 2048, 3);
  if (w.page_bit_mask == 8) Bit_test_14(w, 4096, 4);
}

void Far_transfer_body_14(LibraryWriter& w, const std::string& instruction) {
  w.Text("\tif (dest < 1)");
  Page_test_14(w);
  w.Text("\telse");
  w.Text("\tif (dest > $)");
  Page_test_14(w);
  w.Text("\telse");
  if (w.page_bit_mask > 3) {
    w.Text("\tif ((dest & 6144) == 0)");
    w.Text("\tclrf " + w.Reg("PCLATH"));
    w.Text("\telse");
    Page_test_14(w);
    w.Text("\tendif");
  }
  w.Text("\tendif");
  w.Text("\tendif");
  w.Text("\t" + instruction + " dest");
  w.Text("\tendm");
}

void Bank_select_14(LibraryWriter& w) {
  Bank_select(w, {"\t", "\tif(", 128, "3", w.c.device.actual_banks > 1});
}

void Org_4(LibraryWriter& w) {
  w.Text("\torg 4");
  w.library_word_count = 4;
}

}  // namespace

void Write_macros_12(LibraryWriter& w) {
  Tris_macros_12(w);
  Paging_macros_12(w);
  Bank_select_12(w);
  Data_move_macros_12(w);
}

void Write_macros_14(LibraryWriter& w) {
  const bool watchdog = w.c.directives.watchdog_enabled != 0;
  w.Text("f@call macro dest");
  Far_transfer_body_14(w, "call");
  w.Text("f@jump macro dest");
  if (watchdog) w.Text("\tif($ == dest)"), w.Text("\tclrwdt"), w.Text("\tendif");
  Far_transfer_body_14(w, "goto");
  const std::size_t set_page = w.lines.size();
  w.Text("set@page macro dest");
  if (watchdog) w.Text("\tif(dest == $)"), w.Text("\tclrwdt"), w.Text("\tendif");
  Page_test_14(w);
  Set_page_macro_end(w, set_page);
  Bank_select_14(w);
}

// The device starts at its last program word (the calibration value or a nop) and runs on
// from address 0.
void Write_reset_vector_12(LibraryWriter& w) {
  const auto& d = w.c.directives;
  const std::int32_t p = w.c.device.program_memory_words;
  if (d.osccal_used) {
    const std::pair<std::uint8_t, std::int32_t> tops[] = {
        {d.osccal_rom_512, 511}, {d.osccal_rom_1k, 1023}, {d.osccal_rom_2k, 2047}};
    for (const auto& [set, top] : tops) {
      if (!set) continue;
      w.Text("\torg\t" + S(top));
      w.Text("\tmovlw " + S(d.osccal_value));
    }
    w.Text("\torg 0");
    w.Code("movwf OSCCAL");
    w.Code("goto Start@");
    return;
  }
  // Every 12-bit device starts at its last word, whatever its size.
  if (p > 0) w.Text("\torg\t" + S(p - 1));
  w.Text("\tnop");
  w.Text("\torg\t0");
  w.Code("goto Start@");
}

void Write_reset_vector_14(LibraryWriter& w) {
  Compiler& c = w.c;
  const auto& d = c.directives;
  w.Text("\torg 0");
  if (c.settings.library_enabled == 0) return;
  bool nop_written = false;
  if (d.icd_enabled) {
    w.Code("nop");
    nop_written = true;
  }
  bool org4_written = false;
  if (c.settings.bootloader_enabled) {
    if (!nop_written) w.Code("nop");
    w.Code("movlw high Start@");
    w.Code("movwf " + w.Reg("PCLATH"));
    w.Code("goto Start@");
    Org_4(w);
    org4_written = true;
  } else {
    w.Code("goto Start@");
  }
  if (d.hardware_interrupt_declared == 1) {
    if (!org4_written) Org_4(w);
    if (d.watchdog_enabled) w.Code("clrwdt");
    w.Code("movwf wsave");
    w.Code("movfw " + w.Reg("STATUS"));
    w.Code("clrf " + w.Reg("STATUS"));
    w.Code("movwf ssave");
    w.Code("movfw " + w.Reg("PCLATH"));
    w.Code("movwf psave");
    w.Code("movfw " + w.Reg("FSR"));
    w.Code("movwf fsrsave");
    w.Code("movlw high " + c.labels.interrupt_label);
    w.Code("movwf " + w.Reg("PCLATH"));
    w.Code("goto " + c.labels.interrupt_label);
  } else if (d.soft_interrupt_declared) {
    if (!org4_written) Org_4(w);
    w.Code("return");
  }
}

void Write_startup_12(LibraryWriter& w) {
  const std::string status = w.Reg("STATUS");
  w.Text("Start@ equ $");
  w.Code("clrf " + w.Reg("FSR"));
  if (w.wake_up_test) {
    // After the watchdog woke the device from e@sleep, reload OPTION and the TRIS
    // registers from their shadows and return to the routine that slept.
    w.Code("btfsc " + status + ",NOT_TO");
    w.Code("goto W@U");
    w.Code("btfsc " + status + ",NOT_PD");
    w.Code("goto W@U");
    w.Code("movfw " + w.Reg("OPTION_REG"));
    w.Code("option");
    for (const auto& p : Ports_12(w)) {
      w.Code("movfw " + p.tris);
      w.Code("tris " + p.port);
    }
    w.Code("retlw 0");
    w.Text("W@U");
  }
  w.Code("movlw 255");
  for (const auto& p : Ports_12(w)) w.Code("movwf " + p.tris);
  w.Code("movwf " + w.Reg("OPTION_REG"));
  if (w.bpf_clear_needed) w.Code("clrf " + w.Reg("BPF"));
  if (w.r.need_go_sub || w.r.need_stack_init) {
    w.Code("movlw " + w.Reg("S@ST"));
    w.Code("movwf " + w.Reg("S@STP"));
  }
}

void Write_startup_14(LibraryWriter& w) {
  const auto& d = w.c.directives;
  w.Text("Start@");
  if (w.bpf_clear_needed) w.Code("clrf " + w.Reg("BPF"));
  for (const auto& line : w.startup_code) w.Code(line);
  const std::pair<std::uint8_t, int> calls[] = {{d.osccal_rom_1k, 1023}, {d.osccal_rom_2k, 2047}};
  for (const auto& [set, top] : calls) {
    if (!set) continue;
    const std::string status = w.Reg("STATUS");
    w.Code("call " + S(top));
    w.Code("bsf " + status + ",5");
    w.Code("movwf OSCCAL");
    w.Code("bcf " + status + ",5");
  }
}
