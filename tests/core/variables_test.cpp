// SYSTEM variables, temporaries, the RAM arrangement and the variable equates.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/symbol_fixture.h"
#include "support/compile.h"

namespace {

using Strings = std::vector<std::string>;

// The current line stays empty for the whole run, so no declaration picks up an AT address or
// NO_LIST from text left by an earlier step.
void Declare_bytes(SymbolContext& s, const std::string& prefix, int count) {
  s.Line("");
  for (int i = 0; i < count; ++i) {
    std::string name = prefix + std::to_string(i);
    Declare_byte_variable(s.c, name);
  }
}

// Passes 3 and 4 as the driver runs them: pass 3's declarations are arranged again
// before pass 4, which works on that table.
void Arrange_for_pass4(SymbolContext& s) {
  // Start() comes first so that the arrangement runs with the pass number already at 4. A failing
  // ASSERT here leaves only this helper; the calling test carries on.
  s.Start(4);
  ASSERT_EQ(Arrange_variables(s.c), 1);
}

// A missing name gives -1, which is no RAM address, so the list keeps its length and a mismatch
// shows which variable is absent.
std::vector<std::int32_t> Addresses(const SymbolContext& s, const std::string& prefix, int count) {
  std::vector<std::int32_t> result;
  for (int i = 0; i < count; ++i) {
    const TSymbolEntry* e = s.Entry(prefix + std::to_string(i));
    result.push_back(e ? e->address : -1);
  }
  return result;
}

// Both ends are included: Range(35, 36) has two addresses, and a first above last gives an empty
// list.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> result;
  for (std::int32_t a = first; a <= last; ++a) result.push_back(a);
  return result;
}

// Joins the ranges in the order given, which lets a test write the banks one after another and
// leave out the gaps between them.
std::vector<std::int32_t> Concat(std::initializer_list<std::vector<std::int32_t>> parts) {
  std::vector<std::int32_t> result;
  for (const auto& p : parts) result.insert(result.end(), p.begin(), p.end());
  return result;
}

TEST(Variables, SystemVariablesSortedByNameOnFourteenBitCores) {
  SymbolContext s("16F877A");
  // The names are requested in the reverse of their alphabetical order, so the addresses 32, 33
  // and 34 below can only come from sorting.
  for (const char* name : {"PP1", "GEN", "BPF"}) Use_system_variable(s.c, name);
  Declare_bytes(s, "U", 2);
  Arrange_for_pass4(s);
  EXPECT_EQ(s.Entry("BPF")->address, 32);
  EXPECT_EQ(s.Entry("GEN")->address, 33);
  EXPECT_EQ(s.Entry("PP1")->address, 34);
  EXPECT_EQ(Addresses(s, "U", 2), Range(35, 36));
  EXPECT_EQ(s.Entry("GEN")->kind, skSystem);
  EXPECT_EQ(s.Entry("GEN")->listed, 0);
  // Three SYSTEM bytes and two user bytes.
  EXPECT_EQ(s.c.driver.ram_arranged_count, 5);
}

TEST(Variables, UseSystemVariableLeavesTheOperandAndDeclaresOnce) {
  SymbolContext s("16F84A");
  // Marker values standing for an operand the caller is still working on; declaring a SYSTEM
  // variable in the middle of a statement must not disturb it.
  s.c.operand.operand_text = "CALLER";
  s.c.operand.operand_type = stWord;
  s.c.operand.operand_address = 77;
  Use_system_variable(s.c, "GEN");
  Use_system_variable(s.c, "GEN");
  EXPECT_EQ(s.c.operand.operand_text, "CALLER");
  EXPECT_EQ(s.c.operand.operand_type, stWord);
  EXPECT_EQ(s.c.operand.operand_address, 77);
  int count = 0;
  // The comparison adds 1 for each match, so a second entry of the same name would make the count
  // 2.
  for (const auto& e : s.c.symbols.entries) count += e.name == "GEN";
  EXPECT_EQ(count, 1);
  EXPECT_EQ(s.c.driver.ram_declared_count, 1);
}

TEST(Variables, TwelveBitSystemVariablesKeepTheirOrder) {
  SymbolContext s("16F57");
  Use_system_variable(s.c, "GEN");
  Use_system_variable(s.c, "BPF");
  Arrange_for_pass4(s);
  // The first five are not requested by this test; the fixture's allocation for the device
  // declares them. GEN and BPF follow at 13 and 14 in the order of their requests, where sorting
  // by name would swap them.
  const Strings names = {"TRISB", "PP4", "TRISA", "TRISC", "OPTION_REG", "GEN", "BPF"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_NE(s.Entry(names[i]), nullptr) << names[i];
    EXPECT_EQ(s.Entry(names[i])->address, 8 + static_cast<std::int32_t>(i)) << names[i];
  }
  // The port aliases of the direction registers name the RAM copies.
  EXPECT_EQ(s.Entry("TRISLO")->address, s.Entry("TRISB")->address);
  EXPECT_EQ(s.Entry("TRISHI")->address, s.Entry("TRISC")->address);
}

// RAM arrangement on a one-bank, a four-bank 14-bit and a four-bank 12-bit device: user
// variables fill every bank's variable RAM in order and skip the gaps between banks.
TEST(Variables, ArrangementFillsEveryBank) {
  struct Case {
    const char* device;
    int count;
    std::vector<std::int32_t> addresses;
  };
  // The counts are the sums of the ranges. The 16F877A has 96 + 80 + 96 + 96 = 368 bytes; the
  // 16F57 has 19 + 16 + 16 + 16 = 67 left for the user.
  const Case cases[] = {
      {"16F84A", 68, Range(12, 79)},
      {"16F877A", 368, Concat({Range(32, 127), Range(160, 239), Range(272, 367), Range(400, 495)})},
      // 12-bit: TRISB, PP4, TRISA, TRISC and OPTION_REG take 8 to 12.
      {"16F57", 67, Concat({Range(13, 31), Range(48, 63), Range(80, 95), Range(112, 127)})},
  };
  for (const auto& k : cases) {
    SymbolContext s(k.device);
    Declare_bytes(s, "V", k.count);
    EXPECT_EQ(s.Errors(), Strings{}) << k.device;
    // One byte more is refused.
    Declare_bytes(s, "EXTRA", 1);
    EXPECT_EQ(s.Errors(), Strings{"Too Many Variables used for this device"}) << k.device;
    Arrange_for_pass4(s);
    EXPECT_EQ(Addresses(s, "V", k.count), k.addresses) << k.device << " arranged";
    // The arranged count includes the SYSTEM bytes: on the 16F57 the 67 user bytes and the 5
    // before them make up the limit of 72.
    EXPECT_EQ(s.c.driver.ram_arranged_count, s.c.device.variable_ram_limit) << k.device;
  }
}

TEST(Variables, ArrangementPutsSystemVariablesFirstAndKeepsFixedEntries) {
  SymbolContext s("16F877A");
  Declare_bytes(s, "U", 2);
  Use_system_variable(s.c, "GEN");   // declared after the user bytes, placed before them
  std::string k = "KONST";
  s.Line(" ");
  // The constant declarer expects the scan position one past the value, and Line() has just set it
  // to 0.
  s.c.scan.line_pos = 1;
  Declare_constant(s.c, k, "1000");
  Arrange_for_pass4(s);
  EXPECT_EQ(s.Entry("GEN")->address, 32);
  EXPECT_EQ(Addresses(s, "U", 2), Range(33, 34));
  // The value of a constant is kept in its address field, so an arrangement that treated it as a
  // variable would change 1000 into a RAM address.
  EXPECT_EQ(s.Entry("KONST")->address, 1000);
  EXPECT_EQ(s.Entry("PORTB")->address, 6);
  // After arranging, the pointer is back at the first RAM byte and does not stand behind U1 at 35.
  EXPECT_EQ(s.c.symbols.next_ram_address, 32);
  // Built-in entries stay first, in their order.
  EXPECT_EQ(s.c.symbols.entries.front().name, "INDF");
}

TEST(Variables, ContextSaveBytesAtTheTopOfBankZero) {
  // The third argument declares a hardware interrupt handler, which is what makes the fixture
  // reserve the four save bytes.
  SymbolContext s("16F877A", 3, true);   // bank 0 ends at 127
  EXPECT_EQ(s.Entry("WSAVE")->address, 127);
  EXPECT_EQ(s.Entry("SSAVE")->address, 126);
  EXPECT_EQ(s.Entry("PSAVE")->address, 125);
  EXPECT_EQ(s.Entry("FSRSAVE")->address, 124);
  EXPECT_EQ(s.Entry("WSAVE")->kind, skContextSave);
  // With 124 to 127 reserved, bank 0 has 32 to 123 left, which is 92 bytes for V0 to V91. The 93rd
  // byte, V92, has to skip the save bytes and the gap and start bank 1 at 160.
  Declare_bytes(s, "V", 93);
  EXPECT_EQ(s.Entry("V91")->address, 123);
  EXPECT_EQ(s.Entry("V92")->address, 160);
  Arrange_for_pass4(s);
  EXPECT_EQ(s.Entry("V91")->address, 123);
  EXPECT_EQ(s.Entry("V92")->address, 160);
  EXPECT_EQ(s.Entry("WSAVE")->address, 127);
}

TEST(Variables, TemporariesNestAndAreFoundAgain) {
  SymbolContext s("16F877A");
  s.c.operand.operand_text = "CALLER";
  // The number in the name is the nesting depth, so a second temporary taken before the first is
  // released gets a name of its own.
  EXPECT_EQ(Push_temp_variable(s.c, stWord), "KWX@VAR0");
  EXPECT_EQ(Push_temp_variable(s.c, stWord), "KWX@VAR1");
  EXPECT_EQ(s.c.operand.operand_text, "CALLER");
  for (const char* name : {"KWX@VAR0", "KWX@VAR0H", "KWX@VAR1", "KWX@VAR1H"}) {
    ASSERT_NE(s.Entry(name), nullptr) << name;
    EXPECT_EQ(s.Entry(name)->kind, skSystem) << name;
  }
  EXPECT_EQ(s.Entry("KWX@VAR0")->type, stWord);
  EXPECT_EQ(s.Entry("KWX@VAR0H")->type, stByte);
  const std::size_t count = s.c.symbols.entries.size();
  // Releasing lowers the depth but keeps the entries, so the next push at the same depth finds
  // KWX@VAR0 again and the table does not grow.
  Pop_temp_variable(s.c);
  Pop_temp_variable(s.c);
  EXPECT_EQ(Push_temp_variable(s.c, stWord), "KWX@VAR0");
  EXPECT_EQ(s.c.symbols.entries.size(), count);
  EXPECT_EQ(Push_temp_variable(s.c, stDword), "KWX@VAR1");   // adds the two upper bytes
  // The upper half is entered as a WORD named HH and its high byte as HHH. Together with the
  // existing low WORD and its H byte this covers the four bytes of a DWORD.
  EXPECT_EQ(s.Entry("KWX@VAR1HH")->type, stWord);
  EXPECT_EQ(s.Entry("KWX@VAR1HHH")->type, stByte);
  EXPECT_EQ(s.c.symbols.entries.size(), count + 2);
  EXPECT_EQ(s.Errors(), Strings{});
}

TEST(Variables, ReleaseWithoutTemporaryIsReportedOnce) {
  SymbolContext s("16F84A");
  Pop_temp_variable(s.c);
  // The counter stops at 0; below that, the next push would build a name with a negative number.
  EXPECT_EQ(s.c.symbols.temp_var_counter, 0);
  Strings errors = s.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the message and leaves the rest open.
  EXPECT_EQ(errors[0].rfind("Compiler internal STACK underflow. Please contact", 0), 0u) << errors[0];
}

TEST(Variables, SystemVariablesBeyondBankZeroFailTheArrangement) {
  SymbolContext s("16F877A");   // bank 0: 32 to 127, 96 bytes
  // Numbering from 1000 gives all names the same length, so sorting them by name keeps their
  // numeric order. The 96 bytes fill bank 0 exactly, which still has to succeed.
  for (int i = 0; i < 96; ++i) Use_system_variable(s.c, "S" + std::to_string(1000 + i));
  s.Start(4);
  EXPECT_EQ(Arrange_variables(s.c), 1);
  s.Start(3);
  // Start() does not clear the symbol table, so this is the 97th SYSTEM byte on top of the 96 from
  // before.
  Use_system_variable(s.c, "S2000");
  s.Start(4);
  EXPECT_EQ(Arrange_variables(s.c), 0);
  // Holds the total number of SYSTEM bytes, 97, and not the one byte that is too many.
  EXPECT_EQ(s.c.driver.system_ram_overflow, 97);
}

TEST(Variables, EquatesOfVariablesAliasesAndConstants) {
  SymbolContext s("16F877A");
  s.Line("");
  std::string x = "X", w = "WV", flag = "FLAG", ten = "TEN", big = "BIG", hidden = "HIDDEN";
  Declare_byte_variable(s.c, x);
  Declare_word_variable(s.c, w);
  Declare_bit_variable(s.c, flag);
  s.Line(" NO_LIST");
  Declare_byte_variable(s.c, hidden);
  // Replaces the NO_LIST line, which would otherwise hide the constants declared next as well.
  s.Line(" ");
  s.c.scan.line_pos = 1;
  Declare_constant(s.c, ten, "10");
  s.c.scan.line_pos = 1;
  Declare_constant(s.c, big, "3000000000");
  std::string hb = "HB", wv = "WV", bit = "B9", wv2 = "WV";
  Declare_cast_alias(s.c, hb, wv, "HIGHBYTE");
  Declare_bit_alias(s.c, bit, wv2, "9");
  Use_system_variable(s.c, "GEN");
  Arrange_for_pass4(s);
  // Drops what is already in the assembly list, so the comparison below sees nothing but the
  // equates.
  s.c.lists.asmlist.Clear();
  Emit_variable_equates(s.c);
  const auto& lines = s.c.lists.asmlist.Lines();
  // GEN is declared last but placed first, at 32, so X starts at 33. Neither GEN nor HIDDEN,
  // declared with NO_LIST, gets a line. The bytes of 3000000000 = $B2D05E00 above the lowest are
  // $5E = 94, $D0 = 208 and $B2 = 178.
  const Strings want = {"_X Equ 33",
                        "WV Equ 34",
                        "WVH Equ 35",
                        "_B#VR1 Equ 36",
                        "\t#Define FLAG _B#VR1,0",
                        "\t#Define TEN 10",
                        "\t#Define BIG 3000000000",
                        "\t#Define BIGH 94",
                        "\t#Define BIGHH 208",
                        "\t#Define BIGHHH 178",
                        "\t#Define HB WVH",
                        "\t#Define B9 WVH,1"};
  EXPECT_EQ(Strings(lines.begin(), lines.end()), want);
}

// Pass 4 writes the equates of the arrangement into the assembly, after its header.
TEST(Variables, CompiledProgramHasTheEquates) {
  CompileRun run = Compile_text(
      "DEVICE 16F877A\r\nDIM X AS BYTE\r\nDIM WV AS WORD\r\nDIM FL AS BIT\r\nSYMBOL TEN = 10\r\n"
      "DIM CNT AS WORD AT $30\r\nX = TEN\r\n");
  // The Equ lines come before the #Define lines whatever the order in the source: CNT is declared
  // after FL and TEN but written ahead of them. X gets 32 because no SYSTEM variable sits before
  // it here.
  const Strings equates = {"_X Equ 32", "WV Equ 33", "WVH Equ 34", "_B#VR1 Equ 35", "CNT Equ 48", "CNTH Equ 49",
                           "\t#Define FL _B#VR1,0", "\t#Define TEN 10"};
  auto list = std::find(run.assembly.begin(), run.assembly.end(), "LIST");
  // This check and the next one must stop the test on failure, because the iterators built from
  // list below would otherwise run past the end of the assembly.
  ASSERT_NE(list, run.assembly.end());
  ASSERT_GE(run.assembly.end() - list, static_cast<long>(equates.size()) + 1);
  EXPECT_EQ(Strings(list + 1, list + 1 + static_cast<long>(equates.size())), equates);
  ASSERT_FALSE(run.result.empty());
  EXPECT_EQ(run.result[0].rfind("16F877A,", 0), 0u) << run.result[0];
}

}  // namespace
