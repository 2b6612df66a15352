// What the emitted code does on the chip: fragments are assembled with gpasm and run in
// gpsim, and the RAM they leave is compared with what the moves mean.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/emitter.h"
#include "core/labels.h"
#include "support/fragment.h"
#include "support/gpasm.h"
#include "support/gpsim.h"

namespace {

using Lines = std::vector<std::string>;

// One expected RAM byte after a run: the absolute address, bank offset included, the value it must
// hold, and a label that is printed when the comparison fails.
struct Check {
  const char* what;
  int address;
  int value;
};

// Stand-ins for the library's page macros: the page bits of the destination, then the
// call or the jump (set@page only prepares the page). 14-bit: PCLATH bits 3 and 4.
Lines Page_macros_14bit() {
  Lines lines;
  for (const char* kind : {"f@call", "f@jump", "set@page"}) {
    lines.push_back(std::string(kind) + " macro dest");
    // Each page bit is written in both arms of the assembler's "if", because PCLATH may hold
    // anything left over from an earlier transfer. With dest 4096 the macro yields bcf PCLATH,3
    // and bsf PCLATH,4. Both arms hold one instruction, so the macro has the same length for every
    // destination and label addresses do not depend on which arm is taken.
    for (int bit : {3, 4}) {
      lines.push_back("\tif ((dest & " + std::to_string(bit == 3 ? 2048 : 4096) + ") == 0)");
      lines.push_back("\tbcf PCLATH," + std::to_string(bit));
      lines.push_back("\telse");
      lines.push_back("\tbsf PCLATH," + std::to_string(bit));
      lines.push_back("\tendif");
    }
    if (std::string(kind) == "f@call") lines.push_back("\tcall dest");
    if (std::string(kind) == "f@jump") lines.push_back("\tgoto dest");
    lines.push_back("\tendm");
  }
  return lines;
}

// 12-bit devices of 1024 words: STATUS bit 5 selects the page.
Lines Page_macros_12bit() {
  Lines lines;
  // One page bit is enough here: 1024 words make two pages of 512, so bit 9 of the destination
  // (mask 512) decides. A destination of 600 sets STATUS bit 5, one of 256 clears it.
  for (const char* kind : {"f@call", "f@jump", "set@page"}) {
    lines.push_back(std::string(kind) + " macro dest");
    lines.push_back("\tif ((dest & 512) == 0)");
    lines.push_back("\tbcf STATUS,5");
    lines.push_back("\telse");
    lines.push_back("\tbsf STATUS,5");
    lines.push_back("\tendif");
    if (std::string(kind) == "f@call") lines.push_back("\tcall dest");
    if (std::string(kind) == "f@jump") lines.push_back("\tgoto dest");
    lines.push_back("\tendm");
  }
  return lines;
}

// Any core type other than 12 gets the PCLATH macros, so a bench for another core would need its
// own branch here.
Lines Page_macros(const FragmentBench& b) {
  return b.c.device.core_type == 12 ? Page_macros_12bit() : Page_macros_14bit();
}

// The first list is taken by value, so the caller's list stays as it was; the tests assign the
// result back when they build a program from several parts.
Lines Append(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Puts the equates and the page macros in front of the fragment, since emitted lines refer to
// both. A failure is recorded with EXPECT because an ASSERT cannot leave a function that returns a
// value; callers therefore have to look at ok before they use the hex file. The listing printed on
// failure contains the equates but not the macros.
AssembleResult Assemble_bench(const FragmentBench& b, const Lines& lines) {
  AssembleResult a = Assemble_fragment(b.Gpasm_processor(), lines, Append(b.Equates(), Page_macros(b)));
  EXPECT_TRUE(a.ok) << a.Diagnostics() << "\n" << Wrap_fragment(b.Gpasm_processor(), lines, b.Equates());
  return a;
}

// Deletes the whole folder that holds the assembler source, so nothing that must outlive the test
// may be put there. The empty-path check keeps remove_all from being called with an empty folder
// name.
void Remove_folder_of(const AssembleResult& a) {
  if (!a.asm_path.empty()) std::filesystem::remove_all(std::filesystem::path(a.asm_path).parent_path());
}

// Assembles the lines, runs them to the end of the fragment and compares the RAM.
void Expect_ram(const FragmentBench& b, const Lines& lines, const std::vector<Check>& checks) {
  AssembleResult a = Assemble_bench(b, lines);
  // The failure is already recorded by Assemble_bench; there is simply no program to run.
  if (!a.ok) return;
  std::vector<int> addresses;
  // Addresses are requested in the order of the checks, which is what lets r.ram[i] be compared
  // with checks[i] below.
  for (const auto& check : checks) addresses.push_back(check.address);
  SimResult r = Run_and_read_ram(b.Gpsim_processor(), a.hex_path, a.Symbol(kFragmentEndLabel), addresses);
  ASSERT_TRUE(r.ok) << r.error << "\n" << r.output;
  // A fragment that runs astray would still leave RAM to read, so reaching the end label is a
  // check of its own.
  EXPECT_TRUE(r.stopped_at_address) << "the fragment did not reach its end";
  for (std::size_t i = 0; i < checks.size(); ++i) {
    EXPECT_EQ(r.ram[i], checks[i].value) << checks[i].what << " (address " << checks[i].address << ")";
  }
  // HasFailure covers the whole current test, not just this call, so the generated files stay on
  // disk for study as soon as anything in the test has failed.
  if (!::testing::Test::HasFailure()) Remove_folder_of(a);
}

// ---------------------------------------------------------------------------------------

TEST(EmitterSim, BankOneAndBankThreeWritesOn16F877A) {
  FragmentBench b("16F877A");
  // The four addresses share the low seven bits 0x20 and differ only in their bank. A store made
  // with the wrong bank selected would therefore hit one of the other variables and show up as a
  // wrong number.
  b.Variable("IN_BANK0", 0x20);
  b.Variable("IN_BANK1", 0xA0);
  b.Variable("IN_BANK2", 0x120);
  b.Variable("IN_BANK3", 0x1A0);
  // The order 1, 3, 0 makes the bank bits change in different ways: one bit set, the other bit
  // added, then both cleared.
  Load_constant_to_byte(b.c, "11", "IN_BANK1");
  Load_constant_to_byte(b.c, "33", "IN_BANK3");
  Load_constant_to_byte(b.c, "10", "IN_BANK0");
  Copy_byte(b.c, "IN_BANK3", "IN_BANK2");   // bank 3 to bank 2 and back through W
  Reset_ram_bank0(b.c);
  Expect_ram(b, b.Take_lines(),
             {{"bank 0", 0x20, 10}, {"bank 1", 0xA0, 11}, {"bank 2", 0x120, 33}, {"bank 3", 0x1A0, 33}});
}

TEST(EmitterSim, TwelveBitBankBitsOn16F505) {
  // Banks are 0x20 apart on this core and the four addresses share the low five bits 0x10, so a
  // wrong bank again lands on a neighbouring variable.
  FragmentBench b("16F505");
  b.Variable("IN_BANK0", 0x10);
  b.Variable("IN_BANK1", 0x30);
  b.Variable("IN_BANK2", 0x50);
  b.Variable("IN_BANK3", 0x70);
  Load_constant_to_byte(b.c, "3", "IN_BANK3");
  Load_constant_to_byte(b.c, "1", "IN_BANK1");
  Load_constant_to_byte(b.c, "2", "IN_BANK2");
  Load_constant_to_byte(b.c, "9", "IN_BANK0");
  // Bank 3 held 3 until now; the expected 2 proves that the copy read bank 2 and then wrote bank
  // 3.
  Copy_byte(b.c, "IN_BANK2", "IN_BANK3");
  Reset_ram_bank0(b.c);
  Expect_ram(b, b.Take_lines(),
             {{"bank 0", 0x10, 9}, {"bank 1", 0x30, 1}, {"bank 2", 0x50, 2}, {"bank 3", 0x70, 2}});
}

// A call into page 1 that returns, a jump into page 2, and a bit-test branch into page 3,
// from which a jump leads back to page 0.
TEST(EmitterSim, CallJumpAndBranchAcrossPagesOn16F877A) {
  FragmentBench b("16F877A");
  b.Variable("AFTER_CALL", 0x20);
  b.Variable("IN_SUB", 0xA0);
  b.Variable("IN_JUMP", 0x21);
  b.Variable("IN_BRANCH", 0x22);
  b.Variable("SKIPPED", 0x23);
  b.Variable("BACK_HOME", 0x24);
  b.Variable("FLAGS", 0xA1);

  // This is the page 0 part, placed at the start of the fragment. The store after the call runs
  // only if the subroutine returns here, and the jump must set its own page bits because the call
  // left PCLATH pointing at page 1.
  Emit_call(b.c, "SUB@P1");
  Load_constant_to_byte(b.c, "1", "AFTER_CALL");
  Emit_jump(b.c, "JUMP@P2");
  Lines lines = b.Take_lines();

  // The org lines put each part in its page: 2048 is page 1, 4096 page 2 and 6144 (2048 + 4096)
  // page 3, where both PCLATH bits have to be set.
  lines.push_back("\torg 2048");
  Emit_label(b.c, "SUB@P1");
  // IN_SUB lies in bank 1, so Emit_return has to go back to bank 0 before it returns. Otherwise
  // the caller's store to AFTER_CALL at 0x20 would land at 0xA0.
  Load_constant_to_byte(b.c, "2", "IN_SUB");
  Emit_return(b.c);
  lines = Append(lines, b.Take_lines());

  lines.push_back("\torg 4096");
  Emit_label(b.c, "JUMP@P2");
  Load_constant_to_byte(b.c, "3", "IN_JUMP");
  // FLAGS is in bank 1 as well, so the branch below must read it there, restore bank 0 and still
  // remember the result, all while heading for another page.
  Load_constant_to_bit(b.c, "1", "FLAGS", 4);
  Emit_bit_test_branch(b.c, 1, "FLAGS", 4, "BRANCH@P3");
  // Reached only when the branch fails to jump. The check expects 0 at this address, which no line
  // writes, so it relies on the simulated RAM starting at zero.
  Load_constant_to_byte(b.c, "99", "SKIPPED");
  lines = Append(lines, b.Take_lines());

  lines.push_back("\torg 6144");
  Emit_label(b.c, "BRANCH@P3");
  Load_constant_to_byte(b.c, "4", "IN_BRANCH");
  Emit_jump(b.c, "HOME@P0");
  lines = Append(lines, b.Take_lines());

  // Back in page 0, at an address beyond the opening part. These lines come last because the run
  // stops at the end of the fragment, and this is where execution finishes.
  lines.push_back("\torg 256");
  Emit_label(b.c, "HOME@P0");
  Load_constant_to_byte(b.c, "5", "BACK_HOME");
  lines = Append(lines, b.Take_lines());

  Expect_ram(b, lines,
             {{"after the call", 0x20, 1},
              {"in the subroutine", 0xA0, 2},
              {"after the jump", 0x21, 3},
              {"after the branch", 0x22, 4},
              {"branch not taken", 0x23, 0},
              {"back in page 0", 0x24, 5}});
}

TEST(EmitterSim, CallAndJumpAcrossPagesOn16F505) {
  FragmentBench b("16F505");
  b.Variable("AFTER_CALL", 0x10);
  b.Variable("IN_SUB", 0x30);
  b.Variable("IN_JUMP", 0x11);
  b.Variable("BACK_HOME", 0x12);

  Emit_call(b.c, "SUB@P1");
  Load_constant_to_byte(b.c, "1", "AFTER_CALL");
  Emit_jump(b.c, "JUMP@P1");
  Lines lines = b.Take_lines();

  // 12-bit calls reach only the lower half of a page.
  lines.push_back("\torg 512");
  // The subroutine is placed first so that it starts at word 512, in the lower half of page 1. The
  // jump target may follow anywhere in the page, since a goto reaches all 512 words.
  Emit_label(b.c, "SUB@P1");
  Load_constant_to_byte(b.c, "2", "IN_SUB");
  // The store to 0x30 left bank 1 selected, while the code after the call writes AFTER_CALL at
  // 0x10 for bank 0, so the bank is put back before returning.
  Reset_ram_bank0(b.c);
  // The hardware return of this core is retlw. Emit_return would instead pop a software stack and
  // jump near the top of program memory, where this fragment has no code.
  Emit_retlw(b.c, "0");
  Emit_label(b.c, "JUMP@P1");
  Load_constant_to_byte(b.c, "3", "IN_JUMP");
  Emit_jump(b.c, "HOME@P0");
  lines = Append(lines, b.Take_lines());

  lines.push_back("\torg 256");
  Emit_label(b.c, "HOME@P0");
  Load_constant_to_byte(b.c, "4", "BACK_HOME");
  lines = Append(lines, b.Take_lines());

  Expect_ram(b, lines,
             {{"after the call", 0x10, 1}, {"in the subroutine", 0x30, 2}, {"after the jump", 0x11, 3},
              {"back in page 0", 0x12, 4}});
}

// Code after a label runs in bank 0, also when a one-page device reaches the label through
// a branch on an unbanked register taken with another bank selected.
TEST(EmitterSim, BranchesReachTheirLabelsInBank0On16F628A) {
  FragmentBench b("16F628A");
  // The one-page form of the branch is the case under test; with more pages the emitter produces a
  // different sequence, so the test stops here if the device description changes.
  ASSERT_EQ(b.c.device.pic_pages, 1);
  // SUM at 0x20 and COUNTER at 0xA0 share their low seven bits on purpose of no one else's
  // concern: with bank 1 left selected, the increment of SUM would hit COUNTER, cancel the
  // decrement and keep the loop running.
  b.Variable("SUM", 0x20);
  b.Variable("NOT_TAKEN", 0x21);
  b.Variable("COUNTER", 0xA0);
  b.Variable("AT_TARGET", 0xA1);
  b.Variable("IN_BANK2", 0x120);

  // A loop whose counter lies in bank 1 and whose body adds to a bank-0 byte.
  Load_constant_to_byte(b.c, "3", "COUNTER");
  Emit_label(b.c, "LOOP");
  Emit_incf_to_f(b.c, "SUM");
  // The counter goes 3, 2, 1, 0 and the jump back is taken twice, so the body runs three times.
  // SUM is not cleared first, so its expected 3 also relies on RAM starting at zero.
  Emit_decrement_branch_if_not_zero(b.c, "COUNTER", "LOOP", 1);

  // A taken branch on the zero flag while bank 2 is selected.
  Load_constant_to_byte(b.c, "5", "IN_BANK2");
  // Setting the zero flag touches STATUS alone and leaves bank 2 selected, so the branch starts
  // from a bank other than 0.
  Emit_setz(b.c);
  Emit_bit_test_branch(b.c, 1, "STATUS", 2, "TARGET");
  Load_constant_to_byte(b.c, "66", "NOT_TAKEN");
  Emit_label(b.c, "TARGET");
  // AT_TARGET is in bank 1, and from bank 0 its selection merely sets STATUS bit 5. Had the jump
  // arrived with bank 2 still selected, both bank bits would then be set and the 77 would go to
  // 0x1A1.
  Load_constant_to_byte(b.c, "77", "AT_TARGET");
  Reset_ram_bank0(b.c);
  Expect_ram(b, b.Take_lines(),
             {{"loop body ran three times", 0x20, 3},
              {"counter", 0xA0, 0},
              {"branch taken", 0x21, 0},
              {"store after the target label", 0xA1, 77},
              {"bank 2", 0x120, 5}});
}

// ---------------------------------------------------------------------------------------
// Every typed-move form, on both cores. Each step emits some moves and names the RAM
// values they must leave.

struct Step {
  // Emits into the shared compiler state, so a step inherits the selected bank and the RAM
  // contents left by the steps before it.
  std::function<void(Compiler&)> emit;
  // Compared once, after all steps have run, so these must be final values. A step whose result is
  // changed again later leaves the list empty and the last step to touch the byte checks it.
  std::vector<Check> checks;
};

// Variable layout per core: four banks, each with bytes, a word and a bit register.
struct Layout {
  int bank[4];   // first address used in each bank
};

// Gives every bank the same ten-byte layout. The offsets here are the ones used in the at(bank,
// offset) checks, so both must change together. The high byte of a word has its own name, W0H for
// W0, and sits directly above the low byte.
void Declare(FragmentBench& b, const Layout& l) {
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k);
    int a = l.bank[k];
    b.Variable("B" + n, a);
    b.Variable("C" + n, a + 1);
    b.Variable("W" + n, a + 2, stWord);
    b.Variable("W" + n + "H", a + 3);
    b.Variable("BITS" + n, a + 4);
    b.Variable("D" + n, a + 5);
    b.Variable("V" + n, a + 6, stWord);
    b.Variable("V" + n + "H", a + 7);
    b.Variable("FLAG" + n, a + 8);
    b.Variable("E" + n, a + 9);
  }
}

std::vector<Step> Typed_move_steps(const Layout& l) {
  // Turns a bank and an offset into the absolute address: at(3, 4) is BITS3, which is 0x1A4 on the
  // 14-bit layout and 0x74 on the 12-bit one.
  auto at = [&l](int bank, int offset) { return l.bank[bank] + offset; };
  return {
      {[](Compiler& c) { Load_constant_to_byte(c, "200", "B1"); }, {{"constant to byte", at(1, 0), 200}}},
      {[](Compiler& c) { Load_constant_to_byte(c, "255", "B2"); }, {{"255 to byte", at(2, 0), 255}}},
      {[](Compiler& c) {
         // A nonzero value goes in first, so the 0 checked afterwards must come from the second
         // move and not from RAM that was clear anyway.
         Load_constant_to_byte(c, "7", "B3");
         Load_constant_to_byte(c, "0", "B3");
       },
       {{"0 to byte", at(3, 0), 0}}},
      {[](Compiler& c) { Load_constant_to_word(c, "4660", "W1"); },
       {{"word low", at(1, 2), 52}, {"word high", at(1, 3), 18}}},
      {[](Compiler& c) { Load_constant_to_word(c, "257", "W0"); },
       {{"equal halves low", at(0, 2), 1}, {"equal halves high", at(0, 3), 1}}},
      {[](Compiler& c) { Copy_byte(c, "B1", "C0"); }, {{"byte copy", at(0, 1), 200}}},
      {[](Compiler& c) { Copy_word(c, "W1", "W3"); }, {{"word copy low", at(3, 2), 52}, {"word copy high", at(3, 3), 18}}},
      {[](Compiler& c) {
         // Fills the high byte beforehand to prove that widening a byte to a word clears it.
         Load_constant_to_byte(c, "8", "W2H");
         Copy_byte_to_word(c, "B2", "W2");
       },
       {{"byte to word low", at(2, 2), 255}, {"byte to word high", at(2, 3), 0}}},
      {[](Compiler& c) {
         // Bit 1 is set and cleared again, bit 3 stays set as a source for later copies. The
         // register is checked further down, once bit 6 has been copied and bit 3 cleared, as
         // 0x40.
         Load_constant_to_bit(c, "1", "BITS1", 3);
         Load_constant_to_bit(c, "1", "BITS1", 1);
         Load_constant_to_bit(c, "0", "BITS1", 1);
       },
       {}},
      {[](Compiler& c) { Copy_bit_to_bit(c, "BITS1", 3, "BITS3", 5); }, {{"bit to bit across banks", at(3, 4), 0x20}}},
      {[](Compiler& c) { Copy_bit_to_bit(c, "BITS1", 3, "BITS1", 6); }, {}},
      {[](Compiler& c) { Copy_byte_to_bit(c, "B2", "BITS0", 7); }, {{"byte to bit across banks", at(0, 4), 0x80}}},
      {[](Compiler& c) {
         // Bit 0 of 3 is set, so bit 6 of BITS2 becomes 1. It contributes 0x40 to the 0x44
         // expected after the W stores.
         Load_constant_to_byte(c, "3", "D2");
         Copy_byte_to_bit(c, "D2", "BITS2", 6);
       },
       {}},
      {[](Compiler& c) { Copy_bit_to_byte(c, "BITS3", 5, "C1"); }, {{"bit to byte", at(1, 1), 1}}},
      {[](Compiler& c) {
         // Again a nonzero high byte that the move must clear; the low byte becomes 1 because bit
         // 7 of BITS0 was set from B2.
         Load_constant_to_byte(c, "9", "V0H");
         Copy_bit_to_word(c, "BITS0", 7, "V0");
       },
       {{"bit to word low", at(0, 6), 1}, {"bit to word high", at(0, 7), 0}}},
      {[](Compiler& c) {
         Load_constant_to_w(c, "3");
         Store_w_to_bit(c, "BITS2", 2);
         // Bit 3 is set first so that the following store has something to clear. W holds 2 there,
         // which is nonzero but has bit 0 clear, so only bit 0 of W may count.
         Load_constant_to_bit(c, "1", "BITS2", 3);
         Load_constant_to_w(c, "2");
         Store_w_to_bit(c, "BITS2", 3);
       },
       {{"byte to bit in one bank; W to bits 2 (set) and 3 (cleared)", at(2, 4), 0x44}}},
      {[](Compiler& c) {
         Load_bit_to_w(c, "BITS1", 6);
         Store_w_to_byte(c, "C2");
       },
       {{"bit to W to byte", at(2, 1), 1}}},
      {[](Compiler& c) {
         Load_word_to_w(c, "W1");
         Store_w_to_word(c, "V3");
       },
       {{"word to W to word low", at(3, 6), 52}, {"word to W to word high", at(3, 7), 0}}},
      {[](Compiler& c) {
         // Copies 18 into V2H and leaves 52 in W. W has to be saved by the very next move, before
         // anything else uses it.
         Copy_high_and_load_low(c, "W1", "V2");
         Store_w_to_byte(c, "C3");
       },
       {{"high copied", at(2, 7), 18}, {"low left in W", at(3, 1), 52}}},
      {[](Compiler& c) {
         // The 9 in W must reach the low byte before W is used for anything else; the high byte 18
         // comes from W1.
         Load_constant_to_w(c, "9");
         Store_w_low_and_copy_high(c, "W1", "V1");
       },
       {{"W low", at(1, 6), 9}, {"high copied", at(1, 7), 18}}},
      {[](Compiler& c) {
         Load_byte_to_w(c, "B1");
         Store_w_to_byte(c, "D0");
       },
       {{"byte to W to byte", at(0, 5), 200}}},
      {[](Compiler& c) { Copy_word_to_byte(c, "W1", "D1"); }, {{"word to byte", at(1, 5), 52}}},
      {[](Compiler& c) { Copy_word_to_bit(c, "W0", "D3", 1); }, {{"word to bit", at(3, 5), 0x02}}},
      {[](Compiler& c) { Load_constant_to_bit(c, "0", "BITS1", 3); },
       {{"bit 3 copied to bit 6 of one register, then cleared", at(1, 4), 0x40}}},
      // A bit copied onto itself keeps its value.
      {[](Compiler& c) {
         Copy_bit_to_bit(c, "FLAG0", 4, "FLAG0", 4);
         // The value 2 is nonzero with bit 0 clear. A move that tested the whole byte instead of
         // bit 0 would turn it into 3.
         Load_constant_to_byte(c, "2", "FLAG1");
         Copy_byte_to_bit(c, "FLAG1", "FLAG1", 0);
         Load_constant_to_byte(c, "16", "FLAG2");
         Copy_bit_to_bit(c, "FLAG2", 4, "FLAG2", 4);
       },
       {{"clear bit onto itself", at(0, 8), 0}, {"byte bit 0 onto itself", at(1, 8), 2}, {"set bit onto itself", at(2, 8), 16}}},
      // With another bank selected, a copy into an unbanked register reads the source from
      // the source's own bank.
      {[](Compiler& c) {
         // Leaves bank 1 selected for the copy below, where the source lies in bank 0.
         Load_constant_to_byte(c, "5", "E1");
         // Clears the carry so that a 1 found there must have come from the copy.
         Emit_clrc(c);
         // BITS0 holds 0x80, so its bit 7 gives carry 1. Read with bank 1 still selected, the same
         // offset is BITS1 with 0x40, whose bit 7 is clear, and E0 would end up 0.
         Copy_bit_to_bit(c, "BITS0", 7, "STATUS", 0);
         Load_bit_to_w(c, "STATUS", 0);
         Store_w_to_byte(c, "E0");
       },
       {{"carry from a bank-0 bit", at(0, 9), 1}, {"bank-1 byte", at(1, 9), 5}}},
  };
}

// Emits all steps into one fragment and simulates it once. Besides the single moves this exercises
// the bank changes between consecutive steps, which depend on the bank the compiler believes is
// selected.
void Run_typed_moves(const std::string& device, const Layout& layout) {
  FragmentBench b(device);
  Declare(b, layout);
  std::vector<Check> checks;
  for (const auto& step : Typed_move_steps(layout)) {
    step.emit(b.c);
    checks.insert(checks.end(), step.checks.begin(), step.checks.end());
  }
  Reset_ram_bank0(b.c);
  Expect_ram(b, b.Take_lines(), checks);
}

TEST(EmitterSim, TypedMovesOn14BitCore) { Run_typed_moves("16F877A", {{0x20, 0xA0, 0x120, 0x1A0}}); }

TEST(EmitterSim, TypedMovesOn12BitCore) { Run_typed_moves("16F505", {{0x10, 0x30, 0x50, 0x70}}); }

// The 12-bit core keeps RAM copies of the direction and option registers; every write to
// a copy reaches the hardware register.
TEST(EmitterSim, TwelveBitDirectionRegisterWrites) {
  FragmentBench b("16F505");
  // The three copies lie below 0x10, in the part of RAM that needs no bank selection, while SOURCE
  // at 0x30 is in bank 1.
  b.Variable("TRISB", 0x08);
  b.Variable("TRISC", 0x0A);
  b.Variable("OPTION_REG", 0x0B);
  b.Variable("SOURCE", 0x30);
  Load_constant_to_byte(b.c, "0", "TRISB");
  Load_constant_to_bit(b.c, "1", "TRISB", 5);
  // Adds bit 0 to the 0x20 left by the previous move, which makes TRISB 0x21.
  Write_port_direction_bit(b.c, "1", "PORTB", 0);
  Load_constant_to_byte(b.c, "12", "SOURCE");
  Copy_byte(b.c, "SOURCE", "TRISC");
  // The source is 12, binary 1100, so its bit 3 is set and TRISC goes from 0x0C to 0x0D.
  Copy_bit_to_bit(b.c, "SOURCE", 3, "TRISC", 0);
  Load_constant_to_byte(b.c, "223", "OPTION_REG");
  Load_constant_to_w(b.c, "0");
  // Bit 0 of W is 0, so bit 1 of 223 (0xDF) is cleared and 0xDD remains.
  Store_w_to_bit(b.c, "OPTION_REG", 1);
  Reset_ram_bank0(b.c);

  AssembleResult a = Assemble_bench(b, b.Take_lines());
  ASSERT_TRUE(a.ok);
  // The request is built by hand because Expect_ram reads RAM alone, and here the hardware
  // registers have to be read too.
  SimRequest request;
  request.processor = b.Gpsim_processor();
  request.hex_path = a.hex_path;
  request.stop_address = a.Symbol(kFragmentEndLabel);
  request.ram = {0x08, 0x0A, 0x0B};
  request.registers = {"trisb", "trisc", "option"};
  SimResult r = Simulate(request);
  ASSERT_TRUE(r.ok) << r.error << "\n" << r.output;
  EXPECT_TRUE(r.stopped_at_address);
  EXPECT_EQ(r.ram, (std::vector<int>{0x21, 0x0D, 0xDD}));
  // Equal to the RAM copies above; a move that updated the copy without writing the hardware
  // register would fail here.
  EXPECT_EQ(r.registers, (std::vector<int>{0x21, 0x0D, 0xDD}));
  if (!::testing::Test::HasFailure()) Remove_folder_of(a);
}

// A snippet of every instruction form assembles, on both cores.
TEST(EmitterSim, EveryFormAssembles) {
  for (const char* device : {"16F877A", "16F505"}) {
    SCOPED_TRACE(device);
    FragmentBench b(device);
    const bool twelve = b.c.device.core_type == 12;
    // RAM the emitter reserves for itself starts here, clear of the variables declared below; on
    // the 12-bit core this is still under 0x10, where no bank selection is needed.
    b.c.symbols.next_ram_address = twelve ? 0x0C : 0x40;
    b.Variable("REG", twelve ? 0x30 : 0xA0);
    b.Variable("REGH", twelve ? 0x31 : 0xA1);
    b.Variable("SREG", twelve ? 0x50 : 0x120);
    b.Variable("DBG@ADDR", twelve ? 0x12 : 0x22);
    b.Variable("DBG@ADDRH", twelve ? 0x13 : 0x23);
    Compiler& c = b.c;
    using RegisterForm = void (*)(Compiler&, const std::string&);
    using DestForm = void (*)(Compiler&, const std::string&, std::uint8_t);
    for (RegisterForm form :
         {Emit_addwf_to_w, Emit_addwf_to_f, Emit_andwf_to_w, Emit_andwf_to_f, Emit_comf_to_w, Emit_comf_to_f,
          Emit_decf_to_w, Emit_decf_to_f, Emit_decfsz_to_w, Emit_decfsz_to_f, Emit_incf_to_w, Emit_incf_to_f,
          Emit_incfsz_to_w, Emit_incfsz_to_f, Emit_iorwf_to_w, Emit_iorwf_to_f, Emit_rlf_to_w, Emit_rlf_to_f,
          Emit_rrf_to_w, Emit_rrf_to_f, Emit_subwf_to_w, Emit_subwf_to_f, Emit_swapf_to_w, Emit_swapf_to_f,
          Emit_xorwf_to_w, Emit_xorwf_to_f, Emit_movfw, Emit_movf_to_f, Emit_movf_test, Emit_clrf, Emit_movwf}) {
      // SREG is in bank 2 and REG in bank 1, so switching between them makes the forms emit bank
      // changes as well.
      form(c, "SREG");
      Emit_nop(c);   // the skip forms need something to skip
      form(c, "REG");
      Emit_nop(c);
    }
    for (DestForm form : {Emit_addwf_dest, Emit_andwf_dest, Emit_comf_dest, Emit_decf_dest, Emit_decfsz_dest,
                          Emit_incf_dest, Emit_rlf_dest, Emit_rrf_dest, Emit_subwf_dest, Emit_swapf_dest,
                          Emit_xorwf_dest, Emit_movf_dest}) {
      // Destination 0 is W and 1 is the register itself.
      form(c, "REG", 0);
      Emit_nop(c);
      form(c, "REG", 1);
      Emit_nop(c);
    }
    for (auto form : {Emit_andlw, Emit_iorlw, Emit_movlw, Emit_xorlw}) form(c, "5");
    // The 12-bit instruction set has no addlw or sublw.
    if (!twelve) {
      Emit_addlw(c, "5");
      Emit_sublw(c, "5");
    }
    for (auto form : {Emit_bcf, Emit_bsf, Emit_btfsc, Emit_btfss, Emit_bcf_banked, Emit_bsf_banked,
                      Emit_btfsc_banked, Emit_btfss_banked}) {
      form(c, "REG", 3);
      Emit_nop(c);
    }
    for (auto form : {Emit_clrc, Emit_setc, Emit_clrdc, Emit_setdc, Emit_clrz, Emit_setz, Emit_skpc, Emit_skpnc,
                      Emit_skpdc, Emit_skpndc, Emit_skpz, Emit_skpnz, Emit_option, Emit_nop, Emit_clrw}) {
      // The flag forms can follow a skip directly, without a nop between them, because they select
      // no bank.
      form(c);
    }
    // Emit_clrwdt produces nothing while the watchdog is off, so it is switched on to have the
    // instruction assembled.
    c.directives.watchdog_enabled = 1;
    Emit_clrwdt(c);
    Emit_tris(c, "PORTB");
    Emit_set_register_ff(c, "REG");
    // Refers to a label defined just below, so the assembler has to resolve a forward reference
    // inside a literal.
    Emit_load_literal_to_register(c, "high HERE", "SREG");
    Emit_label(c, "HERE");
    Emit_decrement_branch_if_not_zero(c, "REG", "HERE", 1);
    Emit_bit_test_branch(c, 0, "SREG", 1, "HERE");
    Emit_goto(c, "HERE");
    Emit_far_jump(c, "HERE");
    Emit_jump(c, "HERE");
    Emit_call(c, "HERE");
    Emit_debug_hook(c, "HERE");
    Emit_table_page_guard(c, "20");
    Emit_lower_half_page_align(c);
    Emit_retlw(c, "0");
    // Return from interrupt does not exist on the 12-bit core.
    if (!twelve) Emit_retfie(c);
    Emit_return(c);
    // The lines are assembled and not run; their sequence makes no sense as a program.
    AssembleResult a = Assemble_bench(b, b.Take_lines());
    if (a.ok) Remove_folder_of(a);
  }
}

}  // namespace
