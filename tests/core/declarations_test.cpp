// DIM, VAR/CON, SYMBOL and DEFINE: statements run through the line compiler in pass 3
// (where errors are written), checked by the symbol entries they leave and the first error.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "core/declarations.h"
#include "core/symbol_fixture.h"
#include "platform/file_names.h"
#include "support/compile.h"

namespace {

// One symbol entry that Check looks up by name once the line is compiled. The name is the one the
// symbol table uses, which can differ from the source: DIM X is looked up as _X, because a
// one-letter name gets an underscore in front.
struct Expected {
  std::string name;
  std::int32_t type;
  // What the entry stands for, as text: a plain variable's own name, the target's name for an
  // alias, or the decimal text of a constant, so 3 * 100 is expected as "300".
  std::string alias;
  // Bit position inside the byte named by alias. It is compared for every entry, so a row that
  // leaves it out demands 0.
  std::int32_t bit = 0;
  // Left empty, the address is not compared. A row for a variable without a fixed address leaves
  // it out, while an expected 0 would be a real check.
  std::optional<std::int32_t> address = std::nullopt;   // value of a constant, fixed address
  // Compared only when given. Rows set it where a word such as NO_LIST, AT or SYSTEM must mark the
  // entry.
  std::optional<std::uint8_t> kind = std::nullopt;
};

// One row of a table. The entries are checked even when an error is expected, so a row can state
// what the declarations before the failing one leave behind: DIM AA, BB, AA reports the duplicate,
// yet AA and BB must exist. An empty entries list checks the error alone.
struct Case {
  std::vector<std::string> setup;   // lines compiled first, without errors
  std::string line;
  std::vector<Expected> entries;
  std::string error;   // the first error of the line, "" for none
};

// A compiler state for one device in which the label LOOP already exists, so that a row can use a
// label as a target without running pass 1. Each row builds its own, which keeps the names
// declared by one row from becoming duplicates in the next.
struct DeclarationContext : SymbolContext {
  explicit DeclarationContext(const std::string& device = "16F84") : SymbolContext(device) {
    c.labels.label_table.push_back("LOOP");   // as pass 1 registers it
  }
  // Compiles one source line in the current pass. The original spelling is put in place after Line
  // and before the statements run, because letter case matters inside quotes: DIM CH AS "a" must
  // give 97, where an upper-case A would be 65.
  void Compile(const std::string& text) {
    Line(Upper_case(text));
    c.scan.line_original = text;
    Compile_line_statements(c);
  }
};

// Runs one row in a fresh context. A failed ASSERT leaves only this function, so the loop that
// called it still goes on to the remaining rows.
void Check(const Case& k) {
  DeclarationContext d;
  for (const auto& line : k.setup) {
    d.Compile(line);
    // The setup must leave the error list empty, otherwise the first error read below could belong
    // to a setup line and not to the line under test.
    ASSERT_EQ(d.Errors(), std::vector<std::string>{}) << line;
  }
  d.Compile(k.line);
  const auto errors = d.Errors();
  // Only the first error counts, and later ones that follow from it are not compared. An empty
  // list is turned into "", which is how a row asks for no error.
  EXPECT_EQ(errors.empty() ? std::string() : errors[0], k.error) << k.line;
  for (const auto& e : k.entries) {
    const TSymbolEntry* entry = d.Entry(e.name);
    // The entry is a pointer that is null for an unknown name, so this check has to stop the row
    // before the fields are read.
    ASSERT_NE(entry, nullptr) << k.line << ": " << e.name;
    EXPECT_EQ(entry->type, e.type) << k.line << ": " << e.name;
    EXPECT_EQ(entry->alias, e.alias) << k.line << ": " << e.name;
    EXPECT_EQ(entry->bit, e.bit) << k.line << ": " << e.name;
    if (e.address) {
      EXPECT_EQ(entry->address, *e.address) << k.line << ": " << e.name;
    }
    if (e.kind) {
      EXPECT_EQ(entry->kind, *e.kind) << k.line << ": " << e.name;
    }
  }
}

TEST(Declarations, Dim) {
  // A bit number of 8 or more on a WORD moves to the high byte: VAL.9 becomes bit 9 - 8 = 1 of
  // VALH. A constant past 255 gets a high-byte entry too, so 300 gives KKH = 300 / 256 = 1. A WORD
  // at $30 takes addresses 48 and 49.
  const Case cases[] = {
      {{}, "DIM AA, BB AS WORD, CC AS BIT",
       {{"AA", stByte, "AA"}, {"BB", stWord, "BB"}, {"BBH", stByte, "BBH"}, {"CC", stBit, "_B#VR1", 0}}, ""},
      {{}, "DIM X", {{"_X", stByte, "_X"}}, ""},
      {{"DIM VAL AS WORD"}, "DIM HI AS VAL.HIGHBYTE", {{"HI", stByte, "VALH"}}, ""},
      {{"DIM VAL AS BYTE"}, "DIM HI AS VAL.HIGHBYTE", {}, "Cannot extract a HIGHBYTE from a BYTE type Variable"},
      {{"DIM VAL AS WORD"}, "DIM FL AS VAL.9", {{"FL", stBit, "VALH", 1}}, ""},
      {{"DIM VAL AS WORD"}, "DIM W2 AS VAL", {{"W2", stWord, "VAL"}, {"W2H", stByte, "VALH"}}, ""},
      {{}, "DIM KK AS 3 * 100", {{"KK", stConstant, "300", 0, 300}, {"KKH", stConstant, "1", 0, 1}}, ""},
      {{}, "DIM KK AS -5", {{"KK", stConstant, "-5", 0, -5}}, ""},
      {{}, "DIM KK AS (2 + 3) NO_LIST", {{"KK", stConstant, "5", 0, 5, skUnlistedConstant}}, ""},
      {{}, "DIM CH AS \"a\"", {{"CH", stConstant, "97", 0, 97}}, ""},
      {{"DIM K3 AS 5"}, "DIM K4 AS K3 + 1", {{"K4", stConstant, "6", 0, 6}}, ""},
      {{}, "DIM K3 AS 5 : DIM K4 AS K3 * 2", {{"K4", stConstant, "10", 0, 10}}, ""},
      {{}, "DIM AA AS WORD, BB AS FOO", {{"AA", stWord, "AA"}}, "Variable type declaration missing or incorrect"},
      {{}, "DIM AA, BB, AA", {{"AA", stByte, "AA"}, {"BB", stByte, "BB"}}, "Duplicate Variable 'AA' "},
      {{}, "DIM A, B, A", {{"_A", stByte, "_A"}}, "Duplicate Variable '_A' "},
      {{}, "DIM AT1 AS WORD AT $30", {{"AT1", stWord, "AT1", 0, 48, skAtAddress}, {"AT1H", stByte, "AT1H", 0, 49}}, ""},
      {{}, "DIM TGT AS LOOP", {{"TGT", stLabel, "LOOP"}}, ""},
      {{}, "DIM KX AS 7 / 0", {}, "Division by Zero error"},
      {{}, "DIM", {}, "Missing Variable name"},
      {{}, "DIM GOTO", {}, "'GOTO' is a PROTECTED keyword, and cannot be used at this position"},
      {{}, "DIM MAX", {}, "'MAX' is a PROTECTED keyword, and cannot be used at this position"},
      {{}, "DIM AA, STATUS", {{"AA", stByte, "AA"}}, "Duplicate Variable 'STATUS' "},
      {{}, "LBL: DIM XX", {}, "Label not allowed along side DIM statement"},
      {{}, "DIM ARR[10]", {}, "Array declaration is not supported"},
      {{}, "DIM DV AS DWORD", {}, "DWORD variable is not supported"},
      {{}, "DIM AA BB", {{"AA", stByte, "AA"}}, "Comma missing, or command terminated incorrectly"},
      {{}, "DIM AA, 5", {{"AA", stByte, "AA"}}, "Invalid Variable name '5'"},
  };
  for (const auto& k : cases) Check(k);
}

TEST(Declarations, VarAndCon) {
  // VAR and CON differ in what they accept. A label is refused by VAR but becomes an alias with
  // CON. WV.12 is bit 12 - 8 = 4 of WVH. KK CON 5 6 shows that the constant is entered before the
  // rest of the line is reported.
  const Case cases[] = {
      {{}, "CNT VAR 7", {{"CNT", stConstant, "7", 0, 7}}, ""},
      {{}, "CNT VAR (7)", {{"CNT", stConstant, "7", 0, 7}}, ""},
      {{}, "CNT VAR BYTE", {{"CNT", stByte, "CNT"}}, ""},
      {{}, "CNT VAR WORD AT $30", {{"CNT", stWord, "CNT", 0, 48, skAtAddress}, {"CNTH", stByte, "CNTH", 0, 49}}, ""},
      {{}, "CNT VAR BYTE SYSTEM", {{"CNT", stByte, "CNT", 0, std::nullopt, skSystem}}, ""},
      {{}, "FL VAR BIT", {{"FL", stBit, "_B#VR1", 0}}, ""},
      {{"DIM WV AS WORD"}, "FLAG VAR WV.12", {{"FLAG", stBit, "WVH", 4}}, ""},
      {{"DIM WV AS WORD"}, "HB VAR WV.HIGHBYTE", {{"HB", stByte, "WVH"}}, ""},
      {{"DIM WV AS WORD"}, "W2 VAR WV", {{"W2", stWord, "WV"}, {"W2H", stByte, "WVH"}}, ""},
      {{"DIM BV"}, "HB VAR BV.LOWBYTE", {}, "Cannot extract a lowbyte/highbyte from a BYTE variable"},
      {{"DIM K1 AS 10"}, "K2 VAR K1 * 3", {{"K2", stConstant, "30", 0, 30}}, ""},
      {{}, "P3 VAR PORTB.3", {{"P3", stBit, "PORTB", 3}}, ""},
      {{}, "FL VAR BIT[4]", {}, "BIT arrays are not supported in this version of the compiler"},
      {{}, "CNT VAR", {}, "Missing Variable name"},
      {{}, "CNT VAR NOPE", {}, " Variable ' NOPE ' not defined"},
      {{}, "CNT VAR LOOP", {}, "Variable type declaration missing or incorrect"},
      {{"DIM CNT"}, "CNT VAR BYTE", {}, "Duplicate Variable 'CNT' "},
      {{}, "KK CON 5", {{"KK", stConstant, "5", 0, 5}}, ""},
      {{}, "KK CON $100 NO_LIST", {{"KK", stConstant, "256", 0, 256, skUnlistedConstant}, {"KKH", stConstant, "1", 0, 1}}, ""},
      {{}, "KK CON (4 + 4) * 2", {{"KK", stConstant, "16", 0, 16}}, ""},
      {{}, "KK CON -5", {}, "Constant declaration missing"},
      {{}, "KK CON", {}, "Missing Constant value"},
      {{}, "KK CON LOOP", {{"KK", stLabel, "LOOP"}}, ""},
      {{"DIM WV AS WORD"}, "KK CON WV", {{"KK", stWord, "WV"}, {"KKH", stByte, "WVH"}}, ""},
      {{}, "KK CON PORTB.1", {{"KK", stBit, "PORTB", 1}}, ""},
      {{"DIM K1 AS 10"}, "KK CON K1 + 1", {{"KK", stConstant, "11", 0, 11}}, ""},
      {{}, "KK CON 5 6", {{"KK", stConstant, "5", 0, 5}}, "Unrecognised character ' 6 '"},
  };
  for (const auto& k : cases) Check(k);
}

TEST(Declarations, Symbol) {
  // The equals sign may be left out, and B.3 is a short form of PORTB.3. LOWBYTE of a port gives
  // the port itself here, whereas VAR refuses LOWBYTE on a BYTE variable. An expression may start
  // from a constant, so LIMIT + 1 is 11 when LIMIT is 10.
  const Case cases[] = {
      {{}, "SYMBOL LED = B.3", {{"LED", stBit, "PORTB", 3}}, ""},
      {{}, "SYMBOL LOWA = A.LOWBYTE", {{"LOWA", stByte, "PORTA"}}, ""},
      {{}, "SYMBOL LED PORTB.2", {{"LED", stBit, "PORTB", 2}}, ""},
      {{"SYMBOL LIMIT = 10"}, "SYMBOL TOP = LIMIT + 1", {{"TOP", stConstant, "11", 0, 11}}, ""},
      {{}, "SYMBOL K2 = (1 + 2) * 3", {{"K2", stConstant, "9", 0, 9}}, ""},
      {{}, "SYMBOL KN = -1", {{"KN", stConstant, "-1", 0, -1}}, ""},
      {{"DIM LIMIT"}, "SYMBOL TOP = LIMIT", {{"TOP", stByte, "LIMIT"}}, ""},
      // An alias cannot take the rest of an expression: it is reported, not ignored.
      {{"DIM LIMIT"}, "SYMBOL TOP = LIMIT + 1", {}, "Unrecognised characters ' + 1 '"},
      {{}, "SYMBOL GO = LOOP", {{"GO", stLabel, "LOOP"}}, ""},
      {{"DIM AA"}, "SYMBOL AA = 5", {}, "Duplicate Declaration 'AA' "},
      {{}, "SYMBOL", {}, "Missing Alias name"},
      {{}, "SYMBOL XX =", {}, "Missing Alias name"},
      {{}, "SYMBOL IF = 1", {}, "'IF' is a PROTECTED keyword, and cannot be used at this position"},
      {{}, "SYMBOL XX = NOPE", {}, " Variable ' NOPE ' not defined"},
      {{}, "SYMBOL XX = ~5", {}, "Symbol declaration missing or incorrect"},
      {{}, "LBL: SYMBOL XX = 1", {}, "Labels not allowed with SYMBOL statement"},
  };
  for (const auto& k : cases) Check(k);
}

// DEFINE writes the direction register in pass 4; its pin numbers 8 to 15 are bits of the
// port that PORTHI stands for.
// Names that the device include defines (bit names such as RD, GIE, TXIF) cannot be
// declared: the assembler would meet them twice. Nor can a WORD whose high byte has one.
TEST(Declarations, NamesOfTheDeviceInclude) {
  // An empty message means the line must be accepted. ADRES and BRG fail through their high bytes,
  // the first as a duplicate variable and the second with the include's message. The last row
  // shows that only whole names clash: RDX merely starts with RD.
  const std::pair<const char*, const char*> cases[] = {
      {"DIM RD AS BYTE", "Name 'RD' is defined by the 16F877A's device include: choose another name"},
      {"GIE VAR WORD", "Name 'GIE' is defined by the 16F877A's device include: choose another name"},
      {"TXIF CON 3", "Name 'TXIF' is defined by the 16F877A's device include: choose another name"},
      {"SYMBOL RP0 = PORTB.1", "Name 'RP0' is defined by the 16F877A's device include: choose another name"},
      {"DIM ADRES AS WORD", "Duplicate Variable 'ADRESH' (the high byte of 'ADRES')"},
      {"DIM BRG AS WORD",
       "Name 'BRGH' (the high byte of 'BRG') is defined by the 16F877A's device include: choose another name"},
      {"DIM RDX AS BYTE, WRX AS WORD", ""},
  };
  for (const auto& [line, error] : cases) {
    // The default device would not do, since the expected messages name the 16F877A and the set of
    // reserved names comes from its include.
    DeclarationContext d("16F877A");
    d.Compile(line);
    const auto errors = d.Errors();
    EXPECT_EQ(errors.empty() ? std::string() : errors[0], error) << line;
  }
}

// Names that the library file assigns or equates itself (device facts, configuration
// requests, SYSTEM variables, 12-bit shadows) cannot be declared either: the assembler would
// meet them twice, or the program would silently change the configuration or a work register.
TEST(Declarations, NamesOfTheLibraryFile) {
  // Each row holds the device, the line and the expected error, "" for none. RPFH is refused on
  // the 16F877A and free on the 12F508, and TRISIO is the other way round, so the check has to
  // depend on the core.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"16F877A", "DIM _CORE AS BYTE", "Name '_CORE' is defined by the library file: choose another name"},
      {"16F877A", "DIM CONFIG_REQ AS BYTE", "Name 'CONFIG_REQ' is defined by the library file: choose another name"},
      {"16F877A", "WATCHDOG_REQ CON 1", "Name 'WATCHDOG_REQ' is defined by the library file: choose another name"},
      {"16F877A", "_EEPROM VAR BYTE", "Name '_EEPROM' is defined by the library file: choose another name"},
      {"16F877A", "SYMBOL PP1 = PORTB.1", "Name 'PP1' is defined by the library file: choose another name"},
      {"16F877A", "DIM RPFH AS BYTE", "Name 'RPFH' is defined by the library file: choose another name"},
      {"16F877A", "DIM SDA_PORT AS BYTE", "Name 'SDA_PORT' is defined by the library file: choose another name"},
      {"12F508", "DIM TRISIO AS BYTE", "Name 'TRISIO' is defined by the library file: choose another name"},
      {"12F508", "DIM GPR AS BYTE", "Name 'GPR' is defined by the library file: choose another name"},
      // Names only the other core's library file defines stay free.
      {"16F877A", "DIM TRISIO AS BYTE", ""},
      {"12F508", "DIM RPFH AS BYTE", ""},
      {"16F877A", "DIM PP AS WORD, CORES AS BYTE", ""},
  };
  for (const auto& [device, line, error] : cases) {
    DeclarationContext d(device);
    d.Compile(line);
    const auto errors = d.Errors();
    EXPECT_EQ(errors.empty() ? std::string() : errors[0], error) << device << ": " << line;
  }
  // A label of such a name is refused as well.
  CompileRun run = Compile_text("DEVICE 16F877A\n_CORE:\nGOTO _CORE\n");
  // The result lines are joined so that the message is found in whichever line it stands and after
  // any position text, and so that a failure prints the whole result.
  std::string text;
  for (const auto& result_line : run.result) text += result_line + "\n";
  // The exit status is checked as well, because the message alone would not show that the
  // compilation was refused.
  EXPECT_NE(run.exit_status, 0);
  EXPECT_NE(text.find("Name '_CORE' (a label) is defined by the library file: choose another name"), std::string::npos)
      << text;
}

// Each row is compiled in pass 3 for its error and, when an instruction is expected, again in pass
// 4 for its code. Pins 0 to 7 are bits of PORTB and pins 8 to 15 are bits 0 to 7 of the PORTHI
// port, so 9 is bit 1 and 15 is bit 7.
TEST(Declarations, DefinePinNumbers) {
  struct DefineCase {
    std::string device;
    std::string line;
    // Compared with whole lines of the list, so the leading tab and the letter case are part of
    // the match.
    std::string instruction;   // the bit instruction expected among the lines, "" for none
    std::string error;
  };
  // The range test must look at the full number: -241 has the low byte 256 - 241 = 15, which would
  // pass as a pin if only that byte were tested.
  const DefineCase cases[] = {
      {"16F84", "DEFINE 9 = 1", "\tBsf TRISA,1", ""},    // two ports: PORTHI is PORTA
      {"16F877A", "DEFINE 9 = 1", "\tBsf TRISC,1", ""},  // three or more: PORTC
      {"16F877A", "DEFINE 2 = 0", "\tBcf TRISB,2", ""},
      {"16F877A", "DEFINE 15 = 0", "\tBcf TRISC,7", ""},
      {"16F877A", "DEFINE PORTD.4 = 0", "\tBcf TRISD,4", ""},
      {"16F877A", "DEFINE 16 = 1", "", "Pin number 16 out of range (0 to 15)"},
      {"16F877A", "DEFINE 200 = 1", "", "Pin number 200 out of range (0 to 15)"},
      {"16F877A", "DEFINE -241 = 1", "", "Pin number -241 out of range (0 to 15)"},
      {"16F877A", "SYMBOL KP = -1 : DEFINE KP = 1", "", "Pin number -1 out of range (0 to 15)"},
      {"16F877A", "DEFINE PORTB.0 + 1 = 1", "", "Expressions not supported as a PIN declaration"},
      {"16F877A", "DEFINE PORTB.1 = STATUS", "", "DEFINE value must be a numeric constant"},
      {"16F877A", "DEFINE STATUS = 0", "", "General Syntax Error"},
      {"16F877A", "DEFINE LOOP = 0", "", "General Syntax Error"},
      {"16F877A", "DEFINE = 0", "", "Value Expected"},
  };
  for (const auto& k : cases) {
    DeclarationContext d(k.device);
    d.Compile(k.line);
    const auto errors = d.Errors();
    EXPECT_EQ(errors.empty() ? std::string() : errors[0], k.error) << k.device << " " << k.line;
    if (k.instruction.empty()) continue;
    // The list is cleared after the pass changes, so a match below can only come from the second
    // compilation. The context is the same one, so a row that both declares a name and expects an
    // instruction would declare that name twice.
    d.c.driver.pass_number = 4;
    d.c.lists.asmlist.Clear();
    d.Compile(k.line);
    const auto lines = d.c.lists.asmlist.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), k.instruction), lines.end()) << k.device << " " << k.line;
  }
}

// A whole-port DEFINE on this core goes through W: Movlw loads the direction bits and Tris copies
// them to the port's direction register. The binary value %001000 is 8, and GPIO appears under the
// name PORTB in the instruction.
TEST(Declarations, DefineWholePortOnTheTwelveBitCore) {
  DeclarationContext d("12F509");
  // The pass is set before the only compilation because the direction code is written in pass 4.
  d.c.driver.pass_number = 4;
  d.c.lists.asmlist.Clear();
  d.Compile("DEFINE GPIO = %001000");
  const auto lines = d.c.lists.asmlist.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\tTris PORTB"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\tMovlw 8"), lines.end());
}

}  // namespace
