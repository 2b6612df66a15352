// Whole compiles through the command-line entry: result file, assembly header, exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "core/front_end.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/paths.h"

namespace {

using Lines = std::vector<std::string>;

// Neither source line names a device, so the 16F84 expected below is the default. The assembly
// text is compared by position: nine header lines from the top, then END and an empty element
// counted back from the end, with the generated code between them left open.
TEST(Driver, AssemblyHeaderAndDefaultDevice) {
  CompileRun run = Compile_text("REM no device named\r\nREMARKS\r\n");
  ASSERT_TRUE(run.assembly_exists);
  std::string kwx = Change_file_ext(run.source_path, ".KWX");
  // These strings must match character for character, including the tab before #include and the
  // space after its closing quote. The include line holds the source path with its extension
  // changed to .KWX.
  const Lines header = {
      ";*******************************************************",
      ";*               Code Produced by the                  *",
      ";*               DORVEX Compiler Ver 1.0               *",
      ";*******************************************************",
      "NOLIST",
      "",
      "\t#include \"" + kwx + "\" ",
      "",
      "LIST",
  };
  // The header has 9 entries, so at least 11 lines are needed. Stopping here on a shorter file
  // also keeps the indexing below, header[i] and size() - 2, within range.
  ASSERT_GE(run.assembly.size(), header.size() + 2);
  for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(run.assembly[i], header[i]) << i;
  EXPECT_EQ(run.assembly[run.assembly.size() - 2], "\tEND");
  EXPECT_EQ(run.assembly.back(), "");
  EXPECT_EQ(run.ui.device, "16F84");
  for (const auto& line : header) {
    // The length test keeps line[0] off the empty entries, and the semicolon picks out the four
    // banner lines. The check measures the expected text, but the equality loop above ties the
    // output to the same 56 columns.
    if (line.size() > 1 && line[0] == ';') {
      EXPECT_EQ(line.size(), 56u) << line;
    }
  }
}

TEST(Driver, UnknownDeviceFailsWithTwoLines) {
  CompileRun run = Compile_text("DEVICE 99Z999\r\nEND\r\n");
  EXPECT_EQ(run.exit_status, 1);
  // This message has no line number or file name, unlike the errors tied to a statement; it starts
  // with a single tab.
  EXPECT_EQ(run.result, (Lines{"ERROR", "\t'99Z999' PICmicro device not recognised by the compiler."}));
  EXPECT_EQ(run.ui.device, "Unknown");
  EXPECT_EQ(run.ui.state, "THERE ARE ERRORS");
  EXPECT_FALSE(run.assembly_exists);
}

TEST(Driver, DuplicateLabelsAreReportedWithTheirLines) {
  CompileRun run = Compile_text("A1:\r\nB1:\r\nA1:\r\nREM\r\nB1:\r\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.result, (Lines{"ERROR", "Error at Line [3]\tIn file [prog.bas]\t*** Duplicate Label Name Found! ***",
                               "Error at Line [5]\tIn file [prog.bas]\t*** Duplicate Label Name Found! ***"}));
}

TEST(Driver, StrayEndifIsMisplaced) {
  // The remarks around ENDIF show that the reported number is its own line, 2, and that the rest
  // of the source adds no further error.
  CompileRun run = Compile_text("REM first\r\nENDIF\r\nREM after\r\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.result,
            (Lines{"ERROR", "Error at Line [2]\tIn file [prog.bas]\t*** Misplaced or Incorrect 'ENDIF' command! ***"}));
}

TEST(Driver, EveryStatementOfALineIsCompiled) {
  // The error names the second statement of the line: the first one (ENABLE DEBUG) took
  // its operand, and the separator led on to the next.
  CompileRun run = Compile_text("ENABLE DEBUG : GOSUB X1\r\n");
  ASSERT_GE(run.result.size(), 2u);
  EXPECT_EQ(run.result[0], "ERROR");
  EXPECT_EQ(run.result[1], "Error at Line [1]\tIn file [prog.bas]\t\t*** Label 'X1' not found! ***");
}

TEST(Driver, UnbuiltStatementsAreRefusedByName) {
  struct Case {
    std::string source;
    std::string message;
  };
  // The wording differs by statement: WRITECODE has no "is", and TIMER has a sentence of its own.
  // The last case puts a label before the statement, which must still be refused by its own name.
  const Case cases[] = {
      {"WHILE X = 1", "WHILE is not supported"},
      {"SERVO PORTB.0, 100", "SERVO is not supported"},
      {"HSEROUT [1]", "HSEROUT is not supported"},
      {"TIMER 1", "TIMER command is no longer supported"},
      {"WRITECODE 1", "WRITECODE not supported"},
      {"LABEL1: SHOUT 1", "SHOUT is not supported"},
  };
  for (const auto& k : cases) {
    CompileRun run = Compile_text(k.source + "\r\n");
    // Exactly two lines means one error and no follow-up from the operands. A failed ASSERT leaves
    // the whole test, so the cases after it do not run.
    ASSERT_EQ(run.result.size(), 2u) << k.source;
    EXPECT_EQ(run.result[1], "Error at Line [1]\tIn file [prog.bas]\t\t*** " + k.message + "! ***");
    EXPECT_EQ(run.exit_status, 1);
  }
}

TEST(Driver, CancelDuringPassThree) {
  // Pass 3 processes messages after each line; the recording UI cancels at the third call.
  CompileRun run = Compile_text("REM 1\r\nREM 2\r\nREM 3\r\nREM 4\r\n", {}, 2);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.result, (Lines{"ERROR", "\tCompilation Cancelled!"}));
  EXPECT_FALSE(run.assembly_exists);
  EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".lst")));
}

// A Cancel at any of the compile's checks, the last one after the result and the report are
// written among them, leaves the cancelled result and no other file of the compile: not an
// assembly file or library file written before it came, nor a result of success or failure.
TEST(Driver, CancelAtAnyCheckLeavesOnlyTheCancelledResult) {
  // The text in what only labels failures; files holds name and content pairs to be written next
  // to prog.bas.
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::pair<std::string, std::string>> files;   // beside the source
  };
  // The sources end in different ways, with success, a compile error, an assembler error or a
  // failed merge, so the cancel meets different sets of files already written.
  const Case cases[] = {
      {"a clean compile", "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\nX = 2\r\n", {}},
      {"an error", "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = Q\r\n", {}},
      {"an assembler error", "DEVICE 16F84\r\nASM\r\n nopx\r\nENDASM\r\n", {}},
      {"a source that cannot be merged", "INCLUDE \"none.inc\"\r\nX = 1\r\n", {}},
      {"an included file", "INCLUDE \"lib.inc\"\r\nX = 1\r\n", {{"lib.inc", "DEVICE 16F84\r\nDIM X AS BYTE\r\n"}}},
  };
  for (const Case& k : cases) {
    CompileRun whole = Compile_text(k.source);   // counts the checks
    ASSERT_GT(whole.ui.process_calls, 1) << k.what;
    for (long cancel_after = 0; cancel_after < whole.ui.process_calls; ++cancel_after) {
      SCOPED_TRACE(std::string(k.what) + ", cancelled after check " + std::to_string(cancel_after));
      // Each round asks for its own folder, because the count at the end takes in everything found
      // there.
      const std::string folder = Make_temp_dir("cancel");
      for (const auto& [name, text] : k.files) Write_file(folder + "/" + name, text);
      Write_file(folder + "/prog.bas", k.source);
      CompileRun run = Compile_file(folder + "/prog.bas", {}, cancel_after);
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(run.result, (Lines{"ERROR", "\tCompilation Cancelled!"}));
      EXPECT_EQ(run.ui.state, "COMPILATION CANCELLED");
      EXPECT_FALSE(run.ui.report_visible);
      std::size_t left = 0;
      // The name check catches any extra file, and the count catches a missing one. Two files are
      // expected, the source and the result, plus those given: 2 for most cases, 3 for the one
      // with lib.inc.
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool ours = name == "prog.bas" || name == "prog.KWE";
        bool given = false;
        for (const auto& file : k.files) given = given || file.first == name;
        EXPECT_TRUE(ours || given) << name << " stays";
        ++left;
      }
      EXPECT_EQ(left, 2 + k.files.size());
    }
  }
}

TEST(Driver, OutputExtensionsAreRefusedAsSources) {
  // Outputs take the source's base name with another extension, so a source called prog.asm would
  // be overwritten by its own assembly file. The mixed case shows that the refusal ignores case.
  for (std::string name : {"prog.asm", "prog.HEX", "prog.Kwe", "prog.lst", "prog.err", "prog.cod", "prog.KWX"}) {
    // The -1 only fills the cancel position so that the file name can be passed after it.
    CompileRun run = Compile_text("END\r\n", {}, -1, name);
    EXPECT_EQ(run.exit_status, 1) << name;
    // The source must keep its content, and the refusal shows in the exit status alone, with no
    // result file written.
    EXPECT_EQ(Read_file(run.source_path), "END\r\n") << name;
    EXPECT_FALSE(run.result_exists) << name;
  }
}

TEST(Driver, MissingSourceWritesAFailedResult) {
  std::string folder = Make_temp_dir("missing");
  Write_file(folder + "/prog.KWE", "16F84,10,2,\r\n");   // an older success must not survive
  // prog.bas is never created in this folder. Had the compile stopped without writing a result,
  // the planted 16F84 line would still be there and the ERROR check would fail.
  CompileRun run = Compile_file(folder + "/prog.bas");
  EXPECT_EQ(run.exit_status, 1);
  ASSERT_GE(run.result.size(), 2u);
  EXPECT_EQ(run.result[0], "ERROR");
}

TEST(Driver, NoArgumentLoadsNothing) {
  RecordingUi ui;
  // The list holds the program name alone, so there is no source path from which a result file
  // could be named; the outcome is read from the exit status and the UI state.
  EXPECT_NE(Run_dorvex({"dorvex"}, ui), 0);
  EXPECT_EQ(ui.state, "NO BASIC FILE LOADED");
}

TEST(Driver, ReportVisibilityFollowsMinimalOption) {
  CompileRun plain = Compile_text("TIMER\r\n");
  EXPECT_TRUE(plain.ui.report_visible);
  // The report holds the error line without the ERROR heading that opens the result file.
  EXPECT_EQ(plain.ui.report_lines,
            (Lines{"Error at Line [1]\tIn file [prog.bas]\t\t*** TIMER command is no longer supported! ***"}));
  CompileRun minimal = Compile_text("TIMER\r\n", {"-m"});
  EXPECT_FALSE(minimal.ui.report_visible);
  // Options are case-sensitive: -M does not hide the report as -m does.
  CompileRun ignored = Compile_text("TIMER\r\n", {"-M"});
  EXPECT_TRUE(ignored.ui.report_visible);
}

}  // namespace

namespace {

// A 16-bit core device has no run-time library: the compile stops with one clear line
// before the assembler, which would only fail on the text.
TEST(Driver, SixteenBitCoreStopsBeforeTheAssembler) {
  CompileRun run = Compile_text("DEVICE 18F452\r\nDIM A AS BYTE\r\nA = 5\r\nDELAYMS 10\r\n");
  EXPECT_EQ(run.exit_status, 1);
  ASSERT_EQ(run.result.size(), 2u);
  EXPECT_EQ(run.result[0], "ERROR");
  // Only this part of the message is fixed, device name included; the text around it may change
  // without breaking the test.
  EXPECT_NE(run.result[1].find("16-bit core devices (18F452) are not supported"), std::string::npos) << run.result[1];
  // The absent .err and .hex files are the sign that the assembler was not run.
  EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".err")));
  EXPECT_FALSE(File_exists(Change_file_ext(run.source_path, ".hex")));
}

}  // namespace
