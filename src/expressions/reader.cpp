/*
 * Reads an expression from the current line through one character of look-ahead. look_ahead_char
 * holds the character being examined and line_pos already points one past it, so a caller primes
 * the pair with Next_char and Skip_blanks before parsing. Successful parsing steps skip trailing
 * blanks, leaving the look-ahead on the next significant character. Errors end in
 * Abandon_expression, whose '\0' look-ahead stops the reading loops.
 */
#include "expressions/reader.h"

#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"

namespace {

char Char_in_line(const Compiler& c, const std::string& text, std::int32_t pos) {
  return pos >= 0 && pos < c.scan.line_length ? Char_at(text, pos) : '\0';
}

bool Is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// After an error in a number: it stands for 0 and the expression is abandoned.
void Abandon_number(Compiler& c) {
  c.operand.number_text = "0";
  c.operand.constant_value = 0;
  Abandon_expression(c);
}

}  // namespace

char Next_char(Compiler& c) {
  char ch = Char_in_line(c, c.scan.line_text, c.scan.line_pos);
  c.expr.look_ahead_char = ch;
  // Advances even at the end of the line, so line_pos - 1 is still the look-ahead's place when
  // callers step back.
  c.scan.line_pos += 1;
  return ch;
}

// The character after the look-ahead; nothing moves.
char Peek_char(Compiler& c) { return Char_in_line(c, c.scan.line_text, c.scan.line_pos); }

void Skip_blanks(Compiler& c) {
  while (c.expr.look_ahead_char == ' ' || c.expr.look_ahead_char == '\t') Next_char(c);
}

bool Expect_char(Compiler& c, char ch) {
  if (c.expr.look_ahead_char != ch) {
    Report_error(c, ecText, "Expression Syntax error");
    Abandon_expression(c);
    return false;
  }
  Next_char(c);
  Skip_blanks(c);
  return true;
}

bool Is_expression_name_char(char ch) { return Is_name_char(ch) || ch == '.' || ch == '#'; }

void Parse_identifier(Compiler& c) {
  std::string& token = c.scan.token;
  token.clear();
  while (Is_expression_name_char(c.expr.look_ahead_char)) {
    // Characters beyond the limit are dropped but still read, or the tail of a long name would be
    // taken for the next token.
    if (token.size() < Scanner::kMaxTokenLength) token += c.expr.look_ahead_char;
    Next_char(c);
  }
  Skip_blanks(c);
}

void Parse_number(Compiler& c) {
  char first = c.expr.look_ahead_char;
  if (!Is_digit(first) && first != '"' && first != '$' && first != '%' && first != '.') {
    Report_error(c, ecText, "Value Expected");
    Abandon_number(c);
    return;
  }
  std::string text;
  if (first == '"') {
    // Exactly one character between the quotes, taken in its original case.
    if (c.scan.line_pos + 1 >= c.scan.line_length ||
        Char_in_line(c, c.scan.line_text, c.scan.line_pos + 1) != '"') {
      Report_error(c, ecText, "A character constant is one character between double quotes");
      Abandon_number(c);
      return;
    }
    auto code = static_cast<unsigned char>(Char_in_line(c, c.scan.line_original, c.scan.line_pos));
    text = std::to_string(code);
    // Over the character and its closing quote: with the opening quote at 4, line_pos goes from 5
    // to 7, and Next_char loads what follows the constant.
    c.scan.line_pos += 2;
    Next_char(c);
  } else {
    while (Is_expression_name_char(c.expr.look_ahead_char)) {
      if (text.size() < Scanner::kMaxTokenLength) text += c.expr.look_ahead_char;
      Next_char(c);
    }
  }
  Skip_blanks(c);
  // A number written as a fraction without integer part (.5) is not resolved: it stays a
  // floating-point constant of its own text.
  c.operand.operand_type = stFloatConstant;
  c.operand.operand_text = text;
  if (!Runs_without_report(c, [&] { Resolve_operand(c, 0, text); })) {
    Abandon_number(c);
    return;
  }
  if (c.expr.unary_sign == '-' && c.operand.operand_type == stConstant &&
      !Check_negative_literal(c, static_cast<std::uint32_t>(c.operand.constant_value), text)) {
    Abandon_number(c);
    return;
  }
  c.operand.number_text = c.operand.operand_text;
}

void Abandon_expression(Compiler& c) {
  c.expr.expression_failed = 1;
  c.expr.look_ahead_char = '\0';
  c.scan.line_pos = c.scan.line_length + 1;
}
