// Function keywords in the places that cannot take them, keywords whose value this
// compiler does not build yet, and text left behind a complete statement: each is a clear
// error at its line, never code that drops part of the statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/compile.h"

namespace {

using Lines = std::vector<std::string>;

struct Case {
  const char* line;
  const char* message;
};

// Compiles the cases, one a line after a common head, and finds each one's error at its line.
void Expect_errors(const std::vector<Case>& cases) {
  std::string source = "DEVICE 16F877A\r\nDIM R AS BYTE\r\nDIM I AS BYTE\r\nDIM J AS BYTE\r\n";
  const int first_line = 5;
  for (const auto& k : cases) source += std::string(k.line) + "\r\n";
  source += "Done: GOTO Done\r\n";
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 1);
  std::string result;
  for (const auto& line : run.result) result += line + "\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (*cases[i].message == '\0') continue;   // a line without an error of its own
    const std::string frame = "Error at Line [" + std::to_string(first_line + static_cast<int>(i)) +
                              "]\tIn file [prog.bas]\t\t*** " + cases[i].message + "! ***";
    EXPECT_NE(result.find(frame + "\n"), std::string::npos)
        << cases[i].line << "\nexpected: " << frame << "\nresult:\n" << result;
  }
}

TEST(FunctionKeywords, KeywordsWithoutCodeAreNotSupportedAsValues) {
  Expect_errors({
      {"FOR J = 0 TO 1 + LOW 5 : NEXT", "LOW as a value is not supported"},
      {"IF I = 1 + LOW 1 THEN R = 1", "LOW as a value is not supported"},
      {"R = LOW 3", "LOW as a value is not supported"},
      {"R = I + LOW", "LOW as a value is not supported"},
      {"R = 1 + SIN 5", "SIN inside an expression is not supported"},
      {"DELAYMS 1 + RANDOM", "RANDOM inside an expression is not supported"},
  });
}

TEST(FunctionKeywords, PlacesThatTakeNoValueSaySo) {
  Expect_errors({
      {"POKE PEEK 40, 1", "'PEEK' is a PROTECTED keyword, and cannot be used at this position"},
      {"SWAP R, LOOKUP", "'LOOKUP' is a PROTECTED keyword, and cannot be used at this position"},
      {"PEEK = 1", "'PEEK' is a PROTECTED keyword, and cannot be used at this position"},
      {"FOR PEEK = 1 TO 2 : NEXT", "'PEEK' is a PROTECTED keyword, and cannot be used at this position"},
      {"R = PEEK", "Value Expected"},
      {"R = LOOKUP I, [1, 2", "']' missing"},
  });
}

TEST(FunctionKeywords, TextLeftBehindAStatementIsAnError) {
  Expect_errors({
      {"R = LOOKUP I, [10, 20] 5", "Unrecognised character ' 5 '"},
      {"R = PEEK 40 5", "Unrecognised character ' 5 '"},
      {"R = I J", "Unrecognised character ' J '"},
      {"R = I + 1 J", "Unrecognised character ' J '"},
      {"FOR J = 1 TO 5 Q = 1", "Unrecognised characters ' Q = 1 '"},
      {"NEXT", ""},   // closes the FOR above
      {"IF R = 1 THEN R = 2 ELSE R = 3", "Unrecognised characters ' ELSE R = 3 '"},
      {"GOTO (DONE) X", "Unrecognised character ' X '"},
      {"DELAYMS 5 5", "Unrecognised character ' 5 '"},
  });
}

// A statement after a declaration on the same line is compiled, not stepped over with it.
TEST(FunctionKeywords, StatementsAfterADeclarationOnItsLine) {
  CompileRun run = Compile_text(
      "DEVICE 16F877A\r\nDIM X AS BYTE : X = 5\r\nSYMBOL Y = X : X = 6\r\nK CON 3 : X = 7\r\nZ VAR BYTE : X = 8\r\n");
  ASSERT_EQ(run.exit_status, 0);
  Lines loads;
  for (const auto& line : run.assembly) {
    if (line.rfind("\tMovlw", 0) == 0) loads.push_back(line);
  }
  EXPECT_EQ(loads, (Lines{"\tMovlw 5", "\tMovlw 6", "\tMovlw 7", "\tMovlw 8"}));
}

}  // namespace
