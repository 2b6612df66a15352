// Declarations on the chip: constants folded from expressions, aliases and casts of
// variables, DEFINE's direction bits, and the settings of a defaults file, compiled,
// assembled and run in gpsim.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "commands/program_sim.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/statement.h"

namespace {

TEST(DeclarationsOnTheChip, ConstantsAliasesAndDirections) {
  const std::string program =
      "DEVICE 16F877A\r\n"
      "DIM K1 AS 3 * 100\r\n"              // 300
      "K2 CON K1 / 7 + $10\r\n"            // 42 + 16 = 58
      "SYMBOL K3 = (K2 MAX 70) - 1\r\n"    // 69
      "DIM K4 AS -K3 & $FF\r\n"            // 187
      "DIM WV AS WORD, LO AS WV.LOWBYTE\r\n"
      "HI VAR WV.HIGHBYTE\r\n"
      "DIM BV AS BYTE\r\n"
      "B2 VAR BV\r\n"
      "DIM R1, R2, R3, R4\r\n"
      "WV = K1\r\n"
      "R1 = HI\r\n"
      "R2 = LO\r\n"
      "B2 = K3\r\n"
      "R3 = K2\r\n"
      "R4 = K4\r\n"
      "DEFINE PORTD = %00001111\r\n"
      "DEFINE 9 = 0\r\n"                   // PORTHI is PORTC on this device
      "DEFINE PORTB.3 = 0\r\n"
      "DEFINE 2 = 0\r\n"
      "DONE:\r\n"
      "JUMP DONE\r\n";
  CompileRun run = Compile_text(program);
  ASSERT_EQ(run.exit_status, 0) << Result_text(run);
  AssembleResult r = Assemble_file(Change_file_ext(run.source_path, ".ASM"));
  ASSERT_TRUE(r.ok) << r.Diagnostics();
  struct Check {
    const char* what;
    int address;
    int value;
  };
  const Check checks[] = {
      {"WV", static_cast<int>(r.Symbol("WV")), 300 & 255},
      {"WVH", static_cast<int>(r.Symbol("WVH")), 300 >> 8},
      {"R1", static_cast<int>(r.Symbol("R1")), 1},
      {"R2", static_cast<int>(r.Symbol("R2")), 44},
      {"BV", static_cast<int>(r.Symbol("BV")), 69},
      {"R3", static_cast<int>(r.Symbol("R3")), 58},
      {"R4", static_cast<int>(r.Symbol("R4")), 187},
      {"TRISB", 0x86, 0xFF & ~0x0C},
      {"TRISC", 0x87, 0xFF & ~0x02},
      {"TRISD", 0x88, 0x0F},
  };
  std::vector<int> addresses;
  for (const auto& k : checks) addresses.push_back(k.address);
  SimResult sim = Run_and_read_ram("p16f877a", r.hex_path, r.Symbol("DONE"), addresses);
  ASSERT_TRUE(sim.ok) << sim.error << "\n" << sim.output;
  ASSERT_TRUE(sim.stopped_at_address) << sim.output;
  for (std::size_t i = 0; i < std::size(checks); ++i) {
    EXPECT_EQ(sim.ram[i], checks[i].value) << checks[i].what << " at " << checks[i].address;
  }
}

// A defaults file saved by a Windows editor starts with a byte-order mark, UTF-8 or UTF-16
// (little- or big-endian): its first section still counts, and XTAL=20 builds the program for
// 20 MHz. DELAYMS 2 takes 10,000 cycles at 20 MHz (2,000 at 4 MHz).
TEST(DeclarationsOnTheChip, ADefaultsFileWithAByteOrderMarkSetsTheCrystal) {
  const std::string text = "[GENERAL]\r\nXTAL=20\r\n";
  const auto utf16 = [&](bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char ch : text) {
      out += big_endian ? std::string{'\0', ch} : std::string{ch, '\0'};
    }
    return out;
  };
  const std::pair<const char*, std::string> files[] = {
      {"UTF-8", "\xEF\xBB\xBF" + text}, {"UTF-16 LE", utf16(false)}, {"UTF-16 BE", utf16(true)}};
  const std::string program =
      "DEVICE 16F877A\r\nSET_DEFAULTS BOARD\r\nS0:\r\nDELAYMS 2\r\nE0:\r\nJUMP E0\r\n";
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    const std::string folder = Make_temp_dir("defaults") + "/";
    Write_file(folder + "BOARD.INI", bytes);
    SimProgram p = Build_compiled("p16f877a", Compile_text_with_defaults(program, folder), program);
    ASSERT_TRUE(p.ok);
    const std::vector<std::string> library = Read_lines(p.run.folder + "/prog.KWX");
    EXPECT_NE(std::find(library.begin(), library.end(), "XTAL = 20"), library.end());
    const long took = p.Cycles_to("E0") - p.Cycles_to("S0");
    EXPECT_GE(took, 9990);
    EXPECT_LE(took, 10030);
  }
}

}  // namespace
