// The exact instruction lines of the pin, register and delay statements where their form is
// fixed (and of constants at the edge of a statement's range), and the reports for operands
// they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/statement.h"

namespace {

using Lines = std::vector<std::string>;

struct LineCase {
  std::string head;   // DEVICE and declarations
  std::string statement;
  Lines expected;
};

const std::string k628 = "DEVICE 16F628A\nDIM A AS BYTE\nDIM B AS BYTE\nDIM W1 AS WORD";
const std::string k628Named = k628 + "\nSYMBOL KP = 1\nSYMBOL KM = 84\nSYMBOL KC = 5\nL1:";

TEST(Commands, LineForms) {
  const LineCase cases[] = {
      {k628, "TOGGLE 3", {"\tMovlw 8", "\tXorwf PORTB,F", "\tBsf STATUS,5", "ram_bank = 1", "\tBcf TRISB,3"}},
      {k628, "TOGGLE 9", {"\tMovlw 2", "\tXorwf PORTA,F", "\tBsf STATUS,5", "ram_bank = 1", "\tBcf TRISA,1"}},
      {k628, "HIGH PORTB.0", {"\tBsf PORTB,0", "\tBsf STATUS,5", "ram_bank = 1", "\tBcf TRISB,0"}},
      {k628, "HIGH PORTB", {"\tMovlw 255", "\tMovwf PORTB", "\tBsf STATUS,5", "ram_bank = 1", "\tClrf TRISB"}},
      {k628, "HIGH B", {"\tMovfw _B", "\tCall high@n"}},
      {k628, "SET W1", {"\tMovlw 255", "\tMovwf W1H", "\tMovwf W1"}},
      {k628, "SWAP A, B", {"\tMovfw _A", "\tSubwf _B,W", "\tAddwf _A,F", "\tSubwf _B,F"}},
      {k628, "POKE 6, 255", {"\tMovlw 255", "\tMovwf 6"}},
      {"DEVICE 12F509", "POKE TRISB, 0", {"\tClrw", "\tMovwf TRISB", "\tTris PORTB"}},
      {k628, "DELAYUS 5", {"\tGoto $ + 1", "\tGoto $ + 1", "\tNop"}},
      {k628, "DELAYUS 0", {"; Blank "}},
      {k628, "DELAYUS 300", {"\tMovlw 1", "\tMovwf PP0H", "\tMovlw 44", "\tCall dlus@w"}},
      {k628, "DELAYUS 24", {"\tMovlw 24", "\tCall dl@us"}},
      {"DEVICE 18F452\nXTAL = 40", "DELAYUS 1", {"\tMovlw 1", "\tCall dl@us"}},
      // 24 MHz is a crystal of the 16-bit core only (its PLL): the statement's text, not the chip.
      {"DEVICE 18F452\nXTAL = 24", "DELAYUS 1", {"\tGoto $ + 1", "\tGoto $ + 1", "\tGoto $ + 1"}},
      {k628, "DELAYMS 1000", {"\tMovlw 3", "\tMovwf PP1H", "\tMovlw 232", "\tCall dly@w"}},
      {k628, "DELAYMS 0", {"\tClrw", "\tCall dl@ms"}},
      {k628, "PAUSE (B)", {"\tMovfw _B", "\tCall dl@ms"}},
      {k628, "SLEEP", {"\tSleep"}},
      {k628, "NAP 288MS", {"\tMovlw 4", "\tCall sn@ze"}},
      {k628, "SNOOZE 18MS", {"\tClrw", "\tCall sn@ze"}},
      {k628, "NAP 1S", {"\tMovlw 6", "\tCall sn@ze"}},
      {k628, "NAP 2S", {"\tMovlw 7", "\tCall sn@ze"}},
      {k628, "NAP 7", {"\tMovlw 7", "\tCall sn@ze"}},
      {k628, "OUTB 255", {"\tMovlw 255", "\tMovwf PORTB"}},
      {k628, "OUTA (B)", {"\tMovfw _B", "\tMovwf PORTA"}},
      // Pins, modes, time-outs and columns at the edge of their range.
      {k628, "SEROUT 15, 84, [B]",
       {"\tMovlw 15", "\tCall p@gen", "\tClrf PP5H", "\tMovlw 84", "\tMovwf PP5", "\tClrf GEN3H", "\tClrf GEN3",
        "\tMovlw 32", "\tMovwf BPFH", "\tMovfw _B", "\tCall Serout"}},
      {k628, "SEROUT PORTB.0\\15, 65535, [B]",
       {"\tMovlw PORTB", "\tMovwf GEN", "\tMovlw 1", "\tMovwf GENH", "\tMovlw 15", "\tCall p@gen2", "\tMovlw 255",
        "\tMovwf PP5H", "\tMovwf PP5", "\tClrf GEN3H", "\tClrf GEN3", "\tMovlw 16", "\tMovwf BPFH", "\tMovfw _B",
        "\tCall sro@f"}},
      {k628Named, "SEROUT KP, KM, [B]",
       {"\tMovlw 1", "\tCall p@gen", "\tClrf PP5H", "\tMovlw 84", "\tMovwf PP5", "\tClrf GEN3H", "\tClrf GEN3",
        "\tMovlw 32", "\tMovwf BPFH", "\tMovfw _B", "\tCall Serout"}},
      {k628Named, "SERIN PORTB.1, 84, 65535, L1, [B]",
       {"\tMovlw PORTB", "\tMovwf GEN", "\tMovlw 2", "\tMovwf GENH", "\tClrf PP5H", "\tMovlw 84", "\tMovwf PP5",
        "\tMovlw 255", "\tMovwf GEN3H", "\tMovwf GEN3", "\tCall Srin@t", "\tBtfss STATUS,0", "\tGoto L1",
        "\tMovwf _B"}},
      {k628, "PRINT AT 1, 40, \"A\"",
       {"\tMovlw 128", "\tMovwf BPFH", "\tMovlw 167", "\tCall LCD@crs", "\tMovlw 'A'", "\tCall Print"}},
      {k628, "PRINT AT 1, 0, \"A\"",
       {"\tMovlw 128", "\tMovwf BPFH", "\tMovlw 128", "\tCall LCD@crs", "\tMovlw 'A'", "\tCall Print"}},
      {k628, "CURSOR B, 40", {"\tMovfw _B", "\tMovwf GEN", "\tMovlw 40", "\tCall Lcd@Cur", "\tClrf BPFH"}},
      {k628Named, "CURSOR 2, KC", {"\tMovlw 196", "\tCall LCD@crs", "\tClrf BPFH"}},
  };
  for (const auto& k : cases) {
    std::string errors;
    EXPECT_EQ(Statement_lines(k.head, k.statement, &errors), k.expected) << k.statement << "\n" << errors;
  }
}

TEST(Commands, ConstantExpressionsAtTheirLimitCompile) {
  for (const char* statement : {"DELAYUS 65000 + 535", "DELAYMS 65000 + 535", "SLEEP 65535 * 1", "NAP 3 + 4"}) {
    CompileRun run = Compile_text(k628 + "\n" + statement + "\n");
    std::string text;
    for (const auto& line : run.result) text += line + "\n";
    EXPECT_EQ(run.exit_status, 0) << statement << "\n" << text;
  }
}

// A constant past 255 where a statement sends or stores one byte gives its low byte, with the
// code of the statement with that byte written, and the line is warned as B = 300 is; a
// negative one takes the sign rule without a word, as B = -300 does. A FOR start past its
// variable is stored as the assignment stores it, with its warning; a limit past it is no
// error and no warning.
TEST(Commands, ByteOperandsPastAByteWarn) {
  const std::string head = k628 + "\nSYMBOL K3 = 300\nSYMBOL KN = -300\nSYMBOL K7 = 70000";
  const std::string head12 = "DEVICE 16F57\nDIM B AS BYTE\nSYMBOL K3 = 300";
  struct Case {
    const std::string* head;
    const char* statement;
    const char* same_as;   // a statement with the same code, or none
    const char* warning;   // "BYTE", "WORD" or none
  };
  const Case cases[] = {
      {&head, "POKE 40, 300", "POKE 40, 44", "BYTE"},
      {&head, "POKE 40, K3", "POKE 40, 44", "BYTE"},
      {&head, "POKE 40, -KN", "POKE 40, 44", "BYTE"},
      {&head, "POKE 40, $12C", "POKE 40, 44", "BYTE"},
      {&head, "POKE 40, -300", "POKE 40, 212", nullptr},
      {&head, "POKE 40, KN", "POKE 40, 212", nullptr},
      {&head, "POKE 40, 255", nullptr, nullptr},
      {&head, "RSOUT 300", "RSOUT 44", "BYTE"},
      {&head, "RSOUT \"A\", K3, B", "RSOUT \"A\", 44, B", "BYTE"},
      {&head, "RSOUT -KN", "RSOUT 44", "BYTE"},
      {&head, "RSOUT -300", "RSOUT 212", nullptr},
      {&head, "RSOUT (300)", "RSOUT (44)", "BYTE"},
      {&head, "LCDOUT 300", "LCDOUT 44", "BYTE"},
      {&head, "PRINT B, K3", "PRINT B, 44", "BYTE"},
      {&head, "SEROUT PORTB.0, 84, [300]", "SEROUT PORTB.0, 84, [44]", "BYTE"},
      {&head, "RSOUT REP \"*\"\\300", "RSOUT REP \"*\"\\44", "BYTE"},
      {&head, "RSOUT REP K3\\5", "RSOUT REP 44\\5", "BYTE"},
      {&head, "RSOUT REP \"*\"\\255", nullptr, nullptr},
      {&head, "OUTB 300", "OUTB 44", "BYTE"},
      {&head, "OUTA (K3)", "OUTA (44)", "BYTE"},
      {&head, "OUTB -300", "OUTB 212", nullptr},
      {&head, "RSIN SKIP 300, B", "RSIN SKIP 44, B", "BYTE"},
      {&head, "RSIN WAIT(300), B", "RSIN WAIT(44), B", "BYTE"},
      {&head12, "RSOUT 300", "RSOUT 44", "BYTE"},
      {&head12, "PRINT K3", "PRINT 44", "BYTE"},
      {&head12, "RSOUT (300)", "RSOUT (44)", "BYTE"},
      {&head, "FOR B = 300 TO 310 : NEXT", nullptr, "BYTE"},
      {&head, "FOR B = K3 TO 310 : NEXT", nullptr, "BYTE"},
      {&head, "FOR B = -300 TO 215 : NEXT", "FOR B = 212 TO 215 : NEXT", nullptr},
      {&head, "FOR W1 = K7 TO 70010 : NEXT", nullptr, "WORD"},
      {&head, "FOR B = 250 TO K3 : NEXT", nullptr, nullptr},
      {&head, "FOR W1 = 65530 TO 70000 STEP 3 : NEXT", nullptr, nullptr},
      {&head, "FOR B = 10 TO -300 STEP -1 : NEXT", nullptr, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.statement);
    const std::string program = *k.head + "\n" + k.statement + "\n";
    const CompileRun run = Compile_text(program);
    EXPECT_EQ(run.exit_status, 0) << Result_text(run);
    Lines warnings;
    for (const auto& line : run.result) {
      if (line.rfind("Warning!", 0) == 0) warnings.push_back(line);
    }
    Lines expected;
    if (k.warning != nullptr) {
      const auto at = std::count(program.begin(), program.end(), '\n');
      expected.push_back("Warning! Line [" + std::to_string(at) + "]\tIn file [prog.bas]\t\t*** Value will overflow a " +
                         k.warning + " size variable! ***");
    }
    EXPECT_EQ(warnings, expected);
    if (k.same_as != nullptr) {
      EXPECT_EQ(Statement_lines(*k.head, k.statement), Statement_lines(*k.head, k.same_as));
    }
  }
}

TEST(Commands, RefusedOperands) {
  const std::pair<std::string, std::string> cases[] = {
      {"INPUT B + 1", "Expressions not supported as a PIN declaration"},
      {"OUTPUT B + 1", "Expressions not supported as a PIN declaration"},
      {"HIGH 16", "out of range"},
      {"TOGGLE", "General Syntax Error"},
      {"DELAYUS", "General Syntax Error"},
      {"NAP", "General Syntax Error"},
      {"HIGH", "General Syntax Error"},
      {"INPUT", "General Syntax Error"},
      {"DELAYMS", "General Syntax Error"},
      {"HIGH LOOP", "does not support this type of PIN"},
      {"SWAP A", "Comma missing"},
      {"DELAYUS 70000", "DELAYUS value out of range (0 to 65535)"},
      {"PAUSEUS 65536", "PAUSEUS value out of range (0 to 65535)"},
      {"DELAYMS 70000", "DELAYMS value out of range (0 to 65535)"},
      {"SLEEP 99999", "SLEEP value out of range (0 to 65535)"},
      {"NAP 8", "NAP value out of range (0 to 7)"},
      {"SNOOZE 9", "SNOOZE value out of range (0 to 7)"},
      // A constant expression is held to the same range: the routine would take it modulo 65536.
      {"DELAYUS 60000 + 10000", "DELAYUS value out of range (0 to 65535)"},
      {"PAUSEUS (65535 + 1)", "PAUSEUS value out of range (0 to 65535)"},
      {"DELAYMS 1000 * 66", "DELAYMS value out of range (0 to 65535)"},
      {"PAUSE 10 - 20", "PAUSE value out of range (0 to 65535)"},
      {"SLEEP 65000 + 536", "SLEEP value out of range (0 to 65535)"},
      {"NAP 4 + 4", "NAP value out of range (0 to 7)"},
      {"DELAYUS 1 / 0", "Division by Zero error"},
  };
  for (const auto& [statement, message] : cases) {
    Expect_refused(k628 + "\nLOOP:\n" + statement, message);
  }
}

// A constant where a register is expected is the register's address. One past the device's
// last register, or a negative one, is refused at its line in every statement that takes one
// (the assembler would cut the address to another register), however the constant is
// written: a number in any base, with a sign, a named constant (shown with its sign when it
// was declared negative), an expression the compiler folds, or a mnemonic's operand in
// parentheses that the assembler reads as written, where the dialect's own number forms are
// read as everywhere else. A register given by name takes no sign: the name alone would be
// used; nor does any name read as a single value (a parameter, a pin, a loop's limit, a table
// entry), where a sign before a number or a named constant, or one an expression computes,
// stays. The last register itself compiles; it can lie inside the last bank (16F84A, 12F675).
TEST(Commands, RegisterAddressesPastTheRamAreRefused) {
  struct Case {
    std::string device, statement, message;
  };
  auto past = [](const std::string& address, const std::string& device, const std::string& last) {
    return "Register address " + address + " is outside the RAM of the " + device + " (0 to " + last + ")";
  };
  const std::string a = past("512", "16F877A", "511");
  const std::string minus = past("-1", "16F877A", "511");
  auto sign = [](const std::string& s, const std::string& name) {
    return "a '" + s + "' before the register " + name + " is not supported";
  };
  auto invalid = [](const std::string& number) { return "Invalid number '" + number + "' in an assembler operand"; };
  const Case cases[] = {
      {"16F877A", "POKE 512, B", a},
      {"16F877A", "B = PEEK 512", a},
      {"16F877A", "IF PEEK 512 = 1 THEN B = 2", a},
      {"16F877A", "CLEAR 512", a},
      {"16F877A", "SET 512", a},
      {"16F877A", "SWAP 512, B", a},
      {"16F877A", "SWAP B, 512", a},
      {"16F877A", "RSIN 512", a},
      {"16F877A", "RSIN DEC 512", a},
      {"16F877A", "SERIN PORTB.0, 84, [512]", a},
      {"16F877A", "DATA 1 : READ 512", a},
      {"16F877A", "MOVWF 512", a},
      {"16F877A", "CLRF 512", a},
      {"16F877A", "MOVF 512, W", a},
      {"16F877A", "BSF 512, 0", a},
      {"16F877A", "SYMBOL R = 1000 : POKE R, B", past("1000", "16F877A", "511")},
      // Written with a sign: the value rule's 255 for -1 is no register address.
      {"16F877A", "POKE -1, B", minus},
      {"16F877A", "B = PEEK -1", minus},
      {"16F877A", "IF PEEK -1 = 1 THEN B = 2", minus},
      {"16F877A", "CLEAR -1", minus},
      {"16F877A", "SET -1", minus},
      {"16F877A", "SWAP -1, B", minus},
      {"16F877A", "SWAP B, -1", minus},
      {"16F877A", "RSIN -1", minus},
      {"16F877A", "RSIN DEC -1", minus},
      {"16F877A", "SERIN PORTB.0, 84, [-1]", minus},
      {"16F877A", "SERIN2 PORTB.0, 84, [B, -1]", minus},
      {"16F877A", "DATA 1 : READ -1", minus},
      {"16F877A", "POKE -$10, B", past("-$10", "16F877A", "511")},
      {"16F877A", "SYMBOL M = 1 : POKE -M, B", past("-M", "16F877A", "511")},
      {"16F877A", "BUSIN $A0, [-1]", "Address out of range"},
      {"16F877A", "MOVWF -1", minus},
      {"16F877A", "MOVWF +600", past("+600", "16F877A", "511")},
      {"16F877A", "MOVWF -B", past("-32", "16F877A", "511")},   // B's address, negated
      {"16F877A", "CLRF -1", minus},
      {"16F877A", "MOVF -1, W", minus},
      {"16F877A", "MOVFW -1", minus},
      {"16F877A", "TSTF -1", minus},
      {"16F877A", "BCF -1, 0", minus},
      {"16F877A", "BTFSC -1, 0", minus},
      // In parentheses the assembler reads the operand as written.
      {"16F877A", "MOVWF (512)", a},
      {"16F877A", "MOVWF (-1)", minus},
      {"16F877A", "MOVWF (256 + 256)", a},
      {"16F877A", "MOVWF (.512)", a},
      {"16F877A", "CLRF (512)", a},
      {"16F877A", "SETF (512)", a},
      {"16F877A", "MOVF (512), W", a},
      {"16F877A", "INCF (0x200),F", a},
      {"16F877A", "BSF (512), 0", a},
      {"16F877A", "BTFSS (0x100 << 1), 7", a},
      {"16F505", "MOVWF LOW 200", past("LOW 200", "16F505", "127")},
      {"16F84", "POKE 256, B", past("256", "16F84", "207")},
      {"16F84", "BUSIN $A0, [208]", "Address out of range"},
      {"12F508", "POKE 32, B", past("32", "12F508", "31")},
      {"12F509", "CLEAR 64", past("64", "12F509", "63")},
      {"12F509", "RSIN 64", past("64", "12F509", "63")},
      {"12F509", "RSIN -1", past("-1", "12F509", "63")},
      {"12F509", "CLRF (64)", past("64", "12F509", "63")},
      {"16F57", "B = PEEK 128", past("128", "16F57", "127")},
      // The last register inside the last bank, as gputils' headers give it.
      {"16F84", "CLEAR 208", past("208", "16F84", "207")},
      {"16F84A", "POKE 208, B", past("208", "16F84A", "207")},
      {"16F84A", "MOVWF 208", past("208", "16F84A", "207")},
      {"12F629", "B = PEEK 224", past("224", "12F629", "223")},
      {"12F675", "POKE 224, B", past("224", "12F675", "223")},
      {"12F675", "BSF (0xE0), 0", past("224", "12F675", "223")},
      // A named constant declared negative is shown as the negative number it is.
      {"16F877A", "SYMBOL M = -1 : POKE M, B", minus},
      {"16F877A", "SYMBOL M = -300 : B = PEEK M", past("-300", "16F877A", "511")},
      {"16F877A", "SYMBOL M = -1 : CLRF M", minus},
      {"16F877A", "SYMBOL M = -1 : MOVWF M", minus},
      {"16F877A", "SYMBOL M = -1 : RSIN M", minus},
      // The dialect's $hex, %binary, 0B binary and "c" inside the parentheses.
      {"16F877A", "MOVWF ($200)", a},
      {"16F877A", "MOVWF (%1000000000)", a},
      {"16F877A", "MOVWF (0B1000000000)", a},
      // The assembler's own suffixed numbers: binary, octal and decimal.
      {"16F877A", "MOVWF (1000000000b)", a},
      {"16F877A", "MOVWF (1000o)", a},
      {"16F877A", "MOVWF (512d)", a},
      {"16F877A", "MOVWF (\"A\" * 8)", past("520", "16F877A", "511")},
      {"16F877A", "CLRF ($200)", a},
      {"16F877A", "SETF (%1000000000)", a},
      {"16F877A", "MOVF ($1FF + 1), W", a},
      {"16F877A", "INCF ($200),F", a},
      {"16F877A", "BSF ($200), 0", a},
      {"16F877A", "BTFSC (%1 << 9), 0", a},
      {"12F509", "CLRF ($40)", past("64", "12F509", "63")},
      // A named constant in the parentheses, alone or in an expression.
      {"16F877A", "SYMBOL KREG = 512 : MOVWF (KREG)", a},
      {"16F877A", "SYMBOL KREG = 600 : INCF (KREG), F", past("600", "16F877A", "511")},
      {"16F877A", "SYMBOL KREG = -1 : INCF (KREG), F", minus},
      {"16F877A", "SYMBOL KREG = 511 : CLRF (KREG + 1)", a},
      {"16F877A", "SYMBOL K = 256 : MOVF (K * 2), W", a},
      {"16F877A", "SYMBOL K = 512 : BSF (K), 0", a},
      {"12F509", "SYMBOL KREG = 64 : MOVWF (KREG)", past("64", "12F509", "63")},
      {"12F509", "SYMBOL K = 64 : CLRF (K)", past("64", "12F509", "63")},
      // A number that neither the dialect nor the assembler reads.
      {"16F877A", "MOVWF ($1G)", invalid("$1G")},
      {"16F877A", "MOVWF (%102)", invalid("%102")},
      {"16F877A", "MOVWF (0B102)", invalid("0B102")},
      {"16F877A", "CLRF (32AB)", invalid("32AB")},
      {"16F877A", "BSF (3), $1G", invalid("$1G")},
      {"16F877A", "MOVLW ($1FFFFFFFF)", invalid("$1FFFFFFFF")},
      {"16F877A", "MOVWF (1$2)", "Operator missing before '$2' in an assembler operand"},
      // A sign before a register's name.
      {"16F877A", "POKE -B, 5", sign("-", "B")},
      {"16F877A", "POKE ~B, 5", sign("~", "B")},
      {"16F877A", "POKE -PORTB, 5", sign("-", "PORTB")},
      {"16F877A", "B = PEEK -B", sign("-", "B")},
      {"16F877A", "CLEAR -B", sign("-", "B")},
      {"16F877A", "SET ~B", sign("~", "B")},
      {"16F877A", "SWAP -B, B", sign("-", "B")},
      {"16F877A", "SWAP B, -B", sign("-", "B")},
      {"16F877A", "RSIN -B", sign("-", "B")},
      {"16F877A", "RSIN DEC -B", sign("-", "B")},
      {"16F877A", "SERIN PORTB.0, 84, [-B]", sign("-", "B")},
      {"16F877A", "DATA 1 : READ -B", sign("-", "B")},
      {"16F877A", "BUSIN $A0, [-B]", sign("-", "B")},
      {"16F877A", "CLRF -B", sign("-", "B")},
      {"16F877A", "MOVF ~B, W", sign("~", "B")},
      {"16F877A", "BSF -B, 0", sign("-", "B")},
      {"16F877A", "TRIS -B", sign("-", "B")},
      {"12F509", "RSIN -B", sign("-", "B")},
      {"12F509", "CLRF -B", sign("-", "B")},
      // ... and before a variable's, a port bit's or a label's name read as a single value:
      // a parameter, a pin, a received variable, a loop's start or limit, a table's index,
      // entry or result, a DATA address.
      {"16F877A", "ADIN 0, -B", sign("-", "B")},
      {"16F877A", "ADIN ~B, B", sign("~", "B")},
      {"16F877A", "B = ADIN -B", sign("-", "B")},
      {"16F877A", "ADIN 0, -B.LOWBYTE", sign("-", "B.LOWBYTE")},
      {"16F877A", "PULSIN PORTB.0, 1, -B", sign("-", "B")},
      {"16F877A", "PULSIN -B, 1, B", sign("-", "B")},
      {"16F877A", "COUNT PORTB.0, -B, B", sign("-", "B")},
      {"16F877A", "POT PORTB.0, 255, -B", sign("-", "B")},
      {"16F877A", "PULSOUT PORTB.0, -B", sign("-", "B")},
      {"16F877A", "SOUND PORTB.0, [-B, 10]", sign("-", "B")},
      {"16F877A", "PWM PORTB.0, 10, -B", sign("-", "B")},
      {"16F877A", "B = EREAD -B", sign("-", "B")},
      {"16F877A", "EWRITE -B, [5]", sign("-", "B")},
      {"16F877A", "EWRITE 0, [~B]", sign("~", "B")},
      {"16F877A", "L: EWRITE 0, [-L]", sign("-", "L")},
      {"16F877A", "POKE 40, -B", sign("-", "B")},
      {"16F877A", "BUSOUT -B, [5]", sign("-", "B")},
      {"16F877A", "BUSOUT $A0, [-B]", sign("-", "B")},
      {"16F877A", "BUSIN $A0, -B, [B]", sign("-", "B")},
      {"16F877A", "L: BUTTON PORTB.0, 0, 255, 0, -B, 1, L", sign("-", "B")},
      {"16F877A", "DELAYMS -B", sign("-", "B")},
      {"16F877A", "DELAYMS (-B)", sign("-", "B")},
      {"16F877A", "DELAYUS ~B", sign("~", "B")},
      {"16F877A", "PAUSE -B", sign("-", "B")},
      {"16F877A", "NAP -B", sign("-", "B")},
      {"16F877A", "HIGH -B", sign("-", "B")},
      {"16F877A", "HIGH -PORTB.0", sign("-", "PORTB.0")},
      {"16F877A", "INPUT -B", sign("-", "B")},
      {"16F877A", "TOGGLE ~PORTB.0", sign("~", "PORTB.0")},
      {"16F877A", "OUTB -B", sign("-", "B")},
      {"16F877A", "SERIN PORTB.0, -B, [B]", sign("-", "B")},
      {"16F877A", "SEROUT -B, 84, [5]", sign("-", "B")},
      {"16F877A", "PRINT AT -B, 1, \"x\"", sign("-", "B")},
      {"16F877A", "CURSOR 1, -B", sign("-", "B")},
      {"16F877A", "FOR B = -B TO 10 : NEXT", sign("-", "B")},
      {"16F877A", "FOR B = 1 TO ~B : NEXT", sign("~", "B")},
      {"16F877A", "FOR B = 1 TO 10 STEP ~B : NEXT", sign("~", "B")},
      {"16F877A", "LOOKUP -B, [1, 2], B", sign("-", "B")},
      {"16F877A", "LOOKUP B, [1, 2], -B", sign("-", "B")},
      {"16F877A", "LOOKUPL B, [-B, 2], B", sign("-", "B")},
      {"16F877A", "B = LOOKDOWN ~B, [1, 2]", sign("~", "B")},
      {"16F877A", "L: BRANCH -B, [L]", sign("-", "B")},
      {"16F877A", "DATA -B", sign("-", "B")},
      {"16F877A", "IF ~B = 5 THEN B = 1", "a '~' before a variable in a condition is not supported"},
      {"16F877A", "IF B = ~B THEN B = 1", "a '~' before a variable in a condition is not supported"},
      {"12F509", "HIGH -B", sign("-", "B")},
      {"12F509", "DELAYMS -B", sign("-", "B")},
      {"12F509", "LOOKUP -B, [1, 2], B", sign("-", "B")},
      // A '-' before a number or a named constant where a count, a pin, a channel or an address
      // starting at 0 goes: negative, however the sign rule would take it.
      {"16F877A", "DELAYMS -1", "DELAYMS value out of range (0 to 65535)"},
      {"16F877A", "DELAYMS -300", "DELAYMS value out of range (0 to 65535)"},
      {"16F877A", "SYMBOL K = 3 : DELAYMS -K", "DELAYMS value out of range (0 to 65535)"},
      {"16F877A", "SYMBOL K = 3 : DELAYMS (-K)", "DELAYMS value out of range (0 to 65535)"},
      {"16F877A", "DELAYUS -1", "DELAYUS value out of range (0 to 65535)"},
      {"16F877A", "SYMBOL K = 40 : DELAYUS -K", "DELAYUS value out of range (0 to 65535)"},
      {"16F877A", "PAUSE -5", "PAUSE value out of range (0 to 65535)"},
      {"16F877A", "PAUSEUS -5", "PAUSEUS value out of range (0 to 65535)"},
      {"16F877A", "SLEEP -1", "SLEEP value out of range (0 to 65535)"},
      {"16F877A", "NAP -1", "NAP value out of range (0 to 7)"},
      {"12F509", "SYMBOL K = 40 : DELAYMS -K", "DELAYMS value out of range (0 to 65535)"},
      {"16F877A", "PULSOUT PORTB.0, -1", "Value -1 out of range for PULSOUT (0 to 65535)"},
      {"16F877A", "SYMBOL KP = 40 : PULSOUT PORTB.0, -KP", "Value -KP out of range for PULSOUT (0 to 65535)"},
      {"16F877A", "COUNT PORTB.0, -1, B", "Value -1 out of range for COUNT (0 to 65535)"},
      {"16F877A", "SOUND PORTB.0, [-1, 10]", "Value -1 out of range for SOUND (0 to 255)"},
      {"16F877A", "SOUND PORTB.0, [10, -1]", "Value -1 out of range for SOUND (0 to 255)"},
      {"16F877A", "EWRITE -1, [-1]", "EEPROM address -1 out of range (the device has 256 bytes of EEPROM)"},
      {"16F877A", "SYMBOL K = 1 : B = EREAD -K", "EEPROM address -K out of range (the device has 256 bytes of EEPROM)"},
      {"16F877A", "HIGH -1", "Pin number -1 out of range (0 to 15)"},
      {"16F877A", "SYMBOL K = 1 : LOW -K", "Pin number -K out of range (0 to 15)"},
      {"16F877A", "PULSOUT -1, 10", "Pin number -1 out of range (0 to 15)"},
      {"16F877A", "B = ADIN -1", "A/D channel -1 out of range (the device has 8 channels)"},
      // A '~' before a value is minus the value less one: ~40 is -41, ~0 is -1.
      {"12F509", "SYMBOL K = 40 : POKE ~K, 5", past("~K", "12F509", "63")},
      {"12F509", "SYMBOL K = 40 : B = PEEK ~K", past("~K", "12F509", "63")},
      {"16F84A", "SYMBOL K = 40 : B = EREAD ~K", "EEPROM address ~K out of range (the device has 64 bytes of EEPROM)"},
      {"16F877A", "POKE ~127, 5", past("~127", "16F877A", "511")},
      {"16F877A", "POKE ~0, B", past("~0", "16F877A", "511")},
      {"16F877A", "DELAYMS ~0", "DELAYMS value out of range (0 to 65535)"},
      {"16F877A", "SYMBOL K = 3 : DELAYMS ~K", "DELAYMS value out of range (0 to 65535)"},
      {"16F877A", "PULSOUT PORTB.0, ~1", "Value ~1 out of range for PULSOUT (0 to 65535)"},
      {"16F877A", "SOUND PORTB.0, [~1, 10]", "Value ~1 out of range for SOUND (0 to 255)"},
      {"16F877A", "PWM PORTB.0, 100 - 140, 10", "Value -40 out of range for PWM (0 to 255)"},
      {"16F877A", "HIGH 40 + 0", "Pin number 40 out of range (0 to 15)"},
      {"16F877A", "HIGH -1 + 0", "Pin number -1 out of range (0 to 15)"},
      {"16F877A", "KC CON 4294967295 : DIM X AS BYTE AT KC", "AT address 4294967295 is outside the RAM of the 16F877A (0 to 511)"},
      {"16F877A", "MOVWF 4294967295", past("4294967295", "16F877A", "511")},
      // A sign before what is neither a number nor a name, or two signs before a register,
      // named as written.
      {"16F877A", "SYMBOL K = 40 : B = PULSIN PORTB.1, -(K)", "a '-' before '(K)' is not supported"},
      {"16F877A", "POKE -+40, 5", "a '-' before '+40' is not supported"},
      {"16F877A", "SYMBOL K = 40 : POKE -(K), 5", "a '-' before '(K)' is not supported"},
      {"16F877A", "SYMBOL K = 40 : POKE 40, -(K)", "a '-' before '(K)' is not supported"},
      {"16F877A", "SYMBOL K = 40 : LOOKUP 0, [-(K), 2], B", "a '-' before '(K)' is not supported"},
      {"16F877A", "SYMBOL K = 40 : IF B = -(K) THEN B = 1", "a '-' before '(K)' in a condition is not supported"},
      {"16F877A", "POKE --40, 5", "more than one sign before a register address ('--40') is not supported"},
      {"16F877A", "SYMBOL K = 40 : B = PEEK ~-K", "more than one sign before a register address ('~-K') is not supported"},
      {"16F877A", "DIM X AS BYTE AT -1", "AT address -1 is outside the RAM of the 16F877A (0 to 511)"},
      {"16F877A", "DIM X AS WORD AT -1", "AT address -1 (a WORD, two bytes) is outside the RAM of the 16F877A (0 to 511)"},
      {"16F877A", "SYMBOL K = 1 : DIM X AS BYTE AT -K", "AT address -K is outside the RAM of the 16F877A (0 to 511)"},
      {"16F877A", "DIM X AS BYTE AT $FFFFFFFF", "AT address 4294967295 is outside the RAM of the 16F877A (0 to 511)"},
      {"16F877A", "SYMBOL M = -1 : DIM X AS BYTE AT M", "AT address -1 is outside the RAM of the 16F877A (0 to 511)"},
  };
  for (const auto& k : cases) {
    Expect_refused("DEVICE " + k.device + "\nDIM B AS BYTE\n" + k.statement,
                   "Line [3]\tIn file [prog.bas]\t\t*** " + k.message);
  }
  const std::pair<std::string, std::string> last[] = {{"16F877A", "511"}, {"16F84", "207"}, {"16F84A", "207"},
                                                      {"12F675", "223"},  {"12F508", "31"}, {"12F509", "63"},
                                                      {"16F57", "127"}};
  for (const auto& [device, address] : last) {
    const std::string program = "DEVICE " + device + "\nDIM B AS BYTE\nDECLARE SDA_PIN PORTB.0\n" +
                                "DECLARE SCL_PIN PORTB.1\nPOKE " + address + ", B\nB = PEEK " + address +
                                "\nCLEAR " + address + "\nRSIN " + address + "\nMOVWF " + address +
                                "\nMOVWF (" + address + ")\nBSF " + address + ", 0\nBUSIN $A0, [" + address +
                                "]\n";
    const CompileRun run = Compile_text(program);
    EXPECT_EQ(run.exit_status, 0) << program << "\n" << Result_text(run);
  }
  // What compiled before still compiles: named registers, variables, the bit forms, operands
  // with a name for the assembler to resolve, literals, and addresses within the RAM however
  // they are written.
  for (const std::string statement :
       {"MOVWF (100)", "CLRF (0x1FF)", "POKE 511, 5", "POKE $1FF, 5", "POKE %111111111, 5", "POKE -0, 5",
        "MOVWF B", "MOVWF +B", "MOVWF LOW 600", "MOVWF (1FFh)", "MOVWF ( 0x1FF )", "BSF PORTB, 0",
        "BSF STATUS, C", "BSF 3, 0", "BSF (STATUS), 0", "MOVF (PORTB + 1), W", "BCF (STATUS),Z", "MOVF B, W",
        "CLRF B", "SWAPF PORTB, F", "TRIS PORTB", "TRIS 6", "MOVLW -1", "RETLW (255)", "POKE PORTB, 5",
        "SYMBOL M = 1 : POKE M, 5", "SYMBOL M = 0 : POKE -M, 5", "MOVWF ($1FF)", "MOVWF (%111111111)",
        "MOVWF (0B111111111)", "MOVWF (\"A\")", "CLRF ($20)", "BSF ($20), %1", "MOVF ($1FF), W", "INCF (%1 << 8),F",
        "MOVLW ($FF)", "RETLW (\"a\")", "MOVLW (10 % 3)", "MOVWF (100 % 3)", "MOVLW (%1010 % %11)", "MOVWF ($)",
        "MOVWF (101b)", "MOVWF (17o)", "MOVWF (.32)", "MOVWF (0b)", "MOVWF (LOW $1FF)", "TRIS $6", "TRIS %110",
        "TRIS 7", "TRIS PORTC", "SYMBOL M = 6 : TRIS M", "SYMBOL M = 5 : TRIS M", "TRIS 6h", "TRIS 06H",
        "tris portb", "TRIS PortC", "SYMBOL P = PORTB : TRIS P", "SYMBOL PP = portc : TRIS pp", "DIM PB AS PORTB : TRIS PB",
        "SYMBOL PP = PORTA : SYMBOL Q = PP : TRIS Q", "DIM X AS BYTE AT 6 : TRIS X",
        "SYMBOL KREG = 100 : MOVWF (KREG)", "SYMBOL KREG = 511 : INCF (KREG), F", "SYMBOL K = 6 : MOVLW (K)",
        "SYMBOL C = 6 : MOVLW (C)", "SYMBOL F = 3 : INCF (PORTB), F", "SYMBOL W = 3 : MOVF (PORTB), W",
        "SYMBOL C = 6 : BSF (STATUS), C", "SYMBOL M = -1 : MOVLW (M)", "MOVLW (C)", "MOVLW (Z)", "MOVLW (XTAL)",
        "TRIS 5h", "TRIS 110b", "TRIS 6d", "TRIS 6o", "TRIS 6q", "TRIS 0x7", "TRIS 6h : NOP", "TRIS 6h ' port B",
        "MOVLW 255", "MOVLW -128", "MOVLW (-128)", "SYMBOL M = -1 : MOVLW M", "SYMBOL M = -1 : MOVLW -M", "SYMBOL M = -1 : MOVWF -M",
        "SYMBOL K = 255 : RETLW K", "SYMBOL K = 7 : BSF PORTB, K", "BSF PORTB, 7", "BCF (PORTB), %111",
        // A sign before a number or a named constant read as a single value, and a sign that an
        // expression or an item list computes.
        "DELAYMS -0", "SYMBOL K = 0 : DELAYMS -K", "DELAYMS -B + 1",
        "HIGH -0", "EWRITE 0, [-1]", "SYMBOL K = 40 : EWRITE 0, [-K]", "POKE 40, -1",
        "SYMBOL K = 40 : POKE 40, -K", 
        "SYMBOL K = 40 : LOOKUP 0, [-K, 2], B", "LOOKUP 0, [--40, 2], B", "POKE 40, -B + 0",
        "DATA -1", "DATA B", "SYMBOL K = 40 : IF B = -K THEN B = 1",
        "SYMBOL K = 40 : IF -K = B THEN B = 1", "SYMBOL K = 40 : IF B = ~K THEN B = 1", "DIM X AS BYTE AT 511",
        "FOR B = -1 TO 10 : NEXT", "FOR B = 10 TO 1 STEP -1 : NEXT", "FOR B = 10 TO 1 STEP -B : NEXT",
        "FOR B = 0 TO -B + 10 : NEXT", "LOOKUP -B + 0, [1, 2], B", "LOOKUPL B, [-1, 2], B", "B = LOOKUP ~1, [1, 2]",
        "IF B = -5 THEN B = 1", "IF B = ~5 THEN B = 1", "IF ~B + 0 = 5 THEN B = 1", "B = -B", "B = ~B",
        "RSOUT -B", "RSOUT DEC ~B", "SEROUT PORTB.0, 84, [-B, DEC -B]", "BUSOUT $A0, [-B + 0]", "PRINT AT 1, 1, -B",
        "DATA 1 : B = READ -B", "L: EWRITE 0, [L]", "L: POKE 40, L"}) {
    const std::string program = "DEVICE 16F877A\nDIM B AS BYTE\n" + statement + "\n";
    const CompileRun run = Compile_text(program);
    EXPECT_EQ(run.exit_status, 0) << statement << "\n" << Result_text(run);
  }
  // TRIS by each name of each port, on both cores: a GPIO device's port is PORTB too.
  const std::pair<std::string, std::string> ports[] = {
      {"12F509", "TRIS GPIO : TRIS PORTB : TRIS gpio : SYMBOL G = GPIO : TRIS G : TRIS 6"},
      {"12F629", "TRIS GPIO : TRIS portb : SYMBOL G = PORTB : TRIS G : TRIS 5"},
      {"16F505", "TRIS PORTB : TRIS portc : SYMBOL C2 = PORTC : TRIS C2 : TRIS 7"},
      {"16F57", "TRIS PORTA : TRIS PORTB : TRIS PORTC : SYMBOL KP = 7 : TRIS KP"},
      {"16F628A", "TRIS PORTA : TRIS portb : DIM PB AS PORTB : TRIS PB : TRIS 6"},
  };
  for (const auto& [device, statements] : ports) {
    const CompileRun run = Compile_text("DEVICE " + device + "\n" + statements + "\n");
    EXPECT_EQ(run.exit_status, 0) << device << ": " << statements << "\n" << Result_text(run);
  }
}

// A mnemonic's literal is one byte (-128 to 255), its bit number 0 to 7, and TRIS takes a port
// register of the device that the instruction reaches; anything else, however written (a
// number in any form, a named constant, one declared negative, in parentheses), is refused at
// its line, where the assembler would keep the low bits without a word.
TEST(Commands, MnemonicLiteralsBitsAndTrisPortsOutOfRangeAreRefused) {
  struct Case {
    std::string device, statement, message;
  };
  auto port = [](const std::string& device, const std::string& ports, const std::string& shown) {
    return "TRIS takes a port register of the " + device + " (" + ports + "), not " + shown;
  };
  const Case cases[] = {
      {"16F877A", "SYMBOL KV = 300 : MOVLW KV", "MOVLW literal KV = 300 is outside -128 to 255"},
      {"16F877A", "SYMBOL KV = 300 : MOVLW (KV)", "MOVLW literal (KV) = 300 is outside -128 to 255"},
      {"16F877A", "SYMBOL M = -200 : MOVLW M", "MOVLW literal M = -200 is outside -128 to 255"},
      {"16F877A", "SYMBOL M = -200 : IORLW (M)", "IORLW literal (M) = -200 is outside -128 to 255"},
      {"16F877A", "SYMBOL K = 129 : XORLW -K", "XORLW literal -K = -129 is outside -128 to 255"},
      {"12F509", "SYMBOL KV = 256 : RETLW KV", "RETLW literal KV = 256 is outside -128 to 255"},
      {"16F877A", "SYMBOL K = 9 : BSF PORTB, K", "BSF bit number K = 9 is outside 0 to 7"},
      {"16F877A", "SYMBOL K = 9 : BSF (PORTB), K", "BSF bit number K = 9 is outside 0 to 7"},
      {"16F877A", "SYMBOL M = -1 : BCF PORTB, M", "BCF bit number M = -1 is outside 0 to 7"},
      {"12F509", "SYMBOL K = 8 : BTFSC GPIO, K", "BTFSC bit number K = 8 is outside 0 to 7"},
      {"16F877A", "TRIS -1", port("16F877A", "5, 6 or 7", "-1")},
      {"16F877A", "TRIS 512", port("16F877A", "5, 6 or 7", "512")},
      {"16F877A", "TRIS $200", port("16F877A", "5, 6 or 7", "$200 = 512")},
      {"16F877A", "TRIS %1000", port("16F877A", "5, 6 or 7", "%1000 = 8")},
      {"16F877A", "TRIS 200h", port("16F877A", "5, 6 or 7", "200h = 512")},
      {"16F877A", "TRIS -6h", port("16F877A", "5, 6 or 7", "-6h")},
      {"16F877A", "TRIS 6B", "'6B' is not a valid number"},
      {"16F877A", "SYMBOL M = -1 : TRIS M", port("16F877A", "5, 6 or 7", "M = -1")},
      {"16F877A", "SYMBOL M = 512 : TRIS M", port("16F877A", "5, 6 or 7", "M = 512")},
      {"16F877A", "SYMBOL M = 6 : TRIS -M", port("16F877A", "5, 6 or 7", "-M")},
      {"16F877A", "SYMBOL M = 0 : TRIS -M", port("16F877A", "5, 6 or 7", "-M")},
      {"12F509", "TRIS 40h", port("12F509", "6", "40h = 64")},
      // A port by a name the device does not have, or a name nothing declares.
      {"16F628A", "TRIS PORTC", port("16F628A", "5 or 6", "PORTC")},
      {"16F877A", "TRIS GPIO", port("16F877A", "5, 6 or 7", "GPIO")},
      {"16F877A", "TRIS FOO", port("16F877A", "5, 6 or 7", "FOO")},
      {"12F509", "TRIS PORTA", port("12F509", "6", "PORTA")},
      {"16F505", "TRIS PORTA", port("16F505", "6 or 7", "PORTA")},
      {"16F877A", "SYMBOL P = PORTD : TRIS P", port("16F877A", "5, 6 or 7", "P")},
      {"16F57", "TRIS 8", port("16F57", "5, 6 or 7", "8")},
  };
  for (const auto& k : cases) {
    Expect_refused("DEVICE " + k.device + "\nDIM B AS BYTE\n" + k.statement,
                   "Line [3]\tIn file [prog.bas]\t\t*** " + k.message);
  }
}

// Every statement whose item list may hold STR or CSTR (byte-array text) refuses the item
// with the same report, wherever it stands in the list; a variable whose name begins with
// STR is an item like any other.
// A sign before what is neither a number nor a name, or an operand that is neither, is refused
// with the same message whatever line stood before it: the operand of that line (a variable,
// a constant, a failed lookup) never stands for it.
TEST(Commands, ALoneSignIsRefusedWhateverLineStoodBefore) {
  const std::string before[] = {"", "B = 1", "POKE 40, B", "POKE 600, 5", "B = PEEK -B", "POKE 40, 7"};
  const std::pair<std::string, std::string> statements[] = {
      {"POKE -(K), 5", "a '-' before '(K)' is not supported"},
      {"POKE -+40, 5", "a '-' before '+40' is not supported"},
      {"B = PULSIN PORTB.1, -(K)", "a '-' before '(K)' is not supported"},
      {"LOOKUP 0, [-(K), 2], B", "a '-' before '(K)' is not supported"},
      {"POKE --40, 5", "more than one sign before a register address ('--40') is not supported"},
      {"POKE #5, 1", "'#5' is neither a number nor a name"},
      {"LOOKUP 0, [#5, 2], B", "'#5' is neither a number nor a name"},
      {"CLRF -+40", "a '-' before '+40' is not supported"},
      {"INCF -(K), F", "a '-' before '(K)' is not supported"},
      {"TRIS -(6)", "a '-' before '(6)' is not supported"},
  };
  for (const auto& line : before) {
    for (const auto& [statement, message] : statements) {
      Expect_refused("DEVICE 16F877A\nDIM B AS BYTE\nSYMBOL K = 40\n" + line + "\n" + statement,
                     "Line [5]\tIn file [prog.bas]\t\t*** " + message + "! ***");
    }
  }
}

TEST(Commands, StringItemsRefused) {
  const std::string head14 = "DEVICE 16F877A\nDIM A AS BYTE\nDIM STR1 AS BYTE\n";
  const std::string head12 = "DEVICE 16F505\nDIM A AS BYTE\nDIM STR1 AS BYTE\n";
  const std::pair<std::string, std::string> cases[] = {
      {head14, "RSOUT 1, STR A\\4"},
      {head14, "RSOUT CSTR A"},
      {head14, "RSIN STR A\\4"},
      {head14, "PRINT \"a\", CSTR A"},
      {head14, "SEROUT PORTB.0, 84, [1, CSTR A]"},
      {head14, "SERIN PORTB.1, 84, [STR A\\4]"},
      {head14, "BUSOUT $A0, [STR A\\4]"},
      {head14, "BUSOUT $A0, 5, [1, CSTR A]"},
      {head14, "BUSIN $A0, [A, STR A\\4]"},
      {head14, "EWRITE 0, [1, STR A\\4]"},
      {head12, "RSOUT STR A\\4"},
      {head12, "RSIN A, STR A\\4"},
      {head12, "PRINT CSTR A"},
      {head12, "BUSOUT $A0, [STR A\\4]"},
      {head12, "BUSIN $A0, [STR A\\4]"},
  };
  for (const auto& [head, statement] : cases) {
    const std::string word = statement.find("CSTR") != std::string::npos ? "CSTR" : "STR";
    Expect_refused(head + statement, word + " items is not supported");
  }
  for (const std::string statement : {"RSOUT STR1", "BUSOUT $A0, [STR1]", "EWRITE 0, [STR1]"}) {
    const CompileRun run = Compile_text(head14 + statement + "\n");
    EXPECT_EQ(run.exit_status, 0) << statement << "\n" << Result_text(run);
  }
}

}  // namespace
