// Inline assembly, the '#' directives, mnemonic statements and the device directives, compiled
// line by line through the line compiler and the dispatcher on a prepared symbol table.
#include <gtest/gtest.h>

#include <sstream>

#include "core/directive_bench.h"

namespace {

// ---------------------------------------------------------------------------------
// Mnemonic statements

TEST(MnemonicStatements, LinesOfEachOperandForm) {
  // One bench serves the whole table: Compile replaces the work file and runs passes 1, 3 and 4
  // anew, while the variables and labels declared by the constructor stay in place.
  Bench b;
  // MOVWF writes the variable's numeric address where the other register statements write its
  // name, so the expected text is built from the symbol table rather than fixed here.
  const std::string cnt_address = std::to_string(b.Address("CNT"));
  const TSymbolEntry* flag = b.s.Entry("FLAG");
  // A BIT variable lives in a byte chosen when it was declared; its alias and bit number together
  // form the operand that BSF FLAG has to produce.
  const std::string flag_bit = flag->alias + "," + std::to_string(flag->bit);
  struct Case {
    const char* source;
    Lines assembly;
  };
  // Outside parentheses a constant expression is worked out: K * 2 becomes 6. Inside them the text
  // is kept and only numbers and named constants are replaced: (k * 2 + $1) becomes (3 * 2 + 1).
  // The flag statements address STATUS as register 3, with C, DC and Z as bits 0, 1 and 2. A
  // conditional jump tests for the opposite case, because the skip steps over the Goto: BC uses
  // Btfsc, which skips when carry is clear.
  const Case cases[] = {
      // Register and destination: W and 0 give W; F, 1 and nothing give F.
      {"ANDWF CNT, W", {"\tAndwf CNT,W"}},
      {"ANDWF CNT", {"\tAndwf CNT,F"}},
      {"ADDWF CNT, 0", {"\tAddwf CNT,W"}},
      {"COMF CNT, 1", {"\tComf CNT,F"}},
      {"decfsz cnt,w", {"\tDecfsz CNT,W"}},
      {"SWAPF CNT F", {"\tSwapf CNT,F"}},
      {"MOVF W1, W", {"\tMovf W1,W"}},
      {"RLF (CNT + 1), W", {"\tRlf (CNT + 1),W"}},
      {"RRF (CNT + 1)", {"\tRrf (CNT + 1),F"}},
      // Register alone; a WORD gives its low byte.
      {"CLRF CNT", {"\tClrf CNT"}},
      {"CLRF W1", {"\tClrf W1"}},
      {"CLRF 32", {"\tClrf 32"}},
      {"MOVFW CNT", {"\tMovf CNT,W"}},
      {"TSTF CNT", {"\tMovf CNT,F"}},
      {"MOVWF CNT", {"\tMovwf " + cnt_address}},
      // Register and bit.
      {"BSF CNT, 3", {"\tBsf CNT,3"}},
      {"BCF STATUS, C", {"\tBcf STATUS,C"}},
      {"BTFSC CNT, $07", {"\tBtfsc CNT,7"}},
      {"BTFSS CNT, %111", {"\tBtfss CNT,7"}},
      {"BCF CNT, 0x0", {"\tBcf CNT,0"}},
      {"BTFSS CNT, K", {"\tBtfss CNT,3"}},
      {"BSF STATUS, RP0", {"\tBsf STATUS,RP0"}},
      {"BSF FLAG", {"\tBsf " + flag_bit}},
      {"BSF CNT.5", {"\tBsf CNT,5"}},
      // Immediate values.
      {"MOVLW 5", {"\tMovlw 5"}},
      {"MOVLW HIGH 1000", {"\tMovlw HIGH 1000"}},
      {"MOVLW LOW 1000", {"\tMovlw LOW 1000"}},
      {"MOVLW -1", {"\tMovlw -1"}},
      {"MOVLW 255", {"\tMovlw 255"}},
      {"MOVLW -128", {"\tMovlw -128"}},
      {"MOVLW $FF", {"\tMovlw 255"}},
      {"MOVLW (-128)", {"\tMovlw (-128)"}},
      {"RETLW (0xFF)", {"\tRetlw (0xFF)"}},
      {"MOVLW K * 2", {"\tMovlw 6"}},
      {"MOVLW (low Loop)", {"\tMovlw (low Loop)"}},
      {"ANDLW $0F", {"\tAndlw 15"}},
      {"IORLW 1", {"\tIorlw 1"}},
      {"XORLW 255", {"\tXorlw 255"}},
      {"ADDLW 2", {"\tAddlw 2"}},
      {"SUBLW 2", {"\tSublw 2"}},
      {"RETLW 0", {"\tRetlw 0"}},
      // In parentheses the dialect's own numbers, which the assembler cannot read, are given
      // as their values; the assembler's own forms, and '%' after a value, stay as written.
      {"MOVWF ($20)", {"\tMovwf (32)"}},
      {"CLRF (%100000)", {"\tClrf (32)"}},
      {"BSF (0B100000), $1", {"\tBsf (32), 1"}},
      {"MOVF ($20), W", {"\tMovf (32),W"}},
      {"MOVLW (\"A\" + $01)", {"\tMovlw (65 + 1)"}},
      {"MOVLW (%1010 % %11)", {"\tMovlw (10 % 3)"}},
      {"MOVLW (0x1F + 1Fh + 101b + 17o + .31 + $)", {"\tMovlw (0x1F + 1Fh + 101b + 17o + .31 + $)"}},
      {"MOVLW (LOW %1000000001)", {"\tMovlw (LOW 513)"}},
      // A program's named constant is its value there, a one-letter one too; the names of the
      // device's include file, variables and labels stay for the assembler.
      {"MOVLW (K)", {"\tMovlw (3)"}},
      {"MOVLW (k * 2 + $1)", {"\tMovlw (3 * 2 + 1)"}},
      {"BSF (CNT), K", {"\tBsf (CNT), 3"}},
      {"INCF (CNT + K), W", {"\tIncf (CNT + 3),W"}},
      {"MOVLW (C + Z)", {"\tMovlw (C + Z)"}},
      {"BCF (STATUS), C", {"\tBcf (STATUS), C"}},
      {"MOVLW (LOW LOOP)", {"\tMovlw (LOW LOOP)"}},
      // TRIS takes the port registers 5 to 7 of the 16F877A, however written.
      {"TRIS $06", {"\tTris 6"}},
      {"TRIS 0x7", {"\tTris 7"}},
      {"TRIS %101", {"\tTris 5"}},
      {"TRIS 6h", {"\tTris 6"}},
      {"TRIS 110b", {"\tTris 6"}},
      {"TRIS 7o", {"\tTris 7"}},
      {"TRIS 6q", {"\tTris 6"}},
      {"TRIS 5d", {"\tTris 5"}},
      {"TRIS PORTC", {"\tTris PORTC"}},
      {"tris portc", {"\tTris PORTC"}},
      {"Tris PortA", {"\tTris PORTA"}},
      // Without operand.
      {"CLRW", {"\tClrw"}},
      {"CLRWDT", {"\tClrwdt"}},
      {"NOP", {"\tNop"}},
      {"OPTION", {"\tOption"}},
      {"RETFIE", {"\tRetfie"}},
      {"RET", {"\tReturn"}},
      {"TRIS PORTB", {"\tTris PORTB"}},
      {"SETF CNT", {"\tClrf CNT", "\tDecf CNT,F"}},
      // STATUS flags by address and bit.
      {"CLRC", {"\tBcf 3,0"}},
      {"CLRDC", {"\tBcf 3,1"}},
      {"CLRZ", {"\tBcf 3,2"}},
      {"SETC", {"\tBsf 3,0"}},
      {"SETDC", {"\tBsf 3,1"}},
      {"SETZ", {"\tBsf 3,2"}},
      {"SKPC", {"\tBtfss 3,0"}},
      {"SKPDC", {"\tBtfss 3,1"}},
      {"SKPZ", {"\tBtfss 3,2"}},
      {"SKPNC", {"\tBtfsc 3,0"}},
      {"SKPNDC", {"\tBtfsc 3,1"}},
      {"SKPNZ", {"\tBtfsc 3,2"}},
      {"SKIP", {"\tGoto $ + 2"}},
      // Jumps.
      {"BC LOOP", {"\tBtfsc 3,0", "\tGoto LOOP"}},
      {"BNC LOOP", {"\tBtfss 3,0", "\tGoto LOOP"}},
      {"BZ LOOP", {"\tBtfsc 3,2", "\tGoto LOOP"}},
      {"BNZ LOOP", {"\tBtfss 3,2", "\tGoto LOOP"}},
      {"BDC LOOP", {"\tBtfsc 3,1", "\tGoto LOOP"}},
      {"BNDC LOOP", {"\tBtfss 3,1", "\tGoto LOOP"}},
      {"JUMP LOOP", {"\tGoto LOOP"}},
      {"BRA LOOP", {"\tGoto LOOP"}},
      {"LGOTO LOOP", {"\tF@Jump LOOP"}},
      {"LJUMP LOOP", {"\tF@Call LOOP"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Outcome out = b.Compile({k.source});
    EXPECT_LINES(out.assembly, k.assembly);
    // Only errors are compared here. SETF and the conditional jumps among these cases also give a
    // two-part warning in pass 4, which the refusals test covers.
    EXPECT_EQ(out.errors, Lines{});
  }
}

// Only a destination is consumed after the register: the statement after ':' still compiles.
TEST(MnemonicStatements, DestinationLeavesTheNextStatement) {
  Bench b;
  struct Case {
    const char* source;
    Lines assembly;
  };
  // With no comma after the register the destination defaults to F and the colon is left for the
  // dispatcher, so INCF CNT : NOP gives both instructions. The spacing around the colon makes no
  // difference, and a remark after the register is not taken for a destination.
  const Case cases[] = {
      {"INCF CNT : NOP", {"\tIncf CNT,F", "\tNop"}},
      {"INCF CNT:NOP", {"\tIncf CNT,F", "\tNop"}},
      {"INCF CNT, W : INCF CNT", {"\tIncf CNT,W", "\tIncf CNT,F"}},
      {"DECF CNT,0:CLRW", {"\tDecf CNT,W", "\tClrw"}},
      {"RRF (CNT), W : NOP", {"\tRrf (CNT),W", "\tNop"}},
      {"TRIS PORTB : NOP", {"\tTris PORTB", "\tNop"}},
      {"BRA LOOP : NOP", {"\tGoto LOOP", "\tNop"}},
      {"MOVLW 5 : MOVWF CNT", {"\tMovlw 5", "\tMovwf " + std::to_string(b.Address("CNT"))}},
      {"INCF CNT ' count", {"\tIncf CNT,F"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Outcome out = b.Compile({k.source});
    EXPECT_LINES(out.assembly, k.assembly);
    EXPECT_EQ(out.errors, Lines{});
  }
}

// Checks the exact message for operands that a statement cannot take, and the warnings for
// statements that compile but deserve attention. The assembly of a refused statement is not
// compared.
TEST(MnemonicStatements, RefusalsAndWarnings) {
  struct Case {
    const char* device;
    const char* source;
    Lines errors;
    Lines warnings;
  };
  // A range message quotes the operand as written and adds its value when the text is not already
  // that plain number: $100 is followed by = 256, while 300 and (-129) stand alone. The range -128
  // to 255 joins the signed and unsigned readings of a byte. TRIS is stricter than the other
  // statements: an operator is refused even where the value might fit, as with -0, and the
  // registers listed in the message depend on the device.
  const Case cases[] = {
      {"16F877A", "MOVFF CNT, W1", {"MOVFF only supported on 16-bit core devices"}, {}},
      {"18F452", "MOVFF CNT, W1", {"MOVFF only supported on 16-bit core devices"}, {}},
      {"16F877A", "RCALL LOOP", {"RCALL only supported on 16-bit core devices"}, {}},
      {"12F509", "ADDLW 1", {"ADDLW not supported with 12-bit core devices"}, {}},
      {"12F509", "SUBLW 1", {"SUBLW not supported with 12-bit core devices"}, {}},
      {"12F509", "RETFIE", {"RETFIE not supported with 12-bit core devices"}, {}},
      {"16F877A", "INCF FL", {"FLOAT type variables are not compatible with ASM mnemonics"}, {}},
      {"16F877A", "INCF FLAG", {"BIT type variables are not compatible with this mnemonic"}, {}},
      {"16F877A", "BSF CNT 3", {"Comma missing, or command terminated incorrectly"}, {}},
      {"16F877A", "BSF CNT, W1", {"Cannot assign a variable as a BIT"}, {}},
      {"16F877A", "INCF CNT, Q", {"Unrecognised character ' Q '"}, {}},
      {"16F877A", "INCF CNT, WREG", {"Unrecognised characters ' WREG '"}, {}},
      {"16F877A", "CLRF", {"General Syntax Error"}, {}},
      {"16F877A", "TRIS", {"General Syntax Error"}, {}},
      {"16F877A", "JUMP", {"General Syntax Error"}, {}},
      // A literal outside a byte, signed or not, and a bit number outside 0-7, however written.
      {"16F877A", "MOVLW 300", {"MOVLW literal 300 is outside -128 to 255"}, {}},
      {"16F877A", "MOVLW -129", {"MOVLW literal -129 is outside -128 to 255"}, {}},
      {"16F877A", "MOVLW +256", {"MOVLW literal +256 = 256 is outside -128 to 255"}, {}},
      {"16F877A", "MOVLW $100", {"MOVLW literal $100 = 256 is outside -128 to 255"}, {}},
      {"16F877A", "MOVLW 0 - 129", {"MOVLW literal 0 - 129 = -129 is outside -128 to 255"}, {}},
      {"16F877A", "MOVLW (0x100)", {"MOVLW literal (0x100) = 256 is outside -128 to 255"}, {}},
      {"16F877A", "MOVLW (-129)", {"MOVLW literal (-129) is outside -128 to 255"}, {}},
      {"16F877A", "MOVLW (K * 100)", {"MOVLW literal (K * 100) = 300 is outside -128 to 255"}, {}},
      {"16F877A", "ADDLW 256", {"ADDLW literal 256 is outside -128 to 255"}, {}},
      {"16F877A", "RETLW (100h)", {"RETLW literal (100h) = 256 is outside -128 to 255"}, {}},
      {"12F509", "ANDLW %100000000", {"ANDLW literal %100000000 = 256 is outside -128 to 255"}, {}},
      {"16F877A", "BSF STATUS, 8", {"BSF bit number 8 is outside 0 to 7"}, {}},
      {"16F877A", "BCF CNT, $0A", {"BCF bit number $0A = 10 is outside 0 to 7"}, {}},
      {"16F877A", "BTFSC CNT, -1", {"BTFSC bit number -1 is outside 0 to 7"}, {}},
      {"16F877A", "BTFSS CNT, ~0", {"BTFSS bit number ~0 = -1 is outside 0 to 7"}, {}},
      {"16F877A", "BSF CNT, -K", {"BSF bit number -K = -3 is outside 0 to 7"}, {}},
      {"16F877A", "BSF (CNT), (9)", {"BSF bit number (9) is outside 0 to 7"}, {}},
      {"16F877A", "BSF (CNT), K * 3", {"BSF bit number K * 3 = 9 is outside 0 to 7"}, {}},
      {"12F509", "BCF GPIO, 0x8", {"BCF bit number 0x8 = 8 is outside 0 to 7"}, {}},
      // TRIS takes the device's port registers that the instruction reaches.
      {"16F877A", "TRIS ~6", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not ~6"}, {}},
      {"16F877A", "TRIS ~6h", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not ~6h"}, {}},
      {"16F877A", "TRIS ~0x6", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not ~0x6"}, {}},
      {"16F877A", "TRIS ~110b", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not ~110b"}, {}},
      {"16F877A", "TRIS ~$6", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not ~$6"}, {}},
      {"16F877A", "TRIS -0", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not -0"}, {}},
      {"16F877A", "TRIS 40h", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not 40h = 64"}, {}},
      {"16F877A", "TRIS 28h", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not 28h = 40"}, {}},
      {"16F877A", "TRIS 0Ch", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not 0Ch = 12"}, {}},
      {"16F877A", "TRIS 1Fh", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not 1Fh = 31"}, {}},
      {"16F877A", "TRIS 8", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not 8"}, {}},
      {"16F877A", "TRIS K", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not K = 3"}, {}},
      {"16F877A", "TRIS PORTD", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not PORTD"}, {}},
      {"16F877A", "TRIS TRISB", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not TRISB"}, {}},
      {"16F877A", "TRIS CNT", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not CNT"}, {}},
      {"16F877A", "TRIS LOOP", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not LOOP"}, {}},
      // A name the program does not declare, a port of another device among them.
      {"16F877A", "tris foo", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not foo"}, {}},
      {"16F877A", "TRIS PORTB.1", {"TRIS takes a port register of the 16F877A (5, 6 or 7), not PORTB.1"}, {}},
      {"16F628A", "TRIS portc", {"TRIS takes a port register of the 16F628A (5 or 6), not portc"}, {}},
      {"12F629", "TRIS PORTC", {"TRIS takes a port register of the 12F629 (5), not PORTC"}, {}},
      {"18F452", "TRIS FOO", {"TRIS is not an instruction of the 18F452"}, {}},
      {"16F84", "TRIS 7", {"TRIS takes a port register of the 16F84 (5 or 6), not 7"}, {}},
      {"12F629", "TRIS 6", {"TRIS takes a port register of the 12F629 (5), not 6"}, {}},
      {"12F509", "TRIS 5", {"TRIS takes a port register of the 12F509 (6), not 5"}, {}},
      {"12F509", "TRIS 7", {"TRIS takes a port register of the 12F509 (6), not 7"}, {}},
      {"16F505", "TRIS 5", {"TRIS takes a port register of the 16F505 (6 or 7), not 5"}, {}},
      {"18F452", "TRIS PORTB", {"TRIS is not an instruction of the 18F452"}, {}},
      {"16F877A", "INCF ARR", {}, {"ARRAYS are not fully compatible with this mnemonic"}},
      {"16F877A", "SETF CNT", {}, {"SETF is a two part mnemonic"}},
      {"16F877A", "BNZ LOOP", {}, {"BNZ is a two part mnemonic"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.device) + ": " + k.source);
    // A new bench for each case, because the device decides which instructions and ports exist.
    Bench b(k.device);
    Outcome out = b.Compile({k.source});
    // Errors come from pass 3 and warnings from pass 4, so a message given in the wrong pass fails
    // here even if its text is right.
    EXPECT_EQ(out.errors, k.errors);
    EXPECT_EQ(out.warnings, k.warnings);
  }
}

// Mnemonic statements select no RAM bank of their own; a skip among them keeps the next
// statement's bank change from being placed where the skip would jump over it.
TEST(MnemonicStatements, NoBankSelectionAndSkipsAreKnown) {
  Bench b;
  // Compiling starts with bank 1 tracked. No bank-select line may appear before either statement,
  // and the tracked bank must still be 1 afterwards.
  Outcome out = b.Compile({"CLRF CNT", "INCF CNT, F"}, 1);
  EXPECT_LINES(out.assembly, (Lines{"\tClrf CNT", "\tIncf CNT,F"}));
  EXPECT_EQ(b.s.c.current_ram_bank, 1);

  // LGOTO needs bank 0 here, so a bank-select instruction would come between the skip and the
  // jump. The skip would then step over that instruction alone and the jump would always run; the
  // compiler reports an error instead of emitting it.
  out = b.Compile({"BTFSS CNT, 0", "LGOTO LOOP"}, 1);
  EXPECT_EQ(out.errors, Lines{"Internal error: RAM bank selection directly after a skip instruction"});
  // The same must hold when the skip is written as assembler text: an @ line is passed through,
  // but its instruction is still recognised, in lower case too.
  out = b.Compile({"@ btfss CNT, 0", "LGOTO LOOP"}, 1);
  EXPECT_EQ(out.errors, Lines{"Internal error: RAM bank selection directly after a skip instruction"});
}

// ---------------------------------------------------------------------------------
// Statements the dispatcher compiles in place

// A 12-bit core has no analogue ports: the statement is ignored with its word, and the rest
// of the line is compiled.
TEST(InPlaceStatements, AllDigitalOnATwelveBitCoreIsIgnoredWhole) {
  const Lines warning = {"No analogue ports on this device. ALL_DIGITAL Command ignored"};
  struct Case {
    const char* source;
    Lines assembly;
  };
  // The ON, OFF or TRUE after the statement, with or without an equals sign, is consumed along
  // with it. If it were left behind it would be compiled as a statement of its own and give an
  // error. The colon ends the ignored part, so the NOP remains.
  const Case cases[] = {
      {"ALL_DIGITAL ON", {}},
      {"ALL_DIGITAL = OFF", {}},
      {"ALL_DIGITAL", {}},
      {"ALL_DIGITAL TRUE : NOP", {"\tNop"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Bench b("12F508");
    Outcome out = b.Compile({k.source});
    EXPECT_EQ(out.errors, Lines{});
    // The warning is expected exactly once per case, from pass 4, whichever form was used.
    EXPECT_EQ(out.warnings, warning);
    EXPECT_LINES(out.assembly, k.assembly);
  }
}

// ---------------------------------------------------------------------------------
// '@' lines and ASM blocks

TEST(InlineAssembly, AtLineKeepsCaseAndIndentation) {
  Bench b;
  struct Case {
    const char* source;
    const char* line;
  };
  // The @ itself becomes a space and the rest of the line is kept, so "@ movlw 5" starts with two
  // spaces. A colon does not split the assembler text, and a semicolon remark stays. After another
  // statement the columns in front are blanked as well: in "NOP : @ clrw" the @ is the seventh
  // character, which gives seven spaces plus the one that follows it, eight in all.
  const Case cases[] = {
      {"@ movlw 5", "  movlw 5"},
      {"  @movlw 5", "   movlw 5"},
      {"\t@Bsf STATUS, RP0 ; Bank 1", "\t Bsf STATUS, RP0 ; Bank 1"},
      {"@ movlw 1 : movwf cnt", "  movlw 1 : movwf cnt"},
      {"NOP : @ clrw", nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Outcome out = b.Compile({k.source});
    // A null line marks the one case that gives two lines, the NOP and the assembler text after
    // it.
    Lines expected = k.line ? Lines{k.line} : Lines{"\tNop", "        clrw"};
    EXPECT_LINES(out.assembly, expected);
    EXPECT_EQ(out.errors, Lines{});
  }
}

// Drops the source-remark lines so that the block's own lines can be compared.
Lines Without_markers(const Lines& lines) {
  Lines kept;
  for (const auto& line : lines) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix; an F1_ further along the line does not drop it.
    if (line.rfind("F1_", 0) != 0) kept.push_back(line);
  }
  return kept;
}

TEST(InlineAssembly, AsmBlocks) {
  Bench b;
  // The start and end comments of a block are written only while source remarks are on. The last
  // check of this test switches them off and expects the bare assembler text.
  b.remarks = true;
  struct Case {
    Lines source;
    Lines assembly;
    std::int32_t bank_after;
    Lines errors;
  };
  // Plain ASM first returns to bank 0, so the code inside can rely on it, and the tracked bank
  // becomes 0. The form with a minus sign emits no such reset and leaves the tracked bank at 1,
  // even though its code changes RP1. Empty lines within a block are dropped.
  const Case cases[] = {
      {{"ASM", "  movlw 1", "", "\tmovwf PORTB ; out", "ENDASM", "NOP"},
       {"; Start of Inline Code.", "\tBcf STATUS,5", "ram_bank = 0", "  movlw 1", "\tmovwf PORTB ; out",
        "; End of Inline Code.", "\tNop"},
       0, {}},
      {{"asm-", "  bsf STATUS,RP1", "endasm-", "NOP"},
       {"; Start of Inline Code. No Bank Reset.", "  bsf STATUS,RP1", "; End of Inline Code. No Bank Reset.", "\tNop"},
       1, {}},
      // A block whose code leaves the bank tracked before ENDASM is reset there.
      {{"ASM", "ENDASM ' done"}, {"; Start of Inline Code.", "\tBcf STATUS,5", "ram_bank = 0", "; End of Inline Code."}, 0,
       {}},
      // Without ENDASM the rest of the source is assembler text, and the block is an error.
      {{"ASM-", "  nop", "CNT = 1"}, {"; Start of Inline Code. No Bank Reset.", "  nop", "CNT = 1"}, 1,
       {"ENDASM missing: the ASM block reaches the end of its file"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source[0]);
    // Every block is entered with bank 1 tracked; from bank 0 the reset lines that tell the two
    // forms apart would not be needed.
    Outcome out = b.Compile(k.source, 1);
    EXPECT_LINES(Without_markers(out.assembly), k.assembly);
    EXPECT_EQ(out.errors, k.errors);
    EXPECT_EQ(b.s.c.current_ram_bank, k.bank_after);
  }

  b.remarks = false;
  // Started in bank 0 with remarks off, the block adds neither a reset nor comments.
  Outcome out = b.Compile({"ASM", "  movlw 1", "ENDASM"});
  EXPECT_LINES(out.assembly, Lines{"  movlw 1"});
}

// The statement after ENDASM on its line, and the line after the block, still compile.
TEST(InlineAssembly, CompilingGoesOnAfterTheBlock) {
  Bench b;
  // The block opens after a colon and closes before one. The NOP in front, the CLRC behind ENDASM
  // and the SETC on the following line must each give their instruction, in source order.
  Outcome out = b.Compile({"NOP : ASM", " clrw", "ENDASM : CLRC", "SETC"});
  EXPECT_LINES(out.assembly, (Lines{"\tNop", " clrw", "\tBcf 3,0", "\tBsf 3,0"}));
}

// ---------------------------------------------------------------------------------
// '#' directives, #ENABLE, REMARKS

TEST(HashDirectives, PassedToTheAssembler) {
  Bench b;
  struct Case {
    const char* source;
    Lines assembly;
  };
  // The directive word gets the assembler's spelling, while its arguments keep their case. The
  // hash stays only for define, undefine and include. Quotes protect a colon or semicolon in a
  // file name, and an apostrophe remark is cut off but the space before it remains. #ERROR closes
  // a quote left open and puts the line number in front of the text.
  const Case cases[] = {
      {"#IFDEF Debug_Mode", {"\tifdef Debug_Mode"}},
      {"#IFNDEF Debug_Mode", {"\tifndef Debug_Mode"}},
      {"#IF Speed > 4", {"\tif Speed > 4"}},
      {"#ELSE", {"\telse"}},
      {"#ENDIF", {"\tendif"}},
      {"#DEFINE Led PORTB, 0", {"\t#define Led PORTB, 0"}},
      {"#UNDEFINE Led", {"\t#undefine Led"}},
      {"#WHILE Count < 3", {"\twhile Count < 3"}},
      {"#ENDW", {"\tendw"}},
      {"#LOCAL Here", {"\tLocal Here"}},
      {"#INCLUDE \"My:File;1.inc\"", {"\t#Include \"My:File;1.inc\""}},
      {"#INCLUDE <p16f877a.inc>", {"\t#Include <p16f877a.inc>"}},
      {"#DEFINE Two 2 ' the second", {"\t#define Two 2 "}},
      {"#ERROR \"Too fast\"", {"\tError \"Line[1] Too fast\""}},
      {"#ERROR \"Unclosed", {"\tError \"Line[1] Unclosed\""}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Outcome out = b.Compile({k.source});
    EXPECT_LINES(out.assembly, k.assembly);
    EXPECT_EQ(out.errors, Lines{});
  }
  // The line number is the work file's.
  Outcome out = b.Compile({"NOP", "", "#IF 1", "#ERROR \"third\"", "#ENDIF"});
  EXPECT_LINES(out.assembly, (Lines{"\tNop", "\tif 1", "\tError \"Line[4] third\"", "\tendif"}));
  // The text is cut at 199 characters.
  out = b.Compile({"#ERROR \"" + std::string(250, 'x') + "\""});
  EXPECT_LINES(out.assembly, Lines{"\tError \"Line[1] " + std::string(199, 'x') + "\""});
}

TEST(HashDirectives, Refusals) {
  Bench b;
  // A remark does not count as an argument, so #DEFINE followed only by one is as empty as a bare
  // #IF. The names after #ENABLE must be separated by commas.
  const std::pair<const char*, const char*> cases[] = {
      {"#IF", "General Syntax Error"},
      {"#DEFINE ' nothing", "General Syntax Error"},
      {"#ERROR Too fast", "Missing quotes"},
      {"#ENABLE MULTIPLY DIVIDE", "Comma missing, or command terminated incorrectly"},
  };
  for (const auto& [source, error] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(b.Compile({source}).errors, Lines{error});
  }
}

TEST(HashDirectives, EnableSetsLibraryRequests) {
  Bench b;
  // The list ends at the colon, so NOP compiles. An unknown name such as FOO is passed over
  // without an error and the names after it still take effect; case does not matter, as Lcd_Cls
  // shows.
  Outcome out = b.Compile({"#ENABLE MULTIPLY, DIVIDE : NOP", "#ENABLE FOO, Lcd_Cls, FIN"});
  EXPECT_EQ(out.errors, Lines{});
  EXPECT_LINES(out.assembly, Lines{"\tNop"});
  const auto& r = b.s.c.requests;
  EXPECT_EQ(r.need_m_py, 1);
  EXPECT_EQ(r.need_d_vd, 1);
  EXPECT_EQ(r.need_lcd_cls, 1);
  EXPECT_EQ(r.need_i_nt, 1);
  // A request that was not named stays 0. This has to be checked before the loop below, which asks
  // for NEGATE and sets this same flag.
  EXPECT_EQ(r.need_n_gt, 0);

  // Pairs of a directive name and a pointer to the request member it must set, so that one loop
  // can check flags whose names differ from the words in the source.
  const std::pair<const char*, std::uint8_t TLibraryRequests::*> names[] = {
      {"NEGATE", &TLibraryRequests::need_n_gt},     {"RSINTO", &TLibraryRequests::need_rsin2},
      {"KEYPAD", &TLibraryRequests::need_inkey},    {"SOUND", &TLibraryRequests::need_noise},
      {"READIT", &TLibraryRequests::need_read_dat}, {"CONV_BIT", &TLibraryRequests::need_c_bt},
      {"SLEEP", &TLibraryRequests::need_dl_s},      {"COUNTER", &TLibraryRequests::need_c_ntn},
  };
  for (const auto& [name, flag] : names) {
    b.Compile({std::string("#ENABLE ") + name});
    EXPECT_EQ(b.s.c.requests.*flag, 1) << name;
  }
}

TEST(Remarks, RemarksOffAndOn) {
  Bench b;
  b.remarks = true;
  Outcome out = b.Compile({"NOP", "REMARKS OFF", "NOP", "REMARKS = ON", "CLRW"});
  EXPECT_LINES(out.assembly, (Lines{"F1_000001 equ $ ; in [] NOP", "\tNop", "\tNop",
                                    "F1_000005 equ $ ; in [] CLRW", "\tClrw"}));
  EXPECT_EQ(b.Compile({"REMARKS OFF NOW"}).errors, Lines{"Unrecognised characters ' NOW '"});
  // REMARKS without a word switches them off. The bench sets the option again from b.remarks
  // before each pass, so an OFF from an earlier Compile cannot be the cause.
  out = b.Compile({"REMARKS", "NOP"});
  EXPECT_LINES(out.assembly, Lines{"\tNop"});
  // REM and INCLUDE emit nothing.
  b.remarks = false;
  EXPECT_LINES(b.Compile({"REM NOP", "' NOP", "INCLUDE \"x.bas\""}).assembly, Lines{});
}

// ---------------------------------------------------------------------------------
// Device directives

TEST(DeviceDirectives, Config) {
  struct Case {
    const char* source;
    const char* text;
    const char* error;
  };
  // Settings are joined with & and the line ends in a space. Numbers and constants are written in
  // decimal: $3F31 becomes 16177 and K becomes 3.
  const Case cases[] = {
      {"CONFIG HS_OSC, WDT_OFF", "\t__CONFIG HS_OSC&WDT_OFF ", ""},
      {"CONFIG = XT_OSC , LVP_OFF,CP_OFF", "\t__CONFIG XT_OSC&LVP_OFF&CP_OFF ", ""},
      {"CONFIG $3F31", "\t__CONFIG 16177 ", ""},
      {"CONFIG K, HS_OSC", "\t__CONFIG 3&HS_OSC ", ""},
      {"CONFIG FOO", "", "Invalid Fuse setting [ FOO ]"},
      // Registers and other built-in names of the device are no fuses.
      {"CONFIG PORTB", "", "Invalid Fuse setting [ PORTB ]"},
      {"CONFIG HS_OSC, INTCON", "", "Invalid Fuse setting [ INTCON ]"},
      {"CONFIG PORTLO", "", "Invalid Fuse setting [ PORTLO ]"},
      {"CONFIG XTAL", "", "Invalid Fuse setting [ XTAL ]"},
      {"CONFIG HS_OSC WDT_OFF", "", "Comma missing, or command terminated incorrectly"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Bench b;
    b.s.c.directives.watchdog_enabled = 1;
    // The NOP shows that the statement leaves the following line alone. It is also the only
    // assembly expected, because the fuse line is kept in config_text and not written to the list.
    Outcome out = b.Compile({k.source, "NOP"});
    if (*k.error) {
      EXPECT_EQ(out.errors, Lines{k.error});
      continue;
    }
    EXPECT_EQ(out.errors, Lines{});
    EXPECT_LINES(out.assembly, Lines{"\tNop"});
    EXPECT_EQ(b.s.c.directives.config_text, k.text);
    EXPECT_EQ(b.s.c.directives.config_given, 1);
  }
  Bench b;
  b.Compile({"CONFIG HS_OSC, WDT_OFF"});
  EXPECT_EQ(b.s.c.directives.watchdog_enabled, 0);
  // A second CONFIG replaces the first; a list too long for the line is refused.
  b.Compile({"CONFIG HS_OSC", "CONFIG XT_OSC"});
  EXPECT_EQ(b.s.c.directives.config_text, "\t__CONFIG XT_OSC ");
  // The fuse line would hold 251 characters.
  std::string many = "CONFIG HS_OSC";
  // The length adds up as 10 for the tab, __CONFIG and a space, 6 for HS_OSC, 27 * 8 = 216 for the
  // &WDT_OFF parts, 2 * 9 = 18 for the &PWRTE_ON parts and 1 for the final space: 251.
  for (int i = 0; i < 27; ++i) many += ",WDT_OFF";
  many += ",PWRTE_ON,PWRTE_ON";
  EXPECT_EQ(b.Compile({many}).errors, Lines{"Too many fuse settings for one CONFIG line"});
}

TEST(DeviceDirectives, Org) {
  Bench b;
  // The address is written in decimal, $100 as 256, and a statement after the colon on the same
  // line is still compiled.
  EXPECT_LINES(b.Compile({"ORG 4", "ORG $100 : NOP"}).assembly, (Lines{"\tOrg 4", "\tOrg 256", "\tNop"}));
}

TEST(DeviceDirectives, ContextRestoreEndsTheHandler) {
  // The order matters. Clearing STATUS selects bank 0, where the save bytes are. FSR and PCLATH
  // come back while W is still free to carry them, then STATUS. W is last and goes through two
  // Swapf, because Swapf changes no flags whereas Movf would alter the restored Z. Swapping twice
  // gives the original byte: $A5 becomes $5A and then $A5 again.
  const Lines restore = {"\tClrf STATUS",   "\tMovfw FSRSAVE", "\tMovwf FSR",     "\tMovfw PSAVE",    "\tMovwf PCLATH", "\tMovfw SSAVE",
                         "\tMovwf STATUS",  "\tSwapf WSAVE,F", "\tSwapf WSAVE,W", "\tRetfie"};
  Bench b("16F877A", true);
  Outcome out = b.Compile({"ON_INTERRUPT GOTO ISR", "CONTEXT RESTORE"});
  EXPECT_EQ(out.errors, Lines{});
  EXPECT_LINES(out.assembly, restore);
  EXPECT_EQ(b.s.c.labels.interrupt_label, "ISR");
  // The bank-0 copies are reached from whatever bank the handler's code left.
  out = b.Compile({"ON_INTERRUPT ISR", "CONTEXT RESTORE"}, 1);
  Lines from_bank1 = {"\tBcf STATUS,5", "ram_bank = 0"};
  from_bank1.insert(from_bank1.end(), restore.begin(), restore.end());
  EXPECT_LINES(out.assembly, from_bank1);

  // CONTEXT SAVE emits nothing and only warns, even when there is a handler.
  out = b.Compile({"ON_INTERRUPT ISR", "CONTEXT SAVE"});
  EXPECT_LINES(out.assembly, Lines{});
  EXPECT_EQ(out.warnings, Lines{"CONTEXT saving not required. Command ignored"});

  // Without a handler CONTEXT does nothing.
  Bench plain;
  out = plain.Compile({"CONTEXT RESTORE", "CONTEXT SAVE"});
  EXPECT_LINES(out.assembly, Lines{});
  EXPECT_EQ(out.warnings, Lines{});
  EXPECT_EQ(plain.Compile({"CONTEXT"}).errors, Lines{"SAVE or RESTORE expected after CONTEXT"});
  EXPECT_EQ(plain.Compile({"CONTEXT LOAD"}).errors, Lines{"General Syntax Error"});
}

// The vector stores W at WSAVE's place in the interrupted code's bank: a variable there
// would be overwritten.
TEST(DeviceDirectives, ContextRestoreRefusesWsaveImageInVariableRam) {
  Bench b("16F877A", true);
  // With the device's own bank limits the restore is accepted, so the error further down is due to
  // the changed limit alone.
  EXPECT_EQ(b.Compile({"ON_INTERRUPT ISR", "CONTEXT RESTORE"}).errors, Lines{});
  b.s.c.device.bank_bounds[1][1] = 255;   // as DECLARE BANK1_END 255 would
  // The place of WSAVE within its bank, moved to bank 1: the mask removes the bank part and 0x80
  // adds the new one. An address of 32, for example, would give 160.
  const std::int32_t image = (b.Address("WSAVE") & 0x7F) + 0x80;
  EXPECT_EQ(b.Compile({"ON_INTERRUPT ISR", "CONTEXT RESTORE"}).errors,
            Lines{"WSAVE at address " + std::to_string(image) +
                  " of RAM bank 1 is variable RAM: the interrupt would overwrite a variable"});
}

TEST(DeviceDirectives, InterruptDeclarations) {
  Bench b;
  Outcome out = b.Compile({"ON INTERRUPT GOTO ISR", "NOP", "ON_SOFT_INTERRUPT LOOP"});
  EXPECT_EQ(out.errors, Lines{});
  // The main path sets bit 7 of INTCON, the global interrupt enable, and jumps over the stub. The
  // stub at INT@LBL1 returns while that bit is set; when it is clear, Btfsc skips the Return and
  // control goes to ISR.
  EXPECT_LINES(out.assembly, (Lines{"\tBsf INTCON,7", "\tF@Jump INT@LBL2", "INT@LBL1", "\tBtfsc INTCON,7",
                                    "\tReturn", "\tF@Jump ISR", "INT@LBL2", "\tNop"}));
  // The stub's generated label is recorded here, not the LOOP named by ON_SOFT_INTERRUPT.
  EXPECT_EQ(b.s.c.directives.soft_interrupt_label, "INT@LBL1");

  struct Case {
    const char* device;
    const char* source;
    const char* error;
  };
  // The joined and the spaced spelling must give the same messages. On the 16F877A
  // ON_LOW_INTERRUPT passes without an error, which the empty text stands for; on the 18F452 it is
  // refused.
  const Case cases[] = {
      {"12F509", "ON_INTERRUPT GOTO ISR", "INTERRUPTS not supported on 12-bit core devices"},
      {"12F509", "ON INTERRUPT ISR", "INTERRUPTS not supported on 12-bit core devices"},
      {"16F877A", "ON_INTERRUPT", "General Syntax Error"},
      {"16F877A", "ON_INTERRUPT GOTO", "General Syntax Error"},
      {"16F877A", "ON_INTERRUPT NOWHERE", "Label 'NOWHERE' not found"},
      {"16F877A", "ON INTERRUPT NOWHERE", "Label 'NOWHERE' not found"},
      {"16F877A", "ON DEBUG GOTO NOWHERE", "Label 'NOWHERE' not found"},
      {"16F877A", "ON DEBUG", "General Syntax Error"},
      {"18F452", "ON_LOW_INTERRUPT GOTO ISR", "ON_LOW_INTERRUPT is not supported"},
      {"16F877A", "ON_LOW_INTERRUPT GOTO ISR", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.device) + ": " + k.source);
    Bench d(k.device);
    Lines expected = *k.error ? Lines{k.error} : Lines{};
    EXPECT_EQ(d.Compile({k.source}).errors, expected);
  }
}

TEST(DeviceDirectives, OnDebugSwitchesTheHookOn) {
  Bench b;
  // Besides switching the hook on and recording the label, the statement must leave the two
  // symbols DBG@ADDR and DBG@ADDRH in the table.
  Outcome out = b.Compile({"ON DEBUG GOTO DBG"});
  EXPECT_EQ(out.errors, Lines{});
  EXPECT_EQ(b.s.c.directives.debug_hook_on, 1);
  EXPECT_EQ(b.s.c.directives.debug_label, "DBG");
  EXPECT_NE(b.s.Entry("DBG@ADDR"), nullptr);
  EXPECT_NE(b.s.Entry("DBG@ADDRH"), nullptr);
}

TEST(DeviceDirectives, SetOsccal) {
  struct Case {
    const char* device;
    const char* source;
    std::int32_t value;
    std::uint8_t rom_512, rom_1k, rom_2k;
    const char* error;
  };
  // A given value is cut to its low byte: 300 - 256 = 44. The ROM flag follows the program memory
  // of the device, 512 words for the 12F508 and 1K for the 12F509 and 12F675. Without a value the
  // 12F508 sets no ROM flag, but the 12F675 still sets its own.
  const Case cases[] = {
      {"12F508", "SET_OSCCAL $80", 128, 1, 0, 0, ""},
      {"12F509", "SET_OSCCAL 300", 44, 0, 1, 0, ""},
      {"12F508", "SET_OSCCAL", 0, 0, 0, 0, ""},
      {"12F675", "SET_OSCCAL", 0, 0, 1, 0, ""},
      {"16F877A", "SET_OSCCAL", 0, 0, 0, 0, "No on-board oscillator on this device"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.device) + ": " + k.source);
    Bench b(k.device);
    Outcome out = b.Compile({k.source});
    const auto& dir = b.s.c.directives;
    if (*k.error) {
      EXPECT_EQ(out.errors, Lines{k.error});
      // A refused statement must not leave the calibration marked as used; the other fields are
      // not checked in that case.
      EXPECT_EQ(dir.osccal_used, 0);
      continue;
    }
    EXPECT_EQ(out.errors, Lines{});
    EXPECT_EQ(dir.osccal_used, 1);
    EXPECT_EQ(dir.osccal_value, k.value);
    EXPECT_EQ(dir.osccal_rom_512, k.rom_512);
    EXPECT_EQ(dir.osccal_rom_1k, k.rom_1k);
    EXPECT_EQ(dir.osccal_rom_2k, k.rom_2k);
  }
}

}  // namespace
