// The library include file (.KWX): its frame (file list, variable listing, banner, device
// and symbol equates), the selection of the routine blocks in their fixed order per core,
// and the word count that the driver checks.
#include <algorithm>
#include <cstdio>

#include "core/reports.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "library/library.h"
#include "library/writer.h"
#include "platform/file_names.h"
#include "platform/output_files.h"
#include "platform/ui.h"

namespace {

using R = TLibraryRequests;

// The blocks of the 12-bit library file, in the order they are written.
const LibraryBlock kBlocks12[] = {
    {"t@eb", &R::need_t_eb, Write_t_eb},       {"t@ew", &R::need_t_ew, Write_t_ew},
    {"t@e", &R::need_t_e, Write_t_e},          {"t@geb", &R::need_t_geb, Write_t_geb},
    {"t@gew", &R::need_t_gew, Write_t_gew},    {"t@ge", &R::need_t_ge, Write_t_ge},
    {"t@gtb", &R::need_t_gtb, Write_t_gtb},    {"t@gtw", &R::need_t_gtw, Write_t_gtw},
    {"t@gt", &R::need_t_gt, Write_t_gt},       {"t@leb", &R::need_t_leb, Write_t_leb},
    {"t@lew", &R::need_t_lew, Write_t_lew},    {"t@le", &R::need_t_le, Write_t_le},
    {"t@ltb", &R::need_t_ltb, Write_t_ltb},    {"t@ltw", &R::need_t_ltw, Write_t_ltw},
    {"t@lt", &R::need_t_lt, Write_t_lt},       {"t@neb", &R::need_t_neb, Write_t_neb},
    {"t@new", &R::need_t_new, Write_t_new},    {"t@ne", &R::need_t_ne, Write_t_ne},
    {"t@st", &R::need_t_st, Write_t_st},       {"inkey", &R::need_inkey, Write_inkey},
    {"c@ntn", &R::need_c_ntn, Write_c_ntn},        {"c@nt", &R::need_c_nt, Write_c_nt},
    {"go@sub", &R::need_go_sub, Write_go_sub}, {"but@n", &R::need_but_n, Write_but_n},
    {"businb", &R::need_businb, Write_businb},      {"busin", &R::need_busin, Write_busin},
    {"busoutb", &R::need_busoutb, Write_busoutb},    {"bus@strt", &R::need_bus_strt, Write_bus_strt},
    {"busout", &R::need_busout, Write_busout},      {"r@dec2b", &R::need_r_dec2b, Write_r_dec2b},
    {"r@dec", &R::need_r_dec, Write_r_dec},        {"rsout", &R::need_rsout, Write_rsout},
    {"rsin2", &R::need_rsin2, Write_rsin2},        {"rsin", &R::need_rsin, Write_rsin},
    {"rsin@st", &R::need_rsin_st, Write_rsin_st},    {"sr@dly", &R::need_sr_dly, Write_sr_dly},
    {"pr@dec2b", &R::need_pr_dec2b, Write_pr_dec2b},  {"pr@dec", &R::need_pr_dec, Write_pr_dec},
    {"print", &R::need_print, Write_print},        {"potn", &R::need_potn, Write_potn},
    {"pot", &R::need_pot, Write_pot},            {"p@inn", &R::need_p_inn, Write_p_inn},
    {"p@in", &R::need_p_in, Write_p_in},          {"p@outn", &R::need_p_outn, Write_p_outn},
    {"p@out", &R::need_p_out, Write_p_out},        {"fl@st", &R::need_fl_st, Write_fl_st},
    {"pwm@n", &R::need_pwm_n, Write_pwm_n},        {"pwm", &R::need_pwm, Write_pwm},
    {"sn@ze", &R::need_sn_ze, Write_sn_ze},        {"dl@s", &R::need_dl_s, Write_dl_s},
    {"noise", &R::need_noise, Write_noise},        {"cl@r", &R::need_cl_r, Write_cl_r},
    {"rn@dm", &R::need_rn_dm, Write_rn_dm},        {"dl@ms", &R::need_dl_ms, Write_dl_ms},
    {"dl@us", &R::need_dl_us, Write_dl_us},        {"l@kl", &R::need_l_kl, Write_l_kl},
    {"p@gen", &R::need_p_gen, Write_p_gen},    {"p@gen2", &R::need_p_gen2, Write_p_gen2},
    {"t@gl", &R::need_t_gl, Write_t_gl},       {"c@pin", &R::need_c_pin, Write_c_pin},
    {"c@bt", &R::need_c_bt, Write_c_bt},       {"d@vd", &R::need_d_vd, Write_d_vd},
    {"m@py", &R::need_m_py, Write_m_py},       {"r@bs", &R::need_r_bs, Write_r_bs},
    {"l@sh", &R::need_l_sh, Write_l_sh},       {"r@sh", &R::need_r_sh, Write_r_sh},
    {"n@gt", &R::need_n_gt, Write_n_gt},       {"i@pp0", &R::need_i_pp0, Write_i_pp0},
    {"v@g", &R::need_v_g, Write_v_g},          {"high@n", &R::need_high_n, Write_high_n},
    {"b@hi", &R::need_b_hi, Write_b_hi},       {"low@n", &R::need_low_n, Write_low_n},
    {"b@lo", &R::need_b_lo, Write_b_lo},       {"input", &R::need_input, Write_input},
    {"i@bi", &R::need_i_bi, Write_i_bi},       {"output", &R::need_output, Write_output},
    {"out@t", &R::need_out_t, Write_out_t},    {"o@bi", &R::need_o_bi, Write_o_bi},
    {"i@nt", &R::need_i_nt, Write_i_nt},
};

// The blocks of the 14-bit library file, in the order they are written; the word count is
// taken right after i@nt.
const LibraryBlock kBlocks14[] = {
    {"inkey", &R::need_inkey, Write_inkey},        {"t@eb", &R::need_t_eb, Write_t_eb},
    {"t@ew", &R::need_t_ew, Write_t_ew},       {"t@e", &R::need_t_e, Write_t_e},
    {"t@geb", &R::need_t_geb, Write_t_geb},    {"t@gew", &R::need_t_gew, Write_t_gew},
    {"t@ge", &R::need_t_ge, Write_t_ge},       {"t@gtb", &R::need_t_gtb, Write_t_gtb},
    {"t@gtw", &R::need_t_gtw, Write_t_gtw},    {"t@gt", &R::need_t_gt, Write_t_gt},
    {"t@leb", &R::need_t_leb, Write_t_leb},    {"t@lew", &R::need_t_lew, Write_t_lew},
    {"t@le", &R::need_t_le, Write_t_le},       {"t@ltb", &R::need_t_ltb, Write_t_ltb},
    {"t@ltw", &R::need_t_ltw, Write_t_ltw},    {"t@lt", &R::need_t_lt, Write_t_lt},
    {"t@neb", &R::need_t_neb, Write_t_neb},    {"t@new", &R::need_t_new, Write_t_new},
    {"t@ne", &R::need_t_ne, Write_t_ne},       {"t@st", &R::need_t_st, Write_t_st},
    {"c@ntn", &R::need_c_ntn, Write_c_ntn},        {"c@nt", &R::need_c_nt, Write_c_nt},
    {"lcd@cls", &R::need_lcd_cls, Write_lcd_cls},    {"lcd@cur", &R::need_lcd_cur, Write_lcd_cur},
    {"lcd@crs", &R::need_lcd_crs, Write_lcd_crs},    {"in@bin", &R::need_in_bin, Write_in_bin},
    {"in@hex", &R::need_in_hex, Write_in_hex},      {"in@dec", &R::need_in_dec, Write_in_dec},
    {"out@sbinb", &R::need_out_sbinb, Write_out_sbinb}, {"out@sbin", &R::need_out_sbin, Write_out_sbin},
    {"out@binb", &R::need_out_binb, Write_out_binb},  {"out@bin", &R::need_out_bin, Write_out_bin},
    {"out@shexb", &R::need_out_shexb, Write_out_shexb}, {"out@shex", &R::need_out_shex, Write_out_shex},
    {"out@hexb", &R::need_out_hexb, Write_out_hexb},  {"out@hex", &R::need_out_hex, Write_out_hex},
    {"out@sdecb", &R::need_out_sdecb, Write_out_sdecb}, {"out@sdec", &R::need_out_sdec, Write_out_sdec},
    {"out@decb", &R::need_out_decb, Write_out_decb},  {"out@dec", &R::need_out_dec, Write_out_dec},
    {"send@it", &R::need_send_it, Write_send_it},    {"out@sign", &R::need_out_sign, Write_out_sign},
    {"rep", &R::need_rep, Write_rep},            {"print", &R::need_print, Write_print},
    {"but@n", &R::need_but_n, Write_but_n},        {"businb", &R::need_businb, Write_businb},
    {"busin", &R::need_busin, Write_busin},        {"busoutb", &R::need_busoutb, Write_busoutb},
    {"busout", &R::need_busout, Write_busout},      {"srin@f", &R::need_srin_f, Write_srin_f},
    {"srin@ft", &R::need_srin_ft, Write_srin_ft},    {"srin@t", &R::need_srin_t, Write_srin_t},
    {"serin", &R::need_serin, Write_serin},        {"srin@s", &R::need_srin_s, Write_srin_s},
    {"sro@t", &R::need_sro_t, Write_sro_t},        {"sro@f", &R::need_sro_f, Write_sro_f},
    {"serout", &R::need_serout, Write_serout},      {"sro@x", &R::need_sro_x, Write_sro_x},
    {"sro@gf", &R::need_sro_gf, Write_sro_gf},      {"srin@sd", &R::need_srin_sd, Write_srin_sd},
    {"rsout", &R::need_rsout, Write_rsout},        {"rsin2", &R::need_rsin2, Write_rsin2},
    {"rsin", &R::need_rsin, Write_rsin},          {"rsin@st", &R::need_rsin_st, Write_rsin_st},
    {"sr@dly", &R::need_sr_dly, Write_sr_dly},      {"ch@snd", &R::need_ch_snd, Write_ch_snd},
    {"ch@rcv", &R::need_ch_rcv, Write_ch_rcv},      {"pwm@n", &R::need_pwm_n, Write_pwm_n},
    {"pwm", &R::need_pwm, Write_pwm},            {"p@outn", &R::need_p_outn, Write_p_outn},
    {"p@out", &R::need_p_out, Write_p_out},        {"p@inn", &R::need_p_inn, Write_p_inn},
    {"p@in", &R::need_p_in, Write_p_in},          {"potn", &R::need_potn, Write_potn},
    {"pot", &R::need_pot, Write_pot},            {"fl@st", &R::need_fl_st, Write_fl_st},
    {"ee_rd", &R::need_ee_rd, Write_ee_rd},        {"ee_wr", &R::need_ee_wr, Write_ee_wr},
    {"rd@ad", &R::need_rd_ad, Write_rd_ad},        {"noise", &R::need_noise, Write_noise},
    {"cl@rh", &R::need_cl_r, Write_cl_r},         {"rn@dm", &R::need_rn_dm, Write_rn_dm},
    {"sn@ze", &R::need_sn_ze, Write_sn_ze},        {"dl@s", &R::need_dl_s, Write_dl_s},
    {"dl@ms", &R::need_dl_ms, Write_dl_ms},        {"dl@us", &R::need_dl_us, Write_dl_us},
    {"l@kl", &R::need_l_kl, Write_l_kl},       {"p@gen", &R::need_p_gen, Write_p_gen},
    {"p@gen2", &R::need_p_gen2, Write_p_gen2}, {"t@gl", &R::need_t_gl, Write_t_gl},
    {"c@pin", &R::need_c_pin, Write_c_pin},    {"c@bt", &R::need_c_bt, Write_c_bt},
    {"dv@32", &R::need_dv_32, Write_dv_32},    {"dv@32w", &R::need_dv_32w, Write_dv_32w},
    {"d@vd", &R::need_d_vd, Write_d_vd},       {"m@py", &R::need_m_py, Write_m_py},
    {"r@bs", &R::need_r_bs, Write_r_bs},       {"n@gt", &R::need_n_gt, Write_n_gt},
    {"i@pp0", &R::need_i_pp0, Write_i_pp0},    {"l@sh", &R::need_l_sh, Write_l_sh},
    {"r@sh", &R::need_r_sh, Write_r_sh},       {"high@n", &R::need_high_n, Write_high_n},
    {"b@hi", &R::need_b_hi, Write_b_hi},       {"low@n", &R::need_low_n, Write_low_n},
    {"b@lo", &R::need_b_lo, Write_b_lo},       {"input", &R::need_input, Write_input},
    {"i@bi", &R::need_i_bi, Write_i_bi},       {"output", &R::need_output, Write_output},
    {"out@t", &R::need_out_t, Write_out_t},    {"o@bi", &R::need_o_bi, Write_o_bi},
    {"i@nt", &R::need_i_nt, Write_i_nt},       {"read@dat", &R::need_read_dat, Write_read_dat},
};

// The system variables of both cores that library blocks and the start-up code address.
constexpr const char* kLibrarySystemVariables[] = {
    "GEN",  "GENH",  "GEN2", "GEN2H", "GEN3", "GEN3H", "GEN4", "GEN4H", "PP0",  "PP0H",  "PP1",
    "PP1H", "PP2",   "PP2H", "PP3",   "PP3H", "PP4",   "PP4H", "PP5",   "PP5H", "PP6",   "PP6H",
    "PP7",  "PP7H",  "PP8",  "PP8H",  "GPR",  "BPF",   "BPFH", "RPFH",  "S@ST", "S@ST1", "S@ST2",
    "S@ST3", "S@STP", "KWX@RND", "KWX@RNDH"};

// Pads to four upper-case hex digits, so 32 becomes 0020. A value above FFFF prints in full with
// more digits, and the 16-character buffer has room for the eight that 32 bits can need.
std::string Hex4(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// When the search finds nothing, the folder and the name are joined as they stand, so the include
// line still names a path. Nothing is put between the two, so the folder has to bring its own
// trailing separator.
std::string Include_folder_file(const Compiler& c, const std::string& name) {
  std::string found = Find_file_ignoring_case(c.paths.include_folder, name);
  return found.empty() ? c.paths.include_folder + name : found;
}

// F1 comes from the source path itself, and the loop therefore starts at index 1 of the name list:
// names[1] is written as F2, names[2] as F3. Both the file count and the length of the list bound
// the loop, so a count ahead of the list reads nothing past its end.
void Write_file_list(LibraryWriter& w) {
  const Compiler& c = w.c;
  w.Text("LIST");
  w.Text(";{");
  w.Text(";FILE F1 = " + c.paths.source_file_path);
  for (std::size_t i = 1; i < c.source.source_file_count && i < c.source.source_file_names.size(); ++i) {
    w.Text(";FILE F" + std::to_string(i + 1) + " = " + c.source.source_file_names[i]);
  }
  w.Text(";}");
}

// Lists the user's bytes, words and bits as assembler comments, with the address resolved through
// the entry's alias but shown under its own name. A byte X at address 32 gives ;X,0020,DT_BYTE,1
// and bit 3 of address 33 gives ;F,0021.3,DT_BIT. A dry run keeps the two frame lines and resolves
// no address.
void Write_variable_listing(LibraryWriter& w) {
  Compiler& c = w.c;
  w.Text(";[Variable Listing]");
  if (!w.dry) {
    // A copy: Variable_address resolves through the table.
    const std::vector<TSymbolEntry> entries = c.symbols.entries;
    for (const auto& e : entries) {
      if (e.listed != 1) continue;
      // Lets three types through, which is why the last branch below can take whatever is neither
      // byte nor word as a bit.
      if (e.type != stByte && e.type != stWord && e.type != stBit) continue;
      std::string hex = Hex4(Variable_address(c, e.alias));
      if (e.type == stByte) {
        w.Text(";" + e.name + "," + hex + ",DT_BYTE,1");
      } else if (e.type == stWord) {
        w.Text(";" + e.name + "," + hex + ",DT_WORD,2");
      } else {
        w.Text(";" + e.name + "," + hex + "." + std::to_string(e.bit) + ",DT_BIT");
      }
    }
  }
  w.Text(";[End Listing]");
}

void Write_banner(LibraryWriter& w) {
  // The 55 stars match the text lines by hand: each has a star, 53 characters and a star. A
  // changed text must be padded to the same width to keep the box closed.
  const std::string stars = ";" + std::string(55, '*');
  w.Text("NOLIST");
  w.Text(stars);
  w.Text(";*                                                     *");
  w.Text(";*      Run-time library written by the DORVEX         *");
  w.Text(";*      Compiler Ver 1.0 for the compiled program      *");
  w.Text(";*                                                     *");
  w.Text(stars);
  w.Text("LIST");
}

// Writes the LIST line, the device include and the equates that describe the device. On the 14-bit
// core it also sets page_bit_mask in the writer, so it has to run before code that depends on that
// mask is written.
void Write_device_lines(LibraryWriter& w) {
  Compiler& c = w.c;
  const auto& dev = c.device;
  // Assembler-variable assignments stand in column 0, which the assembler requires.
  // The device include writes a default configuration unless CONFIG_REQ is set; it keeps the
  // watchdog on for WATCHDOG_REQ, which NAP and SLEEP also need, since the watchdog wakes them.
  if (c.directives.config_given) w.Text("CONFIG_REQ = 1");
  // The two request flags are read here, ahead of Write_blocks. A request that a block raises
  // while it is being written comes too late to change this line.
  if (c.directives.watchdog_enabled || w.r.need_sn_ze || w.r.need_dl_s) w.Text("WATCHDOG_REQ = 1");
  if (w.core12) {
    w.Text("\tLIST  P = " + dev.device_name + ", f = INHX8M, w = 2, x = on, r = DEC, mm = ON, n = 0, c = 255");
  } else {
    w.Text("\tLIST  P = " + dev.device_name + ",f = INHX8M ,w = 2, x = on, r = DEC, mm = ON, n = 0, c = 255");
  }
  // Two 12-bit devices have an include file named without the leading P; every other device, and
  // the whole 14-bit core, gets P, the device name and .lkw.
  bool no_prefix = w.core12 && (dev.device_name == "RF509AF" || dev.device_name == "RF509AG");
  std::string lkw = (no_prefix ? "" : "P") + dev.device_name + ".lkw";
  // The crystal comes before the device include, which chooses the oscillator from it, and
  // after the LIST line, whose radix makes it decimal.
  w.Text("XTAL = " + std::to_string(c.xtal_mhz));
  w.Text("\t#include \"" + Include_folder_file(c, lkw) + "\"");
  w.Text("_CORE = " + std::to_string(dev.core_type));
  w.Text("_MAXMEM = " + std::to_string(dev.program_memory_words));
  if (!w.core12) {
    w.Text("_ADC = " + std::to_string(dev.onboard_adc));
    w.Text("_ADC_RES = " + std::to_string(dev.adc_resolution));
  }
  w.Text("_EEPROM = " + std::to_string(dev.eeprom_size));
  w.Text("_PAGES = " + std::to_string(dev.pic_pages));
  w.Text("_BANKS = " + std::to_string(dev.actual_banks));
  w.Text("RAM_BANKS = " + std::to_string(dev.ram_banks));
  w.Text("BANK0_START = " + std::to_string(dev.bank_bounds[0][0]));
  w.Text("BANK0_END = " + std::to_string(dev.bank_bounds[0][1]));
  for (int bank = 1; bank <= 3; ++bank) {
    // A start bound of 0 marks a bank to leave out, and then neither its START nor its END symbol
    // is defined. Bank 0 is written above without this test.
    if (dev.bank_bounds[bank][0] == 0) continue;
    std::string n = std::to_string(bank);
    w.Text("BANK" + n + "_START = " + std::to_string(dev.bank_bounds[bank][0]));
    w.Text("BANK" + n + "_END = " + std::to_string(dev.bank_bounds[bank][1]));
  }
  w.Text("ram_bank = 0");
  if (w.core12) {
    w.Text("G@C = 0");
  } else {
    // Three pages take the same mask as four. A page count outside 1 to 4 leaves page_bit_mask as
    // it was.
    switch (dev.pic_pages) {
      case 1: w.page_bit_mask = 2; break;
      case 2: w.page_bit_mask = 4; break;
      case 3:
      case 4: w.page_bit_mask = 8; break;
      default: break;
    }
  }
  // The configuration text goes out as given and after the device include, whose own default was
  // already turned off by CONFIG_REQ at the top.
  if (c.directives.config_given) w.Text(c.directives.config_text);
}

// Gives the assembler the addresses of the system and unlisted symbols, in decimal to suit the r =
// DEC radix of the LIST line. Context-save symbols are added on the 14-bit core alone. The BPF
// test looks at each entry whatever its kind, so BPF is noticed even when no equate is written for
// it.
void Write_symbol_equates(LibraryWriter& w) {
  for (const auto& e : w.c.symbols.entries) {
    bool wanted = e.kind == skSystem || e.kind == skUnlisted || e.kind == skUnlistedConstant ||
                  (!w.core12 && e.kind == skContextSave);
    if (wanted) w.Text(e.name + " = " + std::to_string(e.address));
    // A program that uses BPF starts with it cleared.
    if (e.name == "BPF") w.bpf_clear_needed = true;
  }
}

// The ports that the 12-bit TRIS code and the pin routines serve.
void Find_ports(LibraryWriter& w) {
  // On the 12-bit core a port counts when the device has it and both its PORT and TRIS names are
  // known; on the 14-bit core a known PORT name is enough. Both runs call this before the macros
  // and blocks are written.
  const auto& dev = w.c.device;
  if (w.core12) {
    w.porta = dev.porta_present && w.Known("PORTA") && w.Known("TRISA");
    w.portb = dev.portb_present && w.Known("PORTB") && w.Known("TRISB");
    w.portc = dev.portc_present && w.Known("PORTC") && w.Known("TRISC");
  } else {
    w.porta = w.Known("PORTA");
    w.portb = w.Known("PORTB");
    w.portc = w.Known("PORTC");
  }
}

// The errors found so far that have no place yet get the place of the block being written.
void Place_errors(LibraryWriter& w) {
  // resize fills in just the new tail, and emplace leaves a name that is already there alone, so
  // earlier errors keep their first place. With two faults already placed and a third added by the
  // current block, only the third gets w.place. This holds as long as faults are appended and not
  // removed.
  w.fault_places.resize(w.faults.size(), w.place);
  for (const auto& name : w.missing_registers) w.register_places.emplace(name, w.place);
}

// One forward pass over the table, testing each flag when its entry is reached. A block may
// therefore request helpers while it is written, provided they stand later in the table: 14-bit
// but@n asks for dl@ms and i@nt, and both follow it. A helper placed before its caller would be
// passed over, so the table order is part of the call structure.
void Write_blocks(LibraryWriter& w, const LibraryBlock* first, const LibraryBlock* last) {
  // The pin entries call c@pin, which comes before them in the order.
  for (auto flag : {&TLibraryRequests::need_high_n, &TLibraryRequests::need_low_n, &TLibraryRequests::need_input,
                    &TLibraryRequests::need_output}) {
    if (!(w.r.*flag)) continue;
    // Taking the pin entry's place first makes c@pin inherit the statement that needed the entry,
    // so an error in c@pin is reported there.
    w.place = w.Place_of(flag);
    w.Request(&TLibraryRequests::need_c_pin);
  }
  for (const LibraryBlock* b = first; b != last; ++b) {
    if (w.r.*(b->flag) != 1) continue;
    // Must come before w.place changes: errors still without a place belong to the block written
    // before this one, or to the code ahead of the blocks.
    Place_errors(w);
    w.place = w.Place_of(b->flag);
    if (b->write == nullptr) {
      // An entry without a writer becomes an error at the statement that asked for it, and the
      // loop goes on so that one compile can show further errors too.
      w.faults.push_back(std::string("\tThe library routine '") + b->label +
                         "' is not supported: the program uses a command whose run-time routine this compiler "
                         "does not have.");
      continue;
    }
    b->write(w);
  }
  Place_errors(w);
  // Back to an empty place, so that errors of the start-up code, written after the blocks, are not
  // pinned on the last block's statement.
  w.place = SourcePlace{};
}

// Adds the text and raises the count together, so that error_count stays in step with the lines
// shown.
void Report_failure(Compiler& c, const std::string& line) {
  c.lists.ErrorMemo.Append(line);
  c.driver.error_count += 1;
}

// An error at the statement that needs the routine, or as its own line when no statement
// does (the start-up code). The frame gives the message its own end, so the line's tab in
// front and full stop behind are left out.
void Report_writer_error(Compiler& c, const SourcePlace& place, const std::string& line) {
  // A negative line number means that no statement stands behind the error; the line then goes out
  // whole, with its tab and full stop.
  if (place.line_number < 0) {
    Report_failure(c, line);
    return;
  }
  std::string message = line;
  // A line of tabs alone gives npos here, and erase then empties the message; the test for empty
  // on the next line keeps back() from being called on it. Just one full stop is taken off.
  message.erase(0, message.find_first_not_of('\t'));
  if (!message.empty() && message.back() == '.') message.pop_back();
  Report_error_at(c, place, message);
}

// Errors found while writing: the blocks' own, registers missing.
void Report_writer_errors(LibraryWriter& w) {
  // Catches what was added after the last block, chiefly by the start-up code. It also brings
  // fault_places to the length of faults, which the indexing in the next line relies on, and gives
  // each missing register a place.
  Place_errors(w);
  for (std::size_t i = 0; i < w.faults.size(); ++i) Report_writer_error(w.c, w.fault_places[i], w.faults[i]);
  for (const auto& name : w.missing_registers) {
    Report_writer_error(w.c, w.register_places[name],
                        "\tThe library needs the register '" + name + "', which the program does not declare.");
  }
}

// The writer collects the whole file in w.lines, and this is where it reaches the disk, with CR LF
// after each line. Finish gives the verdict that the callers turn into an error.
bool Save_library_file(LibraryWriter& w, NewFile& out) {
  for (const auto& line : w.lines) {
    out.Write(line);
    out.Write("\r\n");
  }
  return out.Finish();
}

// Shared by the failures to remove, create and save. The interface may be absent, so it is told
// only when there is one, while the error memo gets its line either way. The 0 returned is passed
// up as the word count.
std::int32_t Cannot_create(Compiler& c) {
  const std::string& path = c.paths.library_file_path;
  if (c.ui) c.ui->Report_line("Unable to Create " + path + "\r\nMake sure it's not Write Protected");
  Report_failure(c, "Unable to Create Library file " + path);
  return 0;
}

// With `out` null the lines are made but no file is saved, which is how Declare_library_registers
// uses it. The order matters: the ports are found before the macros and blocks, and the start-up
// code comes after all blocks have had the chance to set flags such as bpf_clear_needed.
std::int32_t Run_writer_12(LibraryWriter& w, NewFile* out) {
  Write_file_list(w);
  Write_variable_listing(w);
  Write_banner(w);
  Write_device_lines(w);
  Write_symbol_equates(w);
  w.Text("\t#Define TRISIO TRISB");
  Find_ports(w);
  Write_macros_12(w);
  Write_reset_vector_12(w);
  Write_blocks(w, std::begin(kBlocks12), std::end(kBlocks12));
  // Taken before the start-up code adds its own words, so the result covers just the words in
  // front of it.
  std::int32_t result = w.library_word_count;
  Write_startup_12(w);
  if (out && !Save_library_file(w, *out)) return Cannot_create(w.c);
  return result;
}

// The 14-bit counterpart of Run_writer_12. The symbol equates wait here until REG_LD14.INC has
// been included, and the count starts at the reset vector and is read between the last two blocks
// of the table.
std::int32_t Run_writer_14(LibraryWriter& w, NewFile* out) {
  Compiler& c = w.c;
  Write_file_list(w);
  Write_variable_listing(w);
  Write_banner(w);
  Write_device_lines(w);
  Find_ports(w);
  Write_macros_14(w);
  std::string reg_ld14 = Find_file_ignoring_case(c.paths.include_folder, "REG_LD14.INC");
  if (reg_ld14.empty()) {
    // A dry run gives up silently, since the real run meets the same missing file and reports it.
    // The real run still saves the lines made so far and returns 10 as its word count.
    if (w.dry) return 10;
    Report_failure(c, "Cannot find REG_LD14.INC file. Make sure it's in the INC folder");
    w.library_word_count = 10;
    if (out) Save_library_file(w, *out);
    return 10;
  }
  w.Text("\t#include \"" + reg_ld14 + "\"");
  Write_symbol_equates(w);
  // One DE line per value, starting at the device's EEPROM origin: three values give an Org line
  // and three DE lines. The loop stops at the smaller of the stated count and the number of stored
  // values.
  if (c.directives.edata_given) {
    w.Text("\tOrg " + std::to_string(c.device.eeprom_data_origin));
    for (std::int32_t i = 0; i < c.directives.edata_count && i < static_cast<std::int32_t>(c.directives.edata_values.size());
         ++i) {
      w.Text("\tDE " + std::to_string(c.directives.edata_values[static_cast<std::size_t>(i)]));
    }
  }
  // Counting starts afresh here, so whatever the macros above may have counted stays out of the
  // result.
  w.library_word_count = 0;
  // Changes the compiler's own settings, not a copy, and does so before the reset vector is
  // written. Declare_library_registers puts the old value back after its dry run.
  if (c.device.bootloader_capable == 0) c.settings.bootloader_enabled = 0;
  Write_reset_vector_14(w);
  std::int32_t result = w.library_word_count;
  // With the library switched off the file ends after the reset vector, with no blocks and no
  // start-up code, and the result is the count up to that point.
  if (c.settings.library_enabled != 0) {
    const LibraryBlock* end = std::end(kBlocks14);
    // Relies on read@dat being the last entry of kBlocks14 and i@nt the one before it. A block
    // appended behind read@dat would drag read@dat into the count. Because the first call is over
    // by then, a request made while read@dat is written can no longer bring in an earlier block.
    const LibraryBlock* read_dat = end - 1;   // after i@nt: not counted
    Write_blocks(w, std::begin(kBlocks14), read_dat);
    result = w.library_word_count;
    Write_blocks(w, read_dat, end);
    Write_startup_14(w);
  }
  if (out && !Save_library_file(w, *out)) return Cannot_create(c);
  return result;
}

// The old file is removed and the new one created before any line is made, so an unwritable path
// ends the work early with 0. Errors found by the blocks are reported after the run, even if
// saving failed, and do not stop the file from being written.
std::int32_t Write_library(Compiler& c, bool core12) {
  // Made anew, never written through a link or over a file of an earlier compile.
  if (!Remove_unless_folder(c.paths.library_file_path)) return Cannot_create(c);
  NewFile out(c.paths.library_file_path);
  if (!out.Created()) return Cannot_create(c);
  LibraryWriter w(c, false);
  std::int32_t result = core12 ? Run_writer_12(w, &out) : Run_writer_14(w, &out);
  Report_writer_errors(w);
  return result;
}

}  // namespace

// The span points at a table with static storage, so it stays valid for the whole run of the
// program.
std::span<const LibraryBlock> Library_blocks(bool core12) {
  if (core12) return kBlocks12;
  return kBlocks14;
}

// An exact, case-sensitive match. A block that starts to use another system variable needs its
// name in kLibrarySystemVariables; otherwise the dry run does not record it and it is not declared
// on the block's behalf.
bool Is_library_system_variable(const std::string& name) {
  for (const char* v : kLibrarySystemVariables) {
    if (name == v) return true;
  }
  return false;
}

// core12 comes from the device, while Write_library picks its run from its own argument. Callers
// must therefore choose the entry point that fits the device, or the frame of one core would be
// filled with code for the other.
LibraryWriter::LibraryWriter(Compiler& compiler, bool dry_run)
    : c(compiler),
      r(compiler.requests),
      core12(compiler.device.core_type == 12),
      dry(dry_run),
      places(compiler.request_places.first) {}

// Uses the byte offset of the flag inside TLibraryRequests as the index: the flag at byte 5 has
// its place in places[5]. This works because each flag is a single byte, and it needs the place
// array to reach as far as the last flag.
SourcePlace& LibraryWriter::Place_of(std::uint8_t TLibraryRequests::*flag) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(&r);
  return places[static_cast<std::size_t>(&(r.*flag) - base)];
}

// A helper inherits the place of the block that asks for it, and the earliest statement wins:
// requests of order 7, 3 and 5 leave the place of order 3. A request without a statement, as from
// the start-up code, sets the flag and leaves the recorded place alone.
void LibraryWriter::Request(std::uint8_t TLibraryRequests::*flag) {
  r.*flag = 1;
  SourcePlace& needed = Place_of(flag);
  if (place.line_number >= 0 && (needed.line_number < 0 || place.order < needed.order)) needed = place;
}

// The tab keeps the instruction out of column 0, where the assembler looks for labels. Each call
// counts through Count_library_word, so a macro that expands to several words belongs in
// Code_words.
void LibraryWriter::Code(const std::string& text) {
  lines.push_back("\t" + text);
  Count_library_word();
}

void LibraryWriter::Code_at(const std::string& label, const std::string& text) {
  lines.push_back(label + " " + text);
  Count_library_word();
}

// For macro lines, with the number of words they expand to given by the caller, such as 3 for
// tris_num_byte. The text is taken as it is, so it must bring its own leading tab or label.
void LibraryWriter::Code_words(const std::string& text, std::int32_t words) {
  lines.push_back(text);
  library_word_count += words;
}

// Adds nothing to the word count, so it suits equates, directives and lines that hold just a
// label. An instruction sent this way would make the count too small.
void LibraryWriter::Text(const std::string& text) { lines.push_back(text); }

// Drops a message that is already in the list, so two blocks with the same complaint report it
// once, at the first one's place. Code that pushes to `faults` directly has to test `dry` itself,
// as Check_pins does.
void LibraryWriter::Fault(const std::string& text) {
  if (dry) return;
  const std::string line = "\t" + text;
  if (std::find(faults.begin(), faults.end(), line) == faults.end()) faults.push_back(line);
}

bool LibraryWriter::Known(const std::string& name) { return Look_up_variable(c, name).has_value(); }

std::int32_t LibraryWriter::Address_of(const std::string& name) {
  const std::optional<Operand> found = Look_up_variable(c, name);
  return found ? found->operand_address : -1;
}

// A dry run records the name and gives 0, as its text is thrown away. A real run gives 0 for a
// missing register as well, so that writing goes on and the other missing ones are found in the
// same compile. A block should ask for its registers in both runs alike, or the dry run cannot get
// them declared.
std::string LibraryWriter::Reg(const std::string& name) {
  if (dry) {
    Named(name);
    return "0";
  }
  std::int32_t address = Address_of(name);
  if (address < 0) {
    missing_registers.insert(name);
    return "0";
  }
  return std::to_string(address);
}

// Returns the name, not the address, for lines that let the assembler resolve it. In a dry run the
// set weeds out repeats and the list keeps the order of first use: 14-bit but@n records GEN, GENH,
// PP2, PP6, PP5, PP5H and PP6H, while STATUS, FSR and INDF are not in the table and are passed
// over.
std::string LibraryWriter::Named(const std::string& name) {
  if (dry && Is_library_system_variable(name)) {
    if (used_system_variables.insert(name).second) used_in_order.push_back(name);
  } else if (!dry && !Known(name)) {
    missing_registers.insert(name);
  }
  return name;
}

std::int32_t Write_library_12(Compiler& c) { return Write_library(c, true); }
std::int32_t Write_library_14(Compiler& c) { return Write_library(c, false); }

// Finds the registers by running the real writer dry, so the list follows the same branches as the
// file itself and needs no upkeep of its own. Faults met on the way vanish with the writer. Other
// core types have no library and return at once.
void Declare_library_registers(Compiler& c) {
  if (c.device.core_type != 12 && c.device.core_type != 14) return;
  const TLibraryRequests saved = c.requests;
  const std::uint8_t bootloader = c.settings.bootloader_enabled;
  std::vector<std::string> names;
  {
    LibraryWriter w(c, true);
    if (w.core12) {
      Run_writer_12(w, nullptr);
    } else {
      Run_writer_14(w, nullptr);
    }
    names = w.used_in_order;
  }
  // The dry run sets request flags for helper blocks and may switch the bootloader off. Both are
  // put back, so that apart from the variables declared next the compile goes on with the flags
  // its statements asked for.
  c.requests = saved;
  c.settings.bootloader_enabled = bootloader;
  for (const auto& name : names) Use_system_variable(c, name);
}
