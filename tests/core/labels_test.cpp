// Statement heads, label definitions and the label table.
#include <gtest/gtest.h>

#include "core/directive_bench.h"
#include "core/labels.h"

namespace {

// Here position is the column where the scan starts, and token is the operand it peeks at after
// the head word.
struct HeadCase {
  std::string line;
  std::int32_t position;
  std::string command_word;
  std::string token;
  std::uint8_t has_label;
  std::uint8_t no_statement;
};

// Both remark signs come back as REM and @ as S_ASM. The row that starts at column 8 begins among
// the blanks after the colon, with Y at column 10, so the scan must skip blanks itself.
TEST(StatementHead, ReadsHeadWordAndPeeksOperand) {
  const HeadCase cases[] = {
      {"LOOP2: TRIS PORTB", 0, "TRIS", "PORTB", 1, 0},
      {"LOOP2:", 0, "", "", 1, 1},
      {"LOOP2:- NOP", 0, "NOP", "", 1, 0},
      {"' a remark", 0, "REM", "", 0, 0},
      {"; a remark", 0, "REM", "", 0, 0},
      {"NEXT X", 0, "NEXT", "", 0, 0},
      {"X = 1 :   Y = 2", 8, "Y", "", 0, 0},
      {"HIGH PORTB.0", 0, "HIGH", "PORTB.0", 0, 0},
      {"@ nop", 0, "S_ASM", "", 0, 0},
      {"LOOP2: @ nop", 0, "S_ASM", "", 1, 0},
  };
  for (const auto& k : cases) {
    SymbolContext s("16F877A", 3);
    s.Line(k.line);
    // Cleared first, so that the 1 expected for a bare label can come only from the scan.
    s.c.labels.no_statement_flag = 0;
    Scan_statement_head(s.c, k.position);
    EXPECT_EQ(s.c.labels.command_word, k.command_word) << k.line;
    EXPECT_EQ(s.c.scan.token, k.token) << k.line;
    EXPECT_EQ(s.c.labels.line_has_label, k.has_label) << k.line;
    EXPECT_EQ(s.c.labels.no_statement_flag, k.no_statement) << k.line;
  }
  SymbolContext s("16F877A", 3);
  s.Line("@ nop");
  Scan_statement_head(s.c, 0);
  // The position stops just past the @, which leaves " nop" unread for whatever handles the
  // assembly text.
  EXPECT_EQ(s.c.scan.line_pos, 1);
}

TEST(StatementHead, RefusedLabelsAndOverlongWords) {
  struct Case {
    std::string line;
    std::string error;
  };
  // One character over each limit: 33 against 32 for a label, 35 against 34 for another word.
  const std::string long_label(33, 'L');
  const std::string long_word(35, 'W');
  const Case cases[] = {
      {"1LOOP:", "Labels cannot start with a numeric value"},
      {"PRINT:", "'PRINT' is a PROTECTED keyword, and cannot be used at this position"},
      {long_label + ":", "Label name '" + long_label + "' is longer than 32 characters"},
      {long_word + " = 1", "'" + long_word + "' is longer than 34 characters"},
  };
  for (const auto& k : cases) {
    Bench b;
    Outcome out = b.Compile({k.line});
    ASSERT_EQ(out.errors.size(), 1u) << k.line;
    EXPECT_EQ(out.errors[0], k.error);
  }
}

TEST(Labels, LabelLineResetsTheBankUnlessMarked) {
  Bench b;
  Outcome out = b.Compile({"LOOP2:", "LOOP3:- NOP"}, 1);
  // Calling front() on an empty list is undefined, so the test has to stop here if nothing was
  // emitted.
  ASSERT_FALSE(out.assembly.empty());
  EXPECT_EQ(out.assembly.front(), "LOOP2");
  EXPECT_TRUE(out.errors.empty());
  EXPECT_EQ(b.s.c.current_ram_bank, 0);
}

TEST(Labels, TableIsFilledInPassOneWithDuplicateLines) {
  Compiler c;
  c.driver.pass_number = 1;
  for (int line : {2, 8, 10}) {
    c.source.current_line_number = line;
    Register_label_name(c, line == 2 ? "FIRST" : "AGAIN");
  }
  c.source.current_line_number = 11;
  Register_label_name(c, "AGAIN");
  EXPECT_EQ(c.labels.label_table, (std::vector<std::string>{"FIRST", "AGAIN"}));
  // The stored number is the current line plus one: the repeats at 10 and 11 are kept as 11 and
  // 12. The first AGAIN, at 8, is a definition and not a duplicate.
  EXPECT_EQ(c.labels.duplicate_label_lines, (std::vector<std::int32_t>{11, 12}));
  EXPECT_EQ(Find_label(c, 1, "FIRST"), -1) << "nothing is a label during pass 1";
  c.driver.pass_number = 3;
  // FIRST sits at index 0 of the table yet the answer is 1, so the result is not a zero-based
  // index.
  EXPECT_EQ(Find_label(c, 0, "FIRST"), 1);
  EXPECT_EQ(Find_label(c, 1, "MISSING"), -1);
  ASSERT_EQ(c.lists.ErrorMemo.Count(), 1u);
  EXPECT_NE(c.lists.ErrorMemo.Line(0).find("Label 'MISSING' not found"), std::string::npos);
}

}  // namespace
