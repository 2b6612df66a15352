// The shift, multiply, divide and modulus families as text: the exact lines of the worked
// examples, the loop labels the families number together, the refusals, and the 12-bit
// direction copies that every inline form must send on to the hardware.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/compile.h"

namespace {

using Lines = std::vector<std::string>;

std::string Joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

bool Is_marker(const std::string& line) { return line.find(" equ $ ; in [") != std::string::npos; }

// The lines of a statement, its loop labels included: from its source-remark marker to the
// next marker or END, without the ram_bank lines.
Lines Statement_lines(const CompileRun& run, const std::string& statement) {
  Lines lines;
  bool inside = false;
  for (const auto& line : run.assembly) {
    if (inside) {
      if (Is_marker(line) || line == "\tEND") break;
      if (line.rfind("ram_bank", 0) != 0) lines.push_back(line);
    } else if (Is_marker(line) && line.size() >= statement.size() &&
               line.compare(line.size() - statement.size(), statement.size(), statement) == 0) {
      inside = true;
    }
  }
  return lines;
}

// The first label line of a statement's lines.
std::string Loop_label(const Lines& lines) {
  for (const auto& line : lines) {
    if (!line.empty() && line[0] != '\t') return line;
  }
  return "";
}

CompileRun Compile_ok(const std::string& source) {
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 0) << Joined(run.result);
  return run;
}

const std::string kDeclarations =
    "DIM W1 AS WORD\r\nDIM W2 AS WORD\r\nDIM X AS BYTE\r\nDIM Y AS BYTE\r\nDIM N AS BYTE\r\n";

struct Example {
  const char* device;
  std::string statement;
  Lines expected;
};

// One device with a single code page per core: the loops end in Decfsz and Goto.
TEST(ArithmeticText, WorkedExamples) {
  const Example examples[] = {
      {"16F84", "W1 = W1 << 4",
       {"\tMovlw 4", "\tMovwf PP0", "SL@LB1", "\tClrc", "\tRlf W1,F", "\tRlf W1H,F", "\tDecfsz PP0,F",
        "\tGoto SL@LB1"}},
      {"12F508", "W1 = W1 << 4",
       {"\tMovlw 4", "\tMovwf PP0", "SL@LB1", "\tClrc", "\tRlf W1,F", "\tRlf W1H,F", "\tDecfsz PP0,F",
        "\tGoto SL@LB1"}},
      {"16F84", "W2 = W1 << 4",
       {"\tMovfw W1H", "\tMovwf PP0H", "\tMovfw W1", "\tMovwf PP0", "\tMovlw 4", "\tCall l@sh", "\tMovwf W2",
        "\tMovfw PP0H", "\tMovwf W2H"}},
      {"16F84", "Y = X >> 4", {"\tSwapf _X,W", "\tAndlw 15", "\tMovwf _Y"}},
      {"16F84", "Y = X >> N",
       {"\tClrf PP0H", "\tMovfw _X", "\tMovwf PP0", "\tMovfw _N", "\tCall r@sh", "\tMovwf _Y"}},
      {"12F508", "Y = X >> N",
       {"\tClrf PP0H", "\tMovfw _X", "\tMovwf PP0", "\tMovfw _N", "\tCall r@sh", "\tMovfw PP0", "\tMovwf _Y"}},
      {"16F84", "W2 = W1 / 8",
       {"\tMovfw W1", "\tMovwf W2", "\tMovfw W1H", "\tMovwf W2H", "\tMovlw 3", "\tMovwf PP0", "D@LB1", "\tClrc",
        "\tRrf W2H,F", "\tRrf W2,F", "\tDecfsz PP0,F", "\tGoto D@LB1"}},
      {"16F84", "W1 = W1 * 8",
       {"\tMovlw 3", "\tMovwf PP0", "M@LB1", "\tClrc", "\tRlf W1,F", "\tRlf W1H,F", "\tDecfsz PP0,F",
        "\tGoto M@LB1"}},
      {"16F84", "X = X * 3", {"\tClrc", "\tRlf _X,W", "\tAddwf _X,F"}},
      {"16F84", "X = X // 8", {"\tMovlw 7", "\tAndwf _X,F"}},
      {"16F84", "X = Y // 10",
       {"\tClrf PP0H", "\tMovfw _Y", "\tMovwf PP0", "\tClrf PP1H", "\tMovlw 10", "\tMovwf PP1", "\tCall d@vd",
        "\tMovfw PP2", "\tMovwf _X"}},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(std::string(e.device) + ": " + e.statement);
    CompileRun run = Compile_ok("DEVICE " + std::string(e.device) + "\r\n" + kDeclarations + e.statement + "\r\n");
    EXPECT_EQ(Joined(Statement_lines(run, e.statement)), Joined(e.expected));
  }
}

// The shift-left, divide and multiply loops draw on one counter, numbered afresh in every
// pass; on a device with several code pages the loop ends through a paged branch, and the
// bank at the label is the bank at the branch back.
TEST(ArithmeticText, LoopLabelsAndPagedLoops) {
  CompileRun run = Compile_ok("DEVICE 16F877A\r\nDIM W1 AS WORD AT $A0\r\nDIM W2 AS WORD AT $120\r\n"
                              "W1 = W1 << 3\r\nW2 = W1 / 16\r\nW1 = W1 * 2048\r\nW2 = W2 * 4096\r\n"
                              "W2 = W1 * 2048\r\nW1 = W1 * 32\r\n");
  EXPECT_EQ(Loop_label(Statement_lines(run, "W1 = W1 << 3")), "SL@LB1");
  EXPECT_EQ(Loop_label(Statement_lines(run, "W2 = W1 / 16")), "D@LB2");
  EXPECT_EQ(Loop_label(Statement_lines(run, "W1 = W1 * 2048")), "M@LB3");
  // 2048 into another WORD has no loop but still takes a number.
  EXPECT_EQ(Loop_label(Statement_lines(run, "W2 = W1 * 2048")), "");
  EXPECT_EQ(Loop_label(Statement_lines(run, "W1 = W1 * 32")), "M@LB5");
  EXPECT_EQ(Joined(Statement_lines(run, "W1 = W1 << 3")),
            Joined({"\tMovlw 3", "\tMovwf PP0", "SL@LB1", "\tClrc", "\tBsf STATUS,5", "\tRlf W1,F", "\tRlf W1H,F",
                    "\tBcf STATUS,5", "\tDecf PP0,F", "\tset@page SL@LB1", "\tBtfss STATUS,2", "\tGoto SL@LB1"}));
}

// Every operand combination an operation does not take is refused with its name.
TEST(ArithmeticText, Refusals) {
  const std::pair<const char*, const char*> refused[] = {
      {"X = Y << F", "SHIFT LEFT"},   {"X = F << 2", "SHIFT LEFT"},      {"W1 = W1 >> F", "SHIFT RIGHT"},
      {"F = F >> Y", "SHIFT RIGHT"},  {"X = Y ** F", "MULTIPLY HIGH"},   {"W1 = F ** 3", "MULTIPLY HIGH"},
      {"X = Y / F", "DIVIDE"},        {"F = 7 / F", "DIVIDE"},           {"X = F // Y", "MODULUS"},
      {"W1 = W1 // F", "MODULUS"},
  };
  for (const auto& [statement, name] : refused) {
    SCOPED_TRACE(statement);
    CompileRun run = Compile_text("DEVICE 16F84\r\n" + kDeclarations + "DIM F AS BIT\r\n" + statement + "\r\n");
    EXPECT_NE(run.exit_status, 0);
    const std::string message = std::string("This type of expression not supported in ") + name;
    EXPECT_NE(Joined(run.result).find(message), std::string::npos) << Joined(run.result);
  }
}

// On the 12-bit core TRISB is a RAM copy that a store must send on with Tris: no inline
// form may end on the copy itself.
TEST(ArithmeticText, DirectionCopyIsSentOn) {
  const char* statements[] = {
      "TRISB = X << 2", "TRISB = X << 6", "TRISB = X >> 3", "TRISB = W1 >> 9", "TRISB = X * 5",
      "TRISB = X * 64", "TRISB = TRISB * 2", "TRISB = X / 4", "TRISB = W1 / 32", "TRISB = X // 16",
      "TRISB = W1 // 4", "TRISB = TRISB // 256", "TRISB = X */ F", "TRISB = 600 * F", "TRISB = X * F",
  };
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    CompileRun run = Compile_ok("DEVICE 12F509\r\n" + kDeclarations + "DIM F AS BIT\r\n" + statement + "\r\n");
    const Lines lines = Statement_lines(run, statement);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "\tTris PORTB") << Joined(lines);
  }
}

}  // namespace
