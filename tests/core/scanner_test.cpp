/*
 * Runs the scanner's character tests, token readers and separator checks on single lines, then on
 * lines continued in the work file. On_line and Continued prepare a Compiler in pass 3, so that a
 * refused separator leaves a message which Reported can cut out of the memo. The functions under
 * test share the scan state: they start at line_pos, leave their text in token and move line_pos
 * on. The tables therefore check the position after a call as closely as its result, since the
 * next reader starts there.
 */
#include "core/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/source.h"
#include "platform/file_names.h"

namespace {

// A compile in pass 3 (errors are written) scanning `original` from `pos`.
Compiler On_line(const std::string& original, std::int32_t pos = 0) {
  // line_text is the upper-case copy and line_original keeps the case as written; one line_length
  // and one line_pos serve both, so the two must stay equally long.
  Compiler c;
  c.driver.pass_number = 3;
  c.source.current_file_name = "T.BAS";
  c.scan.line_original = original;
  c.scan.line_text = Upper_case(original);
  c.scan.line_length = static_cast<std::int32_t>(original.size());
  c.scan.line_pos = pos;
  return c;
}

// The message of the error reported on the line, "" when none was.
std::string Reported(const Compiler& c) {
  if (c.lists.ErrorMemo.Empty()) return "";
  const std::string& line = c.lists.ErrorMemo.Line(0);
  // The message lies between the first "*** " and the last "! ***". Searching for the end from the
  // back keeps an exclamation mark inside the message from cutting it short.
  auto start = line.find("*** ") + 4;
  return line.substr(start, line.rfind("! ***") - start);
}

using Reader = void (*)(Compiler&);

TEST(Scanner, PeekNonblankChar) {
  struct Case {
    std::string line;
    std::int32_t pos;
    char result;
    std::int32_t pos_after;
  };
  const Case cases[] = {
      {"  X", 0, 'X', 2},
      {"\t X", 0, 'X', 2},
      {"X", 1, '\0', 1},     // at the end: nothing moves
      {"X", 5, '\0', 5},
      {"A \t", 1, ' ', 2},   // only blanks left: a blank, on the last character
      {"A\t", 1, ' ', 1},    // a tab is returned as a blank
  };
  for (const auto& k : cases) {
    Compiler c = On_line(k.line, k.pos);
    EXPECT_EQ(Peek_nonblank_char(c), k.result) << k.line;
    EXPECT_EQ(c.scan.line_pos, k.pos_after) << k.line;
  }
}

TEST(Scanner, Readers) {
  struct Case {
    const char* name;
    Reader reader;
    std::string line;
    std::int32_t pos;
    std::string token;
    std::int32_t pos_after;
  };
  // A word takes '-', '~' and '#' but stops at '.', which an operand takes as well: "PORTB.0,1"
  // gives PORTB or PORTB.0. A quoted character becomes its decimal code, and blanks behind it are
  // passed over, so "A" followed by two blanks ends at 5, on the comma. The byte E9 is 233, or -23
  // when signed. The rest of a statement keeps its case and its trailing blank. The peek readers
  // leave the position at 0.
  const Case cases[] = {
      {"word", Read_word, "LOOP: X", 0, "LOOP", 4},
      {"word", Read_word, "A-B+D", 0, "A-B", 3},
      {"word", Read_word, "PORTB.0,1", 0, "PORTB", 5},
      {"word", Read_word, "  $ff,%1010", 0, "$FF", 5},
      {"word", Read_word, "X ~y#1 ", 1, "~Y#1", 6},
      {"word", Read_word, "_Tmp=1", 0, "_TMP", 4},
      {"word", Read_word, "\"A\"  , 1", 0, "65", 5},
      {"word", Read_word, "\"a\"", 0, "97", 3},
      {"word", Read_word, "\"\xE9\" X", 0, "-23", 4},   // codes above 127 as a signed byte
      {"word", Read_word, "\"", 0, "0", 1},             // a constant cut off by the line end
      {"word", Read_word, ",X", 0, "", 0},
      {"word", Read_word, "X", 1, "", 1},
      {"operand", Read_operand, "PORTB.0,1", 0, "PORTB.0", 7},
      {"operand", Read_operand, " 1.5)", 0, "1.5", 4},
      {"operand", Read_operand, "\"B\".0", 0, "66", 3},
      {"rest", Read_rest_of_statement, "Hello World ' note", 0, "Hello World ", 12},
      {"rest", Read_rest_of_statement, "  Mixed Case: Y", 0, "Mixed Case", 12},
      {"rest", Read_rest_of_statement, "movwf Temp ; w", 0, "movwf Temp ", 11},
      {"rest", Read_rest_of_statement, "\"q\" tail", 0, "113", 4},
      {"peek operand", Peek_operand, "  PORTB.0 = 1", 0, "PORTB.0", 0},
      {"peek operand", Peek_operand, "\"z\" X", 0, "122", 0},
      {"peek alpha", Peek_alpha_word, "  ABC1", 0, "ABC", 0},
      {"peek alpha", Peek_alpha_word, "x_y", 0, "X", 0},
      {"peek alpha", Peek_alpha_word, "1", 0, "", 0},
  };
  for (const auto& k : cases) {
    Compiler c = On_line(k.line, k.pos);
    // An old token shows that a reader which finds nothing, as at ",X", empties it and does not
    // leave the previous word standing.
    c.scan.token = "stale";
    k.reader(c);
    EXPECT_EQ(c.scan.token, k.token) << k.name << ": " << k.line;
    EXPECT_EQ(c.scan.line_pos, k.pos_after) << k.name << ": " << k.line;
  }
}

TEST(Scanner, CharLiteralNeedsTheQuoteAtThePosition) {
  Compiler c = On_line(" \"A\"");
  // The position is on the blank before the quote. Blanks are not skipped here, so the call fails
  // and moves nothing.
  EXPECT_FALSE(Read_char_literal(c));
  EXPECT_EQ(c.scan.line_pos, 0);
  c.scan.line_pos = 1;
  EXPECT_TRUE(Read_char_literal(c));
  EXPECT_EQ(c.scan.token, "65");
}

TEST(Scanner, TokenKeepsAtMost249Characters) {
  Compiler c = On_line(std::string(250, 'A'));
  Read_word(c);
  EXPECT_EQ(c.scan.token, std::string(249, 'A'));
  EXPECT_EQ(c.scan.line_pos, 250) << "the whole word is stepped over";
}

TEST(Scanner, CharacterClasses) {
  struct Case {
    bool (*test)(char);
    std::string members;
    std::string others;
  };
  // The NUL is a member of the statement end class, so that string is built with its length of 6;
  // a plain literal would stop before it. Letters are ASCII alone, as the refused C9 shows. '-',
  // '~' and '#' are no name characters even though Read_word takes them.
  const Case cases[] = {
      {Is_number_start_char, "09\"$%", "aZ_.-"},
      {Is_name_start_char, "AZaz_", "09\"$.\xC9"},
      {Is_name_char, "Az_0\"$%", ".-~#"},
      {Is_separator_char, ",:;=[\\]", "(). "},
      {Is_statement_end_char, std::string("\n\r':;\0", 6), ",] "},
      {Is_blank_char, " \t", "\n_"},
      {Is_add_operator_char, "+-", "*/"},
      {Is_mul_operator_char, "*/", "+%"},
      {Is_and_operator_char, "&", "|"},
      {Is_or_operator_char, "|^", "&"},
      {Is_shift_operator_char, "<>", "=!"},
  };
  for (const auto& k : cases) {
    for (char ch : k.members) EXPECT_TRUE(k.test(ch)) << int(ch);
    for (char ch : k.others) EXPECT_FALSE(k.test(ch)) << int(ch);
  }
}

TEST(Scanner, SeparatorChecks) {
  using Check = bool (*)(Compiler&);
  // Check_close_bracket is handed the character at the position and does not look for it, so this
  // wrapper gives it the signature of the other checks.
  auto close_bracket = [](Compiler& c) { return Check_close_bracket(c, Char_at(c.scan.line_text, c.scan.line_pos)); };
  const std::string comma_missing = "Comma missing, or command terminated incorrectly";
  struct Case {
    const char* name;
    Check check;
    std::string line;
    std::int32_t pos;
    bool result;
    std::int32_t pos_after;
    std::string error;
  };
  // A refused check leaves the position at the line end: "X 5" has length 3 and ends at 3. An
  // accepted comma or open bracket is stepped over, but a close bracket is not.
  // Check_end_of_command answers the other way round: true means that unwanted text was found and
  // reported. Its message has "character" for the two letters AB and "characters" for the three of
  // ABC.
  const Case cases[] = {
      {"comma", Expect_comma, "X 5", 1, false, 3, comma_missing},
      {"comma", Expect_comma, "X,5", 1, true, 2, ""},
      {"comma", Expect_comma, "X , 5", 1, true, 3, ""},
      {"comma", Expect_comma, "X", 1, false, 1, comma_missing},
      {"open bracket", Expect_open_bracket, "A [1]", 1, true, 3, ""},
      {"open bracket", Expect_open_bracket, "A 1]", 1, false, 4, "'[' missing"},
      {"close bracket", close_bracket, "1]", 1, true, 1, ""},
      {"close bracket", close_bracket, "1)", 1, false, 2, "']' missing"},
      {"close bracket", close_bracket, "1", 1, false, 1, "']' missing"},
      {"comma or end", Expect_comma_or_end, "A, B", 1, true, 2, ""},
      {"comma or end", Expect_comma_or_end, "A 'rem", 1, true, 2, ""},
      {"comma or end", Expect_comma_or_end, "A : B", 1, true, 2, ""},
      {"comma or end", Expect_comma_or_end, "A", 1, true, 1, ""},
      {"comma or end", Expect_comma_or_end, "A B", 1, false, 3, comma_missing},
      {"list separator", Expect_list_separator, "1,2]", 1, true, 2, ""},
      {"list separator", Expect_list_separator, "1 ]", 1, true, 2, ""},
      {"list separator", Expect_list_separator, "1", 1, true, 1, ""},
      {"list separator", Expect_list_separator, "1, ]", 1, false, 4, "Extra Comma found"},
      {"list separator", Expect_list_separator, "1 2]", 1, false, 4, comma_missing},
      {"end of command", Check_end_of_command, "X AB", 1, true, 4, "Unrecognised character ' AB '"},
      {"end of command", Check_end_of_command, "X ABC", 1, true, 5, "Unrecognised characters ' ABC '"},
      {"end of command", Check_end_of_command, "X 'note", 1, false, 2, ""},
      {"end of command", Check_end_of_command, "X : Y", 1, false, 2, ""},
      {"end of command", Check_end_of_command, "X", 1, false, 1, ""},
  };
  for (const auto& k : cases) {
    Compiler c = On_line(k.line, k.pos);
    EXPECT_EQ(k.check(c), k.result) << k.name << ": " << k.line;
    EXPECT_EQ(c.scan.line_pos, k.pos_after) << k.name << ": " << k.line;
    EXPECT_EQ(Reported(c), k.error) << k.name << ": " << k.line;
  }
}

TEST(Scanner, The256thListItemIsRefused) {
  for (auto check : {Expect_comma_or_end, Expect_list_separator}) {
    Compiler c = On_line("A");
    // The count lives in the scan state and grows over successive calls of either check, so it has
    // to start at 0 here.
    c.scan.separator_count = 0;
    for (int item = 1; item <= 255; ++item) {
      // Position 1 is the end of "A", which both checks accept as the end of the command. Setting
      // it again lets one short line stand for 255 items.
      c.scan.line_pos = 1;
      ASSERT_TRUE(check(c)) << item;
    }
    c.scan.line_pos = 1;
    EXPECT_FALSE(check(c));
    EXPECT_EQ(Reported(c), "Command terminated incorrectly");
  }
}

// A list command on work-file line 0 whose item list is continued; `next` are the lines
// after it.
struct Continued {
  Compiler c;
  Continued(const std::string& first, const std::vector<std::string>& next) {
    c.driver.pass_number = 3;
    c.paths.source_file_path = "/src/T.BAS";
    // A work-file line is three bracketed fields and then the source text; the third field holds
    // the 0-based line number. The first two stay empty here.
    c.lists.workfile.Append("[][][0]" + first);
    for (std::size_t i = 0; i < next.size(); ++i) c.lists.workfile.Append("[][][" + std::to_string(i + 1) + "]" + next[i]);
    // The limit must cover the appended lines before the first fetch, since a continuation fetches
    // up to it.
    c.driver.line_limit = static_cast<std::int32_t>(c.lists.workfile.Count());
    Fetch_source_line(c);
    // Positions count from the source text without its bracketed fields: in "DATA 1, _" the 1 is
    // at 5, so scanning goes on at 6, on the comma.
    c.scan.line_pos = static_cast<std::int32_t>(first.find('1') + 1);   // behind the first item
  }
};

TEST(Scanner, ContinuationGoesOnAtTheNextLine) {
  using Check = bool (*)(Compiler&);
  struct Case {
    Check check;
    std::string first;
    std::string error;
  };
  const Case cases[] = {
      {Expect_comma, "DATA 1, _", ""},
      {Expect_comma, "DATA 1,_", ""},
      {Expect_comma_or_end, "DATA 1, _ ' the rest follows", ""},
      {Expect_list_separator, "LOOKUP X, [1, _ ; more", ""},
      {Expect_comma, "DATA 1, _ junk", "Unrecognised characters ' JUNK '"},   // reported, yet it goes on
  };
  for (const auto& k : cases) {
    Continued t(k.first, {"  2, 3"});
    EXPECT_TRUE(k.check(t.c)) << k.first;
    EXPECT_EQ(t.c.driver.line_index, 1) << k.first;
    EXPECT_EQ(t.c.source.current_line_number, 1) << k.first;
    EXPECT_EQ(Reported(t.c), k.error) << k.first;
    // Reading "2" shows that the scan position moved to the start of the new line and did not stay
    // at the old offset.
    Read_word(t.c);
    EXPECT_EQ(t.c.scan.token, "2") << k.first;
  }
}

TEST(Scanner, ContinuationOntoAnEmptyLineFails) {
  struct Case {
    std::vector<std::string> next;
    std::int32_t line_index_after;
  };
  // Index 3 is "DATA 9", reached by passing the two blank lines. Without a following line the
  // index ends at 1, which equals the limit.
  const Case cases[] = {
      {{"", " \t", "DATA 9"}, 3},   // the next usable line is skipped as well
      {{}, 1},                      // the mark on the last line
  };
  for (const auto& k : cases) {
    Continued t("DATA 1, _", k.next);
    t.c.source.current_file_name = "T.BAS";
    EXPECT_FALSE(Expect_comma(t.c));
    EXPECT_EQ(t.c.driver.line_index, k.line_index_after);
    ASSERT_EQ(t.c.lists.ErrorMemo.Count(), 1u);
    EXPECT_EQ(t.c.lists.ErrorMemo.Line(0),
              "Error at Line [1]\tIn file [T.BAS]\t\t*** Command continuation error! ***");
  }
}

}  // namespace
