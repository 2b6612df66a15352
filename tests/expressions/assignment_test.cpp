// The assignment statement and the expression compiler, as text: the exact lines of the
// worked examples, the errors of statements this compiler refuses, and a nested expression
// that leaves the outer one's records as it found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expressions/expressions.h"
#include "support/compile.h"
#include "support/fragment.h"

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
      bool column0 = !line.empty() && line[0] != '\t' && line.rfind("ram_bank", 0) != 0;
      if (column0) break;
      if (line == "\tEND") break;
      lines.push_back(line);
    } else if (line.find(" equ $ ; in [") != std::string::npos &&
               line.size() >= statement.size() &&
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

// ---- The lines of the worked examples -----------------------------------------------------

struct GoldenCase {
  const char* name;
  std::string source;      // declarations and statements
  std::string statement;   // the statement whose lines are compared
  Lines expected;
};

void PrintTo(const GoldenCase& k, std::ostream* out) { *out << k.statement; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, Lines) {
  const GoldenCase& k = GetParam();
  CompileRun run = Compile_ok(k.source);
  EXPECT_EQ(Joined(Statement_lines(run, k.statement)), Joined(k.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Addition, Golden,
    ::testing::Values(
        // The road of X = Y + 5: signature "BTNMBT", one load, one add, one store.
        GoldenCase{"XequalsYplus5_16F877A",
                   "DEVICE 16F877A\r\nDIM X AS BYTE\r\nDIM Y AS BYTE\r\nX = Y + 5\r\n",
                   "X = Y + 5",
                   {"\tMovlw 5", "\tAddwf _Y,W", "\tMovwf _X"}},
        GoldenCase{"XequalsYplus5_12F509",
                   "DEVICE 12F509\r\nDIM X AS BYTE\r\nDIM Y AS BYTE\r\nX = Y + 5\r\n",
                   "X = Y + 5",
                   {"\tMovlw 5", "\tAddwf _Y,W", "\tMovwf _X"}},
        // The same with Y in bank 2 and X in bank 1, after a store into bank 3.
        GoldenCase{"XequalsYplus5_banks",
                   "DEVICE 16F877A\r\nDIM X AS BYTE AT $A0\r\nDIM Y AS BYTE AT $120\r\n"
                   "DIM Z AS BYTE AT $1A0\r\nZ = 0\r\nX = Y + 5\r\n",
                   "X = Y + 5",
                   {"\tMovlw 5", "\tBcf STATUS,5", "ram_bank = 2", "\tAddwf _Y,W", "\tBsf STATUS,5",
                    "\tBcf STATUS,6", "ram_bank = 1", "\tMovwf _X"}},
        // A negated constant takes the width of its partner: 251 beside a BYTE ...
        GoldenCase{"NegatedConstantByte",
                   "DEVICE 16F877A\r\nDIM XB AS BYTE\r\nDIM AB AS BYTE\r\nXB = AB + -5\r\n",
                   "XB = AB + -5",
                   {"\tMovlw 251", "\tAddwf AB,W", "\tMovwf XB"}},
        // ... and 65531 beside a WORD (low 251, high 255 plus the carry).
        GoldenCase{"NegatedConstantWord",
                   "DEVICE 16F877A\r\nDIM XW AS WORD\r\nDIM AW AS WORD\r\nXW = AW + -5\r\n",
                   "XW = AW + -5",
                   {"\tMovlw 251", "\tAddwf AW,W", "\tMovwf XW", "\tMovlw 255", "\tSkpnc", "\tAddlw 1",
                    "\tAddwf AWH,W", "\tMovwf XWH"}},
        // Four terms with BYTE intermediates: PP7 := A, PP7 := PP7 + B, PP7 := PP7 + K,
        // X := PP7 + L; pushing PP7 onto itself is the same-register copy.
        GoldenCase{"FourTermsByteMath",
                   "DEVICE 16F877A\r\nDECLARE BYTE_MATH ON\r\nDIM XB AS BYTE\r\nDIM AB AS BYTE\r\n"
                   "DIM BB AS BYTE\r\nDIM KB AS BYTE\r\nDIM LB AS BYTE\r\nXB = AB + BB + KB + LB\r\n",
                   "XB = AB + BB + KB + LB",
                   {"\tMovfw AB", "\tMovwf PP7", "\tMovfw BB", "\tAddwf PP7,F", "\tMovf PP7,F", "\tMovfw KB",
                    "\tAddwf PP7,F", "\tMovf PP7,F", "\tMovfw PP7", "\tAddwf LB,W", "\tMovwf XB"}},
        // Three terms: the pending A waits as a name, B + K goes into PP7 (WORD wide).
        GoldenCase{"ThreeTerms",
                   "DEVICE 16F877A\r\nDIM XB AS BYTE\r\nDIM AB AS BYTE\r\nDIM BB AS BYTE\r\n"
                   "XB = AB + (BB + 1)\r\n",
                   "XB = AB + (BB + 1)",
                   {"\tMovlw 1", "\tAddwf BB,W", "\tMovwf PP7", "\tClrf PP7H", "\tRlf PP7H,F", "\tMovfw AB",
                    "\tAddwf PP7,W", "\tMovwf XB"}},
        // A sign before parentheses that hold the whole expression negates the destination.
        GoldenCase{"NegatedParentheses",
                   "DEVICE 16F877A\r\nDIM XB AS BYTE\r\nDIM AB AS BYTE\r\nDIM BB AS BYTE\r\n"
                   "XB = -(AB + BB)\r\n",
                   "XB = -(AB + BB)",
                   {"\tMovfw AB", "\tAddwf BB,W", "\tMovwf XB", "\tComf XB,F", "\tIncf XB,F"}},
        // An in-place WORD increment: Incf; Skpnz; Incf of the high byte.
        GoldenCase{"WordIncrement",
                   "DEVICE 16F877A\r\nDIM XW AS WORD\r\nXW = XW + 1\r\n",
                   "XW = XW + 1",
                   {"\tIncf XW,F", "\tSkpnz", "\tIncf XWH,F"}},
        // BIT plus BIT into a BYTE on the 12-bit core: each bit taken into W on its own.
        GoldenCase{"BitPlusBit12",
                   "DEVICE 12F509\r\nDIM XB AS BYTE\r\nDIM F1 AS BIT\r\nDIM F2 AS BIT\r\nXB = F1 + F2\r\n",
                   "XB = F1 + F2",
                   {"\tClrw", "\tBtfsc _B#VR1,0", "\tMovlw 1", "\tMovwf PP4", "\tClrw", "\tBtfsc _B#VR1,1",
                    "\tMovlw 1", "\tAddwf PP4,W", "\tMovwf XB"}}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

TEST(Assignment, SingleOperandForms) {
  CompileRun run = Compile_ok(
      "DEVICE 16F877A\r\nDIM XB AS BYTE\r\nDIM YB AS BYTE\r\nDIM XW AS WORD\r\n"
      "XB = -YB\r\nXB = ~5\r\nXW = - YB\r\nXB = 255\r\n");
  EXPECT_EQ(Joined(Statement_lines(run, "XB = -YB")), Joined({"\tComf YB,W", "\tAddlw 1", "\tMovwf XB"}));
  EXPECT_EQ(Joined(Statement_lines(run, "XB = ~5")), Joined({"\tMovlw 250", "\tMovwf XB"}));
  EXPECT_EQ(Joined(Statement_lines(run, "XW = - YB")),
            Joined({"\tComf YB,W", "\tAddlw 1", "\tClrf XWH", "\tMovwf XW", "\tBtfss STATUS,0", "\tDecf XWH,F"}));
  EXPECT_EQ(Joined(Statement_lines(run, "XB = 255")), Joined({"\tMovlw 255", "\tMovwf XB"}));
}

// On the 12-bit core TRISB and OPTION_REG are RAM copies that every store sends on to the
// hardware: no in-place form, and a bit or a negation is stored through W.
TEST(Assignment, HardwareCopies12Bit) {
  CompileRun run = Compile_ok(
      "DEVICE 12F509\r\nDIM XB AS BYTE\r\nTRISB = TRISB + 1\r\nTRISB.0 = XB + 1\r\nTRISB = -XB\r\n"
      "OPTION_REG = OPTION_REG + XB\r\n");
  EXPECT_EQ(Joined(Statement_lines(run, "TRISB = TRISB + 1")), Joined({"\tIncf TRISB,W", "\tMovwf TRISB", "\tTris PORTB"}));
  EXPECT_EQ(Joined(Statement_lines(run, "TRISB.0 = XB + 1")),
            Joined({"\tComf XB,W", "\tAndlw 1", "\tBtfsc STATUS,2", "\tBcf TRISB,0", "\tBtfss STATUS,2",
                    "\tBsf TRISB,0", "\tMovfw TRISB", "\tTris PORTB"}));
  EXPECT_EQ(Joined(Statement_lines(run, "TRISB = -XB")),
            Joined({"\tComf XB,W", "\tMovwf PP4", "\tIncf PP4,W", "\tMovwf TRISB", "\tTris PORTB"}));
  EXPECT_EQ(Joined(Statement_lines(run, "OPTION_REG = OPTION_REG + XB")),
            Joined({"\tMovfw OPTION_REG", "\tAddwf XB,W", "\tMovwf OPTION_REG", "\tOption"}));
}

TEST(Assignment, OverflowWarnings) {
  CompileRun run = Compile_ok(
      "DEVICE 16F877A\r\nDIM XB AS BYTE\r\nDIM XW AS WORD\r\nXB = 300\r\nXB = 255\r\nXW = 65536\r\nXB = -300\r\n");
  std::string warnings;
  for (const auto& line : run.result) {
    if (line.rfind("Warning!", 0) == 0) warnings += line + "\n";
  }
  EXPECT_EQ(warnings,
            "Warning! Line [4]\tIn file [prog.bas]\t\t*** Value will overflow a BYTE size variable! ***\n"
            "Warning! Line [6]\tIn file [prog.bas]\t\t*** Value will overflow a WORD size variable! ***\n");
}

// ---- Statements the compiler refuses ----------------------------------------------------------

TEST(Assignment, Errors) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"5 = AB", "Cannot assign a Variable to a Numeric constant"},
      {"AB 5", "Assignment operator '=' missing"},
      {"AB =", "Value Expected"},
      {"AB = (BB)", "General Syntax Error"},
      {"THEN = 1", "'THEN' is a PROTECTED keyword, and cannot be used at this position"},
      {"LBL = 1", "General Syntax Error"},
      {"AB = (BB + CB", "Expression Syntax error"},
      {"AB = BB + - 5", "Value Expected"},
      {"AB = BB + -FL", "General Syntax Error"},
      {"AB = BB + NOWHERE", " Variable ' NOWHERE ' not defined"},
      {"AB = BB MIN CB", "MIN between variables is not supported"},
      {"AB = BB MAX CB", "MAX between variables is not supported"},
      {"AB = CREAD 0", "CREAD as a value is not supported"},
      {"AB = BB + CREAD 0", "CREAD inside an expression is not supported"},
      {"AB = BB + SQR CB", "SQR inside an expression is not supported"},
      {"FL = BB + CB + BB + CB", "Unknown or Illegal Assignment variable type"},
      // Seven pending operands need PP7 to PP13.
      {"AB = BB + (CB + (BB + (CB + (BB + (CB + (BB + CB))))))",
       "Expression too complex: more than 6 intermediate results (PP7 to PP12)"},
      {"AB = 1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20+21+22+23+24+25+26+27+28+29+30+31+32+33+34+35"
       "+36+37+38+39+40+BB",
       "Expression too complex: more than 40 operands"},
  };
  std::string source = "DEVICE 16F877A\r\nDIM AB AS BYTE\r\nDIM BB AS BYTE\r\nDIM CB AS BYTE\r\nDIM FL AS BIT\r\n"
                       "DIM KK AS 5\r\nLBL:\r\n";
  const int first_line = 8;
  for (const auto& k : cases) source += std::string(k.line) + "\r\n";
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string frame = "Error at Line [" + std::to_string(first_line + static_cast<int>(i)) +
                              "]\tIn file [prog.bas]\t\t*** " + cases[i].message + "! ***";
    bool found = false;
    for (const auto& line : run.result) found = found || line == frame;
    EXPECT_TRUE(found) << cases[i].line << "\nexpected: " << frame << "\nresult:\n" << Joined(run.result);
  }
}

// A multiplication between constants is folded, so it needs no multiply code; the value is
// then compiled as the number written (301 into a byte with its warning).
TEST(Assignment, ConstantExpressionIsFolded) {
  CompileRun run = Compile_ok("DEVICE 16F877A\r\nDIM XB AS BYTE\r\nXB = 2 + 3 * 4\r\nXB = 100 - 140\r\nXB = -40\r\n");
  EXPECT_EQ(Joined(Statement_lines(run, "XB = 2 + 3 * 4")), Joined({"\tMovlw 14", "\tMovwf XB"}));
  EXPECT_EQ(Joined(Statement_lines(run, "XB = 100 - 140")), Joined(Statement_lines(run, "XB = -40")));
  const CompileRun wide = Compile_text("DEVICE 16F877A\r\nDIM XB AS BYTE\r\nXB = 300 + 1\r\nXB = 301\r\n");
  EXPECT_EQ(Joined(Statement_lines(wide, "XB = 300 + 1")), Joined(Statement_lines(wide, "XB = 301")));
  EXPECT_EQ(std::count_if(wide.result.begin(), wide.result.end(),
                          [](const std::string& l) { return l.find("Value will overflow a BYTE size variable") != std::string::npos; }),
            2);
}

TEST(Assignment, DeclarationsAreHandedOn) {
  CompileRun run = Compile_ok("DEVICE 16F877A\r\nCOUNTER1 VAR BYTE\r\nLIMIT CON 5\r\nCOUNTER1 = LIMIT + COUNTER1\r\n");
  EXPECT_EQ(Joined(Statement_lines(run, "COUNTER1 = LIMIT + COUNTER1")),
            Joined({"\tMovlw 5", "\tAddwf COUNTER1,F"}));
}

// ---- A nested expression ---------------------------------------------------------------------

// An expression compiled while another one is half done (as an input function's argument
// is): the outer records come back unchanged, and the nested intermediates start above the
// outer expression's pending ones.
TEST(ExpressionCompiler, NestedExpressionKeepsTheOuterRecords) {
  FragmentBench bench("16F877A");
  Compiler& c = bench.c;
  for (auto [name, address] : {std::pair{"AB", 0x40}, {"BB", 0x41}, {"CB", 0x42}, {"DB", 0x43}, {"RB", 0x44}}) {
    bench.Variable(name, address);
  }
  auto& r = c.records;
  r.depth = 1;
  r.term_count = 4;
  r.operation_index = 2;
  r.expr_temp_number = 9;   // PP7 and PP8 hold pending operands
  r.stack.resize(ExpressionRecords::kStackLimit);
  r.stack[7] = ExprOperand{"PP7", stWord, 0};
  r.stack[8] = ExprOperand{"PP8", stWord, 0};
  r.left = ExprOperand{"PP8", stWord, 0};
  r.current = ExprOperand{"CB", stByte, 0};
  r.target_name = "RB";
  r.result = ExprOperand{"RB", stByte, 0};
  const ExpressionRecords outer = r;

  const std::string text = "AB + BB + CB + DB";
  c.scan.line_text = text;
  c.scan.line_original = text;
  c.scan.line_length = static_cast<std::int32_t>(text.size());
  c.scan.line_pos = 0;
  Compile_expression_to(c, stByte, "RB", 0);

  EXPECT_TRUE(c.records == outer);
  const Lines lines = bench.Take_lines();
  std::string all = Joined(lines);
  EXPECT_NE(all.find("PP9"), std::string::npos) << all;
  EXPECT_EQ(all.find("PP7"), std::string::npos) << all;
  EXPECT_EQ(all.find("PP8"), std::string::npos) << all;
  EXPECT_EQ(c.scan.line_pos, c.scan.line_length);
}

}  // namespace
