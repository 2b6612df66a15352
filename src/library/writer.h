// One run of a library writer: the lines it writes, the words it counts, the register
// numbers it looked up and the flags local to the run. Shared by the files of the library
// writer; the generated code sees only library.h.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/compiler.h"

struct LibraryWriter;
using BlockWriter = void (*)(LibraryWriter&);

// One routine block of the library file: its request flag and its text.
struct LibraryBlock {
  const char* label;                          // the block's first label
  std::uint8_t TLibraryRequests::*flag;
  BlockWriter write;                          // null: the block is not built in this compiler
};

// The routine blocks of a core's library file, in the order the file holds them.
std::span<const LibraryBlock> Library_blocks(bool core12);

struct LibraryWriter {
  LibraryWriter(Compiler& compiler, bool dry_run);

  Compiler& c;
  TLibraryRequests& r;
  const bool core12;
  // A dry run writes nothing and reports nothing: it only records the system variables
  // that the file would use (Declare_library_registers).
  const bool dry;

  std::vector<std::string> lines;
  std::int32_t library_word_count = 0;

  // Flags local to one run.
  bool wake_up_test = false;     // 12-bit: sn@ze or dl@s written
  bool bpf_clear_needed = false; // the start-up code clears BPF
  bool in_bnf = false;           // 14-bit: write the shared in@bnf code
  bool h_dig = false;            // 14-bit: write the h@dig code
  std::uint8_t page_bit_mask = 0;   // 14-bit: from pic_pages

  // Ports that the pin routines and the TRIS code serve: the port-present flag set
  // (12-bit) and the port register known to the device.
  bool porta = false, portb = false, portc = false;

  // Instruction lines that blocks ask the start-up code to run (pin setup), once each.
  std::vector<std::string> startup_code;
  std::set<std::string> startup_keys;

  std::set<std::string> used_system_variables;   // names a dry run records
  std::vector<std::string> used_in_order;        // the same, in the order of first use
  std::set<std::string> missing_registers;       // names no entry defines (a real run)
  std::vector<std::string> faults;               // other errors, as result-file lines

  // The statement that needs each block: the first that requested it, directly or through
  // a block that calls it. The errors of a block are reported at the place of the block.
  std::array<SourcePlace, sizeof(TLibraryRequests)> places;
  SourcePlace place;                                   // of the block being written
  std::vector<SourcePlace> fault_places;               // one per entry of faults
  std::map<std::string, SourcePlace> register_places;  // one per missing register

  // An instruction line: a tab and the text; one program word.
  void Code(const std::string& text);
  // A label with an instruction on the same line; one program word.
  void Code_at(const std::string& label, const std::string& text);
  // A line counted as `words` program words (a TRIS macro invocation).
  void Code_words(const std::string& text, std::int32_t words);
  // A line that places no word: label, equate, directive, macro text, comment.
  void Text(const std::string& text);
  void Count_library_word() { ++library_word_count; }
  // A "not supported" report of a real run, once however many blocks meet it.
  void Fault(const std::string& text);

  // The decimal address of a register or system variable, looked up in the symbol table.
  std::string Reg(const std::string& name);
  // A system variable that a block writes by name: recorded for declaration, written as is.
  std::string Named(const std::string& name);
  // True when the symbol table holds the name.
  bool Known(const std::string& name);
  // The address of a symbol-table entry, or -1 when there is none.
  std::int32_t Address_of(const std::string& name);

  // Sets the request flag of a block that a written block calls (it comes later); the
  // statement that needs this block needs that one too.
  void Request(std::uint8_t TLibraryRequests::*flag);
  SourcePlace& Place_of(std::uint8_t TLibraryRequests::*flag);
};

// The return of a subroutine: the 12-bit core has only retlw, which leaves W = 0.
inline const char* Return(const LibraryWriter& w) { return w.core12 ? "retlw 0" : "return"; }

// A one-cycle filler in a timed loop: clrwdt while the watchdog runs, else nop.
inline const char* Pad(const LibraryWriter& w) { return w.c.directives.watchdog_enabled ? "clrwdt" : "nop"; }

// The system variables the library may use; a dry run declares those that a block needs.
bool Is_library_system_variable(const std::string& name);

// Blocks, by routine group (each file defines its group's writers).
void Write_t_eb(LibraryWriter& w);
void Write_t_geb(LibraryWriter& w);
void Write_t_gtb(LibraryWriter& w);
void Write_t_leb(LibraryWriter& w);
void Write_t_ltb(LibraryWriter& w);
void Write_t_neb(LibraryWriter& w);
void Write_t_ew(LibraryWriter& w);
void Write_t_gew(LibraryWriter& w);
void Write_t_gtw(LibraryWriter& w);
void Write_t_lew(LibraryWriter& w);
void Write_t_ltw(LibraryWriter& w);
void Write_t_new(LibraryWriter& w);
void Write_t_e(LibraryWriter& w);
void Write_t_ge(LibraryWriter& w);
void Write_t_gt(LibraryWriter& w);
void Write_t_le(LibraryWriter& w);
void Write_t_lt(LibraryWriter& w);
void Write_t_ne(LibraryWriter& w);
void Write_t_st(LibraryWriter& w);

void Write_go_sub(LibraryWriter& w);
void Write_l_kl(LibraryWriter& w);
void Write_v_g(LibraryWriter& w);
void Write_read_dat(LibraryWriter& w);

void Write_p_gen(LibraryWriter& w);
void Write_p_gen2(LibraryWriter& w);
void Write_t_gl(LibraryWriter& w);
void Write_c_pin(LibraryWriter& w);
void Write_c_bt(LibraryWriter& w);
void Write_high_n(LibraryWriter& w);
void Write_b_hi(LibraryWriter& w);
void Write_low_n(LibraryWriter& w);
void Write_b_lo(LibraryWriter& w);
void Write_input(LibraryWriter& w);
void Write_i_bi(LibraryWriter& w);
void Write_output(LibraryWriter& w);
void Write_out_t(LibraryWriter& w);
void Write_o_bi(LibraryWriter& w);
void Write_i_nt(LibraryWriter& w);

void Write_dv_32(LibraryWriter& w);
void Write_dv_32w(LibraryWriter& w);
void Write_d_vd(LibraryWriter& w);
void Write_m_py(LibraryWriter& w);
void Write_r_bs(LibraryWriter& w);
void Write_l_sh(LibraryWriter& w);
void Write_r_sh(LibraryWriter& w);
void Write_n_gt(LibraryWriter& w);
void Write_i_pp0(LibraryWriter& w);

// Asks the start-up code to make a port pin digital (its analog select, the converter's
// port A/E setting or the comparators), once per setting.
void Make_pin_digital(LibraryWriter& w, const std::string& port, int pin);

void Write_but_n(LibraryWriter& w);
void Write_inkey(LibraryWriter& w);

void Write_busout(LibraryWriter& w);
void Write_busoutb(LibraryWriter& w);
void Write_busin(LibraryWriter& w);
void Write_bus_strt(LibraryWriter& w);
void Write_businb(LibraryWriter& w);

void Write_ee_rd(LibraryWriter& w);
void Write_ee_wr(LibraryWriter& w);
void Write_rd_ad(LibraryWriter& w);

void Write_dl_us(LibraryWriter& w);
void Write_dl_ms(LibraryWriter& w);
void Write_dl_s(LibraryWriter& w);
void Write_sn_ze(LibraryWriter& w);
void Write_cl_r(LibraryWriter& w);

void Write_c_ntn(LibraryWriter& w);
void Write_c_nt(LibraryWriter& w);
void Write_p_inn(LibraryWriter& w);
void Write_p_in(LibraryWriter& w);
void Write_fl_st(LibraryWriter& w);
void Write_p_outn(LibraryWriter& w);
void Write_p_out(LibraryWriter& w);
void Write_pwm_n(LibraryWriter& w);
void Write_pwm(LibraryWriter& w);
void Write_potn(LibraryWriter& w);
void Write_pot(LibraryWriter& w);
void Write_noise(LibraryWriter& w);
void Write_rn_dm(LibraryWriter& w);
// Serial and number routines.
void Write_r_dec2b(LibraryWriter& w);
void Write_r_dec(LibraryWriter& w);
void Write_rsout(LibraryWriter& w);
void Write_rsin2(LibraryWriter& w);
void Write_rsin(LibraryWriter& w);
void Write_rsin_st(LibraryWriter& w);
void Write_sr_dly(LibraryWriter& w);
void Write_in_bin(LibraryWriter& w);
void Write_in_hex(LibraryWriter& w);
void Write_in_dec(LibraryWriter& w);
void Write_out_sbinb(LibraryWriter& w);
void Write_out_sbin(LibraryWriter& w);
void Write_out_binb(LibraryWriter& w);
void Write_out_bin(LibraryWriter& w);
void Write_out_shexb(LibraryWriter& w);
void Write_out_shex(LibraryWriter& w);
void Write_out_hexb(LibraryWriter& w);
void Write_out_hex(LibraryWriter& w);
void Write_out_sdecb(LibraryWriter& w);
void Write_out_sdec(LibraryWriter& w);
void Write_out_decb(LibraryWriter& w);
void Write_out_dec(LibraryWriter& w);
void Write_send_it(LibraryWriter& w);
void Write_out_sign(LibraryWriter& w);
void Write_rep(LibraryWriter& w);
void Write_ch_snd(LibraryWriter& w);
void Write_ch_rcv(LibraryWriter& w);
void Write_srin_f(LibraryWriter& w);
void Write_srin_ft(LibraryWriter& w);
void Write_srin_t(LibraryWriter& w);
void Write_serin(LibraryWriter& w);
void Write_srin_s(LibraryWriter& w);
void Write_sro_t(LibraryWriter& w);
void Write_sro_f(LibraryWriter& w);
void Write_serout(LibraryWriter& w);
void Write_sro_x(LibraryWriter& w);
void Write_sro_gf(LibraryWriter& w);
void Write_srin_sd(LibraryWriter& w);
// The character LCD.
void Write_print(LibraryWriter& w);
void Write_pr_dec2b(LibraryWriter& w);
void Write_pr_dec(LibraryWriter& w);
void Write_lcd_cls(LibraryWriter& w);
void Write_lcd_cur(LibraryWriter& w);
void Write_lcd_crs(LibraryWriter& w);

// Macros, vectors and start-up code.
void Write_macros_12(LibraryWriter& w);
void Write_macros_14(LibraryWriter& w);
void Write_reset_vector_12(LibraryWriter& w);
void Write_reset_vector_14(LibraryWriter& w);
void Write_startup_12(LibraryWriter& w);
void Write_startup_14(LibraryWriter& w);
