// The subtraction, AND, OR and XOR families as text: the exact lines of the worked examples,
// the subtraction warning, and the 12-bit RAM copies of the direction and option registers,
// which are never worked on in place and always sent on to the hardware.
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

// The lines a statement produced: from its source-remark marker to the next marker, label
// or END.
Lines Statement_lines(const CompileRun& run, const std::string& statement) {
  Lines lines;
  bool inside = false;
  for (const auto& line : run.assembly) {
    if (inside) {
      const bool column0 = !line.empty() && line[0] != '\t' && line.rfind("ram_bank", 0) != 0;
      if (column0 || line == "\tEND") break;
      lines.push_back(line);
    } else if (line.find(" equ $ ; in [") != std::string::npos && line.size() >= statement.size() &&
               line.compare(line.size() - statement.size(), statement.size(), statement) == 0) {
      inside = true;
    }
  }
  return lines;
}

CompileRun Compile_ok(const std::string& source) {
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 0) << Joined(run.result);
  return run;
}

struct Golden {
  const char* device;
  const char* statement;
  Lines expected;
};

// X, Y, Z BYTE; F a BYTE whose bit 2 is the flag; XB BYTE, XW WORD, FL a BIT.
const char* kDeclarations =
    "DIM X AS BYTE\r\nDIM Y AS BYTE\r\nDIM Z AS BYTE\r\nDIM F AS BYTE\r\nDIM XB AS BYTE\r\nDIM XW AS WORD\r\n"
    "DIM FL AS BIT\r\n";

TEST(SubtractLogicFamilies, WorkedExamples) {
  const Golden cases[] = {
      // OR in place, and into another byte.
      {"16F877A", "X = X | Y", {"\tMovfw _Y", "\tIorwf _X,F"}},
      {"16F877A", "X = Y | X", {"\tMovfw _Y", "\tIorwf _X,F"}},
      {"16F877A", "Z = X | 5", {"\tMovlw 5", "\tIorwf _X,W", "\tMovwf _Z"}},
      // XOR in place with a byte, and with a flag in the same bank.
      {"16F877A", "X = X ^ Y", {"\tMovfw _Y", "\tXorwf _X,F"}},
      {"16F877A", "X = X ^ F.2", {"\tMovlw 1", "\tBtfsc _F,2", "\tXorwf _X,F"}},
      {"12F509", "X = X ^ F.2", {"\tMovlw 1", "\tBtfsc _F,2", "\tXorwf _X,F"}},
      {"12F509", "X = X | F.2", {"\tMovlw 1", "\tBtfsc _F,2", "\tIorwf _X,F"}},
      // A byte decremented in place; a word decremented in place.
      {"16F877A", "XB = XB - 1", {"\tDecf XB,F"}},
      {"16F877A", "XW = XW - 1",
       {"\tMovlw 1", "\tSubwf XW,F", "\tMovlw 0", "\tSkpc", "\tAddlw 1", "\tSubwf XWH,F"}},
      {"12F509", "XW = XW - 1",
       {"\tMovlw 1", "\tSubwf XW,F", "\tMovlw 0", "\tBtfss STATUS,0", "\tMovlw 1", "\tSubwf XWH,F"}},
      // Constant 0 minus a bit on the 12-bit core: the borrowing case loads 0 - 1.
      {"12F509", "XB = 0 - F.2", {"\tMovlw 0", "\tBtfsc _F,2", "\tMovlw 4294967295", "\tMovwf XB"}},
      // A BYTE ANDed in place with a constant.
      {"16F877A", "XB = XB & 15", {"\tMovlw 15", "\tAndwf XB,F"}},
  };
  for (const Golden& k : cases) {
    SCOPED_TRACE(std::string(k.device) + ": " + k.statement);
    CompileRun run = Compile_ok(std::string("DEVICE ") + k.device + "\r\n" + kDeclarations + k.statement + "\r\n");
    EXPECT_EQ(Joined(Statement_lines(run, k.statement)), Joined(k.expected));
  }
}

// A BIT minus a constant into a BYTE warns for constants above 1 only.
TEST(SubtractLogicFamilies, BitMinusConstantWarning) {
  CompileRun run = Compile_ok(std::string("DEVICE 16F877A\r\n") + kDeclarations +
                              "XB = FL - 1\r\nXB = FL - 2\r\nXW = FL - 2\r\n");
  std::string warnings;
  for (const auto& line : run.result) {
    if (line.rfind("Warning!", 0) == 0) warnings += line + "\n";
  }
  EXPECT_EQ(warnings, "Warning! Line [10]\tIn file [prog.bas]\t\t*** Possible incorrect SUBTRACTION! ***\n");
}

// On the 12-bit core TRISB and OPTION_REG are RAM copies: every statement that writes them
// ends by sending the copy to the hardware, and none works on the copy in place.
TEST(SubtractLogicFamilies, HardwareCopies12Bit) {
  const char* statements[] = {
      "TRISB = TRISB - XB",   "TRISB = TRISB - 1",    "TRISB = TRISB - FL",  "TRISB = TRISB & 3",
      "TRISB = XB & TRISB",   "TRISB = TRISB & FL",   "TRISB = TRISB | XB",  "TRISB = TRISB | FL",
      "TRISB = TRISB ^ 1",    "TRISB = TRISB ^ FL",   "TRISB.1 = XB & 1",    "TRISB.1 = FL & XB",
      "TRISB.1 = FL ^ 1",     "TRISB.2 = 1 | FL",     "TRISB.3 = 5 & FL",    "TRISB.4 = 4 & FL",
      "TRISB.0 = 3 - FL",     "TRISB.0 = FL - 3",     "TRISB.5 = XB | FL",   "TRISB.6 = FL | XW",
      "TRISB.7 = 1 | XW",     "OPTION_REG = OPTION_REG | 8", "OPTION_REG.2 = FL ^ XB",
  };
  std::string source = std::string("DEVICE 12F509\r\n") + kDeclarations;
  for (const char* s : statements) source += std::string(s) + "\r\n";
  CompileRun run = Compile_ok(source);
  for (const char* s : statements) {
    SCOPED_TRACE(s);
    const Lines lines = Statement_lines(run, s);
    ASSERT_FALSE(lines.empty());
    const bool option = std::string(s).rfind("OPTION_REG", 0) == 0;
    EXPECT_EQ(lines.back(), option ? "\tOption" : "\tTris PORTB") << Joined(lines);
    for (const auto& line : lines) {
      EXPECT_EQ(line.find(option ? "OPTION_REG,F" : "TRISB,F"), std::string::npos) << Joined(lines);
    }
  }
}

}  // namespace
