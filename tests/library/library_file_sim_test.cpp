// Library files that gpasm assembles: every routine block at once on both cores, the word
// count against the addresses gpasm gives, and the blocks that a single request pulls in.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/library_bench.h"

namespace {

using R = TLibraryRequests;

// The request flags of the blocks this compiler writes, per core.
const std::vector<std::uint8_t R::*> kBuiltBoth = {
    &R::need_t_eb,  &R::need_t_geb, &R::need_t_gtb,  &R::need_t_leb,  &R::need_t_ltb,  &R::need_t_neb,
    &R::need_t_ew,  &R::need_t_gew, &R::need_t_gtw,  &R::need_t_lew,  &R::need_t_ltw,  &R::need_t_new,
    &R::need_t_e,   &R::need_t_ge,  &R::need_t_gt,   &R::need_t_le,   &R::need_t_lt,   &R::need_t_ne,
    &R::need_t_st,  &R::need_l_kl,  &R::need_p_gen,  &R::need_p_gen2, &R::need_t_gl,   &R::need_c_pin,
    &R::need_c_bt,  &R::need_d_vd,  &R::need_m_py,   &R::need_r_bs,   &R::need_l_sh,   &R::need_r_sh,
    &R::need_n_gt,  &R::need_i_pp0, &R::need_high_n, &R::need_b_hi,   &R::need_low_n,  &R::need_b_lo,
    &R::need_input, &R::need_i_bi,  &R::need_output, &R::need_out_t,  &R::need_o_bi,   &R::need_i_nt};
// Only the 12-bit test adds these to kBuiltBoth. The core that does not own a flag ignores it, so
// a block listed here by mistake would surface as a missing label, not as a writer error.
const std::vector<std::uint8_t R::*> kBuilt12 = {&R::need_go_sub, &R::need_v_g, &R::need_stack_init};
const std::vector<std::uint8_t R::*> kBuilt14 = {&R::need_dv_32, &R::need_dv_32w, &R::need_read_dat};

// The 42 flags of kBuiltBoth give 44 labels here: c@tbl and d@vd2 have no flag of their own and
// arrive with the blocks of c@bt and d@vd.
const char* const kLabelsBoth[] = {
    "t@eb", "t@geb", "t@gtb", "t@leb", "t@ltb", "t@neb", "t@ew", "t@gew", "t@gtw", "t@lew", "t@ltw",
    "t@new", "t@e", "t@ge", "t@gt", "t@le", "t@lt", "t@ne", "t@st", "l@kl", "p@gen", "p@gen2",
    "t@gl", "c@pin", "c@bt", "c@tbl", "d@vd", "d@vd2", "m@py", "r@bs", "l@sh", "r@sh", "n@gt",
    "i@pp0", "high@n", "b@hi", "low@n", "b@lo", "input", "i@bi", "output", "out@t", "o@bi", "i@nt"};

// Folds the messages of Run_probes into one string. An empty list gives "", so a comparison with
// "" passes only without failures and otherwise prints every message at once.
std::string Join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Must run before Write(), which declares the registers of the requested blocks first and writes
// the text afterwards.
void Set_all(LibraryBench& b, const std::vector<std::uint8_t R::*>& flags) {
  for (auto flag : flags) b.r().*flag = 1;
}

TEST(LibraryFile, EveryBlockAssemblesOnA12BitDevice) {
  LibraryBench b("12F509");
  Set_all(b, kBuiltBoth);
  Set_all(b, kBuilt12);
  std::int32_t words = b.Write();
  EXPECT_EQ(b.c.driver.error_count, 0);
  // The shortest program that assembles: the library ends at Start@, and the endless jump is the
  // first word after its startup code.
  AssembleResult a = b.Assemble({"\tgoto $"});
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  for (const char* label : kLabelsBoth) EXPECT_GE(a.Symbol(label), 0) << label;
  for (const char* label : {"go@sub", "v@g", "in@b", "out@b"}) EXPECT_GE(a.Symbol(label), 0) << label;
  // Code starts at address 0 and the count excludes the nop at the reset vector, so the address of
  // Start@ is itself the number of words before it.
  EXPECT_EQ(words, a.Symbol("Start@"));
  // A 12-bit CALL carries eight address bits and clears bit 8, so a routine can be called only
  // when it starts in the first 256 words of a page. With every block present the library still
  // has to fit there.
  EXPECT_LE(words, 256);
}

TEST(LibraryFile, EveryBlockAssemblesOnA14BitDevice) {
  LibraryBench b("16F877A");
  Set_all(b, kBuiltBoth);
  Set_all(b, kBuilt14);
  std::int32_t words = b.Write();
  EXPECT_EQ(b.c.driver.error_count, 0);
  AssembleResult a = b.Assemble({"\tgoto $"});
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  for (const char* label : kLabelsBoth) EXPECT_GE(a.Symbol(label), 0) << label;
  // dv@32p and read@datw are further entry points without a request flag; they come with the
  // blocks of dv_32, dv_32w and read_dat.
  for (const char* label : {"dv@32", "dv@32w", "dv@32p", "read@dat", "read@datw"}) EXPECT_GE(a.Symbol(label), 0) << label;
  // The count ends with the common exit's five words; read@dat and Start@ follow.
  EXPECT_EQ(words, a.Symbol("i@nt") + 5);
  // The returned count stops where read@dat begins, so the block's own words are not part of it.
  // Start@ then lies four words further on.
  EXPECT_EQ(a.Symbol("read@dat"), words);
  EXPECT_EQ(a.Symbol("Start@"), words + 4);
}

// The word count against the addresses gpasm gives: Start@ on 12-bit cores; on 14-bit the
// first word after i@nt, or Start@ when no block was written.
struct CountCase {
  const char* device;
  // Shown with the device name in the trace of a failing row.
  const char* what;
  // Handed to the LibraryBench constructor, so it runs before the device header is loaded and the
  // passes allocate variables. It must be a plain function or a lambda without captures.
  void (*setup)(Compiler&);
  // The exact count, or -1 when the row is checked only against the assembled addresses. A fixed
  // number also catches a change that moves count and code together.
  int words;
};

void Nothing(Compiler&) {}

// The small rows show what each option costs. A plain 16F84 needs 1 word and ICD makes it 2; a
// plain 16F877A needs 4 and stays at 4 with ICD, since the nop is shared.
const CountCase kCountCases[] = {
    {"12F509", "no request", Nothing, 1},
    {"12F509", "the calibration value",
     [](Compiler& c) {
       // The calibration value costs one word on this core: 2 instead of the 1 of a library
       // without requests. The 12F629 row sets the same two flags and stays at 1.
       c.directives.osccal_used = 1;
       c.directives.osccal_rom_1k = 1;
       c.directives.osccal_value = 64;
     },
     2},
    {"16F57", "two pages of 12-bit code", [](Compiler& c) { c.requests.need_high_n = 1; }, -1},
    {"16F84", "no request", Nothing, 1},
    {"16F84", "ICD", [](Compiler& c) { c.directives.icd_enabled = 1; }, 2},
    {"16F877A", "the boot-loader jump", Nothing, 4},
    {"16F877A", "ICD and boot loader share one nop", [](Compiler& c) { c.directives.icd_enabled = 1; }, 4},
    {"16F877A", "interrupt handler with the watchdog",
     [](Compiler& c) {
       c.directives.hardware_interrupt_declared = 1;
       c.directives.watchdog_enabled = 1;
       // The handler's label lies outside the library; the test program defines isr@h so that the
       // reference resolves.
       c.labels.interrupt_label = "isr@h";
     },
     16},
    {"16F84", "interrupt handler",
     [](Compiler& c) {
       c.directives.hardware_interrupt_declared = 1;
       c.labels.interrupt_label = "isr@h";
     },
     15},
    {"16F84", "soft interrupt", [](Compiler& c) { c.directives.soft_interrupt_declared = 1; }, 5},
    {"12F629", "the calibration value",
     [](Compiler& c) {
       c.directives.osccal_used = 1;
       c.directives.osccal_rom_1k = 1;
     },
     1},
    {"16F84", "one comparison", [](Compiler& c) { c.requests.need_t_eb = 1; }, -1},
    {"16F877A", "division", [](Compiler& c) { c.requests.need_d_vd = 1; }, -1},
    {"16F505", "the LCD with decimal output", [](Compiler& c) { c.requests.need_pr_dec2b = 1; }, -1},
    {"16F54", "the LCD on 8 bits at 20 MHz",
     [](Compiler& c) {
       c.xtal_mhz = 20;
       c.settings.lcd_interface = 8;
       c.settings.lcd_rsport = "PORTA";
       c.settings.lcd_enport = "PORTA";
       c.requests.need_print = 1;
     },
     -1},
    {"16F877A", "the LCD routines, 4 bits on bits 0-3",
     [](Compiler& c) {
       c.settings.lcd_dtport = "PORTD";
       c.settings.lcd_dtpin = 0;
       c.settings.lcd_lines = 4;
       c.requests.need_lcd_cls = 1;
       c.requests.need_lcd_cur = 1;
       c.requests.need_lcd_crs = 1;
       c.requests.need_print = 1;
     },
     -1},
};

TEST(LibraryFile, WordCountMatchesTheAssembledAddresses) {
  for (const auto& k : kCountCases) {
    SCOPED_TRACE(std::string(k.device) + ": " + k.what);
    // A new bench for each row, so flags, settings and declared registers of one case cannot reach
    // the next.
    LibraryBench b(k.device, k.setup);
    std::int32_t words = b.Write();
    EXPECT_EQ(b.c.driver.error_count, 0);
    // isr@h is defined for every row, used or not, which lets one program serve the whole table.
    AssembleResult a = b.Assemble({"isr@h", "\tgoto $"});
    ASSERT_TRUE(a.ok) << a.Diagnostics();
    long expected = a.Symbol("Start@");
    // The common exit is five words long, so i@nt + 5 is the first address after it. Start@ would
    // be too far whenever something uncounted, such as read@dat, stands between.
    if (b.c.device.core_type == 14 && a.Symbol("i@nt") >= 0) expected = a.Symbol("i@nt") + 5;
    EXPECT_EQ(words, expected);
    if (k.words >= 0) {
      EXPECT_EQ(words, k.words);
    }
  }
}

// EDATA's bytes placed in the data EEPROM.
TEST(LibraryFile, EdataBytesReachTheEeprom) {
  // The zero between 7 and 200 matters: an erased EEPROM byte reads 255, so a zero that was
  // skipped would show.
  LibraryBench b("16F84", [](Compiler& c) {
    c.directives.edata_given = 1;
    c.directives.edata_count = 3;
    c.directives.edata_values[0] = 7;
    c.directives.edata_values[1] = 0;
    c.directives.edata_values[2] = 200;
  });
  b.Write();
  AssembleResult a = b.Assemble({"t@done", "\tgoto $"});
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  SimRequest request;
  request.processor = "p16f84";
  request.hex_path = a.hex_path;
  // The simulation needs an address to stop at; the program loops there for ever.
  request.stop_address = a.Symbol("t@done");
  request.dump_eeprom = true;
  SimResult sim = Simulate(request);
  ASSERT_TRUE(sim.ok) << sim.error << sim.output;
  // Guards the next line, which takes begin() + 3 and would run past a shorter dump.
  ASSERT_GE(sim.eeprom.size(), 3u);
  EXPECT_EQ(std::vector<int>(sim.eeprom.begin(), sim.eeprom.begin() + 3), (std::vector<int>{7, 0, 200}));
}

// The 14-bit data-move macros of REG_LD14.INC, across RAM banks.
TEST(LibraryFile, DataMoveMacrosOfA14BitCore) {
  LibraryBench b("16F877A");
  // No request is set, as the macros are written regardless. It must come before Run_probes, which
  // includes the file and subtracts word_count from its code budget.
  b.Write();
  // Asked after Write(), when all registers are placed, so x and x + 1 overlap none of them.
  const int x = b.Free_bank0();             // bank 0
  // Bank 2 is the one bank with no result slots on a 14-bit core, so stored results cannot
  // overwrite these bytes.
  const int y = 0x120, z = 0x122;           // bank 2
  const int t = 0x150;                      // bank 2, a second byte
  const std::string X = Dec(x), Y = Dec(y), Z = Dec(z), T = Dec(t);
  // Probes share a simulation, so a value left by an earlier one could make a later one pass. Each
  // num_word clears two bytes; T is not covered.
  const Lines clear = {"\tnum_word 0," + X, "\tnum_word 0," + Y, "\tnum_word 0," + Z};
  // The values tell right from wrong moves. 4660 is 0x1234, so the low byte must be 0x34 and the
  // high byte 0x12. byte_word and wreg_word start from 65535, so the expected 0 proves that the
  // high byte is cleared. For bit_bit, 4 has bit 2 set and gives 128 in bit 7, while bit 1 of 1 is
  // clear and turns 255 into 254.
  std::vector<Probe> probes = {
      {"num_byte", clear + Lines{"\tnum_byte 200," + Y}, {"@" + Y}, {200}},
      {"num_byte 0", clear + Lines{"\tnum_byte 9," + Y, "\tnum_byte 0," + Y}, {"@" + Y}, {0}},
      {"num_word", clear + Lines{"\tnum_word 4660," + Y}, {"@" + Y, "@" + Dec(y + 1)}, {0x34, 0x12}},
      {"byte_byte across banks", clear + Lines{"\tnum_byte 99," + Y, "\tbyte_byte " + Y + "," + X}, {"@" + X}, {99}},
      {"word_word across banks", clear + Lines{"\tnum_word 43981," + Y, "\tword_word " + Y + "," + X},
       {"@" + X, "@" + Dec(x + 1)}, {0xCD, 0xAB}},
      {"byte_word", clear + Lines{"\tnum_word 65535," + X, "\tnum_byte 7," + Y, "\tbyte_word " + Y + "," + X},
       {"@" + X, "@" + Dec(x + 1)}, {7, 0}},
      {"bit_bit across banks", clear + Lines{"\tnum_byte 4," + Y, "\tbit_bit " + Y + ",2," + X + ",7"}, {"@" + X}, {128}},
      {"bit_bit in one bank", clear + Lines{"\tnum_byte 255," + Z, "\tnum_byte 1," + Y, "\tbit_bit " + Y + ",1," + Z + ",0"},
       {"@" + Z}, {254}},
      {"byte_bit across banks", clear + Lines{"\tnum_byte 3," + Y, "\tbyte_bit " + Y + "," + X + ",5"}, {"@" + X}, {32}},
      {"num_bit", clear + Lines{"\tnum_byte 255," + Y, "\tnum_bit 0," + Y + ",6"}, {"@" + Y}, {0xBF}},
      {"wreg_bit", clear + Lines{"\tmovlw 1", "\twreg_bit " + Y + ",3"}, {"@" + Y}, {8}},
      {"wreg_word", clear + Lines{"\tnum_word 65535," + Y, "\tmovlw 5", "\twreg_word " + Y}, {"@" + Y, "@" + Dec(y + 1)},
       {5, 0}},
      {"bit_wreg", clear + Lines{"\tnum_byte 16," + Y, "\tbit_wreg " + Y + ",4"}, {"W"}, {1}},
      {"bit_byte", clear + Lines{"\tnum_byte 16," + Y, "\tbit_byte " + Y + ",4," + T}, {"@" + T}, {1}},
      {"the TRIS register in bank 1", {"\tnum_byte 15,134"}, {"@134"}, {15}},
  };
  EXPECT_EQ(Join_lines(Run_probes(b, probes)), "");
}

}  // namespace
