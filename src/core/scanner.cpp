#include "core/scanner.h"

#include <algorithm>
#include <string_view>

#include "core/driver.h"
#include "core/reports.h"
#include "core/source.h"

bool Is_number_start_char(char c) { return (c >= '0' && c <= '9') || c == '"' || c == '$' || c == '%'; }
bool Is_name_start_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool Is_name_char(char c) { return Is_name_start_char(c) || Is_number_start_char(c); }
bool Is_separator_char(char c) {
  return c == ',' || c == ':' || c == ';' || c == '=' || c == '[' || c == '\\' || c == ']';
}
bool Is_statement_end_char(char c) {
  return c == '\0' || c == '\n' || c == '\r' || c == '\'' || c == ':' || c == ';';
}
bool Is_blank_char(char c) { return c == ' ' || c == '\t'; }
bool Is_control_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < ' ' && c != '\t') || u == 0x7F;
}
bool Is_blank_or_control_char(char c) { return static_cast<unsigned char>(c) <= ' '; }
std::pair<std::size_t, std::size_t> Text_span(const std::string& line, std::size_t from) {
  std::size_t first = from;
  while (first < line.size() && Is_blank_or_control_char(line[first])) ++first;
  std::size_t last = line.size();
  while (last > first && Is_blank_or_control_char(line[last - 1])) --last;
  return {first, last};
}
std::string Written_operand_at(const Compiler& c, std::int32_t pos) {
  const std::string& line = c.scan.line_original;
  std::size_t at = std::min(static_cast<std::size_t>(std::max(pos, 0)), line.size());
  while (at < line.size() && Is_blank_char(line[at])) ++at;
  std::size_t end = at;
  int depth = 0;
  for (; end < line.size() && !Is_statement_end_char(line[end]); ++end) {
    const char ch = line[end];
    if (depth <= 0 && (Is_blank_char(ch) || std::string_view(",]}=<>").find(ch) != std::string_view::npos)) break;
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
  }
  return line.substr(at, end - at);
}
std::string Written_span(const Compiler& c, std::int32_t from, std::int32_t to) {
  const std::string& line = c.scan.line_original;
  const std::size_t first = std::min(static_cast<std::size_t>(std::max(from, 0)), line.size());
  const std::size_t last = std::max(first, std::min(static_cast<std::size_t>(std::max(to, 0)), line.size()));
  const auto [begin, end] = Text_span(line.substr(first, last - first));
  return line.substr(first + begin, end - begin);
}
bool Is_add_operator_char(char c) { return c == '+' || c == '-'; }
bool Is_mul_operator_char(char c) { return c == '*' || c == '/'; }
bool Is_and_operator_char(char c) { return c == '&'; }
bool Is_or_operator_char(char c) { return c == '|' || c == '^'; }
bool Is_shift_operator_char(char c) { return c == '<' || c == '>'; }

namespace {

bool Is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Is_word_char(char c) { return Is_name_char(c) || c == '-' || c == '~' || c == '#'; }
bool Is_operand_char(char c) { return Is_word_char(c) || c == '.'; }
bool Ends_command(char c) { return c == '\0' || c == ':' || c == ';' || c == '\''; }

// Copies the run of characters of `text` from line_pos that `belongs` accepts into token,
// leaving line_pos on the first character that does not belong. Text runs (bounded) also
// stop at the line end. token keeps at most kMaxTokenLength characters; the rest of a
// longer run is stepped over, so the position rule holds whatever the length.
template <typename Belongs>
void Read_run(Compiler& c, const std::string& text, Belongs belongs, bool bounded) {
  auto& s = c.scan;
  s.token.clear();
  while (!(bounded && s.line_pos >= s.line_length)) {
    char ch = Char_at(text, s.line_pos);
    if (ch == '\0' || !belongs(ch)) break;
    if (s.token.size() < Scanner::kMaxTokenLength) s.token += ch;
    s.line_pos += 1;
  }
}

// The common frame of the readers: skip blanks, take a character constant when one
// stands there, otherwise read the run. A peek puts the position back afterwards.
template <typename Belongs>
void Read_item(Compiler& c, const std::string& text, Belongs belongs, bool bounded, bool peek) {
  std::int32_t start = c.scan.line_pos;
  Peek_nonblank_char(c);
  if (!Read_char_literal(c)) Read_run(c, text, belongs, bounded);
  if (peek) c.scan.line_pos = start;
}

// The operand after a comma is a lone "_": the list goes on at the next usable line.
bool Is_continuation_mark(Compiler& c) {
  Peek_operand(c);
  return c.scan.token == "_";
}

bool Continue_on_next_line(Compiler& c) {
  auto& s = c.scan;
  auto& d = c.driver;
  Peek_nonblank_char(c);
  s.line_pos += 1;   // the underscore
  Check_end_of_command(c);   // a comment may follow the mark; other text is reported
  // The line that carries the mark.
  const std::int32_t mark_line = c.source.current_line_number;
  const std::string mark_file = c.source.current_file_name;
  const std::uint8_t mark_file_number = c.source.current_file_number;

  // A list goes on within its own file: the marker line at a file's end stops it.
  auto fetch_next = [&] {
    d.line_index += 1;
    return Fetch_source_line(c) && !c.source.line_is_marker;
  };
  if (fetch_next()) {
    s.line_pos = 0;
    Report_control_character(c);
    return true;
  }
  // The next line is empty: skip to the next usable line, which is not compiled either.
  bool usable = false;
  while (!usable && !c.source.line_is_marker && d.line_index < d.line_limit) usable = fetch_next();
  if (c.source.line_is_marker) d.line_index -= 1;   // the line loop still meets the marker
  c.source.current_line_number = mark_line;
  c.source.current_file_name = mark_file;
  c.source.current_file_number = mark_file_number;
  Report_error(c, ecText, "Command continuation error");
  return false;
}

// One more list item; the 256th since the statement set separator_count to 0 is refused.
bool Count_list_item(Compiler& c) {
  c.scan.separator_count += 1;
  if (c.scan.separator_count > 255) {
    Report_error(c, ecText, "Command terminated incorrectly");
    return false;
  }
  return true;
}

}  // namespace

char Peek_nonblank_char(Compiler& c) {
  auto& s = c.scan;
  if (s.line_pos >= s.line_length) return '\0';
  char ch;
  do {
    ch = Char_at(s.line_text, s.line_pos);
    s.line_pos += 1;
    if (ch == '\t') ch = ' ';
  } while (ch == ' ' && s.line_pos < s.line_length);
  if (s.line_pos > s.line_length) s.line_pos = s.line_length;
  s.line_pos -= 1;
  return ch;
}

bool Read_char_literal(Compiler& c) {
  auto& s = c.scan;
  // A sign before the literal ('-"("') stays with its code, as before a number.
  const char first = Char_at(s.line_text, s.line_pos);
  const bool signed_literal = (first == '-' || first == '~') && Char_at(s.line_text, s.line_pos + 1) == '"';
  if (first != '"' && !signed_literal) return false;
  const std::int32_t quote = signed_literal ? s.line_pos + 1 : s.line_pos;
  auto code = static_cast<signed char>(Char_at(s.line_original, quote + 1));
  s.token = (signed_literal ? std::string(1, first) : std::string()) + std::to_string(static_cast<int>(code));
  // Quote, character, closing quote; a constant cut off by the line end stops there.
  s.line_pos = std::min(quote + 3, std::max(s.line_length, s.line_pos));
  Peek_nonblank_char(c);
  return true;
}

void Read_word(Compiler& c) { Read_item(c, c.scan.line_text, Is_word_char, false, false); }
void Read_operand(Compiler& c) { Read_item(c, c.scan.line_text, Is_operand_char, false, false); }
void Peek_operand(Compiler& c) { Read_item(c, c.scan.line_text, Is_operand_char, false, true); }
void Peek_alpha_word(Compiler& c) { Read_item(c, c.scan.line_text, Is_letter, false, true); }
void Read_rest_of_statement(Compiler& c) {
  Read_item(c, c.scan.line_original, [](char ch) { return !Is_statement_end_char(ch); }, true, false);
}

bool Expect_comma(Compiler& c) {
  char ch = Peek_nonblank_char(c);
  if (ch != ',' || c.scan.line_pos >= c.scan.line_length) {
    Report_error(c, ecCommaMissing, "");
    return false;
  }
  c.scan.line_pos += 1;
  if (Is_continuation_mark(c)) return Continue_on_next_line(c);
  return true;
}

bool Expect_open_bracket(Compiler& c) {
  char ch = Peek_nonblank_char(c);
  if (ch != '[' || c.scan.line_pos >= c.scan.line_length) {
    Report_error(c, ecOpenBracketMissing, "");
    return false;
  }
  c.scan.line_pos += 1;
  return true;
}

bool Check_close_bracket(Compiler& c, char ch) {
  if (ch != ']' || c.scan.line_pos >= c.scan.line_length) {
    Report_error(c, ecCloseBracketMissing, "");
    return false;
  }
  return true;
}

bool Expect_comma_or_end(Compiler& c) {
  bool result = true;
  char ch = Peek_nonblank_char(c);
  if (ch != ',' && !Is_statement_end_char(ch) && c.scan.line_pos < c.scan.line_length) {
    Report_error(c, ecCommaMissing, "");
    result = false;
  }
  if (ch == ',') {
    c.scan.line_pos += 1;
    if (Is_continuation_mark(c) && !Continue_on_next_line(c)) result = false;
  }
  return Count_list_item(c) && result;
}

bool Expect_list_separator(Compiler& c) {
  bool result = true;
  char ch = Peek_nonblank_char(c);
  if (ch != ',' && ch != ']' && c.scan.line_pos < c.scan.line_length) {
    Report_error(c, ecCommaMissing, "");
    result = false;
  }
  if (ch == ',') {
    c.scan.line_pos += 1;
    if (Peek_nonblank_char(c) == ']') {
      Report_error(c, ecText, "Extra Comma found");
      result = false;
    } else if (Is_continuation_mark(c) && !Continue_on_next_line(c)) {
      result = false;
    }
  }
  return Count_list_item(c) && result;
}

bool Check_end_of_command(Compiler& c) {
  Peek_nonblank_char(c);
  Read_run(c, c.scan.line_text, [](char ch) { return !Ends_command(ch); }, true);
  const std::string left = c.scan.token;
  if (left.empty()) return false;
  Report_error(c, ecText,
               (left.size() <= 2 ? "Unrecognised character ' " : "Unrecognised characters ' ") + left + " '");
  return true;
}
