/*
 * Reads operands of the source program into c.operand and decides whether they can stand as
 * register addresses, and evaluates integer expressions written for the assembler. A token is
 * taken from the scanner and resolved first; the sign and range checks then work on the c.operand
 * that step left behind, so they have no meaning before it. A constant is compared with the last
 * RAM address of the device, while a name is checked for a sign before it. Operands in assembler
 * text take a separate path through a small parser that leaves c.operand alone. The register
 * checks report their own error before they return false, so a caller has just to stop.
 */
#include "core/register_space.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

// The assembler computes in 32 bits: a value past them is not followed here.
constexpr std::int64_t kLargestValue = std::int64_t{0xFFFFFFFF};

// The value of a digit character, or 99 for any other character.
int Digit_value(char ch) {
  // The character classification functions are undefined for negative values, which a plain char
  // can hold, hence the cast. The result 99 is above every base used here, so a caller's test
  // against the base also rejects characters that are not digits.
  const auto u = static_cast<unsigned char>(ch);
  if (std::isdigit(u)) return ch - '0';
  if (std::isxdigit(u)) return std::toupper(u) - 'A' + 10;
  return 99;
}

// A recursive-descent reading of the assembler's integer expressions, with its operator
// precedence: & | ^ (one level, from left to right) below the shifts below + - below
// * / % below the unary operators. Any text it does not know ends the reading without a value.
class AssemblerExpression {
 public:
  // The text is held as a view, so the string behind it must outlive this object.
  explicit AssemblerExpression(std::string_view text) : text_(text) {}

  // Good for one call, since the position is never reset. The whole text must be used up: "3 4"
  // reads 3, then finds text left over and gives nothing.
  std::optional<std::int64_t> Value() {
    const auto value = Bitwise();
    Skip_blanks();
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  using Result = std::optional<std::int64_t>;

  void Skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Takes `op` when it comes next, but not the '&' of "&&" nor the '|' of "||".
  bool Take(std::string_view op) {
    Skip_blanks();
    // A failed match leaves the operator in place, so callers can try one operator after another
    // at the same position.
    if (text_.substr(pos_, op.size()) != op) return false;
    const std::size_t after = pos_ + op.size();
    // With "&&" the operator loop stops in front of it, and the text left over makes Value give
    // nothing instead of a bitwise result.
    if ((op == "&" || op == "|") && after < text_.size() && text_[after] == op[0]) return false;
    pos_ = after;
    return true;
  }
  // Applied after +, -, * and <<, so 4294967295 + 1 gives no value instead of wrapping to 0. The
  // range is symmetric: -4294967295 is still accepted.
  static Result Checked(std::int64_t value) {
    if (value > kLargestValue || value < -kLargestValue) return std::nullopt;
    return value;
  }

  // & | ^: one level, from left to right.
  Result Bitwise() {
    // With the three operators on one level, 6 | 1 & 2 is (6 | 1) & 2, which is 2; C precedence
    // would give 6.
    Result value = Shift();
    while (value) {
      // Take consumes what it matches, so each operator is tried just when the one before it was
      // not found, and the flags remember which one was taken.
      const bool both = Take("&");
      const bool either = !both && Take("|");
      if (!both && !either && !Take("^")) break;
      const Result right = Shift();
      if (!right) return std::nullopt;
      value = both ? *value & *right : either ? *value | *right : *value ^ *right;
    }
    return value;
  }
  Result Shift() {
    // The operands are sums, so 1 + 2 << 3 is 3 << 3, which is 24.
    Result value = Sum();
    while (value) {
      const bool left = Take("<<");
      if (!left && !Take(">>")) break;
      const Result count = Sum();
      // A count outside 0 to 31 ends the reading, as shifting by a negative or too large count is
      // undefined in C++.
      if (!count || *count < 0 || *count > 31) return std::nullopt;
      // The left shift is done as a multiplication, so a negative value scales as well: -3 << 2 is
      // -12.
      value = left ? Checked(*value * (std::int64_t{1} << *count)) : Result(*value >> *count);
    }
    return value;
  }
  Result Sum() {
    Result value = Product();
    while (value) {
      const bool plus = Take("+");
      if (!plus && !Take("-")) break;
      const Result right = Product();
      // The running value is the left operand of the next round, so 10 - 3 - 2 is 5. An empty
      // result also ends the loop.
      value = right ? Checked(plus ? *value + *right : *value - *right) : std::nullopt;
    }
    return value;
  }
  Result Product() {
    Result value = Unary();
    while (value) {
      const bool times = Take("*");
      const bool divide = !times && Take("/");
      if (!times && !divide && !Take("%")) break;
      const Result right = Unary();
      // A zero on the right of / or % gives no value; for * it is an ordinary operand.
      if (!right || (!times && *right == 0)) return std::nullopt;
      // Division truncates toward zero and the remainder takes the sign of the left operand: -7 /
      // 2 is -3 and -7 % 2 is -1.
      value = times ? Checked(*value * *right) : divide ? Result(*value / *right) : Result(*value % *right);
    }
    return value;
  }
  // Calls itself for the operand, so signs may be stacked and the innermost applies first: -~5 is
  // -(-6), which is 6. The complement is taken on the signed 64-bit value, so ~0 is -1 and not
  // 4294967295.
  Result Unary() {
    if (Take("-")) {
      const Result value = Unary();
      return value ? Result(-*value) : std::nullopt;
    }
    if (Take("+")) return Unary();
    if (Take("~")) {
      const Result value = Unary();
      return value ? Result(~*value) : std::nullopt;
    }
    return Primary();
  }
  Result Primary() {
    Skip_blanks();
    if (Take("(")) {
      // Parentheses restart at the lowest level. If the inner reading failed, the result is empty
      // whether or not a ')' follows.
      const Result value = Bitwise();
      if (!Take(")")) return std::nullopt;
      return value;
    }
    return Number();
  }
  // 0x1F, H'1F' (D, B, O), .31, and a run of letters and digits that begins with a digit
  // (Assembler_number_digits).
  Result Number() {
    const std::size_t start = pos_;
    auto run_end = [&](std::size_t from) {
      while (from < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[from])) || text_[from] == '_')) {
        ++from;
      }
      return from;
    };
    if (start >= text_.size()) return std::nullopt;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[start])));
    // The quote is what separates B'101' from a name starting with B; without it a letter falls
    // through to the digit test below and gives no value.
    const bool radix_form = start + 1 < text_.size() && text_[start + 1] == '\'';
    if (radix_form && std::string_view("HDBO").find(first) != std::string_view::npos) {
      const std::size_t close = text_.find('\'', start + 2);
      if (close == std::string_view::npos) return std::nullopt;
      pos_ = close + 1;
      const int base = first == 'H' ? 16 : first == 'D' ? 10 : first == 'B' ? 2 : 8;
      // For H'1F' at position 0 the closing quote is at 4, so two characters from position 2 are
      // read in base 16, giving 31.
      return Digits_value(text_.substr(start + 2, close - start - 2), base);
    }
    if (first == '.') {
      pos_ = run_end(start + 1);
      return Digits_value(text_.substr(start + 1, pos_ - start - 1), 10);
    }
    // A hexadecimal number with an H suffix must therefore begin with a digit: 0FFH is 255, while
    // FFH is taken for a name and has no value.
    if (!std::isdigit(static_cast<unsigned char>(first))) return std::nullopt;
    pos_ = run_end(start);
    const auto number = Assembler_number_digits(text_.substr(start, pos_ - start));
    return number ? Digits_value(number->first, number->second) : std::nullopt;
  }

  std::string_view text_;
  // Never passes text_.size(); substr in Take relies on this, as it throws for a start beyond the
  // end.
  std::size_t pos_ = 0;
};

// The register of an operand written for the assembler: the text before the first ','
// outside parentheses (a destination or a bit number follows it).
std::string_view Register_part(std::string_view text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    // In "(0x20+1),3" the result is "(0x20+1)". Testing for depth <= 0 lets a comma still split
    // the text after an unmatched ')'.
    if (text[i] == ',' && depth <= 0) return text.substr(0, i);
  }
  return text;
}

// The operand just resolved as it was written, from its first character past the blanks
// (its sign, when it has one).
std::string_view Written_text(const Operand& op) {
  // The result is a view into operand_written and is valid until that string changes.
  const std::string_view written = op.operand_written;
  const std::size_t first = written.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : written.substr(first);
}

}  // namespace

std::optional<std::int64_t> Digits_value(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char ch : digits) {
    const int digit = Digit_value(ch);
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Checked after each digit, so a long run of digits is refused long before the 64-bit value
    // could overflow. Leading zeros do no harm.
    if (value > kLargestValue) return std::nullopt;
  }
  return value;
}

// Splits a number into its digits and their base without computing it; the digits are a view into
// the argument. A suffix decides the base, so 101B gives "101" in base 2 and 17Q gives "17" in
// base 8.
std::optional<std::pair<std::string_view, int>> Assembler_number_digits(std::string_view run) {
  const auto all_of = [](std::string_view digits, std::string_view set) {
    // An empty set of digits does not count, so a suffix letter alone is no number.
    return !digits.empty() && digits.find_first_not_of(set) == std::string_view::npos;
  };
  constexpr std::string_view kDecimal = "0123456789";
  constexpr std::string_view kHex = "0123456789abcdefABCDEF";
  if (all_of(run, kDecimal)) return std::pair(run, 10);
  // Must come before the suffix test: the last letter of 0x1B is a hexadecimal digit, not the
  // binary suffix.
  if (run.size() > 2 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X')) {
    if (all_of(run.substr(2), kHex)) return std::pair(run.substr(2), 16);
    return std::nullopt;
  }
  if (run.empty()) return std::nullopt;
  const std::string_view body = run.substr(0, run.size() - 1);
  switch (std::toupper(static_cast<unsigned char>(run.back()))) {
    case 'H': return all_of(body, kHex) ? std::optional(std::pair(body, 16)) : std::nullopt;
    case 'B': return all_of(body, "01") ? std::optional(std::pair(body, 2)) : std::nullopt;
    case 'O':
    case 'Q': return all_of(body, "01234567") ? std::optional(std::pair(body, 8)) : std::nullopt;
    case 'D': return all_of(body, kDecimal) ? std::optional(std::pair(body, 10)) : std::nullopt;
    default: return std::nullopt;
  }
}

std::int64_t Last_ram_address(const Compiler& c) {
  // A last register given for the device takes precedence; otherwise the address is worked out
  // from the banks.
  if (c.device.last_register > 0) return c.device.last_register;
  const std::int64_t bank_size = c.device.core_type == 12 ? 32 : c.device.core_type == 18 ? 256 : 128;
  // One is added to actual_banks before multiplying, so a value of 3 with banks of 128 gives 4 *
  // 128 - 1 = 511.
  return (static_cast<std::int64_t>(c.device.actual_banks) + 1) * bank_size - 1;
}

// The text in shown goes into the message in place of the address, so a caller can name the
// operand as the source wrote it.
bool Register_address_fits(Compiler& c, std::int64_t address, const std::string& shown) {
  const std::int64_t last = Last_ram_address(c);
  if (address >= 0 && address <= last) return true;
  Report_error(c, ecText, "Register address " + shown + " is outside the RAM of the " + c.device.device_name +
                              " (0 to " + std::to_string(last) + ")");
  return false;
}

bool Register_operand_fits(Compiler& c) {
  const auto& op = c.operand;
  // "--40", "-~K": an address takes one sign at most.
  const std::string_view signed_text = Written_text(op);
  // The length test comes first so that the second character may be read.
  if (signed_text.size() > 1 && (signed_text[0] == '-' || signed_text[0] == '~') &&
      (signed_text[1] == '-' || signed_text[1] == '~')) {
    Report_not_supported(c, "more than one sign before a register address ('" + std::string(signed_text) + "')");
    return false;
  }
  // A negative constant, such as -40, fails here because addresses start at 0.
  return Register_address_fits(c, op.constant_value, Constant_shown(c));
}

bool Register_name_unsigned(Compiler& c) {
  const auto& op = c.operand;
  // Constants pass with their sign, which is already part of constant_value and is judged by the
  // range check.
  if (op.operand_type == stConstant) return true;
  const std::string_view written = Written_text(op);
  if (written.empty() || (written[0] != '-' && written[0] != '~')) return true;
  Report_not_supported(c, std::string("a '") + written[0] + "' before the register " + std::string(written.substr(1)));
  return false;
}

bool Register_operand_ok(Compiler& c) {
  return c.operand.operand_type == stConstant ? Register_operand_fits(c) : Register_name_unsigned(c);
}

bool Value_name_unsigned(Compiler& c) {
  // A float constant is let through first because a sign belongs to its value, as in -1.5.
  return c.operand.operand_type == stFloatConstant || Register_name_unsigned(c);
}

bool Sign_stands_alone(Compiler& c) {
  const std::string& token = c.scan.token;
  // Any other character makes this an ordinary operand such as -40. True from this function means
  // that an error was reported, the opposite of the checks above.
  if (token.empty() || token.find_first_not_of("-~") != std::string::npos) return false;
  // What follows the sign: "(K)" in "-(K)", "+40" in "-+40".
  const std::string rest = Written_operand_at(c, c.scan.line_pos);
  if (rest.empty()) {
    Report_error_code(c, ecSyntax);
  } else {
    // Extra signs in the token are moved to the quoted rest: "--" followed by "(K)" is reported as
    // '-' before '-(K)'.
    Report_not_supported(c, "a '" + token.substr(0, 1) + "' before '" + token.substr(1) + rest + "'");
  }
  return true;
}

// False means that the error has been reported: a syntax error for an empty token, or whatever
// Sign_stands_alone found.
bool Read_operand_token(Compiler& c) {
  Read_operand(c);
  if (c.scan.token.empty()) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  return !Sign_stands_alone(c);
}

// False means that no constant expression was taken here, and this function reports nothing
// itself, so the caller can go on to the ordinary operand reader.
bool Read_constant_expression_value(Compiler& c) {
  // An operand begins with a name, a number or '(', after one sign at most: "--40" and "-+40"
  // are left to the operand reader, which names them.
  std::int32_t start = c.scan.line_pos;
  while (Is_blank_char(Char_at(c.scan.line_text, start))) ++start;
  const std::string& line = c.scan.line_text;
  const bool sign = Char_at(line, start) == '-' || Char_at(line, start) == '~';
  const char ch = Char_at(line, sign ? start + 1 : start);
  const bool parenthesised = !sign && ch == '(';   // "-(K)" is refused as written
  if (!Is_name_start_char(ch) && !Is_number_start_char(ch) && !parenthesised) return false;
  const std::int32_t terms = Count_expression_terms(c);
  // A single term is left to the operand reader unless it is in parentheses: 40 returns false,
  // while (40) is evaluated.
  if ((terms <= 1 && !parenthesised) || c.expr.constant_expression != 1) return false;
  const std::int64_t value = Evaluate_constant_expression(c);
  if (c.scan.line_pos > 0) c.scan.line_pos -= 1;   // the evaluator reads one character ahead
  auto& op = c.operand;
  // A failed evaluation still returns true, with type -1. The caller must look at the type before
  // using the value.
  op.operand_type = c.expr.expression_failed ? -1 : stConstant;
  op.operand_bit = 0;
  op.constant_value = value;
  op.operand_text = Constant_value_text(value);
  // Named as the number it is: "100 - 140" is -40.
  op.operand_written = std::to_string(value);
  // Taken after the position was moved back, or the token would include the character the
  // evaluator read ahead.
  c.scan.token = Written_span(c, start, c.scan.line_pos);
  return true;
}

bool Read_single_value(Compiler& c) {
  if (!Read_operand_token(c)) return false;
  // Copied so that the text handed to Resolve_operand by reference is not a part of the c it works
  // on.
  const std::string token = c.scan.token;
  // The sign check runs just when resolving raised no report, so a failed operand is not reported
  // a second time.
  return Runs_without_report(c, [&] { Resolve_operand(c, 1, token); }) && Value_name_unsigned(c);
}

std::string Written_operand_text(const Compiler& c) { return std::string(Written_text(c.operand)); }

// Goes by the value and not by the first character: ~40 is -41 and counts as negative, while -~40
// is 41 and does not.
bool Operand_written_negative(const Compiler& c) {
  return c.operand.operand_type == stConstant && c.operand.constant_value < 0;
}

std::string Constant_shown(const Compiler& c) {
  const std::string_view written = Written_text(c.operand);
  const bool signed_form = !written.empty() && (written[0] == '-' || written[0] == '~');
  // A negative value written with a sign is shown as in the source, such as -K. A constant K
  // declared as -40 has no sign where it is used, so the number -40 is shown instead.
  if (c.operand.constant_value < 0 && signed_form) return std::string(written);
  return std::to_string(c.operand.constant_value);
}

bool Assembler_register_fits(Compiler& c, const std::string& text) {
  const std::optional<std::int64_t> address = Assembler_constant_value(std::string(Register_part(text)));
  // Text without a value, such as a register name, passes unchecked. For "0x20,W" the part before
  // the comma gives 32, which is compared with the RAM range.
  return !address || Register_address_fits(c, *address, std::to_string(*address));
}

std::optional<std::int64_t> Assembler_constant_value(const std::string& text) {
  return AssemblerExpression(text).Value();
}
