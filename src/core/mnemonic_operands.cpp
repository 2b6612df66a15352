// Operands of the PIC instructions written as statements: immediate values, file registers
// and bits, read and checked here, or taken as written for the assembler in parentheses.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "core/directives.h"
#include "core/mnemonic_operands.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

// Moves the scan position onto the end of the current statement.
void Skip_to_statement_end(Compiler& c) {
  auto& s = c.scan;
  while (s.line_pos < s.line_length && !Is_statement_end_char(Char_at(s.line_text, s.line_pos))) {
    ++s.line_pos;
  }
}

// ---------------------------------------------------------------------------------
// Numbers in an operand that goes to the assembler as written

bool Is_hex_digit(char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; }
bool Is_letter_or_digit(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }
// A name of the assembler's text: a label, an equate, a macro's local ('@', '#', '?' and '.'
// belong to names there, and '$' inside one).
bool Is_asm_name_start(char ch) { return Is_name_start_char(ch) || ch == '@' || ch == '#' || ch == '?' || ch == '.'; }
bool Is_asm_name_char(char ch) { return Is_asm_name_start(ch) || Is_letter_or_digit(ch) || ch == '$'; }

// The names that stand for themselves after the register of a parenthesised operand, as in
// the plain forms: the destinations W and F, and the STATUS flags as a bit.
bool Is_destination_or_flag(const std::string& word) {
  return word == "W" || word == "F" || word == "C" || word == "Z" || word == "DC" || word == "OV";
}

// The decimal value of a named constant that the program declares (SYMBOL, CON ...), as the
// assembler is to read it: a value declared negative, which the table holds in 32 bits, as
// the negative number in parentheses. Nothing for any other name: a variable, a label, or a
// name of the device's include file that the program does not declare (STATUS, RP0, C), which
// the assembler resolves.
std::optional<std::string> Program_constant_text(Compiler& c, const std::string& word) {
  const std::optional<Operand> found = Look_up_variable(c, word);
  if (!found || found->operand_type != stConstant) return std::nullopt;
  const std::string& text = found->operand_text;
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return std::nullopt;
  const auto value = static_cast<std::int32_t>(Named_constant_value(text));   // a constant's 32 bits
  if (value < 0) return "(" + std::to_string(value) + ")";
  return std::to_string(static_cast<std::uint32_t>(value));
}

// An operand in parentheses goes to the assembler as written, except for the dialect's own
// number forms that the assembler cannot read, which are given as their decimal values: $1F,
// 0B101, %101 where a value stands (after a value '%' is the assembler's remainder) and a
// character "A"; and a program's named constant, which is given as its value, since the
// assembler would read a one-letter name as its own (C, the carry bit) or not at all. A
// number that neither the dialect nor the assembler reads is refused at the line; false
// after the report.
bool Assembler_operand_numbers(Compiler& c, std::string& text) {
  std::string out;
  bool value_next = true;   // a value, not an operator, stands next
  int depth = 0;            // parentheses open
  bool past_register = false;   // a ',' outside the parentheses has been passed
  std::size_t i = 0;
  auto run_end = [&](std::size_t from, bool (*belongs)(char)) {
    while (from < text.size() && belongs(text[from])) ++from;
    return from;
  };
  auto refuse = [&](std::size_t from, std::size_t to) {
    Report_error(c, ecText, "Invalid number '" + text.substr(from, to - from) + "' in an assembler operand");
    return false;
  };
  while (i < text.size()) {
    const char ch = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (Is_blank_char(ch)) {
      out += ch;
      ++i;
    } else if (ch == '"') {   // one character between double quotes is its code
      const std::size_t close = text.find('"', i + 1);
      const std::size_t end = close == std::string::npos ? text.size() : close + 1;
      if (close == i + 2 && next != '\\') {
        out += std::to_string(static_cast<int>(static_cast<signed char>(next)));
      } else {
        out.append(text, i, end - i);
      }
      i = end;
      value_next = false;
    } else if ((ch == '$' && Is_hex_digit(next)) || (ch == '%' && value_next && Is_letter_or_digit(next))) {
      const std::size_t end = run_end(i + 1, Is_letter_or_digit);
      if (!value_next) {   // "1$20": neither reads a number straight after a value
        Report_error(c, ecText, "Operator missing before '" + text.substr(i, end - i) + "' in an assembler operand");
        return false;
      }
      const auto value = Digits_value(std::string_view(text).substr(i + 1, end - i - 1), ch == '$' ? 16 : 2);
      if (!value) return refuse(i, end);
      out += std::to_string(*value);
      i = end;
      value_next = false;
    } else if (ch >= '0' && ch <= '9') {
      const std::size_t end = run_end(i, Is_letter_or_digit);
      const std::string_view run = std::string_view(text).substr(i, end - i);
      const bool binary = run.size() > 2 && run[0] == '0' && (run[1] == 'b' || run[1] == 'B');
      const auto value = binary ? Digits_value(run.substr(2), 2) : std::nullopt;
      if (Assembler_number_digits(run)) {
        out.append(run);
      } else if (value) {
        out += std::to_string(*value);
      } else {
        return refuse(i, end);
      }
      i = end;
      value_next = false;
    } else if (Is_asm_name_start(ch)) {
      const std::size_t end = run_end(i, Is_asm_name_char);
      std::string word = text.substr(i, end - i);
      for (char& w : word) w = static_cast<char>(std::toupper(static_cast<unsigned char>(w)));
      const auto constant =
          past_register && Is_destination_or_flag(word) ? std::nullopt : Program_constant_text(c, word);
      if (constant) {
        out += *constant;
      } else {
        out.append(text, i, end - i);
      }
      i = end;
      value_next = word == "HIGH" || word == "LOW" || word == "UPPER";   // operators that take a value
    } else {   // '$' (the current address), ')' after a value, or an operator
      if (ch == '(') ++depth;
      if (ch == ')') --depth;
      if (ch == ',' && depth <= 0) past_register = true;
      out += ch;
      ++i;
      value_next = ch != '$' && ch != ')';
    }
  }
  text = out;
  return true;
}

// ---------------------------------------------------------------------------------
// The ranges of literals and bit numbers

// An instruction's literal is one byte, written signed or not.
constexpr std::int64_t kLowestLiteral = -128;
constexpr std::int64_t kHighestLiteral = 255;
constexpr std::int64_t kHighestBit = 7;

std::string Trimmed(const std::string& text) {
  const auto [first, last] = Text_span(text);
  return text.substr(first, last - first);
}

// An operand as a refusal shows it: as written, and the value it stands for where that
// reads otherwise ("K = 9", "(KV) = 300").
std::string Shown_with_value(const std::string& written, std::int64_t value) {
  const std::string number = std::to_string(value);
  return written == number || written == "(" + number + ")" ? written : written + " = " + number;
}

// False, after an error at the line, when the literal does not fit the instruction's byte: the
// assembler would keep its low bits without a word.
bool Literal_fits(Compiler& c, const std::string& written, std::int64_t value) {
  if (value >= kLowestLiteral && value <= kHighestLiteral) return true;
  Report_error(c, ecText, c.labels.command_word + " literal " + Shown_with_value(written, value) + " is outside " +
                              std::to_string(kLowestLiteral) + " to " + std::to_string(kHighestLiteral));
  return false;
}

// False, after an error at the line, when the bit number is none of a byte's; `shown` as
// Shown_with_value gives it.
bool Bit_number_fits(Compiler& c, const std::string& shown, std::int64_t value) {
  if (value >= 0 && value <= kHighestBit) return true;
  Report_error(c, ecText, c.labels.command_word + " bit number " + shown + " is outside 0 to " +
                              std::to_string(kHighestBit));
  return false;
}

// The immediate operand just read, checked as a literal: its value as the assembler computes
// it, where the operand is numbers only (HIGH and LOW give a byte; a verbatim operand with a
// name is the assembler's to resolve).
bool Immediate_literal_fits(Compiler& c, const ImmediateOperand& operand) {
  if (operand.verbatim) {
    if (!operand.readable) return false;
    const std::optional<std::int64_t> value = Assembler_constant_value(c.scan.token);
    return !value || Literal_fits(c, operand.written, *value);
  }
  if (!operand.prefix.empty()) return true;
  return Literal_fits(c, operand.written, operand.sign == '-' ? -operand.value : operand.value);
}

// The text after the first ',' outside parentheses, or "" when there is none.
std::string After_first_comma(const std::string& text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (text[i] == ',' && depth <= 0) return text.substr(i + 1);
  }
  return "";
}

// The bit of a bit form in parentheses ("(CNT), 9"), as the assembler reads it, where it is
// numbers only; `written` is the operand before its numbers were given as values.
bool Verbatim_bit_fits(Compiler& c, const std::string& written, const std::string& text) {
  const std::optional<std::int64_t> value = Assembler_constant_value(After_first_comma(text));
  return !value || Bit_number_fits(c, Shown_with_value(Trimmed(After_first_comma(written)), *value), *value);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Mnemonic operands

std::string Token_as_written(const Compiler& c) {
  // The token's last place up to the scan position (a quoted character leaves the position
  // past its closing quote).
  const auto& s = c.scan;
  const auto end = std::min(static_cast<std::size_t>(std::max(s.line_pos, 0)), s.line_text.size());
  const std::size_t at = s.token.empty() ? std::string::npos : s.line_text.rfind(s.token, end);
  if (at == std::string::npos || at + s.token.size() > s.line_original.size()) return s.token;
  return s.line_original.substr(at, s.token.size());
}

ImmediateOperand Read_immediate_operand(Compiler& c) {
  auto& s = c.scan;
  ImmediateOperand operand;
  char ch = Peek_nonblank_char(c);
  if (ch == '(') {
    Read_rest_of_statement(c);
    operand.verbatim = true;
    operand.written = Trimmed(s.token);
    operand.readable = Assembler_operand_numbers(c, s.token);
    return operand;
  }
  const std::int32_t start = s.line_pos;
  if (ch == '-' || ch == '+') {
    operand.sign = ch;
    ++s.line_pos;
  }
  Peek_operand(c);
  if (s.token == "HIGH" || s.token == "LOW") {
    Read_word(c);
    operand.prefix = s.token + " ";
  }
  operand.value = Evaluate_constant_expression(c, false);
  if (s.line_pos > 0) s.line_pos -= 1;   // the evaluator reads one character ahead
  // The range of a constant is that of the number with its sign: -~4294967294 is 4294967295.
  const std::int64_t meant = operand.sign == '-' ? -operand.value : operand.value;
  if (c.expr.expression_failed == 0 && !Constant_fits_32(meant)) Report_number_too_large(c, std::to_string(meant));
  Skip_to_statement_end(c);
  const auto length = static_cast<std::size_t>(std::max(s.line_pos - start, 0));
  operand.written = s.line_original.substr(static_cast<std::size_t>(start), length);
  operand.written = Trimmed(operand.written);
  if (operand.prefix.empty()) {
    // The number the sign and the value stand for: a constant declared -1 is -1, and so is
    // -K with K = 1; -0 is 0.
    s.token = std::to_string(operand.sign == '-' ? -operand.value : operand.value);
  } else {
    // HIGH and LOW take a byte of the value's 32 bits.
    s.token = (operand.sign != 0 ? std::string(1, operand.sign) : "") + operand.prefix +
              std::to_string(static_cast<std::uint32_t>(operand.value));
  }
  return operand;
}

bool Immediate_register_fits(Compiler& c, const ImmediateOperand& operand) {
  if (operand.verbatim) return operand.readable && Assembler_register_fits(c, c.scan.token);
  std::int64_t address = operand.value;
  if (operand.prefix == "HIGH ") address = (address >> 8) & 255;
  if (operand.prefix == "LOW ") address &= 255;
  if (operand.sign == '-') address = -address;
  // Shown with its sign and HIGH or LOW ("+600", "-32" for -B, "LOW 200"), the value as the
  // number it is (4294967295, -1 for a constant declared -1); one negative with a '-' before it
  // as written.
  std::string shown = (operand.sign != 0 ? std::string(1, operand.sign) : "") + operand.prefix + std::to_string(operand.value);
  if (operand.prefix.empty() && operand.value < 0 && operand.sign == '-') shown = operand.written;
  return Register_address_fits(c, address, shown);
}

namespace {

// The bit of a bit form, after its register and comma: a number, a STATUS flag name, a
// named constant, or a bit name of the device's include file.
bool Read_bit_text(Compiler& c, std::string& bit) {
  auto& s = c.scan;
  Read_word(c);
  bit = s.token;
  if (bit.empty()) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  const std::string written = Token_as_written(c);
  if (bit == "C" || bit == "Z" || bit == "DC" || bit == "OV") return true;
  const std::size_t first = std::min(bit.find_first_not_of("-~"), bit.size());
  const std::string unsigned_part = bit.substr(first);
  if (unsigned_part.empty()) return true;
  if (!Is_number_start_char(unsigned_part[0])) {
    // A name the program does not declare (a bit name of the include file) is the
    // assembler's, and so is a variable's name with a sign before it.
    const auto named = Look_up_variable(c, unsigned_part);
    if (!named) return true;
    if (named->operand_type != stConstant) {
      if (first > 0) return true;
      Report_error(c, ecText, "Cannot assign a variable as a BIT");
      return false;
    }
  }
  // A number or a named constant, with or without a sign: the value it stands for.
  if (!Runs_without_report(c, [&] { Resolve_operand(c, 1, bit); })) return false;
  const std::int64_t value = c.operand.constant_value;
  if (!Bit_number_fits(c, Shown_with_value(written, value), value)) return false;
  bit = std::to_string(value);
  return true;
}

}  // namespace

bool Compile_mnemonic_operand(Compiler& c, std::uint8_t kind) {
  auto& s = c.scan;
  auto& op = c.operand;
  if (kind == 0) return Immediate_literal_fits(c, Read_immediate_operand(c));
  if (Peek_nonblank_char(c) == '(') {   // the assembler reads it as written
    Read_rest_of_statement(c);
    const std::string written = s.token;
    return Assembler_operand_numbers(c, s.token) && Assembler_register_fits(c, s.token) &&
           (kind != 2 || Verbatim_bit_fits(c, written, s.token));
  }
  if (!Read_operand_token(c)) return false;
  const std::string name = s.token;
  Resolve_operand(c, 1, name);
  if (!Register_name_unsigned(c)) return false;
  std::string reg;
  switch (op.operand_type) {
    case stFloat:
      Report_error(c, ecText, "FLOAT type variables are not compatible with ASM mnemonics");
      return false;
    case stBit:
      if (kind == 1) {
        Report_error(c, ecText, "BIT type variables are not compatible with this mnemonic");
        return false;
      }
      s.token = op.operand_text + "," + std::to_string(op.operand_bit);
      return true;
    case stByteArray:
    case stWordArray:
      Report_warning(c, wkAtLine, "ARRAYS are not fully compatible with this mnemonic");
      s.token = name;
      if (kind == 1) return true;   // a ',' after an array stays for the destination
      break;
    case stConstant:   // a register given by its address
      if (!Register_operand_fits(c)) return false;
      reg = std::to_string(op.constant_value);
      break;
    case stByte:
    case stWord:
      reg = op.operand_text;
      break;
    default:   // a label, a DWORD ...: the name as written
      reg = name;
      break;
  }
  if (!reg.empty()) s.token = reg;
  c.labels.mnemonic_operand_text = s.token;
  if (kind == 1) {
    if (Peek_nonblank_char(c) == ',') ++s.line_pos;
    return true;
  }
  // Kind 2: the register, a comma and the bit.
  if (!Expect_comma(c)) return false;
  std::string bit;
  if (!Read_bit_text(c, bit)) return false;
  s.token = c.labels.mnemonic_operand_text + "," + bit;
  return true;
}
