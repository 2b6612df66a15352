// The gpasm and gpsim runners that the end-to-end tests rely on.
#include <gtest/gtest.h>

#include "support/gpasm.h"
#include "support/gpsim.h"

namespace {

// Both faults, an undefined label and a MOVWF with no operand, must come back as separate errors,
// and a failed assembly must leave no HEX path that a later run could pick up.
TEST(Toolchain, AssemblerErrorsAreReported) {
  AssembleResult a = Assemble_fragment("16F877A", {"\tgoto nowhere", "\tmovwf"});
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.hex_path.empty());
  ASSERT_EQ(a.errors.size(), 2u) << a.Diagnostics();
  // rfind with position 0 looks only at the start of the text, so this is a prefix test.
  EXPECT_EQ(a.errors[0].rfind("Error[", 0), 0u);
}

// Labels are found whatever their case, and an unknown name gives -1, which no address can equal.
// The two NOPs take addresses 0 and 1, so the end label is 2; the word count is one more than the
// NOPs.
TEST(Toolchain, ListingSymbolsAndWordCount) {
  AssembleResult a = Assemble_fragment("16F877A", {"\tnop", "Mid@Way", "\tnop"}, {"SOME_EQU equ 300"});
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  EXPECT_EQ(a.Symbol("mid@way"), 1);
  EXPECT_EQ(a.Symbol(kFragmentEndLabel), 2);
  EXPECT_EQ(a.Symbol("SOME_EQU"), 300);
  EXPECT_EQ(a.Symbol("NOT_THERE"), -1);
  EXPECT_EQ(a.Words_used(), 3);
}

TEST(Toolchain, RamWEepromAndNamedRegisters) {
  // STATUS bit 5 selects bank 1 for 0xA0 and TRISB. ORG 16 leaves the EEPROM data at 0x2100, so
  // that the end label, where the run stops, lies in program memory again.
  AssembleResult a = Assemble_fragment("16F877A", {"\tmovlw 7", "\tmovwf 0x20", "\tbsf STATUS,5", "\tmovlw 9",
                                                   "\tmovwf 0xA0", "\tmovlw 3", "\tmovwf TRISB", "\tbcf STATUS,5",
                                                   "\tmovlw 42", "\torg 0x2100", "\tde 1, 2, 3", "\torg 16"});
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  SimRequest request;
  request.processor = "p16f877a";
  request.hex_path = a.hex_path;
  request.stop_address = a.Symbol(kFragmentEndLabel);
  // 0x21 is never written and must read as 0.
  request.ram = {0x20, 0xA0, 0x21};
  request.registers = {"trisb"};
  request.read_w = true;
  request.dump_eeprom = true;
  SimResult r = Simulate(request);
  ASSERT_TRUE(r.ok) << r.error << "\n" << r.output;
  EXPECT_TRUE(r.stopped_at_address);
  EXPECT_EQ(r.ram, (std::vector<int>{7, 9, 0}));
  EXPECT_EQ(r.registers, std::vector<int>{3});
  EXPECT_EQ(r.w, 42);
  ASSERT_GE(r.eeprom.size(), 3u);
  EXPECT_EQ(r.eeprom[0], 1);
  EXPECT_EQ(r.eeprom[2], 3);
  EXPECT_GT(r.cycles, 0);
}

// Reaching the cycle limit is no failure: ok stays true and only stopped_at_address tells the two
// endings apart. The loop takes three cycles a pass, so the count is checked as a minimum.
TEST(Toolchain, CycleLimitEndsARunThatNeverStops) {
  AssembleResult a = Assemble_fragment("16F84", {"loop@here", "\tincf 0x0C,f", "\tgoto loop@here"});
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  SimResult r = Run_and_read_ram("p16f84", a.hex_path, a.Symbol(kFragmentEndLabel), {0x0C}, 5000);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.stopped_at_address);
  EXPECT_GE(r.cycles, 5000);
}

// Assembler labels may hold an @, but a simulator command may not; the other tests stop at a label
// by passing its numeric address.
TEST(Toolchain, CommandsWithAtSignsAreRefused) {
  AssembleResult a = Assemble_fragment("16F84", {"\tnop"});
  ASSERT_TRUE(a.ok);
  SimRequest request;
  request.processor = "p16f84";
  request.hex_path = a.hex_path;
  request.commands = {"break e Start@"};
  SimResult r = Simulate(request);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find('@'), std::string::npos);
}

}  // namespace
