// The exact lines of GOTO, CALL, GOSUB, LOOKUP and LOOKDOWN, and the reports of the table
// statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/compile.h"
#include "support/paths.h"

namespace {

using Lines = std::vector<std::string>;

// The assembly lines of the statement on source line `line` (1-based): from its line
// marker up to the next marker.
Lines Statement_lines(const CompileRun& run, int line) {
  char marker[32];
  std::snprintf(marker, sizeof marker, "F1_%06d equ $", line);
  Lines lines;
  bool inside = false;
  for (const auto& text : run.assembly) {
    // A line that starts with F1_ is a marker and is never stored. It ends the slice being
    // collected, or else is tested as the start of the wanted one. If no marker matches, the
    // result is empty.
    if (text.rfind("F1_", 0) == 0) {
      if (inside) break;
      inside = text.rfind(marker, 0) == 0;
      continue;
    }
    if (inside) lines.push_back(text);
  }
  return lines;
}

std::string Report(const CompileRun& run) {
  std::string text;
  for (const auto& line : run.result) text += line + "\n";
  return text;
}

// Joins the lines with CR LF, so the element at index n becomes source line n + 1, the number that
// Statement_lines expects.
CompileRun Compile_lines(const std::vector<std::string>& lines) {
  std::string source;
  for (const auto& line : lines) source += line + "\r\n";
  return Compile_text(source);
}

TEST(TableStatementText, LookupAndLookdownOnAOnePage14BitDevice) {
  CompileRun run = Compile_lines({"DEVICE 16F84", "DIM B AS BYTE", "DIM R AS BYTE", "DIM V AS BYTE",
                                  "LOOKUP B, [10, 20, 30], R", "LOOKDOWN V, [5, 7, 9], R", "END"});
  ASSERT_EQ(run.exit_status, 0) << Report(run);
  // Addwf PCL changes only the low eight address bits, so the jump and its three entries must
  // share one 256-word block. With $ at 254, 254 >> 8 is 0 but 257 >> 8 is 1. The Goto then takes
  // word 254 and Org moves on to (255 + 255) & 65280 = 256.
  const Lines guard = {"\tif($ >> 8) != (($ + 3) >> 8)", "\tGoto so@lb1", "\tOrg (($ + 255) & 65280)", "so@lb1",
                       "\tendif"};
  // Sublw leaves 2 - B, and carry is clear when B is above 2. An index of 3 therefore goes
  // straight to Le@lb1 and R keeps its value. PCLATH is loaded before the guard, from the table's
  // own label, so it holds the right block even if the guard moves the table.
  Lines lookup = {"\tMovfw _B", "\tSublw 2", "\tBtfss STATUS,0", "\tGoto Le@lb1", "\tCall l@lb3", "\tMovwf _R",
                  "\tGoto Le@lb1", "l@lb3", "\tMovlw high lk@lb2", "\tMovwf PCLATH", "\tMovfw _B"};
  lookup.insert(lookup.end(), guard.begin(), guard.end());
  for (const char* line : {"\tAddwf PCL,F", "lk@lb2", "\tRetlw 10", "\tRetlw 20", "\tRetlw 30", "Le@lb1"}) {
    lookup.push_back(line);
  }
  EXPECT_EQ(Statement_lines(run, 5), lookup);
  // PP1 starts at 255 so that the first Incf wraps it to 0. The loop fetches entry PP1 and
  // subtracts it from V; the zero flag marks a match, and PP1 is then the result, so V = 7 stores
  // 1. Without a match PP1 reaches 3, and the range test leaves with R unchanged.
  Lines lookdown = {"\tMovlw 255",      "\tMovwf PP1",   "lk@lp5",         "\tIncf PP1,F",       "\tMovfw PP1",
                    "\tSublw 2",        "\tBtfss STATUS,0", "\tGoto Ld@lb4", "\tCall lk@lb6",      "\tSubwf _V,W",
                    "\tBtfss STATUS,2", "\tGoto lk@lp5", "\tMovfw PP1",      "\tMovwf _R",         "\tGoto Ld@lb4",
                    "lk@lb6",           "\tMovlw high l@lb7", "\tMovwf PCLATH", "\tMovfw PP1",
                    "\tif($ >> 8) != (($ + 3) >> 8)", "\tGoto so@lb2", "\tOrg (($ + 255) & 65280)", "so@lb2",
                    "\tendif",          "\tAddwf PCL,F", "l@lb7",          "\tRetlw 5",          "\tRetlw 7",
                    "\tRetlw 9",        "Ld@lb4"};
  EXPECT_EQ(Statement_lines(run, 6), lookdown);
}

TEST(TableStatementText, LookuplWritesThreeWordsPerEntry) {
  CompileRun run = Compile_lines({"DEVICE 16F84", "DIM X AS BYTE", "DIM R AS WORD", "DIM W1 AS WORD",
                                  "DIM B2 AS BYTE", "LOOKUPL X, [1000, W1, B2.3], R", "END"});
  ASSERT_EQ(run.exit_status, 0) << Report(run);
  Lines retlw;
  // Only the Retlw lines are kept, so this test fixes the table's contents and not the code that
  // reads it.
  for (const auto& line : Statement_lines(run, 6)) {
    if (line.rfind("\tRetlw", 0) == 0) retlw.push_back(line);
  }
  // The third word differs with the kind of entry: 0 after a constant, 2 after a WORD variable,
  // 131 after B2.3. The first two words hold a constant's value or a variable's address, low byte
  // first.
  EXPECT_EQ(retlw, (Lines{"\tRetlw low 1000", "\tRetlw high 1000", "\tRetlw 0", "\tRetlw low W1", "\tRetlw high W1",
                          "\tRetlw 2", "\tRetlw low B2", "\tRetlw high B2", "\tRetlw 131"}));
}

TEST(JumpStatementText, GotoCallAndGosub) {
  CompileRun run = Compile_lines({"DEVICE 16F84", "GOTO (TABLE + 2)", "GOTO SUB1", "CALL SUB1", "CALL (SUB1)",
                                  "GOSUB SUB1", "SUB1:", "TABLE:", "END"});
  ASSERT_EQ(run.exit_status, 0) << Report(run);
  EXPECT_EQ(Statement_lines(run, 2), (Lines{"\tGoto TABLE + 2"}));
  // CALL writes no line marker of its own: both calls follow GOTO SUB1's jump.
  EXPECT_EQ(Statement_lines(run, 3), (Lines{"\tGoto SUB1", "\tCall SUB1", "\tCall SUB1"}));
  // Labels write no marker either, so SUB1 and TABLE fall into the slice of the GOSUB before them.
  EXPECT_EQ(Statement_lines(run, 6), (Lines{"\tCall SUB1", "SUB1", "TABLE"}));

  // On this device, which has several code pages, the same statements go through the F@Jump and
  // F@Call macros instead of a bare Goto and Call.
  CompileRun paged = Compile_lines({"DEVICE 16F877A", "GOTO SUB1", "CALL SUB1", "SUB1:", "END"});
  ASSERT_EQ(paged.exit_status, 0) << Report(paged);
  EXPECT_EQ(Statement_lines(paged, 2), (Lines{"\tF@Jump SUB1", "\tF@Call SUB1", "SUB1"}));
}

TEST(JumpStatementText, GosubOnThe12BitCoreUsesTheSoftwareStack) {
  CompileRun run = Compile_lines({"DEVICE 12F508", "GOSUB SUB1", "END", "SUB1:", "RETURN"});
  ASSERT_EQ(run.exit_status, 0) << Report(run);
  EXPECT_EQ(Statement_lines(run, 2), (Lines{"\tGosub SUB1"}));
}

TEST(JumpStatementText, GosubRecordsItsReturnAddressOnTheDebugStack) {
  CompileRun run = Compile_lines({"DEVICE 16F84", "DIM DEBUG_STACK AS BYTE", "DIM DEBUG_STACK_ADDR AS BYTE AT 40",
                                  "GOSUB SUB1", "END", "SUB1:", "RETURN"});
  ASSERT_EQ(run.exit_status, 0) << Report(run);
  // With carry cleared, Rlf doubles DEBUG_STACK, so an entry takes two bytes from address 40 up: a
  // depth of 3 writes the low byte to 46 and the high byte to 47. The depth is raised before the
  // Call, and db@lb2 stands right behind it, at the address the subroutine returns to.
  EXPECT_EQ(Statement_lines(run, 4),
            (Lines{"\tBcf STATUS,0", "\tRlf DEBUG_STACK,W", "\tAddlw 40", "\tMovwf FSR", "\tMovlw db@lb2 & 255",
                   "\tMovwf INDF", "\tIncf FSR,F", "\tMovlw db@lb2 >> 8", "\tMovwf INDF", "\tIncf DEBUG_STACK,F",
                   "\tCall SUB1", "db@lb2"}));
}

// Each statement fails on its own; the report names the fault.
TEST(TableStatementReports, RefusedInput) {
  struct Case {
    const char* statement;
    const char* message;
  };
  const Case cases[] = {
      {"GOTO", "General Syntax Error"},
      {"GOTO NOWHERE", "Label 'NOWHERE' not found"},
      {"LOOKUP B, [1, 256], R", "Constant value too large for LOOKUP command. Use LOOKUPL instead"},
      {"LOOKUP B, [1, B], R", "Only Constant values allowed in LOOKUP table"},
      {"LOOKUP B, [1, \"AB], R", "End Quote Expected"},
      {"LOOKUPL B, [1, 65536], R", "Value out of range for LOOKUPL"},
      {"LOOKDOWN B.1, [1, 2], R", "General Syntax Error"},
      {"LOOKDOWNL B, ?, [1, 2], R", "Unknown operator"},
      {"BRANCH B, [L1, ]", "Extra Comma found"},
      {"BRANCH B, [L1, NOWHERE]", "Label 'NOWHERE' not found"},
  };
  for (const auto& k : cases) {
    // B, R and L1 are defined for every case, so the statement under test is the one source of an
    // error.
    CompileRun run = Compile_lines({"DEVICE 16F84", "DIM B AS BYTE", "DIM R AS BYTE", "L1:",
                                    k.statement, "END"});
    EXPECT_NE(run.exit_status, 0) << k.statement;
    // The message is searched for as a part of the report, so other text around it does not
    // matter.
    EXPECT_NE(Report(run).find(k.message), std::string::npos) << k.statement << "\n" << Report(run);
  }
  // 255 is a LOOKUP entry.
  CompileRun ok = Compile_lines({"DEVICE 16F84", "DIM B AS BYTE", "DIM R AS BYTE", "LOOKUP B, [0, 255], R", "END"});
  EXPECT_EQ(ok.exit_status, 0) << Report(ok);
}

TEST(MinimalExample, TheSmallest12BitProgramCompilesToAHexFile) {
  // A copy, so that the outputs land in a temporary folder.
  const std::string source = Read_file(std::string(DORVEX_SOURCE_DIR) + "/examples/minimal12.bas");
  // Stops here if the example cannot be read, rather than compiling an empty program.
  ASSERT_FALSE(source.empty());
  CompileRun run = Compile_text(source, {}, -1, "minimal12.bas");
  EXPECT_EQ(run.exit_status, 0) << Report(run);
  // The output takes its name from the source name passed above. The file is checked as well as
  // the exit status, so a run that reports success without writing code still fails.
  EXPECT_FALSE(Read_file(run.folder + "/minimal12.hex").empty());
}

}  // namespace
