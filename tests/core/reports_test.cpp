/*
 * Checks how errors, warnings, assembly lines and source markers of a compile end up in the memo
 * and assembly lists. Make builds a Compiler with a pass number and one scanned line; the tests
 * call a reporting function on it and read the lists and counters back. The pass number decides
 * what is written: errors in pass 3, warnings and assembly lines in pass 4. Marks kept in the
 * Compiler, such as the one for a line that has had its error, carry over from call to call.
 */
#include "core/reports.h"

#include <gtest/gtest.h>

namespace {

Compiler Make(int pass) {
  Compiler c;
  c.driver.pass_number = pass;
  c.source.current_file_name = "Blink.bas";
  // Counted from 0, so the messages below print it as 7.
  c.source.current_line_number = 6;
  c.scan.line_original = "X = 1";
  c.scan.line_length = 5;
  return c;
}

TEST(Reports, ErrorFramesByCode) {
  struct Case {
    std::uint8_t code;
    std::string text;
    std::string line;
  };
  const std::string head = "Error at Line [7]\tIn file [Blink.bas]\t\t*** ";
  // With ecAtLine the text begins inside the bracket: "12] FOR without NEXT" supplies its own
  // number, which replaces the 7 of the current line.
  const Case cases[] = {
      {ecSyntax, "", head + "General Syntax Error! ***"},
      {ecSyntax, "DELAYMS", head + "DELAYMS Syntax Error! ***"},
      {ecProtectedKeyword, "FOR",
       head + "'FOR' is a PROTECTED keyword, and cannot be used at this position! ***"},
      {ecCommaMissing, "", head + "Comma missing, or command terminated incorrectly! ***"},
      {ecNot12Bit, "DATA", head + "DATA not supported with 12-bit core devices! ***"},
      {ecCloseParenMissing, "", head + "End parenthasis ')' missing! ***"},
      {ecNoLine, "Too Many Variables used for this device",
       "\t*** Too Many Variables used for this device ***"},
      {ecAtLine, "12] FOR without NEXT", "Error at Line [12] FOR without NEXT]\tIn file [Blink.bas]! ***"},
  };
  for (const auto& k : cases) {
    Compiler c = Make(3);
    Report_error(c, k.code, k.text);
    ASSERT_EQ(c.lists.ErrorMemo.Count(), 1u) << int(k.code);
    EXPECT_EQ(c.lists.ErrorMemo.Line(0), k.line);
    EXPECT_EQ(c.scan.line_pos, 5);
  }
}

TEST(Reports, OnlyFirstErrorOfLineAndOnlyInPassThree) {
  Compiler c = Make(3);
  Report_error(c, ecText, "first");
  // Moved back so that the 5 checked below must come from the second call, which skips the rest of
  // the line although it writes nothing.
  c.scan.line_pos = 0;
  Report_error(c, ecText, "second");
  EXPECT_EQ(c.lists.ErrorMemo.Count(), 1u);
  EXPECT_EQ(c.driver.error_count, 1);
  EXPECT_EQ(c.scan.line_pos, 5);

  for (int pass : {1, 2, 4}) {
    Compiler other = Make(pass);
    Report_error(other, ecText, "x");
    EXPECT_EQ(other.lists.ErrorMemo.Count(), 0u);
    EXPECT_EQ(other.driver.error_count, 0);
    EXPECT_EQ(other.scan.line_pos, 5) << "rest of the line is skipped in every pass";
  }
}

TEST(Reports, AtMostTwentyOneErrors) {
  Compiler c = Make(3);
  for (int line = 0; line < 30; ++line) {
    // Clearing the mark makes this round count as a new line, so the cap alone stops the list, at
    // 21 of 30 errors.
    c.driver.line_error_reported = 0;
    c.source.current_line_number = line;
    Report_error(c, ecText, "bad");
  }
  EXPECT_EQ(c.lists.ErrorMemo.Count(), 21u);
  EXPECT_EQ(c.driver.error_count, 21);
}

TEST(Reports, WarningsWrittenInPassFourOnly) {
  Compiler c = Make(3);
  Report_warning(c, wkAtLine, "careful");
  EXPECT_EQ(c.lists.ErrorMemo.Count(), 0u);
  // Pass 3 counts the warning without writing it.
  EXPECT_EQ(c.driver.warnings_issued, 1);

  Compiler d = Make(4);
  Report_warning(d, wkAtLine, "careful");
  Report_warning(d, wkNoLine, "ram");
  // An unknown warning kind writes nothing, hence two lines and not three.
  Report_warning(d, 7, "nothing");
  ASSERT_EQ(d.lists.ErrorMemo.Count(), 2u);
  EXPECT_EQ(d.lists.ErrorMemo.Line(0), "Warning! Line [7]\tIn file [Blink.bas]\t\t*** careful! ***");
  EXPECT_EQ(d.lists.ErrorMemo.Line(1), "\tWarning!\t*** ram ***");
}

TEST(Reports, AsmLinesInPassFourOnly) {
  for (int pass = 1; pass <= 4; ++pass) {
    Compiler c = Make(pass);
    Emit_asm_line(c, "\tNop");
    EXPECT_EQ(c.lists.asmlist.Count(), pass == 4 ? 1u : 0u);
  }
}

TEST(Reports, LineMarker) {
  struct Case {
    int line;          // 0-based
    bool has_label;
    std::string original;
    std::string expected;
  };
  // The marker number is the 0-based line plus 1, padded to six digits: 11 gives 000012, while
  // 1234567 keeps its seven. A leading label and the tab behind it are left out of the remark.
  const Case cases[] = {
      {11, false, "X = 1", "F1_000012 equ $ ; in [Blink.bas] X = 1"},
      {8, true, "LOOP:\tX = 1 : Y = 2 ' note", "F1_000009 equ $ ; in [Blink.bas] X = 1 : Y = 2 ' note"},
      {9, false, "END", "F1_000010 equ $ ; in [Blink.bas] END"},
      {1234566, false, "END", "F1_1234567 equ $ ; in [Blink.bas] END"},
  };
  for (const auto& k : cases) {
    Compiler c = Make(4);
    c.source.current_line_number = k.line;
    c.scan.line_original = k.original;
    c.labels.line_has_label = k.has_label;
    c.driver.line_remark_pending = 1;
    Emit_line_marker(c);
    Emit_line_marker(c);   // only the first call of a line writes
    ASSERT_EQ(c.lists.asmlist.Count(), 1u);
    EXPECT_EQ(c.lists.asmlist.Line(0), k.expected);
  }
  Compiler off = Make(4);
  off.driver.line_remark_pending = 1;
  off.driver.source_remarks_enabled = 0;
  Emit_line_marker(off);
  EXPECT_EQ(off.lists.asmlist.Count(), 0u);
}

}  // namespace
