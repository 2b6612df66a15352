// Bad input, as a new user or a hostile file would write it: every compile ends, with exit
// status 1 and an error that names the line and the cause, never with a hang, a
// silently shortened program or an error that first shows up in the assembler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/source.h"
#include "support/paths.h"
#include "support/process.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

struct Outcome {
  ProcessResult process;
  std::string result;   // the .KWE file
  Lines changed;        // the files given that the compile changed or deleted
};

// Writes the files (the first is the program) into a fresh folder and runs the compiler on
// the program as a user would, in its own process under a guard against a hang.
Outcome Compile_files(const Files& files) {
  const std::string dir = Make_temp_dir("bad");
  for (const auto& [name, text] : files) Write_file(dir + "/" + name, text);
  const std::string source = dir + "/" + files.front().first;
  Outcome out;
  out.process = Run_process({Dorvex_binary(), source}, dir, "", kHangGuardMs);
  const std::string kwe = source.substr(0, source.rfind('.')) + ".KWE";
  out.result = Read_file(kwe);
  for (const auto& [name, text] : files) {
    if (!std::filesystem::is_regular_file(dir + "/" + name) || Read_file(dir + "/" + name) != text) {
      out.changed.push_back(name);
    }
  }
  std::filesystem::remove_all(dir);
  return out;
}

struct Case {
  const char* what;
  Files files;
  Lines expected;        // fragments the result must hold
  Lines unexpected = {};  // fragments it must not hold
  int status = 1;
};

void Run_cases(const std::vector<Case>& cases) {
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const Outcome out = Compile_files(k.files);
    ASSERT_TRUE(out.process.started);
    ASSERT_FALSE(out.process.timed_out) << "no result within " << kHangGuardMs << " ms";
    EXPECT_EQ(out.process.exit_status, k.status) << out.result;
    EXPECT_EQ(out.changed, Lines{}) << "a file the compile was given";
    for (const auto& fragment : k.expected) EXPECT_NE(out.result.find(fragment), std::string::npos) << out.result;
    for (const auto& fragment : k.unexpected) EXPECT_EQ(out.result.find(fragment), std::string::npos) << out.result;
  }
}

Files Program(const std::string& text) { return {{"prog.bas", text}}; }

const char* const kNoEndasm = "ENDASM missing: the ASM block reaches the end of its file";

TEST(BadInput, AsmBlocksEndWithTheirFile) {
  Run_cases({
      {"ASM after ':' on the last line", Program("NOP : ASM"), {"Line [1]", kNoEndasm}},
      {"ASM after a label", Program("X: ASM\r\n"), {"Line [1]", kNoEndasm}},
      {"ASM- after ':'", Program("NOP : ASM-\r\n"), {"Line [1]", kNoEndasm}},
      {"a block that runs to the end", Program("DIM X AS BYTE\r\nASM\r\n movlw 1\r\n"), {"Line [2]", kNoEndasm}},
      // The block ends with its include file: the program's lines after the INCLUDE are
      // compiled as BASIC again, and their own errors are reported.
      {"a block left open in an include file",
       {{"prog.bas", "INCLUDE \"LIB.BAS\"\r\nGOTO NOWHERE\r\n"}, {"lib.bas", "REM\r\nASM\r\n nop\r\n"}},
       {"Line [2]\tIn file [LIB.BAS]\t\t*** " + std::string(kNoEndasm),
        "Line [2]\tIn file [prog.bas]\t\t*** Label 'NOWHERE' not found"},
       {"ASSEMBLER"}},
      {"an INCLUDE inside a block",
       {{"prog.bas", "ASM\r\nINCLUDE \"LIB.BAS\"\r\nENDASM\r\n"}, {"lib.bas", "REM\r\n"}},
       {"Line [1]\tIn file [prog.bas]\t\t*** ENDASM missing: an INCLUDE file cannot be merged into an ASM block"}},
      {"a list continued past the end of its include file",
       {{"prog.bas", "DEVICE 16F877A\r\nINCLUDE \"LIB.BAS\"\r\nEND\r\n"}, {"lib.bas", "CONFIG HS_OSC, _\r\n"}},
       {"Line [1]\tIn file [LIB.BAS]\t\t*** Command continuation error"}},
  });
}

// The loader merges an INCLUDE's file only where the INCLUDE begins its line. Anywhere else
// the file would be left out of the program without a word, so it is an error at its line;
// a statement behind a merged INCLUDE compiles like any other.
TEST(BadInput, IncludeBeginsItsLine) {
  const std::pair<std::string, std::string> lib = {"lib.inc", "DIM Q AS BYTE\r\n"};
  auto at = [](const std::string& place) { return place + "\t\t*** INCLUDE must begin its line"; };
  auto alone = [](const std::string& place) { return place + "\t\t*** INCLUDE must stand alone on its line"; };
  Run_cases({
      {"after ':'", {{"prog.bas", "HIGH PORTB.0 : INCLUDE \"LIB.INC\"\r\nEND\r\n"}, lib},
       {at("Line [1]\tIn file [prog.bas]")}},
      {"after a label", {{"prog.bas", "END\r\nL1: INCLUDE \"LIB.INC\"\r\n"}, lib},
       {at("Line [2]\tIn file [prog.bas]")}},
      {"after THEN", {{"prog.bas", "IF 1 = 1 THEN INCLUDE \"LIB.INC\"\r\nEND\r\n"}, lib},
       {at("Line [1]\tIn file [prog.bas]")}},
      {"after the ELSE of a block",
       {{"prog.bas", "DIM B AS BYTE\r\nIF B = 1 THEN\r\nB = 2\r\nELSE INCLUDE \"LIB.INC\"\r\nENDIF\r\n"}, lib},
       {at("Line [4]\tIn file [prog.bas]")}},
      {"after the ELSE of a one-line IF",
       {{"prog.bas", "DIM B AS BYTE\r\nIF B = 1 THEN B = 2 : ELSE INCLUDE \"LIB.INC\"\r\n"}, lib},
       {at("Line [2]\tIn file [prog.bas]")}},
      {"behind a merged INCLUDE", {{"prog.bas", "INCLUDE \"LIB.INC\" : INCLUDE \"LIB.INC\"\r\n"}, lib},
       {alone("Line [1]\tIn file [prog.bas]")}},
      {"inside an include file",
       {{"prog.bas", "INCLUDE \"LIB.INC\"\r\nEND\r\n"}, {"lib.inc", "DIM Q AS BYTE\r\nQ = 1 : INCLUDE \"X.INC\"\r\n"},
        {"x.inc", "DIM Z AS BYTE\r\n"}},
       {at("Line [2]\tIn file [LIB.INC]")}},
      {"a statement behind a merged INCLUDE", {{"prog.bas", "INCLUDE \"LIB.INC\" : Q = 1\r\n"}, lib},
       {alone("Line [1]\tIn file [prog.bas]")}},
      {"a comment behind a merged INCLUDE",
       {{"prog.bas", "INCLUDE \"LIB.INC\" ' the library\r\nQ = 1\r\nGOTO NOWHERE\r\n"}, lib},
       {"Line [3]\tIn file [prog.bas]\t\t*** Label 'NOWHERE' not found"}, {"INCLUDE must"}},
      // A comment written as a statement of its own after ':' (REM needs the ':'), and page
      // breaks before the line's text: the file is merged (Q is its variable).
      {"': REM' behind a merged INCLUDE", {{"prog.bas", "INCLUDE \"LIB.INC\" : REM the library\r\nQ = 1\r\n"}, lib},
       {"PROGRAM COMPILED OK"}, {"INCLUDE must"}, 0},
      {"': rem' in lower case", {{"prog.bas", "INCLUDE \"LIB.INC\" : rem\r\nQ = 1\r\n"}, lib},
       {"PROGRAM COMPILED OK"}, {"INCLUDE must"}, 0},
      {"\": '\" behind a merged INCLUDE", {{"prog.bas", "INCLUDE \"LIB.INC\" : ' the library\r\nQ = 1\r\n"}, lib},
       {"PROGRAM COMPILED OK"}, {"INCLUDE must"}, 0},
      {"': ;' behind a merged INCLUDE", {{"prog.bas", "INCLUDE \"LIB.INC\" : ; the library\r\nQ = 1\r\n"}, lib},
       {"PROGRAM COMPILED OK"}, {"INCLUDE must"}, 0},
      {"':' alone behind a merged INCLUDE", {{"prog.bas", "INCLUDE \"LIB.INC\" :\r\nQ = 1\r\n"}, lib},
       {"PROGRAM COMPILED OK"}, {"INCLUDE must"}, 0},
      {"empty statements before a REM", {{"prog.bas", "INCLUDE \"LIB.INC\" :: Rem a : HIGH PORTB.0\r\nQ = 1\r\n"}, lib},
       {"PROGRAM COMPILED OK"}, {"INCLUDE must"}, 0},
      {"a form feed before INCLUDE", {{"prog.bas", "\fINCLUDE \"LIB.INC\"\r\nQ = 1\r\n"}, lib},
       {"PROGRAM COMPILED OK"}, {"INCLUDE must"}, 0},
      {"form feeds and tabs around an INCLUDE and its comment",
       {{"prog.bas", "\f\t \fInclude \"LIB.INC\" : REM\f\r\nQ = 1\r\n"}, lib}, {"PROGRAM COMPILED OK"}, {"INCLUDE must"},
       0},
      // Not comments: a statement after empty ones, a word that begins with REM.
      {"a statement after empty statements", {{"prog.bas", "INCLUDE \"LIB.INC\" : : HIGH PORTB.0 ' c\r\n"}, lib},
       {alone("Line [1]\tIn file [prog.bas]")}},
      {"REMARKS behind a merged INCLUDE", {{"prog.bas", "INCLUDE \"LIB.INC\" : REMARKS OFF\r\n"}, lib},
       {alone("Line [1]\tIn file [prog.bas]")}},
  });
}

// The condition's own error is the IF's error; the block still takes its ELSE and ENDIF.
TEST(BadInput, FailedIfConditionsKeepTheBlockInStep) {
  const std::string head = "DIM A AS BYTE\r\n";
  const std::string block = "A = 1\r\nELSE\r\nA = 2\r\nENDIF\r\nGOTO NOWHERE\r\n";
  const Lines no_false_errors = {"Misplaced", "EXPECTED ENDIF"};
  Run_cases({
      {"an undefined operand", Program(head + "IF A = UNDEFINED THEN\r\n" + block),
       {"Line [2]\tIn file [prog.bas]\t\t***  Variable ' UNDEFINED ' not defined", "Label 'NOWHERE' not found"},
       no_false_errors},
      {"a parenthesised condition", Program(head + "IF (A = 1) THEN\r\n" + block),
       {"Line [2]", "Label 'NOWHERE' not found"}, no_false_errors},
      {"a stray ')'", Program(head + "IF A = 1 ) THEN\r\n" + block),
       {"Line [2]\tIn file [prog.bas]\t\t*** IF condition Syntax Error", "Label 'NOWHERE' not found"},
       no_false_errors},
      {"AND with nothing after it", Program(head + "IF A = 1 AND THEN\r\n" + block),
       {"Line [2]", "Label 'NOWHERE' not found"}, no_false_errors},
      {"AND at the end of the line, THEN missing", Program(head + "IF A = 1 AND\r\n" + block),
       {"Line [2]\tIn file [prog.bas]\t\t*** Value Expected", "Label 'NOWHERE' not found"}, no_false_errors},
      {"THEN missing on a block IF", Program(head + "IF A = 1\r\n" + block),
       {"Line [2]\tIn file [prog.bas]\t*** 'THEN' directive missing", "Label 'NOWHERE' not found"}, no_false_errors},
      {"a failed IF inside a block",
       Program(head + "IF A = 2 THEN\r\nIF A = NOSUCH THEN\r\nA = 3\r\nELSE\r\nA = 4\r\nENDIF\r\nENDIF\r\n"),
       {"Line [3]\tIn file [prog.bas]\t\t***  Variable ' NOSUCH ' not defined"}, no_false_errors},
  });
}

TEST(BadInput, StatementsCheckTheirOperands) {
  Run_cases({
      // The bus routines are not written by the library.
      // The 12-bit core has no Return instruction; RET assembles on every 12-bit device.
      {"RET on the 16F54", Program("DEVICE 16F54\r\nRET\r\n"), {"PROGRAM COMPILED OK"}, {}, 0},
      {"RET on the 16F57", Program("DEVICE 16F57\r\nRET\r\n"), {"PROGRAM COMPILED OK"}, {}, 0},
      {"CALL without a label", Program("CALL\r\n"), {"Line [1]", "General Syntax Error"}},
      {"CALL( without ')'", Program("CALL(SUB\r\n"), {"End parenthasis ')' missing"}},
      {"CALL with a stray ')'", Program("SUB:\r\nCALL SUB)\r\n"), {"Line [2]", "Preceding parenthasis '(' missing"}},
      {"GOTO( without ')'", Program("GOTO (SUB + 1\r\n"), {"End parenthasis ')' missing"}},
      {"text after GOTO (...)", Program("GOTO (SUB) X\r\n"), {"Unrecognised character ' X '"}},
      {"ORG beyond the program memory", Program("ORG 99999\r\n"),
       {"ORG address 99999 lies outside the program memory of the 16F84 (0 to 1023)"}},
      // A negative address is named as written, a large one as its value.
      {"ORG -1", Program("ORG -1\r\n"), {"ORG address -1 lies outside"}},
      {"ORG $FFFFFFFF", Program("ORG $FFFFFFFF\r\n"), {"ORG address 4294967295 lies outside"}},
      {"junk after ORG's number", Program("ORG 1GOTO\r\n"), {"'1GOTO' is not a valid number"}},
      {"CONFIG with a variable", Program("DEVICE 16F877A\r\nDIM KK AS BYTE\r\nCONFIG HS_OSC, KK\r\n"),
       {"Line [3]", "Invalid Fuse setting [ KK ]"}},
      {"DECLARE CORE against the device", Program("DEVICE 16F877A\r\nDECLARE CORE 12\r\n"),
       {"Line [2]", "CORE 12 contradicts the 16F877A, a 14-bit core device"}},
      {"DECLARE EEPROM_SIZE beyond the device", Program("DEVICE 16F877A\r\nDECLARE EEPROM_SIZE 99999\r\n"),
       {"EEPROM_SIZE 99999 does not fit the 16F877A (from 0 to 256)"}},
      {"the marker word FILE_REF", Program("FILE_REF S 1,PROG.BAS\r\n"),
       {"Line [1]", "'FILE_REF' is a PROTECTED keyword"}},
      {"the marker word S_ASM", Program("X: S_ASM nop\r\n"), {"Line [1]", "'S_ASM' is a PROTECTED keyword"}},
      {"XTAL with a fraction", Program("DECLARE XTAL 3.579545\r\n"),
       {"Line [1]\tIn file [prog.bas]\t\t*** XTAL takes a whole number of MHz, not 3.579545"}, {"Constant"}},
      {"RANDOM in parentheses", Program("DIM B AS BYTE\r\nB = (RANDOM)\r\n"),
       {"Line [2]\tIn file [prog.bas]\t\t*** RANDOM inside an expression is not supported"}},
      {"LOW in parentheses", Program("DIM B AS BYTE\r\nB = (LOW)\r\n"),
       {"Line [2]\tIn file [prog.bas]\t\t*** LOW as a value is not supported"}},
      // A program may take the device's words less 2: none of 1 word, and 1 word of 3.
      {"AVAILABLE_RAM 1", Program("DECLARE AVAILABLE_RAM 1\r\nEND\r\n"),
       {"The program needs at least 1 word: at least 1 word over the 0 words available on the 16F84."}, {"-1"}},
      {"AVAILABLE_RAM 3", Program("DECLARE AVAILABLE_RAM 3\r\nEND\r\n"),
       {"The program needs 3 words: 2 words over the 1 word available on the 16F84."}},
  });
}

TEST(BadInput, CharactersAndNumbers) {
  using namespace std::string_literals;
  Run_cases({
      {"NUL inside an expression", Program("DIM X AS BYTE\r\nX = 1\0 + 2\r\n"s),
       {"Line [2]", "Unexpected control character (code 0) in the line"}},
      {"NUL inside a name", Program("DIM A\0B AS BYTE\r\nA = 1\r\n"s), {"Line [1]", "Unexpected control character"}},
      {"a form feed", Program("DIM X AS BYTE\r\nX = 1 \f+ 2\r\n"), {"(code 12)"}},
      {"an unterminated string", Program("DIM X AS BYTE\r\nX = \"\r\n"),
       {"Line [2]", "A character constant is one character between double quotes"}},
      {"the negative side of 32 bits", Program("SYMBOL K = -2147483649\r\n"),
       {"Number '-2147483649' too large. Only 32-bit values allowed"}},
      {"the positive side of 32 bits", Program("SYMBOL K = 4294967296\r\n"), {"Number '4294967296' too large"}},
      {"junk after digits", Program("DIM X AS BYTE\r\nX = 12AB\r\n"), {"'12AB' is not a valid number"}},
      {"junk after hex digits", Program("DIM X AS WORD\r\nX = $12G4\r\n"), {"'$12G4' is not a valid number"}},
      // A number prefix with no digit after it is no number, wherever it stands.
      {"a lone '$'", Program("DIM X AS BYTE\r\nX = $\r\n"), {"Line [2]", "'$' is not a valid number"}},
      {"a lone '%'", Program("DIM X AS BYTE\r\nX = %\r\n"), {"'%' is not a valid number"}},
      {"a lone 0X in an expression", Program("DIM X AS BYTE\r\nX = 0x + 3\r\n"), {"'0X' is not a valid number"}},
      {"a lone 0B declared", Program("SYMBOL K = 0b\r\n"), {"'0B' is not a valid number"}},
      {"a lone '$' as an address", Program("POKE $, 5\r\n"), {"'$' is not a valid number"}},
      {"a lone '$' as a pin", Program("HIGH $\r\n"), {"'$' is not a valid number"}},
      {"a lone '$' as a count", Program("DELAYMS $\r\n"), {"'$' is not a valid number"}},
      // A loop's limit past its variable ends the loop at the variable's top; a start past it
      // is stored as the assignment stores it, with its warning.
      {"a BYTE loop's limit past 255", Program("DIM B AS BYTE\r\nFOR B = 0 TO 300\r\nNEXT\r\n"),
       {"PROGRAM COMPILED OK"}, {"does not fit", "Warning!"}, 0},
      {"a WORD loop's start past 65535", Program("DIM W AS WORD\r\nFOR W = 70000 TO 70000\r\nNEXT\r\n"),
       {"Warning! Line [2]\tIn file [prog.bas]\t\t*** Value will overflow a WORD size variable! ***"},
       {"does not fit"}, 0},
      {"a BYTE loop's start below -255", Program("SYMBOL K = -300\r\nDIM B AS BYTE\r\nFOR B = K TO 1\r\nNEXT\r\n"),
       {"PROGRAM COMPILED OK"}, {"does not fit", "Warning!"}, 0},
  });
}

// A source that is no text is refused, and a line holding control characters that no editor
// writes is an error at that line wherever they stand; what editors do write compiles.
TEST(BadInput, SourcesMustBeText) {
  using namespace std::string_literals;
  const std::string head = "DEVICE 16F84\r\nDIM X AS BYTE\r\n";
  const std::string utf16 = "\xFF\xFE" "D\0E\0V\0I\0C\0E\0 \0" "1\0" "6\0F\0" "8\0" "4\0\r\0\n\0"s;
  const std::string not_text = "\tSource file prog.bas is not a text file!";
  const auto at_line = [](int line, int code) {
    return "Error at Line [" + std::to_string(line) + "]\tIn file [prog.bas]\t\t*** Unexpected control character (code " +
           std::to_string(code) + ") in the line! ***";
  };
  Run_cases({
      {"a file of NUL bytes", Program(std::string(4096, '\0')), {not_text}},
      {"a NUL line after the first", Program(head + "X = 1\r\n"s + std::string(100, '\0') + "\r\nEND\r\n"), {not_text}},
      {"a UTF-16 file", Program(utf16), {not_text}},
      {"a line of control bytes", Program(head + "\x01\x02\x03\r\nX = 1\r\n"), {at_line(3, 1)}},
      {"control bytes before a statement", Program(head + "\x1b X = 1\r\n"), {at_line(3, 27)}},
      {"control bytes after a statement", Program(head + "X = 1\x05\x05\r\n"), {at_line(3, 5)}},
      {"control bytes after a comment", Program(head + "' note \x08\r\n"), {at_line(3, 8)}},
      {"a Ctrl-Z before the last line", Program(head + "\x1a\r\nX = 1\r\n"), {at_line(3, 26)}},
      {"a NUL line in an include file's second block",
       {{"prog.bas", head + "INCLUDE \"LIB.BAS\"\r\n"}, {"lib.bas", std::string(5000, ' ') + "\r\n\0\0\r\n"s}},
       {"Error at Line [2]\tIn file [LIB.BAS]\t\t*** Unexpected control character (code 0) in the line! ***"}},
      {"a line of an ASM block", Program(head + "ASM\r\n nop\x02\r\n\x03\r\nENDASM\r\n"),
       {at_line(4, 2), at_line(5, 3)}},
      {"tabs, form feeds, a byte-order mark and a final Ctrl-Z",
       Program("\xEF\xBB\xBF" + head + "\f\r\n\tX = 1\t\r\n\fX = 2 ' caf\xC3\xA9\f\r\nEND\r\n\x1a"),
       {"PROGRAM COMPILED OK"}, {}, 0},
      {"a Ctrl-Z ending the last line", Program(head + "X = 1\x1a\x1a"), {"PROGRAM COMPILED OK"}, {}, 0},
      // Inline assembly goes to the assembler as written, and it takes a form feed only in a
      // comment: around a line's text the page breaks are dropped, inside it they are refused.
      {"a form feed in a comment of an ASM block",
       Program(head + "ASM\r\n\tnop ; a\fb\r\n\tmovlw ';' ; a\fb\r\n\tnop ; \"\fx\r\nENDASM\r\n"),
       {"PROGRAM COMPILED OK"}, {}, 0},
      {"form feeds around the lines of an ASM block",
       Program(head + "ASM\r\n\f\tnop\f\r\n\t\fnop\t\f\t\r\n\fMY_LABEL\f\r\n\f; a page\f\r\n\f\r\n"
                      "\f\tgoto MY_LABEL ; \f\f\r\nENDASM\r\n@ nop\f\r\n\f@\tnop\t\f\r\n"),
       {"PROGRAM COMPILED OK"}, {}, 0},
      {"a form feed in the text of an ASM line", Program(head + "ASM\r\n\tmovlw\f5\r\n\tdt \";\"\f, 1\r\nENDASM\r\n"),
       {at_line(4, 12), at_line(5, 12)}, {"ASSEMBLER"}},
      // An '@' line's inline text takes them as an ASM block's line does; the statements
      // before its '@' take none inside their text.
      {"a form feed in a comment of an '@' line",
       Program(head + "@ nop ; a\fb\r\n\t@\tmovlw ';' ; a\fb\f\r\nX = 1 : @ nop ; a\fb\r\nLBL: @ nop ; \"\fx\r\n"
                      "\fLBL2:- @ nop ;\f\r\nIF X = 1 THEN X = 2 : @ nop ; a\fb\r\n"),
       {"PROGRAM COMPILED OK"}, {}, 0},
      {"a form feed in the text of an '@' line",
       Program(head + "@ movlw\f5\r\n@ dt \";\"\f, 1\r\nLBL:\f@ nop ; a\r\nX = 1 \f: @ nop ; a\fb\r\n"
                      "X = 1 ' @ nop ; a\fb\r\nREM : @ nop ; a\fb\r\n@ nop ; a\f\x01\r\n"),
       {at_line(3, 12), at_line(4, 12), at_line(5, 12), at_line(6, 12), at_line(7, 12), at_line(8, 12), at_line(9, 1)},
       {"ASSEMBLER"}},
  });
}

// An include whose name holds ']' compiles as its text says, and its errors name it whole.
TEST(BadInput, IncludeNamesWithBrackets) {
  const std::string head = "DEVICE 16F84\r\nDIM X AS BYTE\r\n";
  Run_cases({
      {"a file of bad lines",
       {{"prog.bas", head + "INCLUDE \"q]]'.inc\"\r\nEND\r\n"}, {"q]]'.inc", "X = 1\r\nX = \r\nGOTO NOWHERE\r\n"}},
       {"Error at Line [2]\tIn file [Q]]'.INC]\t\t*** Value Expected! ***",
        "Error at Line [3]\tIn file [Q]]'.INC]\t\t*** Label 'NOWHERE' not found"}},
      {"a bad line after an INCLUDE",
       {{"prog.bas", head + "INCLUDE \"[draft] lib.inc\"\r\nEND\r\n"}, {"[draft] lib.inc", "X = 1\r\nX = \r\n"}},
       {"Error at Line [2]\tIn file [[DRAFT] LIB.INC]\t\t*** Value Expected! ***"}, {"[DRAFT]\t"}},
      {"a name holding a whole prefix",
       {{"prog.bas", head + "INCLUDE \"a][7]b.inc\"\r\nEND\r\n"}, {"a][7]b.inc", "REM\r\nGOTO NOWHERE\r\n"}},
       {"Error at Line [2]\tIn file [A][7]B.INC]\t\t*** Label 'NOWHERE' not found"}},
  });
}

// A '.' needs a variable before it and a bit number or an extension after it; the operand
// read before (C, whose value 67 is no pin) never stands in for the missing one. A second
// '.' part is refused, never dropped.
TEST(BadInput, DottedOperandsNeedBothSides) {
  const std::string head = "DIM B AS BYTE\r\nDIM C AS BYTE\r\nLBL:\r\nC = 67\r\n";
  const std::string no_name = "Line [5]\tIn file [prog.bas]\t\t*** '.3' has no variable before its '.'";
  const std::string no_bit = "Line [5]\tIn file [prog.bas]\t\t*** 'PORTB.' has no bit number or extension after its '.'";
  std::vector<Case> cases;
  for (const char* statement : {"B = .3", "B = C + .3", "C = -.3 * 2", ".3 = 1", "TOGGLE .3", "HIGH PORTB.1 : LOW .3",
                                "BUTTON .3, 0, 255, 10, B, 1, LBL", "IF .3 = 1 THEN LBL", "PULSOUT .3, 10"}) {
    cases.push_back({statement, Program(head + statement + "\r\n"), {no_name}, {"Pin number"}});
  }
  for (const char* statement : {"B = PORTB.", "PORTB. = 1", "HIGH PORTB.", "IF B = PORTB. THEN LBL",
                                "SYMBOL S = PORTB."}) {
    cases.push_back({statement, Program(head + statement + "\r\n"), {no_bit}});
  }
  const std::string one_only = "' has more than one '.': a variable takes one bit number or extension";
  const std::pair<const char*, const char*> dotted[] = {
      {"HIGH PORTB.3.9", "PORTB.3.9"},    {"B = PORTB.3.4", "PORTB.3.4"},          {"W.HIGHBYTE.1 = 1", "W.HIGHBYTE.1"},
      {"B = W.HIGHBYTE.1 + 1", "W.HIGHBYTE.1"}, {"IF B.1.2 = 1 THEN LBL", "B.1.2"}, {"TOGGLE PORTB.1.2", "PORTB.1.2"},
      {"SYMBOL S = PORTB.3.4", "PORTB.3.4"}, {"SYMBOL S = W.HIGHBYTE.1", "W.HIGHBYTE.1"},
      {"DIM X AS B.1.2", "B.1.2"}};
  for (const auto& [statement, operand] : dotted) {
    cases.push_back({statement, Program("DIM W AS WORD\r\n" + head + statement + "\r\n"),
                     {"Line [6]\tIn file [prog.bas]\t\t*** '" + std::string(operand) + one_only}});
  }
  Run_cases(cases);
}

std::string Repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST(BadInput, LimitsAreSaid) {
  std::string labels;
  for (int i = 1; i <= 1002; ++i) labels += "L" + std::to_string(i) + ":\r\n";
  const Outcome many = Compile_files(Program(labels + "GOTO L1001\r\n"));
  EXPECT_NE(many.result.find("Error at Line [1001]\tIn file [prog.bas]\t\t*** Too many labels: 'L1001' and the "
                             "labels after it exceed the limit of 1000! ***"),
            std::string::npos)
      << many.result;
  EXPECT_EQ(many.result.find("'L1002' and"), std::string::npos) << "said once";

  const Outcome errors = Compile_files(Program(Repeated("GOTO NOWHERE\r\n", 30)));
  EXPECT_EQ(errors.process.exit_status, 1);
  EXPECT_NE(errors.result.find("Error at Line [21]"), std::string::npos);
  EXPECT_EQ(errors.result.find("Error at Line [22]"), std::string::npos);
  EXPECT_NE(errors.result.find("\t*** 9 more errors not listed ***"), std::string::npos) << errors.result;

  // A program of 100000 lines, in one file or over a file and 19 include files, compiles;
  // one more line is refused, not cut.
  Files split;
  std::string includes;
  for (int i = 1; i <= 19; ++i) {
    includes += "INCLUDE \"LIB" + std::to_string(i) + ".BAS\"\r\n";
    split.push_back({"lib" + std::to_string(i) + ".bas", Repeated("'\r\n", 5000)});
  }
  split.insert(split.begin(), {"prog.bas", includes + Repeated("'\r\n", 100000 - 19 - 19 * 5000)});
  Files split_over = split;
  split_over.back().second += "'\r\n";
  const std::string too_long = "The program is too long: more than 100000 lines with its include files!";
  // Ctrl-Z marks after the last line end make no line.
  Files split_marked = split;
  for (auto& [name, text] : split_marked) text += "\x1a";
  Run_cases({
      {"100000 lines", Program(Repeated("'\r\n", 100000)), {"PROGRAM COMPILED OK"}, {}, 0},
      {"100001 lines", Program(Repeated("'\r\n", 100001)), {too_long}},
      {"100000 lines in 20 files", split, {"PROGRAM COMPILED OK"}, {}, 0},
      {"100001 lines in 20 files", split_over, {too_long}},
      {"100000 lines and a Ctrl-Z", Program(Repeated("'\r\n", 100000) + "\x1a"), {"PROGRAM COMPILED OK"}, {}, 0},
      {"100000 lines and Ctrl-Z marks ending a line", Program(Repeated("'\r\n", 100000) + "\x1a\x1a\r\n"),
       {"PROGRAM COMPILED OK"}, {}, 0},
      {"100000 lines in 20 files, each with a Ctrl-Z", split_marked, {"PROGRAM COMPILED OK"}, {}, 0},
      {"100000 lines and a Ctrl-Z before more text", Program(Repeated("'\r\n", 100000) + "\x1a\r\n'"), {too_long}},
  });
}

// A line longer than 250 characters whose cut falls inside the blanks before its comment (or
// before any more text) compiles with the warning: the blanks left at the cut are blanks
// around the line's text, in every statement form and in inline assembly.
TEST(BadInput, LongLinesCutInTheirBlanks) {
  const std::string head = "DEVICE 16F877A\r\nDIM X AS BYTE\r\n";
  const std::string blanks(245, ' ');
  const auto compiles = [&](const char* what, const std::string& line, const std::string& tail = "", int at = 3) {
    const std::string warned = "Warning! Line [" + std::to_string(at) +
                               "]\tIn file [prog.bas]\t\t*** Line longer than 250 characters";
    return Case{what, Program(head + line + "\r\n" + tail + "END\r\n"), {warned, "PROGRAM COMPILED WITH WARNINGS"},
                {"Error"}, 0};
  };
  Run_cases({
      compiles("244 blanks, a comment", "X = 1" + std::string(244, ' ') + "' comment"),
      compiles("245 blanks, a comment", "X = 1" + blanks + "' comment"),
      compiles("300 blanks, a statement", "X = 1" + std::string(300, ' ') + "X = 2"),
      compiles("tabs", "X = 1" + std::string(245, '\t') + "' comment"),
      compiles("a form feed among the blanks", "X = 1" + std::string(100, ' ') + "\f" + blanks + "' comment"),
      compiles("a statement after ':'", "X = 1 : X = 2" + blanks + "' comment"),
      compiles("a declaration", "DIM Y AS BYTE" + blanks + "' comment"),
      compiles("a jump", "GOTO LBL" + blanks + "' comment", "LBL:\r\n"),
      compiles("a condition", "IF X = 1 THEN LBL" + blanks + "' comment", "LBL:\r\n"),
      compiles("a pin command", "HIGH PORTB.0" + blanks + "' comment"),
      compiles("a label", "LBL:" + blanks + "' comment"),
      compiles("a mnemonic", "MOVLW 5" + blanks + "' comment"),
      compiles("an '@' line", "@ nop" + blanks + "; comment"),
      compiles("a line of an ASM block", "ASM\r\n nop" + blanks + "; comment", "ENDASM\r\n", 4),
      {"a control byte among the blanks", Program(head + "X = 1" + std::string(100, ' ') + "\x01" + blanks + "' c\r\n"),
       {"Error at Line [3]\tIn file [prog.bas]\t\t*** Unexpected control character (code 1) in the line"}},
  });
}

// Blocks nest by recursion: past 256 the compile stops at the line that opens one more
// block, with that one error, whatever the depth of the source.
TEST(BadInput, NestingIsLimited) {
  auto fors = [](int depth, const std::string& body) {
    return "DEVICE 16F877A\r\nDIM B AS BYTE\r\nDIM I AS BYTE\r\n" + Repeated("FOR I = 1 TO 2\r\n", depth) + body +
           Repeated("NEXT\r\n", depth) + "END\r\n";
  };
  auto ifs = [](int depth) {
    return "DEVICE 16F877A\r\nDIM B AS BYTE\r\n" + Repeated("IF B = 1 THEN\r\n", depth) + "B = 2\r\n" +
           Repeated("ENDIF\r\n", depth) + "END\r\n";
  };
  const std::string too_deep = "\t\t*** Blocks nested too deeply: more than 256 FOR, IF or ELSE blocks inside one another";
  const Lines alone = {"FOR without NEXT", "ENDIF", "Misplaced"};
  Run_cases({
      {"256 FOR loops", Program(fors(256, "B = B + 1\r\n")), {"PROGRAM COMPILED OK"}, {}, 0},
      {"256 IF blocks", Program(ifs(256)), {"PROGRAM COMPILED OK"}, {}, 0},
      {"257 FOR loops", Program(fors(257, "B = B + 1\r\n")), {"Error at Line [260]\tIn file [prog.bas]" + too_deep}, alone},
      {"257 IF blocks", Program(ifs(257)), {"Error at Line [259]\tIn file [prog.bas]" + too_deep}, alone},
      {"a one-line IF inside 256 FOR loops", Program(fors(256, "IF B = 1 THEN B = 3\r\n")),
       {"Error at Line [260]\tIn file [prog.bas]" + too_deep}, alone},
      {"10000 FOR loops", Program(fors(10000, "")), {"Error at Line [260]\tIn file [prog.bas]" + too_deep}, alone},
      {"20000 IF blocks", Program(ifs(20000)), {"Error at Line [259]\tIn file [prog.bas]" + too_deep}, alone},
      {"ELSE blocks", Program("DIM B AS BYTE\r\n" + Repeated("IF B = 1 THEN\r\nELSE\r\n", 300)),
       {"Error at Line [514]\tIn file [prog.bas]" + too_deep}, alone},
  });
}

TEST(BadInput, IncludeFilesMustBeText) {
  std::string binary = std::string("REM\r\n") + '\0' + "\x7f" "ELF";
  Run_cases({
      {"a file with a NUL byte", {{"prog.bas", "INCLUDE \"BIN.BAS\"\r\n"}, {"bin.bas", binary}},
       {"\tInclude file BIN.BAS is not a text file!"}},
      // Found in the program's folder through the include search: the compiler itself.
      {"the compiler's own binary", Program("INCLUDE \"DORVEX\"\r\nEND\r\n"),
       {"\tInclude file DORVEX is not a text file!"}},
  });
  // A device file under the include's name is never read.
  const std::string dir = Make_temp_dir("bad");
  Write_file(dir + "/prog.bas", "INCLUDE \"ZERO.BAS\"\r\n");
  std::filesystem::create_symlink("/dev/zero", dir + "/ZERO.BAS");
  const ProcessResult device = Run_process({Dorvex_binary(), dir + "/prog.bas"}, dir, "", kHangGuardMs);
  EXPECT_FALSE(device.timed_out);
  EXPECT_EQ(device.exit_status, 1);
  EXPECT_NE(Read_file(dir + "/prog.KWE").find("\tInclude file ZERO.BAS "), std::string::npos);
  std::filesystem::remove_all(dir);
}

// An INCLUDE naming one of the compile's own outputs, in any letter case, is refused at its
// line before old outputs are deleted, and the file stays as it was. When it is the result
// file, the result is shown and not written over it.
TEST(BadInput, IncludedOutputsAreRefusedAndKept) {
  struct OutputCase {
    const char* file;
    const char* shown;
  };
  const OutputCase outputs[] = {{"prog.lst", "PROG.LST"}, {"PROG.ERR", "PROG.ERR"}, {"prog.Cod", "PROG.COD"},
                                {"prog.hex", "PROG.HEX"}, {"prog.HEX", "PROG.HEX"}, {"prog.KWX", "PROG.KWX"},
                                {"prog.asm", "PROG.ASM"}, {"prog.KWE", "PROG.KWE"}, {"Prog.kwe", "PROG.KWE"}};
  for (const auto& k : outputs) {
    SCOPED_TRACE(k.file);
    const std::string include = std::string("INCLUDE \"") + k.file + "\"\r\n";
    for (const bool nested : {false, true}) {
      Files files = {{"prog.bas", "DEVICE 16F877A\r\n" + (nested ? "INCLUDE \"LIB.BAS\"\r\n" : include) + "END\r\n"},
                     {k.file, "REM kept\r\n"}};
      if (nested) files.push_back({"lib.bas", "REM\r\n" + include});
      const Outcome out = Compile_files(files);
      EXPECT_EQ(out.process.exit_status, 1);
      EXPECT_EQ(out.changed, Lines{});
      const std::string message = std::string("Error at Line [2]\tIn file [") + (nested ? "LIB.BAS" : "prog.bas") +
                                  "]\t\t*** Include file " + k.shown +
                                  " is a file that this compile writes: give it another name! ***";
      EXPECT_NE((out.result + out.process.output).find(message), std::string::npos) << out.result << out.process.output;
    }
  }
}

// A long include before a long program merges into the lines of the same program in one file
// (within the line limit). That merging costs no more than reading the lines is measured by
// tools/bench, whose programs that fit include half their lines ahead of the other half.
TEST(BadInput, LongIncludesMergeWhole) {
  constexpr int kHalf = 49000;
  const std::string dir = Make_temp_dir("merge");
  auto numbered = [](const std::string& name) {
    std::string text;
    for (int i = 0; i < kHalf; ++i) text += name + " = " + std::to_string(i) + " ' a line of the program\r\n";
    return text;
  };
  const std::string first = numbered("X"), second = numbered("Y");
  Write_file(dir + "/lib.bas", first);
  Write_file(dir + "/split.bas", "INCLUDE \"LIB.BAS\"\r\n" + second);
  Write_file(dir + "/whole.bas", first + second);
  auto load = [&](const std::string& name) {
    Compiler c;
    c.paths.source_file_path = dir + "/" + name;
    EXPECT_TRUE(Load_and_merge_source(c)) << c.source.load_error_text;
    return c.lists.workfile.Take_lines();
  };
  const Lines whole = load("whole.bas");
  const Lines split = load("split.bas");
  std::filesystem::remove_all(dir);
  // The INCLUDE line and the include file's two markers more, and the program's lines in their
  // order, the included ones first.
  ASSERT_EQ(split.size(), whole.size() + 3);
  const auto text = [](const std::string& line) { return line.substr(line.rfind(']') + 1); };
  for (std::size_t i = 1; i + 1 < whole.size(); ++i) {
    const std::size_t at = i <= kHalf ? i + 2 : i + 3;
    if (text(split[at]) == text(whole[i])) continue;
    ADD_FAILURE() << "line " << i << ": " << whole[i] << " merged as " << split[at];
    break;
  }
}

// An output of the compile reached under another spelling or through a link is refused as
// by its own name, and stays as it was.
TEST(BadInput, OutputsReachedByAnotherNameAreKept) {
  namespace fs = std::filesystem;
  struct LinkCase {
    const char* what;
    const char* include;   // between the quotes
    const char* link;      // made in the folder, "" for none
    const char* target;    // what it leads to; it holds "REM kept"
    bool hard;
    const char* shown;     // the name the error gives
  };
  const LinkCase cases[] = {
      {"another spelling", "./prog.KWX", "", "prog.KWX", false, "./PROG.KWX"},
      {"through a folder and back", "sub/../prog.asm", "", "prog.asm", false, "SUB/../PROG.ASM"},
      {"a link to the result file", "lib.inc", "lib.inc", "prog.KWE", false, "LIB.INC"},
      {"a hard link to the listing", "lib.inc", "lib.inc", "prog.lst", true, "LIB.INC"},
      {"a link to the error file", "Lib.Inc", "lib.inc", "prog.err", false, "LIB.INC"},
      {"an output that links to the include", "lib.inc", "prog.ASM", "lib.inc", false, "LIB.INC"},
      {"an output that is a hard link of it", "lib.inc", "prog.KWX", "lib.inc", true, "LIB.INC"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string dir = Make_temp_dir("link");
    fs::create_directory(dir + "/sub");
    Write_file(dir + "/prog.bas", std::string("DEVICE 16F84\r\nINCLUDE \"") + k.include + "\"\r\nEND\r\n");
    Write_file(dir + "/" + k.target, "REM kept\r\n");
    if (*k.link != '\0') {
      if (k.hard) {
        fs::create_hard_link(dir + "/" + k.target, dir + "/" + k.link);
      } else {
        fs::create_symlink(k.target, dir + "/" + k.link);
      }
    }
    const ProcessResult out = Run_process({Dorvex_binary(), dir + "/prog.bas"}, dir, "", kHangGuardMs);
    EXPECT_EQ(out.exit_status, 1);
    EXPECT_EQ(Read_file(dir + "/" + k.target), "REM kept\r\n");
    if (*k.link != '\0') {
      EXPECT_TRUE(fs::exists(dir + "/" + k.link)) << "the link is the user's too";
    }
    const std::string message = std::string("Error at Line [2]\tIn file [prog.bas]\t\t*** Include file ") + k.shown +
                                " is a file that this compile writes: give it another name! ***";
    const std::string seen = Read_file(dir + "/prog.KWE") + out.output;
    EXPECT_NE(seen.find(message), std::string::npos) << seen;
    fs::remove_all(dir);
  }
}

// A huge source is refused at the line limit without holding more than that many lines,
// whichever file the lines are in, and a huge line costs no more than the part of it that is
// kept. Checked under a limit of the address space where the build allows one (the address
// sanitizer reserves far more than any limit); how fast is measured by tools/bench.
TEST(BadInput, HugeSourcesAreReadOnlyAsFarAsTheyCount) {
  const std::string dir = Make_temp_dir("huge");
  std::string twenty_million_empty_lines(40000000, '\n');
  for (std::size_t i = 0; i < twenty_million_empty_lines.size(); i += 2) twenty_million_empty_lines[i] = '\r';
  Write_file(dir + "/lines.bas", twenty_million_empty_lines);
  Write_file(dir + "/include.bas", "INCLUDE \"many.inc\"\r\n");
  Write_file(dir + "/many.inc", twenty_million_empty_lines.substr(0, 7000000));   // within the include size limit
  Write_file(dir + "/merged.bas", Repeated("X = 1\r\n", 60000) + "INCLUDE \"half.inc\"\r\n");
  Write_file(dir + "/half.inc", Repeated("X = 1\r\n", 60000));
  const std::string kept = " nop ; " + std::string(244, 'k');
  Write_file(dir + "/line.bas",
             "DEVICE 16F84\r\nASM\r\n" + kept + std::string(64u << 20, 'x') + "\r\nENDASM\r\nEND\r\n");
  struct HugeCase {
    const char* source;
    int status;
    const char* said;
  };
  const HugeCase cases[] = {
      {"lines.bas", 1, "The program is too long: more than 100000 lines with its include files!"},
      {"include.bas", 1, "The program is too long: more than 100000 lines with its include files!"},
      {"merged.bas", 1, "The program is too long: more than 100000 lines with its include files!"},
      {"line.bas", 0, "Line [3]\tIn file [line.bas]\t\t*** Line longer than 250 characters"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    std::vector<std::string> command = {Dorvex_binary(), dir + "/" + k.source};
#if !defined(__SANITIZE_ADDRESS__)
    command.insert(command.begin(), {"prlimit", "--as=" + std::to_string(256u << 20)});
#endif
    const ProcessResult out = Run_process(command, dir, "", kHangGuardMs);
    ASSERT_TRUE(out.started);
    EXPECT_FALSE(out.timed_out);
    EXPECT_EQ(out.exit_status, k.status) << out.output;
    const std::string name = std::string(k.source).substr(0, std::string(k.source).rfind('.'));
    const std::string result = Read_file(dir + "/" + name + ".KWE");
    EXPECT_NE(result.find(k.said), std::string::npos) << result;
  }
  // The long line went into the assembly as far as the warning says.
  const std::string assembly = Read_file(dir + "/line.ASM");
  EXPECT_NE(assembly.find("\r\n" + kept + "\r\n"), std::string::npos);
  EXPECT_LT(assembly.size(), 4096u);
  std::filesystem::remove_all(dir);
}

}  // namespace
