// Source lines on the chip: long inline assembly lines keep only what the warning says is
// kept, and include files compile whatever their names.
#include <gtest/gtest.h>

#include <string>

#include "commands/program_sim.h"

namespace {

std::string Terms(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "+1";
  return text;
}

// Each line is 260 characters or more without its indentation: the sum loses the terms
// after character 250 (121 of them in the block, 120 after "@ ").
TEST(SourceSimulate, LongInlineAssemblyLinesAreCutAt250) {
  const std::string sum = "movlw 00" + Terms(130);
  const SimProgram p = Build_program("p16f84",
                                     "DEVICE 16F84\r\n"
                                     "DIM IN_BLOCK AS BYTE\r\n"
                                     "DIM AFTER_AT AS BYTE\r\n"
                                     "ASM\r\n"
                                     "\t" + sum + "\r\n"
                                     "\tmovwf IN_BLOCK\r\n"
                                     "ENDASM\r\n"
                                     "  @ " + sum + "\r\n"
                                     "@\tmovwf AFTER_AT\r\n"
                                     "DONE:\r\n"
                                     "GOTO DONE\r\n");
  ASSERT_TRUE(p.ok);
  const SimResult s =
      p.Run_to("DONE", {static_cast<int>(p.Address("IN_BLOCK")), static_cast<int>(p.Address("AFTER_AT"))});
  ASSERT_EQ(s.ram.size(), 2u);
  EXPECT_EQ(s.ram[0], 121);
  EXPECT_EQ(s.ram[1], 120);
  EXPECT_NE(Result_text(p.run).find("Line [5]\tIn file [prog.bas]\t\t*** Line longer than 250 characters"),
            std::string::npos)
      << Result_text(p.run);
  EXPECT_NE(Result_text(p.run).find("Line [8]"), std::string::npos) << Result_text(p.run);
}

// Include files whose names hold ']' (one includes the other) compile as their text says.
TEST(SourceSimulate, IncludeNamesWithBracketsCompileTheirLines) {
  const SimProgram p = Build_program("p16f84",
                                     "DEVICE 16F84\r\n"
                                     "DIM VB AS BYTE\r\n"
                                     "DIM VC AS BYTE\r\n"
                                     "INCLUDE \"[draft] lib.inc\"\r\n"
                                     "DONE:\r\n"
                                     "GOTO DONE\r\n",
                                     {{"[draft] lib.inc", "VB = 5\r\nINCLUDE \"q]]'.inc\"\r\nVB = VB + 1\r\n"},
                                      {"q]]'.inc", "VC = VB + 2 ' a comment\r\nVC = VC * 3\r\n"}});
  ASSERT_TRUE(p.ok);
  const SimResult s = p.Run_to("DONE", {static_cast<int>(p.Address("VB")), static_cast<int>(p.Address("VC"))});
  ASSERT_EQ(s.ram.size(), 2u);
  EXPECT_EQ(s.ram[0], 6);
  EXPECT_EQ(s.ram[1], 21);
}

// Comments after an INCLUDE (a statement of their own after ':'), page breaks before it and
// around the lines of inline assembly: the files are merged and every line runs.
TEST(SourceSimulate, CommentsAndPageBreaksAroundIncludesAndInlineAssembly) {
  const SimProgram p = Build_program("p16f84",
                                     "DEVICE 16F84\r\n"
                                     "DIM VB AS BYTE\r\n"
                                     "DIM VC AS BYTE\r\n"
                                     "DIM VD AS BYTE\r\n"
                                     "INCLUDE \"one.inc\" : REM sets VB\r\n"
                                     "\fINCLUDE \"two.inc\" : ' sets VC\r\n"
                                     "ASM\r\n"
                                     "\f\tmovlw 7\f\r\n"
                                     "\tmovwf VD ; a page\fbreak\f\r\n"
                                     "\fBLOCK_LABEL\f\r\n"
                                     "\t\fincf VD, f\t\f\r\n"
                                     "ENDASM\r\n"
                                     "@ incf VD, f\f\r\n"
                                     "DONE:\r\n"
                                     "GOTO DONE\r\n",
                                     {{"one.inc", "VB = 5\r\n"}, {"two.inc", "VC = VB + 3\r\n"}});
  ASSERT_TRUE(p.ok) << Result_text(p.run);
  const SimResult s = p.Run_to("DONE", {static_cast<int>(p.Address("VB")), static_cast<int>(p.Address("VC")),
                                        static_cast<int>(p.Address("VD"))});
  ASSERT_EQ(s.ram.size(), 3u);
  EXPECT_EQ(s.ram[0], 5);
  EXPECT_EQ(s.ram[1], 8);
  EXPECT_EQ(s.ram[2], 9);
}

}  // namespace
