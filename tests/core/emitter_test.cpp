// Exact line forms of the instruction emitter: RAM-bank transitions, unbanked registers,
// the bit-test branch, returns, the flag forms, and the refusal of a bank change after a skip.
#include <gtest/gtest.h>

#include "core/emitter.h"
#include "support/fragment.h"
#include "support/lines.h"

namespace {

// The address of a variable in bank `bank`, outside the unbanked registers.
std::int32_t Bank_address(std::uint8_t core, std::int32_t bank) {
  // Gives 0x10, 0x30, 0x50 and 0x70 on the 12-bit core, and 0x20, 0xA0, 0x120 and 0x1A0 on the
  // others.
  return core == 12 ? 0x10 + 0x20 * bank : 0x20 + 0x80 * bank;
}

// The bit changes that take the bank bits from one bank to another, written per the
// bank-transition table (bit 5 before bit 6).
const char* const kTransitions[4][4] = {
    {"", "Bsf 5", "Bsf 6", "Bsf 5|Bsf 6"},
    {"Bcf 5", "", "Bcf 5|Bsf 6", "Bsf 6"},
    {"Bcf 6", "Bsf 5|Bcf 6", "", "Bsf 5"},
    {"Bcf 5|Bcf 6", "Bcf 6", "Bcf 5", ""},
};

// Expands one table entry into the expected lines. "Bcf 5|Bsf 6" is split at the bar; the first
// three characters are the instruction and the text from the fifth on is the bit, giving Bcf
// STATUS,5 and Bsf STATUS,6. An empty entry gives no lines.
Lines Transition_lines(const std::string& reg, const std::string& ops) {
  Lines lines;
  std::istringstream in(ops);
  std::string op;
  while (std::getline(in, op, '|')) lines.push_back("\t" + op.substr(0, 3) + " " + reg + "," + op.substr(4));
  return lines;
}

TEST(RamBank, TransitionMatrixPerCore) {
  for (std::uint8_t core : {12, 14}) {
    const std::string reg = core == 12 ? "FSR" : "STATUS";
    // The count is the highest bank number, so 0 means a device with a single bank.
    for (std::int32_t banks = 0; banks <= 3; ++banks) {
      for (std::int32_t from = 0; from <= banks; ++from) {
        // Goes beyond the banks of the device on purpose, to cover variables in a bank that does
        // not exist there.
        for (std::int32_t to = 0; to <= 3; ++to) {
          SCOPED_TRACE("core " + std::to_string(core) + " actual_banks " + std::to_string(banks) + " from " +
                       std::to_string(from) + " to " + std::to_string(to));
          FragmentBench b(core, banks);
          b.Variable("TARGET", Bank_address(core, to));
          // Sets the tracked bank directly, so no instructions from reaching that bank end up in
          // the expected lines.
          b.c.current_ram_bank = from;
          Select_ram_bank(b.c, "TARGET");
          Lines expected;
          std::int32_t now = from;
          // For a bank the device lacks, nothing is emitted and the tracked bank stays. Otherwise
          // a real change ends with a ram_bank line: from 1 to 2 the result is Bcf 5, Bsf 6,
          // ram_bank = 2.
          if (to <= banks) {
            expected = Transition_lines(reg, kTransitions[from][to]);
            if (to != from) expected.push_back("ram_bank = " + std::to_string(to));
            now = to;
          }
          EXPECT_LINES(b.Take_lines(), expected);
          EXPECT_EQ(b.c.current_ram_bank, now);
        }
      }
    }
  }
}

TEST(RamBank, ResetFromEachBank) {
  struct Case {
    std::uint8_t core;
    std::int32_t banks, from;
    Lines lines;
  };
  // Only the bank bits that are set in the current bank get cleared, so leaving bank 2 takes one
  // instruction and leaving bank 3 takes two.
  const Case cases[] = {
      {14, 3, 0, {}},
      {14, 3, 1, {"\tBcf STATUS,5", "ram_bank = 0"}},
      {14, 3, 2, {"\tBcf STATUS,6", "ram_bank = 0"}},
      {14, 3, 3, {"\tBcf STATUS,5", "\tBcf STATUS,6", "ram_bank = 0"}},
      {14, 1, 1, {"\tBcf STATUS,5", "ram_bank = 0"}},
      {12, 3, 3, {"\tBcf FSR,5", "\tBcf FSR,6", "ram_bank = 0"}},
      {12, 1, 1, {"\tBcf FSR,5", "ram_bank = 0"}},
      {18, 15, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("core " + std::to_string(k.core) + " from " + std::to_string(k.from));
    FragmentBench b(k.core, k.banks);
    b.c.current_ram_bank = k.from;
    Reset_ram_bank0(b.c);
    EXPECT_LINES(b.Take_lines(), k.lines);
    EXPECT_EQ(b.c.current_ram_bank, 0);
  }
}

TEST(RamBank, SixteenBitCoreSelectsNothing) {
  FragmentBench b(18, 15);
  b.Variable("LOW_RAM", 0x20);
  Emit_movwf(b.c, "LOW_RAM");
  EXPECT_LINES(b.Take_lines(), Lines{"\tMovwf LOW_RAM"});
  EXPECT_EQ(b.c.current_ram_bank, 0);
}

TEST(RamBank, SixteenBitCoreRefusesRamOutsideTheAccessBank) {
  FragmentBench b(18, 15);
  // The tests that expect an error in the memo set the pass number to 3 before emitting.
  b.c.driver.pass_number = 3;
  b.Variable("HIGH_RAM", 0x120);
  Emit_movwf(b.c, "HIGH_RAM");
  // A fatal check, since the next line reads the first entry and needs it to exist.
  ASSERT_EQ(b.c.lists.ErrorMemo.Count(), 1u);
  EXPECT_NE(b.c.lists.ErrorMemo.Line(0).find("not supported"), std::string::npos);
}

TEST(RamBank, UnbankedRegisters) {
  struct Case {
    std::uint8_t core;
    std::uint8_t bank_select_switch;
    const char* name;
    std::int32_t address;
    std::uint8_t unbanked;
  };
  // On the 12-bit core addresses below 0x10 are unbanked. On the 14-bit core the core registers
  // are, and with bank_select_switch on also addresses whose low seven bits are 0x70 to 0x7F: 0xF5
  // gives 0x75 and counts, 0x180 gives 0 and does not.
  const Case cases[] = {
      {12, 0, "LOW", 0x0C, 1},     {12, 0, "HIGHER", 0x10, 0}, {12, 0, "STATUS", 3, 1},
      {12, 0, "INTCON", 0x2B, 0},  // on the 12-bit core only the address counts
      {14, 0, "INDF", 0, 1},       {14, 0, "FSR", 4, 1},       {14, 0, "STATUS", 3, 1},
      {14, 0, "PCLATH", 10, 1},    {14, 0, "INTCON", 11, 1},   {14, 0, "PCL", 2, 1},
      {14, 0, "PORTB", 6, 0},      {14, 0, "SHARED", 0xF5, 0}, {14, 1, "SHARED", 0xF5, 1},
      {14, 1, "SHARED", 0x70, 1},  {14, 1, "SHARED", 0x17F, 1}, {14, 1, "SHARED", 0x1F0, 1},
      {14, 1, "PLAIN", 0x6F, 0},   {14, 1, "PLAIN", 0x180, 0},  {18, 0, "STATUS", 0xFD8, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(k.address) + " core " + std::to_string(k.core));
    FragmentBench b(k.core, 3);
    b.c.settings.bank_select_switch = k.bank_select_switch;
    b.Variable(k.name, k.address);
    EXPECT_EQ(Is_unbanked_register(b.c, k.name), k.unbanked);
  }
}

TEST(RamBank, BankChangeDirectlyAfterASkipIsAnInternalError) {
  FragmentBench b(14, 3);
  b.c.driver.pass_number = 3;
  b.Variable("FAR", 0xA0);
  Emit_skpz(b.c);
  // FAR needs Bsf STATUS,5 first. The skip would pass over that one instruction, and the Movwf
  // would run in either case, at times with the wrong bank selected, so the emitter must report
  // it.
  Emit_movwf(b.c, "FAR");
  ASSERT_EQ(b.c.lists.ErrorMemo.Count(), 1u);
  EXPECT_NE(b.c.lists.ErrorMemo.Line(0).find("Internal error"), std::string::npos);

  // A selection that needs no instruction is fine after a skip, and so is one after the
  // skipped instruction.
  FragmentBench ok(14, 3);
  ok.c.driver.pass_number = 3;
  ok.Variable("NEAR", 0x20);
  ok.Variable("FAR", 0xA0);
  Emit_skpz(ok.c);
  Emit_incf_to_f(ok.c, "NEAR");
  // Selecting bank 1 is allowed here because the Incf took the place behind the skip. The Btfss is
  // a skip itself, so the Nop follows it before the store to NEAR changes the bank again.
  Emit_btfss_banked(ok.c, "FAR", 1);
  Emit_nop(ok.c);
  Emit_movwf(ok.c, "NEAR");
  EXPECT_EQ(ok.c.lists.ErrorMemo.Count(), 0u);
}

TEST(BitTestBranch, Matrix) {
  struct Case {
    const char* what;
    std::uint8_t core;
    std::int32_t pages;
    const char* reg;
    std::int32_t bank_before;
    std::uint8_t jump_if_set;
    Lines lines;
  };
  // Bank 0 must be selected before the Goto, yet a register in another bank has to be tested in
  // its own bank. The result is therefore parked in the digit carry, which bank changes leave
  // alone: with V1 bit 2 set, Setdc runs, bank 0 is restored, Skpndc does not skip and the Goto is
  // taken. The page is prepared first, because a macro of several instructions cannot stand behind
  // a skip.
  const Case cases[] = {
      {"14: unbanked, one page", 14, 1, "STATUS", 0, 1, {"\tBtfsc STATUS,2", "\tGoto L"}},
      {"14: unbanked, one page, bank 1 selected", 14, 1, "STATUS", 1, 1,
       {"\tBcf STATUS,5", "ram_bank = 0", "\tBtfsc STATUS,2", "\tGoto L"}},
      {"14: unbanked, two pages", 14, 2, "STATUS", 1, 0,
       {"\tset@page L", "\tBcf STATUS,5", "ram_bank = 0", "\tBtfss STATUS,2", "\tGoto L"}},
      {"14: bank-0 register", 14, 1, "V0", 1, 1,
       {"\tBcf STATUS,5", "ram_bank = 0", "\tBtfsc V0,2", "\tGoto L"}},
      {"14: bank-1 register", 14, 1, "V1", 0, 1,
       {"\tBsf STATUS,5", "ram_bank = 1", "\tClrdc", "\tBtfsc V1,2", "\tSetdc", "\tBcf STATUS,5", "ram_bank = 0",
        "\tSkpndc", "\tGoto L"}},
      {"14: bank-3 register, two pages", 14, 2, "V3", 0, 0,
       {"\tset@page L", "\tBsf STATUS,5", "\tBsf STATUS,6", "ram_bank = 3", "\tClrdc", "\tBtfss V3,2", "\tSetdc",
        "\tBcf STATUS,5", "\tBcf STATUS,6", "ram_bank = 0", "\tSkpndc", "\tGoto L"}},
      {"12: unbanked, one page", 12, 1, "STATUS", 0, 1, {"\tBtfsc STATUS,2", "\tGoto L"}},
      {"12: unbanked, two pages", 12, 2, "STATUS", 0, 1, {"\tset@page L", "\tBtfsc STATUS,2", "\tGoto L"}},
      {"12: bank-0 register", 12, 1, "V0", 1, 0,
       {"\tset@page L", "\tBcf FSR,5", "ram_bank = 0", "\tBtfss V0,2", "\tGoto L"}},
      {"12: bank-1 register", 12, 1, "V1", 0, 1,
       {"\tset@page L", "\tBsf FSR,5", "ram_bank = 1", "\tBcf STATUS,1", "\tBtfsc V1,2", "\tBsf STATUS,1",
        "\tBcf FSR,5", "ram_bank = 0", "\tBtfsc STATUS,1", "\tGoto L"}},
      {"16: unbanked, one page", 18, 1, "STATUS", 0, 1, {"\tBtfsc STATUS,2", "\tGoto L"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    FragmentBench b(k.core, 3, k.pages);
    for (std::int32_t bank : {0, 1, 3}) b.Variable("V" + std::to_string(bank), Bank_address(k.core, bank));
    // Starting in a bank other than 0 shows that the bank is restored even when the tested
    // register needs no selection.
    b.c.current_ram_bank = k.bank_before;
    Emit_bit_test_branch(b.c, k.jump_if_set, k.reg, 2, "L");
    EXPECT_LINES(b.Take_lines(), k.lines);
    // Holds for the path that falls through as well, since the bank is restored before the final
    // skip.
    EXPECT_EQ(b.c.current_ram_bank, 0);
  }
}

TEST(BitTestBranch, SixteenBitBankedRegisterIsRefused) {
  FragmentBench b(18, 15);
  b.c.driver.pass_number = 3;
  b.Variable("V0", 0x20);
  Emit_bit_test_branch(b.c, 1, "V0", 0, "L");
  // The refused branch leaves no partial sequence behind, just the error.
  EXPECT_TRUE(b.Take_lines().empty());
  EXPECT_EQ(b.c.lists.ErrorMemo.Count(), 1u);
}

TEST(Return, PerCore) {
  struct Case {
    const char* what;
    std::uint8_t core;
    std::int32_t pages, words, bank_before;
    bool debug_stack;
    Lines lines;
  };
  // The pop on the 12-bit core: the pointer is decremented into W and in place, then FSR points at
  // the entry and INDF reads it into PP4. FSR also carries the bank bits on this core, so clearing
  // it at the end selects bank 0.
  const Lines stack_pop = {"\tDecf S@STP,W", "\tDecf S@STP,F", "\tMovwf FSR", "\tMovfw INDF", "\tMovwf PP4",
                           "\tClrf FSR"};
  // Works on its own copy of the list, so stack_pop can be reused for each case.
  auto with = [](Lines lines, const std::string& last) {
    lines.push_back(last);
    return lines;
  };
  // The 12-bit cases differ in the final jump: its target lies 4 words below the end of memory
  // with one page, 5 with two and 6 with four, and with more than one page it goes through the
  // page macro.
  const Case cases[] = {
      {"12: 512 words", 12, 1, 512, 0, false, with(stack_pop, "\tGoto 508")},
      {"12: 1024 words, two pages", 12, 2, 1024, 0, false, with(stack_pop, "\tF@Jump 1019")},
      {"12: 2048 words, four pages", 12, 4, 2048, 0, false, with(stack_pop, "\tF@Jump 2042")},
      {"14: bank 0", 14, 1, 1024, 0, false, {"\tReturn"}},
      {"14: bank 2 selected", 14, 1, 1024, 2, false, {"\tBcf STATUS,6", "ram_bank = 0", "\tReturn"}},
      {"14: debug stack in bank 1", 14, 1, 1024, 0, true,
       {"\tBsf STATUS,5", "ram_bank = 1", "\tDecf DEBUG_STACK,F", "\tBcf STATUS,5", "ram_bank = 0", "\tReturn"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    FragmentBench b(k.core, 3, k.pages);
    b.c.device.program_memory_words = k.words;
    b.c.symbols.next_ram_address = 8;   // the software stack lands in unbanked RAM
    // Declaring this variable is all that sets the debug case apart; Emit_return then decrements
    // it in its own bank and goes back to bank 0 before returning.
    if (k.debug_stack) b.Variable("DEBUG_STACK", 0xA0);
    b.c.current_ram_bank = k.bank_before;
    Emit_return(b.c);
    EXPECT_LINES(b.Take_lines(), k.lines);
    EXPECT_EQ(b.c.current_ram_bank, 0);
  }
}

TEST(Forms, FlagOperationsPerCore) {
  struct Case {
    void (*emit)(Compiler&);
    const char* twelve;
    const char* other;
  };
  // STATUS bits 0, 1 and 2 are carry, digit carry and zero. Apart from Clrc, the 12-bit core gets
  // plain bit instructions. A skip on a set flag is Btfss, so Skpc becomes Btfss STATUS,0.
  const Case cases[] = {
      {Emit_clrc, "\tClrc", "\tClrc"},
      {Emit_setc, "\tBsf STATUS,0", "\tSetc"},
      {Emit_clrdc, "\tBcf STATUS,1", "\tClrdc"},
      {Emit_setdc, "\tBsf STATUS,1", "\tSetdc"},
      {Emit_clrz, "\tBcf STATUS,2", "\tClrz"},
      {Emit_setz, "\tBsf STATUS,2", "\tSetz"},
      {Emit_skpc, "\tBtfss STATUS,0", "\tSkpc"},
      {Emit_skpnc, "\tBtfsc STATUS,0", "\tSkpnc"},
      {Emit_skpdc, "\tBtfss STATUS,1", "\tSkpdc"},
      {Emit_skpndc, "\tBtfsc STATUS,1", "\tSkpndc"},
      {Emit_skpz, "\tBtfss STATUS,2", "\tSkpz"},
      {Emit_skpnz, "\tBtfsc STATUS,2", "\tSkpnz"},
  };
  for (const auto& k : cases) {
    for (std::uint8_t core : {12, 14, 18}) {
      FragmentBench b(core, 1);
      b.c.current_ram_bank = 1;   // flag forms never select a bank
      k.emit(b.c);
      EXPECT_LINES(b.Take_lines(), Lines{core == 12 ? k.twelve : k.other});
    }
  }
}

TEST(Forms, RegisterFormsSelectTheBankOnce) {
  FragmentBench b(14, 3);
  // Both variables are in bank 1, so the bank is selected once, before the first instruction, and
  // the later forms add no selection.
  b.Variable("NUM", 0xA0);
  b.Variable("NEAR", 0xB0);
  // Any nonzero destination means the register: 2 gives F here, as 1 does elsewhere.
  Emit_addwf_dest(b.c, "NUM", 2);
  Emit_subwf_dest(b.c, "NEAR", 0);
  Emit_movf_test(b.c, "NUM");
  Emit_movf_to_f(b.c, "NUM");
  Emit_movf_dest(b.c, "NUM", 0);
  // Goes through W (Movlw 255, Movwf), so whatever W held is lost; loading a literal into a
  // register does the same.
  Emit_set_register_ff(b.c, "NUM");
  Emit_load_literal_to_register(b.c, "low L", "NUM");
  Emit_btfsc(b.c, "NEAR", 7);
  // The operand is passed on as text, leaving the expression to the assembler.
  Emit_movlw(b.c, "L >> 8");
  EXPECT_LINES(b.Take_lines(), (Lines{"\tBsf STATUS,5", "ram_bank = 1", "\tAddwf NUM,F", "\tSubwf NEAR,W", "\tMovf NUM,F",
                                     "\tMovf NUM,F", "\tMovfw NUM", "\tMovlw 255", "\tMovwf NUM", "\tMovlw low L",
                                     "\tMovwf NUM", "\tBtfsc NEAR,7", "\tMovlw L >> 8"}));
}

TEST(Forms, ClrwdtOnlyWithTheWatchdog) {
  FragmentBench b(14, 1);
  // With the watchdog off by default, the form emits nothing at all.
  Emit_clrwdt(b.c);
  EXPECT_TRUE(b.Take_lines().empty());
  b.c.directives.watchdog_enabled = 1;
  Emit_clrwdt(b.c);
  EXPECT_LINES(b.Take_lines(), Lines{"\tClrwdt"});
}

TEST(Forms, DecrementBranchJumpsWhileNotZero) {
  FragmentBench b(14, 1);
  b.Variable("COUNTER", 0xA0);
  // Decf sets the zero flag in the counter's bank, and the Bcf that restores bank 0 does not
  // disturb it, so the test can come afterwards. Btfss STATUS,2 skips the Goto once the counter
  // reaches 0: starting from 1, the loop ends without a jump.
  Emit_decrement_branch_if_not_zero(b.c, "COUNTER", "LOOP", 1);
  EXPECT_LINES(b.Take_lines(), (Lines{"\tBsf STATUS,5", "ram_bank = 1", "\tDecf COUNTER,F", "\tBcf STATUS,5",
                                     "ram_bank = 0", "\tBtfss STATUS,2", "\tGoto LOOP"}));
}

}  // namespace
