// Operand readers shared by the data, EEPROM, bus, ADC and button commands.
#include <algorithm>
#include <string>

#include "commands/commands.h"
#include "core/keywords.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

// Reads operands at the scan position and hands them to command compilers as CommandValue records.
// The readers go through the shared c.operand and c.expr state, and Command_value_of_operand
// copies that state into a record, so it must run before another read replaces the operand. A
// failed read gives a default CommandValue, and callers test its ok field. The remaining helpers
// check constant ranges, look ahead without consuming text, and scan quoted strings and words.
CommandValue Read_command_value(Compiler& c) {
  if (!Read_single_value(c)) return CommandValue{};
  return Command_value_of_operand(c);
}

bool Run_time_expression_follows(Compiler& c) {
  return Count_expression_terms(c) > 1 && c.expr.constant_expression != 1;
}

bool Read_single_value_or_constant(Compiler& c) {
  // A true result means a constant expression was found, even one that failed, so
  // expression_failed decides success and no second read is tried.
  if (Read_constant_expression_value(c)) return !c.expr.expression_failed;
  return Read_single_value(c);
}

CommandValue Read_value_or_constant_expression(Compiler& c) {
  if (!Read_single_value_or_constant(c)) return CommandValue{};
  return Command_value_of_operand(c);
}

CommandValue Command_value_of_operand(Compiler& c) {
  CommandValue v;
  v.text = c.operand.operand_text;
  v.type = c.operand.operand_type;
  v.bit = static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF);
  // Only a constant sets value; for other types the operand is in text, with bit for a bit
  // operand.
  if (v.type == stConstant) v.value = c.operand.constant_value;
  v.negative = Operand_written_negative(c);
  v.written = v.negative ? Constant_shown(c) : Written_operand_text(c);
  v.ok = true;
  return v;
}

// True means the expression was consumed, not that it is valid: after a failure v.ok is unset.
bool Read_constant_expression_command(Compiler& c, CommandValue& v) {
  if (!Read_constant_expression_value(c)) return false;
  v = c.expr.expression_failed ? CommandValue{} : Command_value_of_operand(c);
  return true;
}

// False means a run-time expression follows and v holds no value, so the caller has to compile it.
// A failed read still returns true, with v.ok unset.
bool Read_value_unless_run_time(Compiler& c, CommandValue& v, bool parenthesised) {
  const bool terms = parenthesised || Count_expression_terms(c) > 1;
  if (terms && Read_constant_expression_command(c, v)) return true;
  if (Count_expression_terms(c) > 1) return false;
  v = Read_command_value(c);
  return true;
}

bool Constant_in_range(Compiler& c, const CommandValue& v, std::uint32_t limit, const std::string& what,
                       const std::string& outside) {
  // Testing for a negative first keeps it from passing as a large unsigned number; limit itself is
  // accepted.
  if (v.value >= 0 && v.value <= limit) return true;
  const std::string rest = outside.empty() ? "out of range (0 to " + std::to_string(limit) + ")" : outside;
  Report_error(c, ecText, what + " " + v.shown() + " " + rest);
  return false;
}

void Warn_byte_constant(Compiler& c, char sign) {
  if (c.operand.operand_type != stConstant) return;
  Warn_constant_overflow(c, Signed_constant_value(sign, c.operand.constant_value), stByte);
}

std::string Byte_constant_text(Compiler& c) {
  Warn_byte_constant(c);
  // The warning comes before the mask drops the high bits: a pattern of 300 is written as 44.
  return std::to_string(Sign_rule_pattern(c.operand.constant_value) & 255u);
}

bool Operand_follows(Compiler& c) {
  const std::int32_t start = c.scan.line_pos;
  const std::string token = c.scan.token;
  const std::int32_t token_class = c.scan.token_class;
  const char next = Peek_nonblank_char(c);
  bool follows = next == '(' || Is_number_start_char(next);
  if (Is_name_start_char(next)) {
    Peek_operand(c);
    const std::string word = c.scan.token;
    const bool condition_word = word == "AND" || word == "OR" || word == "XOR" || word == "NAND" || word == "NOR";
    follows = !condition_word && Lookup_keyword(c, word) == tkNone;
  }
  // Peek_operand replaces the token, so position, token and class are all put back for the caller.
  c.scan.line_pos = start;
  c.scan.token = token;
  c.scan.token_class = token_class;
  return follows;
}

bool Read_quoted_string(Compiler& c, std::string& text) {
  auto& s = c.scan;
  Peek_nonblank_char(c);
  std::int32_t pos = s.line_pos + 1;
  text.clear();
  // The closing quote is sought in line_text but characters come from line_original, so both must
  // share the same offsets.
  while (pos < s.line_length && Char_at(s.line_text, pos) != '"') {
    text += Char_at(s.line_original, pos);
    pos += 1;
  }
  // With no closing quote line_pos stays put, though text already holds the characters gathered.
  if (pos >= s.line_length) {
    Report_error(c, ecText, "End Quote Expected");
    return false;
  }
  s.line_pos = pos + 1;
  return true;
}

std::string Char_constant(char ch) {
  if (ch == '\'') return "'\\''";
  if (ch == '\\') return "'\\\\'";
  return std::string("'") + ch + "'";
}

// Matches whole words outside quotes, case-sensitively: PORTB is not found in PORTB1.
bool Holds_word(const Compiler& c, std::int32_t from, std::int32_t to, const std::string& word) {
  const std::string& line = c.scan.line_text;
  auto is_word_char = [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  };
  to = std::min(to, c.scan.line_length);
  std::int32_t pos = from;
  while (pos < to) {
    const char ch = Char_at(line, pos);
    if (ch == '"') {
      // An unclosed quote hides everything up to the end of the range.
      pos += 1;
      while (pos < to && Char_at(line, pos) != '"') pos += 1;
      pos += 1;
    } else if (is_word_char(ch)) {
      std::string found;
      while (pos < to && is_word_char(Char_at(line, pos))) {
        found += Char_at(line, pos);
        pos += 1;
      }
      if (found == word) return true;
    } else {
      pos += 1;
    }
  }
  return false;
}
