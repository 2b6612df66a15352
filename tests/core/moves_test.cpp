// Exact line forms of the typed moves, the jumps and calls, the debug hook, the page guards
// and the macro statements.
#include <gtest/gtest.h>

#include "core/emitter.h"
#include "support/fragment.h"
#include "support/lines.h"

namespace {

// Variables in bank 0: NUM (a WORD, with NUMH), VAL; the 12-bit RAM copies of TRISB and OPTION_REG.
FragmentBench Bench(std::uint8_t core) {
  FragmentBench b(core, 1);
  // A WORD is two registers, the low byte under the plain name and the high byte under the name
  // with H, one address above. Moves build the second name by adding the H, so both have to be
  // declared here.
  b.Variable("NUM", core == 12 ? 0x10 : 0x20, stWord);
  b.Variable("NUMH", core == 12 ? 0x11 : 0x21);
  b.Variable("VAL", core == 12 ? 0x12 : 0x22);
  // On the 14-bit core these are the real registers, and 0x86 and 0x81 have bit 7 set, which puts
  // them in bank 1. On the 12-bit core the direction and option registers cannot be read back,
  // which is why a RAM copy is kept at a bank 0 address.
  b.Variable("TRISB", core == 12 ? 0x08 : 0x86);
  b.Variable("OPTION_REG", core == 12 ? 0x09 : 0x81);
  return b;
}

// On the 12-bit core a write to TRISB or OPTION_REG has two halves: update the RAM copy, then send
// W to the hardware with Tris or Option. W must hold the full new value at that moment. Clrf
// leaves W alone, so the zero case needs an extra Clrw, and the single-bit case reloads W from the
// copy after Bsf.
TEST(TypedMoves, ConstantLoads) {
  struct Case {
    std::uint8_t core;
    // A plain function pointer, so the lambdas in the rows cannot capture anything and each must
    // carry its operands in its body.
    void (*move)(Compiler&);
    Lines lines;
  };
  // W takes the low eight bits: 300 - 256 = 44, and 256 becomes 0, written as Clrw. Words go high
  // byte first: 4660 is 18 * 256 + 52. For 257 both bytes are 1, so the 14-bit form loads W once
  // and stores it twice, while the 18 row loads 255 again for each byte. 3000000000 keeps its low
  // 16 bits, $5E00, which gives 94 and 0. A bit load of 256 also reduces to 0 and clears the bit.
  const Case cases[] = {
      {14, [](Compiler& c) { Load_constant_to_w(c, "0"); }, {"\tClrw"}},
      {14, [](Compiler& c) { Load_constant_to_w(c, "256"); }, {"\tClrw"}},
      {14, [](Compiler& c) { Load_constant_to_w(c, "300"); }, {"\tMovlw 44"}},
      {12, [](Compiler& c) { Load_constant_to_w(c, "5"); }, {"\tMovlw 5"}},
      {14, [](Compiler& c) { Load_constant_to_w(c, "NOT A NUMBER"); }, {"\tClrw"}},
      {12, [](Compiler& c) { Load_constant_to_byte(c, "0", "TRISB"); }, {"\tClrf TRISB", "\tClrw", "\tTris PORTB"}},
      {14, [](Compiler& c) { Load_constant_to_byte(c, "0", "VAL"); }, {"\tClrf VAL"}},
      {12, [](Compiler& c) { Load_constant_to_byte(c, "255", "VAL"); }, {"\tMovlw 255", "\tMovwf VAL"}},
      {14, [](Compiler& c) { Load_constant_to_byte(c, "511", "VAL"); }, {"\tMovlw 255", "\tMovwf VAL"}},
      {12, [](Compiler& c) { Load_constant_to_byte(c, "511", "VAL"); }, {"\tMovlw 511", "\tMovwf VAL"}},
      {12, [](Compiler& c) { Load_constant_to_byte(c, "7", "OPTION_REG"); },
       {"\tMovlw 7", "\tMovwf OPTION_REG", "\tOption"}},
      {14, [](Compiler& c) { Load_constant_to_word(c, "4660", "NUM"); },
       {"\tMovlw 18", "\tMovwf NUMH", "\tMovlw 52", "\tMovwf NUM"}},
      {14, [](Compiler& c) { Load_constant_to_word(c, "257", "NUM"); }, {"\tMovlw 1", "\tMovwf NUMH", "\tMovwf NUM"}},
      {12, [](Compiler& c) { Load_constant_to_word(c, "200", "NUM"); }, {"\tClrf NUMH", "\tMovlw 200", "\tMovwf NUM"}},
      {14, [](Compiler& c) { Load_constant_to_word(c, "65536", "NUM"); }, {"\tClrf NUMH", "\tClrf NUM"}},
      // 3000000000 is $B2D05E00: a constant of 2^31 and above keeps its unsigned bits.
      {14, [](Compiler& c) { Load_constant_to_word(c, "3000000000", "NUM"); },
       {"\tMovlw 94", "\tMovwf NUMH", "\tClrf NUM"}},
      {18, [](Compiler& c) { Load_constant_to_word(c, "65535", "NUM"); },
       {"\tMovlw 255", "\tMovwf NUMH", "\tMovlw 255", "\tMovwf NUM"}},
      {14, [](Compiler& c) { Load_constant_to_bit(c, "256", "VAL", 3); }, {"\tBcf VAL,3"}},
      {12, [](Compiler& c) { Load_constant_to_bit(c, "1", "TRISB", 3); },
       {"\tBsf TRISB,3", "\tMovfw TRISB", "\tTris PORTB"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // A new bench for each row, because the selected bank and the emitted lines would otherwise
    // carry over into the next row.
    FragmentBench b = Bench(cases[i].core);
    cases[i].move(b.c);
    EXPECT_LINES(b.Take_lines(), cases[i].lines);
  }
}

// The test is for nonzero, not for bit 0: the value 2 has bit 0 clear and still sets the target,
// with a message alongside the code.
TEST(TypedMoves, BitConstantAboveOneWarns) {
  FragmentBench b = Bench(14);
  Load_constant_to_bit(b.c, "2", "VAL", 3);
  EXPECT_LINES(b.Take_lines(), Lines{"\tBsf VAL,3"});
  ASSERT_EQ(b.c.lists.ErrorMemo.Count(), 1u);
  EXPECT_NE(b.c.lists.ErrorMemo.Line(0).find("Values larger than 1 will be treated as 1"), std::string::npos);
}

// When source and destination lie in different banks, the bit must survive the switch. The 14-bit
// byte form rotates bit 0 into carry with Rrf, and the 12-bit form parks the bit in STATUS,1.
// STATUS can be reached from either bank, so the parked bit is still readable after the
// destination's bank is selected. Byte and word copies carry the value across in W, which a bank
// switch does not touch.
TEST(TypedMoves, LoadsStoresAndCopies) {
  struct Case {
    std::uint8_t core;
    void (*move)(Compiler&);
    // A bank switch takes two lines in these rows, the instruction that flips the select bit and
    // the ram_bank assignment that records it for the assembler. Both belong to the expected text.
    Lines lines;
  };
  // Flag effects dictate the order. Clrw sets Z, which is STATUS,2, so loading that very bit must
  // test it before clearing W; for VAL the shorter form with Clrw first is fine. Storing W into a
  // bit starts with Andlw 1, which sets Z when bit 0 is 0, and the two skips then choose Bcf or
  // Bsf. Copying a byte onto itself still emits Movf VAL,F, which refreshes Z without changing the
  // value, whereas a word copied onto itself emits nothing.
  const Case cases[] = {
      {14, [](Compiler& c) { Load_bit_to_w(c, "STATUS", 2); },
       {"\tBtfsc STATUS,2", "\tMovlw 1", "\tBtfss STATUS,2", "\tClrw"}},
      {14, [](Compiler& c) { Load_bit_to_w(c, "VAL", 2); }, {"\tClrw", "\tBtfsc VAL,2", "\tMovlw 1"}},
      {12, [](Compiler& c) { Store_w_to_byte(c, "OPTION_REG"); }, {"\tMovwf OPTION_REG", "\tOption"}},
      {14, [](Compiler& c) { Store_w_to_byte(c, "OPTION_REG"); },
       {"\tBsf STATUS,5", "ram_bank = 1", "\tMovwf OPTION_REG"}},
      {14, [](Compiler& c) { Store_w_to_word(c, "NUM"); }, {"\tClrf NUMH", "\tMovwf NUM"}},
      {12, [](Compiler& c) { Store_w_to_bit(c, "VAL", 4); },
       {"\tAndlw 1", "\tBtfsc STATUS,2", "\tBcf VAL,4", "\tBtfss STATUS,2", "\tBsf VAL,4"}},
      {14, [](Compiler& c) { Store_w_to_bit(c, "VAL", 4); },
       {"\tAndlw 1", "\tSkpnz", "\tBcf VAL,4", "\tSkpz", "\tBsf VAL,4"}},
      {14, [](Compiler& c) { Copy_byte(c, "VAL", "VAL"); }, {"\tMovf VAL,F"}},
      {14, [](Compiler& c) { Copy_word(c, "NUM", "NUM"); }, {}},
      {12, [](Compiler& c) { Copy_byte(c, "VAL", "TRISB"); }, {"\tMovfw VAL", "\tMovwf TRISB", "\tTris PORTB"}},
      {14, [](Compiler& c) { Copy_word(c, "NUM", "FAR"); },
       {"\tMovfw NUMH", "\tBsf STATUS,5", "ram_bank = 1", "\tMovwf FARH", "\tBcf STATUS,5", "ram_bank = 0",
        "\tMovfw NUM", "\tBsf STATUS,5", "ram_bank = 1", "\tMovwf FAR"}},
      {14, [](Compiler& c) { Copy_byte_to_word(c, "VAL", "NUM"); }, {"\tClrf NUMH", "\tMovfw VAL", "\tMovwf NUM"}},
      {14, [](Compiler& c) { Copy_high_and_load_low(c, "NUM", "NUM"); }, {"\tMovf NUMH,F", "\tMovfw NUM"}},
      {14, [](Compiler& c) { Copy_bit_to_word(c, "VAL", 1, "NUM"); },
       {"\tClrw", "\tBtfsc VAL,1", "\tMovlw 1", "\tClrf NUMH", "\tMovwf NUM"}},
      // Same register block: set first, then clear when the source bit is clear.
      {14, [](Compiler& c) { Copy_bit_to_bit(c, "VAL", 1, "NUM", 6); },
       {"\tBsf NUM,6", "\tBtfss VAL,1", "\tBcf NUM,6"}},
      // The same bit: test before setting, or the bit would always end up set.
      {14, [](Compiler& c) { Copy_bit_to_bit(c, "VAL", 1, "VAL", 1); },
       {"\tBtfsc VAL,1", "\tBsf VAL,1", "\tBtfss VAL,1", "\tBcf VAL,1"}},
      {14, [](Compiler& c) { Copy_byte_to_bit(c, "VAL", "VAL", 0); },
       {"\tBtfsc VAL,0", "\tBsf VAL,0", "\tBtfss VAL,0", "\tBcf VAL,0"}},
      {14, [](Compiler& c) { Copy_byte_to_bit(c, "PORTB", "VAL", 5); },
       {"\tBtfsc PORTB,0", "\tBsf VAL,5", "\tBtfss PORTB,0", "\tBcf VAL,5"}},
      {14, [](Compiler& c) { Copy_byte_to_bit(c, "VAL", "FAR", 5); },
       {"\tRrf VAL,W", "\tBsf STATUS,5", "ram_bank = 1", "\tSkpnc", "\tBsf FAR,5", "\tSkpc", "\tBcf FAR,5"}},
      {12, [](Compiler& c) { Copy_bit_to_bit(c, "VAL", 2, "FAR", 3); },
       {"\tBcf STATUS,1", "\tBtfsc VAL,2", "\tBsf STATUS,1", "\tBsf FSR,5", "ram_bank = 1", "\tBtfsc STATUS,1",
        "\tBsf FAR,3", "\tBtfss STATUS,1", "\tBcf FAR,3"}},
      {12, [](Compiler& c) { Copy_bit_to_bit(c, "VAL", 2, "TRISB", 3); },
       {"\tBsf TRISB,3", "\tBtfss VAL,2", "\tBcf TRISB,3", "\tMovfw TRISB", "\tTris PORTB"}},
      {12, [](Compiler& c) { Write_port_direction_byte(c, "0", "GPIO"); }, {"\tClrf TRISB", "\tClrw", "\tTris PORTB"}},
      {12, [](Compiler& c) { Write_port_direction_byte(c, "15", "PORTB"); },
       {"\tMovlw 15", "\tMovwf TRISB", "\tTris PORTB"}},
      {12, [](Compiler& c) { Write_port_direction_byte(c, "0", "PORTC"); }, {}},
      {12, [](Compiler& c) { Write_port_direction_bit(c, "3", "PORTB", 6); },
       {"\tBsf TRISB,6", "\tMovfw TRISB", "\tTris PORTB"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    FragmentBench b = Bench(cases[i].core);
    // With this device setup the direction write for PORTC expects no lines, while GPIO and PORTB
    // both end up in TRISB.
    b.c.device.port_count = 1;
    b.c.device.portb_present = 1;
    // FAR is placed in bank 1 on both cores: 0x30 has bit 5 set, the bank bit on the 12-bit core,
    // and 0xA0 has bit 7 set, the one on the 14-bit core. NUM and VAL stay in bank 0, so a copy
    // between them and FAR has to switch.
    b.Variable("FAR", cases[i].core == 12 ? 0x30 : 0xA0, stWord);
    b.Variable("FARH", cases[i].core == 12 ? 0x31 : 0xA1);
    b.Variable("PORTB", 6);
    cases[i].move(b.c);
    EXPECT_LINES(b.Take_lines(), cases[i].lines);
  }
}

// A copy within one block whose destination needs no bank selection must still select the
// source's bank.
TEST(TypedMoves, SameBlockCopySelectsTheBankOfTheBankedRegister) {
  FragmentBench b(14, 3);
  b.Variable("FLAGS", 0x20);
  // Starting from the wrong bank is the point of the case. STATUS is visible from either bank, so
  // looking at the destination alone would select nothing, and the test of FLAGS at 0x20 would
  // read 0xA0 instead.
  b.c.current_ram_bank = 1;
  Copy_bit_to_bit(b.c, "FLAGS", 0, "STATUS", 0);
  EXPECT_LINES(b.Take_lines(),
               (Lines{"\tBcf STATUS,5", "ram_bank = 0", "\tBsf STATUS,0", "\tBtfss FLAGS,0", "\tBcf STATUS,0"}));
}

TEST(TypedMoves, WideAndSixteenBitFormsAreRefused) {
  struct Case {
    std::uint8_t core;
    void (*move)(Compiler&);
  };
  // The refusal depends on the move and not just on the core: Load_constant_to_word is accepted
  // for 18 in the constant test, while the byte, bit and W moves listed here are not.
  const Case cases[] = {
      {14, [](Compiler& c) { Copy_dword(c, "NUM", "FAR"); }},
      {14, [](Compiler& c) { Load_float_constant_to_w(c, "1.5"); }},
      {18, [](Compiler& c) { Copy_byte(c, "NUM", "VAL"); }},
      {18, [](Compiler& c) { Copy_bit_to_bit(c, "NUM", 1, "VAL", 2); }},
      {18, [](Compiler& c) { Store_w_to_bit(c, "VAL", 2); }},
      {18, [](Compiler& c) { Emit_movff(c, "NUM", "VAL"); }},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    FragmentBench b = Bench(cases[i].core);
    b.c.driver.pass_number = 3;
    b.Variable("FAR", 0x40);
    cases[i].move(b.c);
    // A refused move must emit nothing at all, since half a sequence would still assemble and run.
    EXPECT_TRUE(b.Take_lines().empty());
    EXPECT_EQ(b.c.lists.ErrorMemo.Count(), 1u);
  }
}

// Jumps and calls are made with bank 0 selected. The first jump emits the switch from bank 1; the
// call after it finds bank 0 already recorded and adds nothing. With one page a plain Goto or Call
// reaches any target, with two the F@ macros are needed, and the far jump uses its macro in both
// cases.
TEST(Jumps, JumpsAndCallsPerPageCount) {
  for (std::int32_t pages : {1, 2}) {
    FragmentBench b(14, 1, pages);
    b.c.current_ram_bank = 1;
    Emit_jump(b.c, "L");
    Emit_call(b.c, "L");
    Emit_far_jump(b.c, "L");
    const Lines expected = pages == 1 ? Lines{"\tBcf STATUS,5", "ram_bank = 0", "\tGoto L", "\tCall L", "\tF@Jump L"}
                                      : Lines{"\tBcf STATUS,5", "ram_bank = 0", "\tF@Jump L", "\tF@Call L", "\tF@Jump L"};
    EXPECT_LINES(b.Take_lines(), expected);
  }
}

// The second hook and the page guard both carry the number 3; their labels stay distinct through
// the prefixes db@lb and so@lb. Each hook stores the line number and then the address of the label
// right behind its own Goto, split into low and high byte.
TEST(Jumps, DebugHooksAndPageGuardShareTheCounter) {
  FragmentBench b(14, 1);
  b.Variable("DBG@ADDR", 0x20);
  b.Variable("DBG@ADDRH", 0x21);
  b.Variable("CURRENT_LINE", 0x22, stWord);
  b.Variable("CURRENT_LINEH", 0x23);
  b.c.source.current_line_number = 4;
  Emit_debug_hook(b.c, "HANDLER");
  Emit_debug_hook(b.c, "HANDLER");
  Emit_table_page_guard(b.c, "7");
  Emit_lower_half_page_align(b.c);
  const Lines hook2 = {"\tClrf CURRENT_LINEH", "\tMovlw 4", "\tMovwf CURRENT_LINE", "\tMovlw db@lb2 & 255",
                       "\tMovwf DBG@ADDR", "\tMovlw db@lb2 >> 8", "\tMovwf DBG@ADDRH", "\tGoto HANDLER", "db@lb2"};
  const Lines hook3 = {"\tClrf CURRENT_LINEH", "\tMovlw 4", "\tMovwf CURRENT_LINE", "\tMovlw db@lb3 & 255",
                       "\tMovwf DBG@ADDR", "\tMovlw db@lb3 >> 8", "\tMovwf DBG@ADDRH", "\tGoto HANDLER", "db@lb3"};
  Lines expected = hook2;
  expected.insert(expected.end(), hook3.begin(), hook3.end());
  // The guard acts when 7 words from here would cross a 256-word boundary. At $1FC the two sides
  // are 1 and 2, so a Goto is placed and Org moves on to $200; the Goto carries execution over the
  // gap. The second check tests bit 8 of the address: at $1FD it is set, and ($1FD + 511) & 65024
  // gives $200, where it is clear.
  for (const char* line : {"\tif($ >> 8) != (($ + 7) >> 8)", "\tGoto so@lb3", "\tOrg (($ + 255) & 65280)", "so@lb3",
                           "\tendif", "\tif(($ & 256) != 0)", "\tOrg (($ + 511) & 65024)", "\tendif"}) {
    expected.push_back(line);
  }
  EXPECT_LINES(b.Take_lines(), expected);
  EXPECT_EQ(b.c.counters.internal_label_counter, 4);
}

// Puts a statement's text on the scan line with the position after `head`.
void Scan(Compiler& c, const std::string& original, const std::string& head) {
  std::string upper = original;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  c.scan.line_text = upper;
  c.scan.line_original = original;
  c.scan.line_length = static_cast<std::int32_t>(original.size());
  // The search is case-sensitive and runs on the original text, so head must be spelt as it is
  // there; if it were absent, npos plus the length would wrap to a meaningless position.
  // Upper-casing keeps the length, so one position serves both copies of the line.
  c.scan.line_pos = static_cast<std::int32_t>(original.find(head) + head.size());
  c.labels.command_word = head;
  for (char& ch : c.labels.command_word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

// Unlike Emit_jump, this form leaves bank 1 selected and emits no switch. The operand runs up to
// the quote at column 10, which is why the blank after LOOP is part of the emitted line.
TEST(Jumps, GotoLabelOperand) {
  FragmentBench b(14, 1);
  b.c.current_ram_bank = 1;
  Scan(b.c, "jump loop ' back", "jump");
  Compile_goto_label_operand(b.c);
  EXPECT_LINES(b.Take_lines(), Lines{"\tGoto LOOP "});
  EXPECT_EQ(b.c.current_ram_bank, 1);
  EXPECT_EQ(b.c.scan.line_pos, 10);

  b.c.driver.pass_number = 3;
  // Nothing but blanks stands between the word and the colon, so there is no label to jump to.
  Scan(b.c, "jump   : x = 1", "jump");
  Compile_goto_label_operand(b.c);
  ASSERT_EQ(b.c.lists.ErrorMemo.Count(), 1u);
  EXPECT_NE(b.c.lists.ErrorMemo.Line(0).find("General Syntax Error"), std::string::npos);
}

TEST(MacroStatements, LinesKeepTheSourceCaseAndResetTheBank) {
  struct Case {
    const char* source;
    const char* head;
    const char* line;
    // NUM_WREG keeps bank 2; the other rows, which name a register as destination, go back to 0.
    std::int32_t bank_after;
  };
  // The macro name is lowered but the operands keep the case of the source. A quoted character
  // becomes its code and is taken from the original text: "a" gives 97, where the upper-cased line
  // would give 65. A colon inside quotes is data, 58, and does not end the statement, while a bare
  // colon or a remark does. The blank before that end is kept.
  const Case cases[] = {
      {"Byte_Byte Counter, Total : x = 1", "Byte_Byte", "\tbyte_byte Counter, Total ", 0},
      {"NUM_BIT \"A\", Flags, 3", "NUM_BIT", "\tnum_bit 65, Flags, 3", 0},
      {"NUM_BYTE \":\" , Dest ' note", "NUM_BYTE", "\tnum_byte 58, Dest ", 0},
      {"NUM_WREG \"a\"", "NUM_WREG", "\tnum_wreg 97", 2},
      {"bit_bit Flags,1,Other,2", "bit_bit", "\tbit_bit Flags,1,Other,2", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    FragmentBench b(12, 3);
    b.c.current_ram_bank = 2;
    Scan(b.c, k.source, k.head);
    // The check wants upper case, so the bit_bit row passes only because Scan has already
    // upper-cased command_word.
    ASSERT_TRUE(Is_macro_statement_word(b.c.labels.command_word));
    Compile_macro_statement(b.c);
    EXPECT_LINES(b.Take_lines(), Lines{k.line});
    EXPECT_EQ(b.c.current_ram_bank, k.bank_after);
  }
}

TEST(MacroStatements, AllNineteenWordsAndNoOthers) {
  // Five sources times four destinations make 20 pairs; WREG_WREG is left out, which gives 19.
  const char* words[] = {"NUM_WREG", "NUM_BYTE", "NUM_WORD", "NUM_BIT", "BYTE_WREG", "BYTE_BYTE", "BYTE_WORD",
                         "BYTE_BIT", "WORD_WREG", "WORD_BYTE", "WORD_WORD", "WORD_BIT", "BIT_WREG", "BIT_BYTE",
                         "BIT_WORD", "BIT_BIT", "WREG_BYTE", "WREG_WORD", "WREG_BIT"};
  for (const char* word : words) {
    FragmentBench b(12, 0);
    Scan(b.c, std::string(word) + " 1", word);
    Compile_macro_statement(b.c);
    std::string lower = word;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_LINES(b.Take_lines(), Lines{"\t" + lower + " 1"});
  }
  // Covers an unsupported width, the excluded pair, lower case and a word without a destination.
  for (const char* other : {"NUM_DWORD", "WREG_WREG", "num_byte", "BYTE"}) EXPECT_FALSE(Is_macro_statement_word(other));
}

TEST(MacroStatements, RefusedWhereTheLibraryHasNoMacros) {
  FragmentBench b(14, 1);
  b.c.driver.pass_number = 3;
  Scan(b.c, "NUM_BYTE 5, Dest", "NUM_BYTE");
  Compile_macro_statement(b.c);
  // The whole statement is dropped on the 14-bit core, not passed through for the assembler to
  // reject.
  EXPECT_TRUE(b.Take_lines().empty());
  EXPECT_EQ(b.c.lists.ErrorMemo.Count(), 1u);
}

}  // namespace
