// The assignment statement: destination = source, where the source is a function keyword,
// an expression of two or more terms, or a single operand with an optional unary '-' or
// '~'. A head word followed by VAR or CON is a declaration instead.
#include "commands/commands.h"
#include "core/declarations.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

// The destination of the statement.
struct Destination {
  std::string name;
  std::int32_t type = 0;
  std::uint8_t bit = 0;
};

// The source operand of the single-operand form.
struct Source {
  std::string text;
  std::int32_t type = 0;
  std::uint8_t bit = 0;
};

// Applies the sign to the destination in place, after a function keyword wrote it.
void Sign_destination_in_place(Compiler& c, char sign, const Destination& d) {
  if (sign != '-' && sign != '~') return;
  const bool negate = sign == '-';
  switch (d.type) {
    case stByte:
      negate ? Integer_negate_BT_to_BT(c, d.name, d.name) : Integer_complement_BT_to_BT(c, d.name, d.name);
      return;
    case stWord:
      negate ? Integer_negate_WD_to_WD(c, d.name, d.name) : Integer_complement_WD_to_WD(c, d.name, d.name);
      return;
    case stDword:
      negate ? Integer_negate_DW_to_DW(c, d.name, d.name) : Integer_complement_DW_to_DW(c, d.name, d.name);
      return;
    case stBit:
      negate ? Integer_negate_BI_to_BI(c, d.name, d.bit, d.name, d.bit)
             : Integer_complement_BI_to_BI(c, d.name, d.bit, d.name, d.bit);
      return;
    case stFloat:
      negate ? Integer_negate_FL_to_FL(c, d.name, d.name) : Report_error_code(c, ecSyntax);
      return;
    default:
      return;
  }
}

void Unsupported(Compiler& c) { Report_error(c, ecText, "Unrecognised, or Unsupported Expression type"); }

}  // namespace

void Assign_constant(Compiler& c, std::int64_t value, std::int32_t type, const std::string& d, std::uint8_t bit) {
  const SignedMagnitude k = Sign_and_magnitude(' ', value);
  const auto m = static_cast<std::int64_t>(k.magnitude);
  const bool negative = k.sign == '-';
  switch (type) {
    case stByte:
      if (negative) return Integer_negate_NM_to_BT(c, m, d);
      Warn_constant_overflow(c, value, stByte);
      return Load_constant_to_byte(c, std::to_string(m), d);
    case stWord:
      if (negative) return Integer_negate_NM_to_WD(c, m, d);
      Warn_constant_overflow(c, value, stWord);
      return Load_constant_to_word(c, std::to_string(m), d);
    case stDword:
      return negative ? Integer_negate_NM_to_DW(c, m, d) : Load_constant_to_dword(c, std::to_string(m), d);
    case stBit:
      // The truth of the byte the value gives: -2 sets the bit as 254 does.
      return Load_constant_to_bit(c, std::to_string(static_cast<std::uint32_t>(value)), d, bit);
    case stWreg:
      return Load_constant_to_w(c, std::to_string(static_cast<std::uint32_t>(value) & 255u));
    default:
      return Unsupported(c);
  }
}

namespace {

// d := s, -s or ~s for a BYTE destination.
void Assign_to_byte(Compiler& c, char sign, const Source& s, const Destination& d) {
  const bool neg = sign == '-', com = sign == '~';
  switch (s.type) {
    case stByte:
      neg ? Integer_negate_BT_to_BT(c, s.text, d.name)
          : com ? Integer_complement_BT_to_BT(c, s.text, d.name) : Copy_byte(c, s.text, d.name);
      return;
    case stWord:
      neg ? Integer_negate_WD_to_BT(c, s.text, d.name)
          : com ? Integer_complement_WD_to_BT(c, s.text, d.name) : Copy_word_to_byte(c, s.text, d.name);
      return;
    case stDword:
      neg ? Integer_negate_DW_to_BT(c, s.text, d.name)
          : com ? Integer_complement_DW_to_BT(c, s.text, d.name) : Copy_dword_to_byte(c, s.text, d.name);
      return;
    case stBit:
      neg ? Integer_negate_BI_to_BT(c, s.text, s.bit, d.name)
          : com ? Integer_complement_BI_to_BT(c, s.text, s.bit, d.name) : Copy_bit_to_byte(c, s.text, s.bit, d.name);
      return;
    default:
      return Unsupported(c);
  }
}

void Assign_to_word(Compiler& c, char sign, const Source& s, const Destination& d) {
  const bool neg = sign == '-', com = sign == '~';
  switch (s.type) {
    case stByte:
      neg ? Integer_negate_BT_to_WD(c, s.text, d.name)
          : com ? Integer_complement_BT_to_WD(c, s.text, d.name) : Copy_byte_to_word(c, s.text, d.name);
      return;
    case stWord:
      neg ? Integer_negate_WD_to_WD(c, s.text, d.name)
          : com ? Integer_complement_WD_to_WD(c, s.text, d.name) : Copy_word(c, s.text, d.name);
      return;
    case stDword:
      neg ? Integer_negate_DW_to_WD(c, s.text, d.name)
          : com ? Integer_complement_DW_to_WD(c, s.text, d.name) : Copy_dword_to_word(c, s.text, d.name);
      return;
    case stBit:
      neg ? Integer_negate_BI_to_WD(c, s.text, s.bit, d.name)
          : com ? Integer_complement_BI_to_WD(c, s.text, s.bit, d.name) : Copy_bit_to_word(c, s.text, s.bit, d.name);
      return;
    default:
      return Unsupported(c);
  }
}

void Assign_to_dword(Compiler& c, char sign, const Source& s, const Destination& d) {
  const bool neg = sign == '-', com = sign == '~';
  switch (s.type) {
    case stByte:
      neg ? Integer_negate_BT_to_DW(c, s.text, d.name)
          : com ? Integer_complement_BT_to_DW(c, s.text, d.name) : Copy_byte_to_dword(c, s.text, d.name);
      return;
    case stWord:
      neg ? Integer_negate_WD_to_DW(c, s.text, d.name)
          : com ? Integer_complement_WD_to_DW(c, s.text, d.name) : Copy_word_to_dword(c, s.text, d.name);
      return;
    case stDword:
      neg ? Integer_negate_DW_to_DW(c, s.text, d.name)
          : com ? Integer_complement_DW_to_DW(c, s.text, d.name) : Copy_dword(c, s.text, d.name);
      return;
    case stBit:
      neg ? Integer_negate_BI_to_DW(c, s.text, s.bit, d.name)
          : com ? Integer_complement_BI_to_DW(c, s.text, s.bit, d.name) : Copy_bit_to_dword(c, s.text, s.bit, d.name);
      return;
    default:
      return Unsupported(c);
  }
}

void Assign_to_bit(Compiler& c, char sign, const Source& s, const Destination& d) {
  const bool neg = sign == '-', com = sign == '~';
  switch (s.type) {
    case stByte:
      neg ? Integer_negate_BT_to_BI(c, s.text, d.name, d.bit)
          : com ? Integer_complement_BT_to_BI(c, s.text, d.name, d.bit) : Copy_byte_to_bit(c, s.text, d.name, d.bit);
      return;
    case stWord:
      neg ? Integer_negate_WD_to_BI(c, s.text, d.name, d.bit)
          : com ? Integer_complement_WD_to_BI(c, s.text, d.name, d.bit) : Copy_word_to_bit(c, s.text, d.name, d.bit);
      return;
    case stDword:
      neg ? Integer_negate_DW_to_BI(c, s.text, d.name, d.bit)
          : com ? Integer_complement_DW_to_BI(c, s.text, d.name, d.bit) : Copy_dword_to_bit(c, s.text, d.name, d.bit);
      return;
    case stBit:
      neg ? Integer_negate_BI_to_BI(c, s.text, s.bit, d.name, d.bit)
          : com ? Integer_complement_BI_to_BI(c, s.text, s.bit, d.name, d.bit)
                : Copy_bit_to_bit(c, s.text, s.bit, d.name, d.bit);
      return;
    default:
      return Unsupported(c);
  }
}

// A label's address, negated or complemented in place when a sign stands before it.
void Assign_label(Compiler& c, char sign, const Source& s, const Destination& d) {
  switch (d.type) {
    case stByte: Load_label_address_to_byte(c, s.text, d.name); break;
    case stWord: Load_label_address_to_word(c, s.text, d.name); break;
    case stDword: Load_label_address_to_dword(c, s.text, d.name); break;
    case stBit: Load_label_address_to_bit(c, s.text, d.name, d.bit); break;
    default: return Unsupported(c);
  }
  Sign_destination_in_place(c, sign, d);
}

// The single-operand form.
void Assign_operand(Compiler& c, char sign, const Destination& d) {
  Read_operand(c);
  const std::string token = c.scan.token;
  if (token.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  // A named constant is the number it stands for, one declared negative with its '-'.
  const char written_sign = sign;
  if (!Runs_without_report(c, [&] { sign = Resolve_operand_after_sign(c, 1, sign, token); })) return;
  const Source s{c.operand.operand_text, c.operand.operand_type, static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF)};
  // A constant is its integer with the sign written before it joined.
  const std::int64_t value =
      s.type == stConstant ? Signed_constant_value(written_sign, c.operand.constant_value) : 0;
  if (value < 0 && !Check_negative_literal(c, static_cast<std::uint32_t>(-value), token)) return;
  if (s.type == stConstant && d.type != stFloat) {
    Assign_constant(c, value, d.type, d.name, d.bit);
    Peek_nonblank_char(c);
    return;
  }
  if (s.type == stByteArray || s.type == stWordArray) {
    Report_not_supported(c, "An ARRAY element as the value of an assignment");
    return;
  }
  if (s.type == stFloat || d.type == stFloat) {
    if (sign == '~') {
      Report_error_code(c, ecSyntax);
      return;
    }
    Report_not_supported(c, "Assignment of FLOAT values");
    return;
  }
  if (s.type == stLabel) {
    Assign_label(c, sign, s, d);
  } else if (d.type == stByte) {
    Assign_to_byte(c, sign, s, d);
  } else if (d.type == stWord) {
    Assign_to_word(c, sign, s, d);
  } else if (d.type == stDword) {
    Assign_to_dword(c, sign, s, d);
  } else if (d.type == stBit) {
    Assign_to_bit(c, sign, s, d);
  } else {
    Unsupported(c);
  }
  Peek_nonblank_char(c);
}

// The source begins with '(' and a function keyword: B = (RANDOM).
bool Function_keyword_in_parentheses(Compiler& c) {
  const std::string& line = c.scan.line_text;
  std::int32_t at = c.scan.line_pos;
  while (Is_blank_char(Char_at(line, at))) ++at;
  if (Char_at(line, at) != '(') return false;
  while (Char_at(line, at) == '(' || Is_blank_char(Char_at(line, at))) ++at;
  std::int32_t end = at;
  while (Is_name_char(Char_at(line, end))) ++end;
  if (end == at) return false;
  const std::string word = line.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at));
  return Lookup_keyword(c, word) != tkNone && c.scan.token_class == tcFunction;
}

}  // namespace

void Warn_constant_overflow(Compiler& c, std::int64_t value, std::int32_t type) {
  if (type == stByte && value > 255) Report_warning(c, wkAtLine, "Value will overflow a BYTE size variable");
  if (type == stWord && value > 65535) Report_warning(c, wkAtLine, "Value will overflow a WORD size variable");
}

void Compile_let(Compiler& c) {
  std::string head = c.labels.command_word;
  if (Is_reserved_word(c, head)) {
    Report_error(c, ecProtectedKeyword, head);
    return;
  }
  Peek_operand(c);
  if (c.scan.token == "VAR" || c.scan.token == "CON") {
    const std::string word = c.scan.token;
    Compile_var_con_declaration(c, head, word);
    return;
  }
  Emit_line_marker(c);
  if (!Runs_without_report(c, [&] { Resolve_operand(c, 1, head); })) return;
  if (c.operand.operand_type == stLabel) {
    Report_error_code(c, ecSyntax);
    return;
  }
  const Destination d{c.operand.operand_text, c.operand.operand_type & 0xFF,
                      static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF)};
  if (d.type == stByteArray || d.type == stWordArray) {
    Report_not_supported(c, "Assignment to an ARRAY element");
    return;
  }
  if (d.type == stConstant) {
    Report_error(c, ecText, "Cannot assign a Variable to a Numeric constant");
    return;
  }
  if (Peek_nonblank_char(c) != '=') {
    Report_error(c, ecText, "Assignment operator '=' missing");
    return;
  }
  c.scan.line_pos += 1;
  char sign = Peek_nonblank_char(c);
  if (sign == '-' || sign == '~') {
    c.scan.line_pos += 1;
  } else {
    sign = ' ';
  }
  Peek_operand(c);
  const std::string source_word = c.scan.token;
  if (Is_reserved_word(c, source_word)) {
    Report_error(c, ecProtectedKeyword, source_word);
    return;
  }
  const std::int32_t terms = Count_expression_terms(c);
  if (Lookup_keyword(c, source_word) >= 0 && (terms <= 1 || c.expr.lone_function == 1)) {
    // A function keyword alone writes its value straight into the destination.
    if (Compile_function_keyword(c, source_word, d.type, d.name, d.bit) == 1) {
      Sign_destination_in_place(c, sign, d);
      // What follows the function's arguments was not compiled (INKEY + 1): refused.
      Check_end_of_command(c);
    } else {
      // A keyword that gives no value here (LOW ...): nothing may be compiled silently.
      Report_not_supported(c, source_word + " as a value");
    }
    return;
  }
  // A function keyword in parentheses that the pre-scan does not count as a term (RANDOM,
  // LOW ...) is named by the expression compiler as not supported there.
  if (terms > 1 || Function_keyword_in_parentheses(c)) {
    if (sign != ' ') c.scan.line_pos -= 1;
    Compile_expression_to(c, d.type, d.name, d.bit);
    Peek_nonblank_char(c);
    return;
  }
  Assign_operand(c, sign, d);
}
