// Inline assembly: '@' lines, ASM ... ENDASM blocks, PIC instructions written as
// statements, the '#' assembler directives, #ENABLE, REM, INCLUDE and REMARKS.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

#include "core/directives.h"
#include "core/driver.h"
#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/source.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"
#include "flow/flow.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// The longest text of an #ERROR directive.
constexpr std::size_t kMaxErrorDirectiveText = 199;

// The position in raw_line_text of the character at `pos` of line_text: the two differ
// by the leading blanks that the scanned line has lost.
std::size_t Raw_position(const Compiler& c, std::int32_t pos) {
  return Text_span(c.scan.raw_line_text).first + static_cast<std::size_t>(std::max(pos, 0));
}

// The code of the first control character of an assembler line that the assembler cannot
// read, or -1. A tab is a blank anywhere. A form feed (a page break) may stand before or
// after the line's text, where it is dropped from the copy, and inside its comment: after
// the first ';' outside a quoted text ("..." or '...', in which a backslash takes the
// next character along), where the assembler takes it too.
std::int32_t Asm_line_control_code(const std::string& raw) {
  const auto [first, last] = Text_span(raw);
  char quote = 0;
  bool escaped = false;
  bool comment = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char ch = raw[i];
    const bool in_text = i >= first && i < last;
    if (Is_control_char(ch) && !(ch == '\f' && (!in_text || comment))) return static_cast<unsigned char>(ch);
    if (!in_text || comment) continue;
    if (quote == 0) {
      if (ch == '"' || ch == '\'') quote = ch;
      comment = ch == ';';
    } else if (escaped) {
      escaped = false;
    } else if (ch == '\\') {
      escaped = true;
    } else if (ch == quote) {
      quote = 0;
    }
  }
  return -1;
}

// The position in a scanned line of the '@' that begins one of its statements (the first
// of the line, one after a label's ':' or after a ':' between statements), or npos. A
// comment (' or ;) or REM ends the search; quoted text is no statement.
std::size_t Inline_asm_statement_at(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && Is_blank_char(text[i])) ++i;
    if (i < text.size() && text[i] == '@') return i;
    if (text.compare(i, 3, "REM") == 0 && !Is_name_char(Char_at(text, static_cast<std::int32_t>(i) + 3))) break;
    bool quoted = false;
    while (i < text.size() && (quoted || text[i] != ':')) {
      if (!quoted && (text[i] == '\'' || text[i] == ';')) return std::string::npos;
      if (text[i] == '"') quoted = !quoted;
      ++i;
    }
    if (i >= text.size()) break;
    ++i;   // the ':'
    if (i < text.size() && text[i] == '-') ++i;   // a label's "NAME:-"
  }
  return std::string::npos;
}

// An assembler line as it is copied: the form feeds before and after its text dropped, so
// that what stands in the first column stays there.
std::string Without_edge_page_breaks(const std::string& raw) {
  const auto [first, last] = Text_span(raw);
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\f' || (i >= first && i < last)) text += raw[i];
  }
  return text;
}

// The skip instructions: after one, the emitter must not insert a bank selection.
constexpr std::string_view kSkipMnemonics[] = {"BTFSC", "BTFSS", "DECFSZ", "INCFSZ", "SKPC",
                                               "SKPNC", "SKPZ",  "SKPNZ",  "SKPDC",  "SKPNDC"};

bool Is_skip_mnemonic(std::string_view word) {
  return std::find(std::begin(kSkipMnemonics), std::end(kSkipMnemonics), word) != std::end(kSkipMnemonics);
}

// Whether an inline assembler line holds a skip instruction: the word after the label
// (a line that begins in column 0 begins with one) or after the indentation.
bool Is_skip_text(const std::string& text) {
  std::size_t i = 0;
  if (!text.empty() && !Is_blank_or_control_char(text[0])) {
    while (i < text.size() && !Is_blank_or_control_char(text[i]) && text[i] != ':' && text[i] != ';') ++i;
    if (i < text.size() && text[i] == ':') ++i;
  }
  while (i < text.size() && Is_blank_or_control_char(text[i])) ++i;
  std::string word;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    ++i;
  }
  return (i == text.size() || Is_blank_or_control_char(text[i])) && Is_skip_mnemonic(word);
}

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
  const auto value = static_cast<std::int32_t>(Decimal_text_value(text));   // a constant's 32 bits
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
// Mnemonic operands

// An immediate operand as read: verbatim, or its sign, HIGH or LOW and value.
struct ImmediateOperand {
  bool verbatim = false;
  bool readable = true;   // false after a report on a number in a verbatim operand
  char sign = 0;       // '-', '+' or none
  std::string prefix;  // "HIGH " or "LOW "
  std::uint32_t value = 0;
  std::string written;   // as written, from its sign to the statement's end
};

// Kind 0: an immediate value. "(text)" is taken verbatim; otherwise a sign, HIGH or LOW
// and a constant expression evaluated here (a variable's name gives its RAM address).
// The operand's text is left in the token.
ImmediateOperand Read_immediate_operand(Compiler& c) {
  auto& s = c.scan;
  ImmediateOperand operand;
  char ch = Peek_nonblank_char(c);
  if (ch == '(') {
    Read_rest_of_statement(c);
    operand.verbatim = true;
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
  operand.value = Evaluate_constant_expression(c);
  if (s.line_pos > 0) s.line_pos -= 1;   // the evaluator reads one character ahead
  Skip_to_statement_end(c);
  const auto length = static_cast<std::size_t>(std::max(s.line_pos - start, 0));
  operand.written = s.line_text.substr(static_cast<std::size_t>(start), length);
  while (!operand.written.empty() && Is_blank_char(operand.written.back())) operand.written.pop_back();
  s.token = (operand.sign != 0 ? std::string(1, operand.sign) : "") + operand.prefix + std::to_string(operand.value);
  return operand;
}

// An immediate operand taken as a register's address, as the assembler computes it (HIGH
// and LOW take a byte of the value, a '-' negates it); the token holds its text.
bool Immediate_register_fits(Compiler& c, const ImmediateOperand& operand) {
  if (operand.verbatim) return operand.readable && Assembler_register_fits(c, c.scan.token);
  std::int64_t address = operand.value;
  if (operand.prefix == "HIGH ") address = (address >> 8) & 255;
  if (operand.prefix == "LOW ") address &= 255;
  std::string shown = c.scan.token;
  if (operand.prefix.empty() && operand.value > 0x7FFFFFFFu) {
    // A negative number in 32 bits (a constant declared as -1): shown as it was written, or as
    // the negative number the value is.
    shown = operand.sign == '-' ? operand.written
                                : std::to_string(static_cast<std::int64_t>(operand.value) - (std::int64_t{1} << 32));
  }
  if (operand.sign == '-') address = -address;
  return Register_address_fits(c, address, shown);
}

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
  if (Is_number_start_char(bit[0])) {
    Parse_number_literal(c, bit);
    bit = c.operand.number_low_text;
    return true;
  }
  if (bit == "C" || bit == "Z" || bit == "DC" || bit == "OV") return true;
  if (Find_variable(c, 0, bit) == 1) {
    if (c.operand.operand_type != stConstant) {
      Report_error(c, ecText, "Cannot assign a variable as a BIT");
      return false;
    }
    bit = c.operand.operand_text;
  }
  return true;
}

}  // namespace

bool Compile_mnemonic_operand(Compiler& c, std::uint8_t kind) {
  auto& s = c.scan;
  auto& op = c.operand;
  if (kind == 0) return Read_immediate_operand(c).readable;
  if (Peek_nonblank_char(c) == '(') {   // the assembler reads it as written
    Read_rest_of_statement(c);
    return Assembler_operand_numbers(c, s.token) && Assembler_register_fits(c, s.token);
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
      [[fallthrough]];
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

namespace {

// ---------------------------------------------------------------------------------
// Mnemonic statements

// The destination of a file-register form: W or 0 give ",W"; F, 1 or nothing give ",F".
// Only a destination is consumed, so a statement after ':' still compiles; anything else
// left in the statement is reported.
std::string Read_destination(Compiler& c) {
  auto& s = c.scan;
  char ch = Peek_nonblank_char(c);
  if (ch == ',') {
    ++s.line_pos;
    ch = Peek_nonblank_char(c);
  }
  std::string destination = ",F";
  const bool is_destination = ch == 'W' || ch == 'F' || ch == '0' || ch == '1';
  if (is_destination && s.line_pos < s.line_length && !Is_name_char(Char_at(s.line_text, s.line_pos + 1))) {
    if (ch == 'W' || ch == '0') destination = ",W";
    ++s.line_pos;
  }
  Check_end_of_command(c);
  return destination;
}

// A parenthesised register operand taken verbatim may end in its destination: "(X+1), W".
std::string Split_verbatim_destination(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && Is_blank_char(text[end - 1])) --end;
  if (end < 2) return "";
  const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(text[end - 1])));
  if (d != 'W' && d != 'F' && d != '0' && d != '1') return "";
  std::size_t comma = end - 1;
  while (comma > 0 && Is_blank_char(text[comma - 1])) --comma;
  if (comma == 0 || text[comma - 1] != ',') return "";
  text.resize(comma - 1);
  return d == 'W' || d == '0' ? ",W" : ",F";
}

struct MnemonicRow;
using MnemonicCompiler = void (*)(Compiler&, const MnemonicRow&);

// One mnemonic statement: its word, how it is compiled, and the texts or emitter it uses.
struct MnemonicRow {
  std::string_view word;
  MnemonicCompiler compile;
  std::string_view text = "";    // line prefix, or the whole line
  std::string_view text2 = "";   // second part: suffix or second line
  void (*literal)(Compiler&, const std::string&) = nullptr;
  void (*plain)(Compiler&) = nullptr;
  bool refused_on_12bit = false;
};

void Register_with_destination(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  const bool verbatim = Peek_nonblank_char(c) == '(';
  if (!Compile_mnemonic_operand(c, 1)) return;
  std::string operand = c.scan.token;
  std::string destination = verbatim ? Split_verbatim_destination(operand) : "";
  if (destination.empty()) destination = Read_destination(c);
  Emit_instruction(c, std::string(row.text) + operand + destination, Is_skip_mnemonic(row.word));
}

// A register form without destination: prefix, operand, fixed suffix.
void Register_only(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (!Compile_mnemonic_operand(c, 1)) return;
  Emit_instruction(c, std::string(row.text) + c.scan.token + std::string(row.text2), false);
}

void Set_register(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  Report_warning(c, wkAtLine, std::string(row.word) + " is a two part mnemonic");
  if (!Compile_mnemonic_operand(c, 1)) return;
  Emit_instruction(c, "\tClrf " + c.scan.token, false);
  Emit_instruction(c, "\tDecf " + c.scan.token + ",F", false);
}

void Bit_form(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (!Compile_mnemonic_operand(c, 2)) return;
  Emit_instruction(c, std::string(row.text) + c.scan.token, Is_skip_mnemonic(row.word));
}

void Literal_form(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (row.refused_on_12bit && Is_12bit(c)) {
    Report_error(c, ecNot12Bit, std::string(row.word));
    return;
  }
  if (!Compile_mnemonic_operand(c, 0)) return;
  row.literal(c, c.scan.token);
}

// MOVWF takes its register as a value: a variable's name gives its RAM address. The
// address must lie in the device's RAM, however it is written.
void Move_w_to_register(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  const ImmediateOperand operand = Read_immediate_operand(c);
  if (!Immediate_register_fits(c, operand)) return;
  Emit_instruction(c, "\tMovwf " + c.scan.token, false);
}

void Plain_form(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  if (row.refused_on_12bit && Is_12bit(c)) {
    Report_error(c, ecNot12Bit, std::string(row.word));
    return;
  }
  row.plain(c);
}

// A form written as one fixed line (RET, CLRC, SKPZ ...).
void Fixed_line(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  Emit_instruction(c, std::string(row.text), Is_skip_mnemonic(row.word));
}

// RET: a plain return. The 12-bit core has no Return instruction (the assembler knows the
// word for a few of its devices only); Retlw 0 is what it stands for there.
void Return_form(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Emit_instruction(c, Is_12bit(c) ? "\tRetlw 0" : "\tReturn", false);
}

void Refused_16bit(Compiler& c, const MnemonicRow& row) { Report_error(c, ecOnly16Bit, std::string(row.word)); }

// Reads the label or port operand of TRIS, BRA, LGOTO and LJUMP; empty is a syntax error.
bool Read_target(Compiler& c) {
  Read_operand(c);
  if (!c.scan.token.empty()) return true;
  Report_error_code(c, ecSyntax);
  return false;
}

// The value of a number in one of the assembler's suffix forms (6h, 1Fh, 110b, 6o, 6q, 6d),
// which the dialect's number reader does not take; nothing for any other text, the dialect's
// own forms (decimal, 0x1F, 0b101) included.
std::optional<std::int64_t> Assembler_suffix_number(std::string_view run) {
  if (run.empty() || !std::isdigit(static_cast<unsigned char>(run[0]))) return std::nullopt;
  const char second = run.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(run[1]))) : '\0';
  if (run[0] == '0' && (second == 'X' || second == 'B')) return std::nullopt;
  if (run.find_first_not_of("0123456789") == std::string_view::npos) return std::nullopt;
  const auto number = Assembler_number_digits(run);
  return number ? Digits_value(number->first, number->second) : std::nullopt;
}

// TRIS takes a port by name or by its register's address: a number in any of the dialect's
// forms or the assembler's suffix forms, or a named constant, goes to the assembler as its
// decimal value. A sign before a register's name is refused; '~' before a number stays for
// the assembler, as written.
void Tris_form(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  if (!Read_target(c) || Sign_stands_alone(c)) return;
  std::string port = c.scan.token;
  const bool minus = port[0] == '-';
  if (const auto suffixed = Assembler_suffix_number(std::string_view(port).substr(minus ? 1 : 0))) {
    const std::int64_t address = minus ? -*suffixed : *suffixed;
    if (Register_address_fits(c, address, minus ? port : std::to_string(address))) {
      Emit_tris(c, std::to_string(address));
    }
    return;
  }
  const bool inverted_number = port[0] == '~' && port.size() > 1 && Is_number_start_char(port[1]);
  const auto named = Look_up_variable(c, port);
  const bool resolved = Is_number_start_char(port[0]) || port[0] == '-' || (port[0] == '~' && !inverted_number) ||
                        (named && named->operand_type == stConstant);
  if (resolved) {
    if (!Runs_without_report(c, [&] { Resolve_operand(c, 1, port); })) return;
    if (!Register_operand_ok(c)) return;
    if (c.operand.operand_type == stConstant) port = c.operand.operand_text;
  }
  Emit_tris(c, port);
}

// BRA: a plain goto, no line marker, no bank reset, no page handling.
void Branch_always(Compiler& c, const MnemonicRow&) {
  if (Read_target(c)) Emit_instruction(c, "\tGoto " + c.scan.token, false);
}

void Long_goto(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  if (Read_target(c)) Emit_jump(c, c.scan.token);
}

void Long_call(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  if (Read_target(c)) Emit_call(c, c.scan.token);
}

// BC, BNZ ...: a STATUS bit test and a plain goto to the label that follows.
void Two_part_branch(Compiler& c, const MnemonicRow& row) {
  Emit_line_marker(c);
  Report_warning(c, wkAtLine, std::string(row.word) + " is a two part mnemonic");
  Emit_instruction(c, std::string(row.text), true);
  Compile_goto_label_operand(c);
}

void Skip_next(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Emit_goto(c, "$ + 2");
}

void Jump_form(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Compile_goto_label_operand(c);
}

void Short_call(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Compile_call(c, 0);
}

// CLRWDT written in the source is always kept: the watchdog may be on by fuse alone.
void Clear_watchdog(Compiler& c, const MnemonicRow&) {
  Emit_line_marker(c);
  Emit_instruction(c, "\tClrwdt", false);
}

// The mnemonic words, in the order the dispatcher tests them.
const MnemonicRow kMnemonics[] = {
    {"ANDWF", Register_with_destination, "\tAndwf "},
    {"ANDLW", Literal_form, "", "", Emit_andlw},
    {"ADDWF", Register_with_destination, "\tAddwf "},
    {"ADDLW", Literal_form, "", "", Emit_addlw, nullptr, true},
    {"BCF", Bit_form, "\tBcf "},
    {"BSF", Bit_form, "\tBsf "},
    {"BTFSC", Bit_form, "\tBtfsc "},
    {"BTFSS", Bit_form, "\tBtfss "},
    {"CLRF", Register_only, "\tClrf "},
    {"CLRW", Plain_form, "", "", nullptr, Emit_clrw},
    {"CLRWDT", Clear_watchdog},
    {"COMF", Register_with_destination, "\tComf "},
    {"DECF", Register_with_destination, "\tDecf "},
    {"DECFSZ", Register_with_destination, "\tDecfsz "},
    {"INCF", Register_with_destination, "\tIncf "},
    {"INCFSZ", Register_with_destination, "\tIncfsz "},
    {"IORLW", Literal_form, "", "", Emit_iorlw},
    {"IORWF", Register_with_destination, "\tIorwf "},
    {"MOVLW", Literal_form, "", "", Emit_movlw},
    {"MOVF", Register_with_destination, "\tMovf "},
    {"MOVWF", Move_w_to_register},
    {"NOP", Plain_form, "", "", nullptr, Emit_nop},
    {"OPTION", Plain_form, "", "", nullptr, Emit_option},
    {"RETFIE", Plain_form, "", "", nullptr, Emit_retfie, true},
    {"RET", Return_form},
    {"RETLW", Literal_form, "", "", Emit_retlw},
    {"RLF", Register_with_destination, "\tRlf "},
    {"RRF", Register_with_destination, "\tRrf "},
    {"SUBLW", Literal_form, "", "", Emit_sublw, nullptr, true},
    {"SUBWF", Register_with_destination, "\tSubwf "},
    {"SWAPF", Register_with_destination, "\tSwapf "},
    {"TRIS", Tris_form},
    {"XORLW", Literal_form, "", "", Emit_xorlw},
    {"XORWF", Register_with_destination, "\tXorwf "},
    {"SETF", Set_register},
    {"RCALL", Refused_16bit},
    {"BRA", Branch_always},
    {"BN", Refused_16bit},
    {"BNN", Refused_16bit},
    {"BOV", Refused_16bit},
    {"BNOV", Refused_16bit},
    {"BTG", Refused_16bit},
    {"TSTFSZ", Refused_16bit},
    {"MULLW", Refused_16bit},
    {"LFSR", Refused_16bit},
    {"MULWF", Refused_16bit},
    {"MOVLB", Refused_16bit},
    {"CPFSEQ", Refused_16bit},
    {"CPFSLT", Refused_16bit},
    {"CPFSGT", Refused_16bit},
    {"INFSNZ", Refused_16bit},
    {"DCFSNZ", Refused_16bit},
    {"RLNCF", Refused_16bit},
    {"RRNCF", Refused_16bit},
    {"RLCF", Refused_16bit},
    {"RRCF", Refused_16bit},
    {"ADDWFC", Refused_16bit},
    {"SUBFWB", Refused_16bit},
    {"SUBWFB", Refused_16bit},
    {"MOVFF", Refused_16bit},
    {"TBLRD", Refused_16bit},
    {"TBLWT", Refused_16bit},
    {"DAW", Refused_16bit},
    {"RESET", Refused_16bit},
    {"PUSH", Refused_16bit},
    {"POP", Refused_16bit},
    {"MOVFW", Register_only, "\tMovf ", ",W"},
    {"TSTF", Register_only, "\tMovf ", ",F"},
    {"BC", Two_part_branch, "\tBtfsc 3,0"},
    {"BNC", Two_part_branch, "\tBtfss 3,0"},
    {"BZ", Two_part_branch, "\tBtfsc 3,2"},
    {"BNZ", Two_part_branch, "\tBtfss 3,2"},
    {"BDC", Two_part_branch, "\tBtfsc 3,1"},
    {"BNDC", Two_part_branch, "\tBtfss 3,1"},
    {"CLRC", Fixed_line, "\tBcf 3,0"},
    {"CLRDC", Fixed_line, "\tBcf 3,1"},
    {"CLRZ", Fixed_line, "\tBcf 3,2"},
    {"SETC", Fixed_line, "\tBsf 3,0"},
    {"SETDC", Fixed_line, "\tBsf 3,1"},
    {"SETZ", Fixed_line, "\tBsf 3,2"},
    {"SKIP", Skip_next},
    {"SKPC", Fixed_line, "\tBtfss 3,0"},
    {"SKPDC", Fixed_line, "\tBtfss 3,1"},
    {"SKPZ", Fixed_line, "\tBtfss 3,2"},
    {"SKPNC", Fixed_line, "\tBtfsc 3,0"},
    {"SKPNDC", Fixed_line, "\tBtfsc 3,1"},
    {"SKPNZ", Fixed_line, "\tBtfsc 3,2"},
    {"JUMP", Jump_form},
    {"SCALL", Short_call},
    {"LGOTO", Long_goto},
    {"LJUMP", Long_call},
};

// ---------------------------------------------------------------------------------
// '#' directives

// The text of a directive: the rest of the statement from its first non-blank character,
// in the letter case of the source. A double-quoted part is taken whole, so a quoted
// file name keeps its quotes and may hold ':' or ';'.
bool Read_directive_text(Compiler& c, std::string& text) {
  auto& s = c.scan;
  Peek_nonblank_char(c);
  text.clear();
  bool quoted = false;
  while (s.line_pos < s.line_length) {
    char ch = Char_at(s.line_original, s.line_pos);
    if (!quoted && Is_statement_end_char(ch)) break;
    if (ch == '"') quoted = !quoted;
    text += ch;
    ++s.line_pos;
  }
  if (!text.empty()) return true;
  Report_error_code(c, ecSyntax);
  return false;
}

void Emit_directive_with_text(Compiler& c, const std::string& prefix) {
  std::string text;
  if (Read_directive_text(c, text)) Emit_asm_line(c, prefix + text);
}

}  // namespace

void Compile_local_directive(Compiler& c) { Emit_directive_with_text(c, "\tLocal "); }
void Emit_include_directive(Compiler& c) { Emit_directive_with_text(c, "\t#Include "); }
// The code inside a conditional or a loop of the assembler's may be assembled never (or
// many times): it counts no words.
void Emit_if_directive(Compiler& c) {
  Emit_directive_with_text(c, "\tif ");
  Open_conditional(c);
}
void Emit_else_directive(Compiler& c) { Emit_asm_line(c, "\telse"); }
void Emit_endif_directive(Compiler& c) {
  Emit_asm_line(c, "\tendif");
  Close_conditional(c);
}
void Emit_define_directive(Compiler& c) { Emit_directive_with_text(c, "\t#define "); }
void Emit_undefine_directive(Compiler& c) { Emit_directive_with_text(c, "\t#undefine "); }
void Emit_ifdef_directive(Compiler& c) {
  Emit_directive_with_text(c, "\tifdef ");
  Open_conditional(c);
}
void Emit_ifndef_directive(Compiler& c) {
  Emit_directive_with_text(c, "\tifndef ");
  Open_conditional(c);
}
void Emit_while_directive(Compiler& c) {
  Emit_directive_with_text(c, "\twhile ");
  Open_conditional(c);
}
void Emit_endw_directive(Compiler& c) {
  Emit_asm_line(c, "\tendw");
  Close_conditional(c);
}

// #ERROR "text": the assembler reports the text, with the work-file line, where it
// assembles this place.
void Compile_error_directive(Compiler& c) {
  auto& s = c.scan;
  if (Peek_nonblank_char(c) != '"') {
    Report_error(c, ecText, "Missing quotes");
    return;
  }
  ++s.line_pos;
  std::string text;
  while (s.line_pos < s.line_length && Char_at(s.line_original, s.line_pos) != '"') {
    if (text.size() < kMaxErrorDirectiveText) text += Char_at(s.line_original, s.line_pos);
    ++s.line_pos;
  }
  if (Char_at(s.line_original, s.line_pos) == '"') ++s.line_pos;
  Emit_asm_line(c, "\tError \"Line[" + std::to_string(c.driver.line_index + 1) + "] " + text + "\"");
}

namespace {

// #ENABLE names and the library request flags they set.
struct EnableRow {
  std::string_view name;
  std::uint8_t TLibraryRequests::*flag;
};

const EnableRow kEnableNames[] = {
    {"NEGATE", &TLibraryRequests::need_n_gt},       {"LEFTSHIFT", &TLibraryRequests::need_l_sh},
    {"RIGHTSHIFT", &TLibraryRequests::need_r_sh},   {"MULTIPLY", &TLibraryRequests::need_m_py},
    {"DIVIDE", &TLibraryRequests::need_d_vd},       {"TOGGLE", &TLibraryRequests::need_t_gl},
    {"BUTTON", &TLibraryRequests::need_but_n},      {"RSINTO", &TLibraryRequests::need_rsin2},
    {"RSIN", &TLibraryRequests::need_rsin},         {"RSOUT", &TLibraryRequests::need_rsout},
    {"LCD_CLS", &TLibraryRequests::need_lcd_cls},   {"LCD_CURSOR", &TLibraryRequests::need_lcd_cur},
    {"OUTDEC", &TLibraryRequests::need_out_dec},    {"OUTBIN", &TLibraryRequests::need_out_bin},
    {"OUTHEX", &TLibraryRequests::need_out_hex},    {"PRINT", &TLibraryRequests::need_print},
    {"BUSOUT", &TLibraryRequests::need_busout},     {"BUSOUTB", &TLibraryRequests::need_busoutb},
    {"BUSIN", &TLibraryRequests::need_busin},       {"BUSINB", &TLibraryRequests::need_businb},
    {"BSTART", &TLibraryRequests::need_bus_strt},   {"ADIN", &TLibraryRequests::need_rd_ad},
    {"SLEEP", &TLibraryRequests::need_dl_s},        {"SNOOZE", &TLibraryRequests::need_sn_ze},
    {"DELAYMS", &TLibraryRequests::need_dl_ms},     {"DELAYUS", &TLibraryRequests::need_dl_us},
    {"POT", &TLibraryRequests::need_potn},          {"PWM", &TLibraryRequests::need_pwm},
    {"PULSIN", &TLibraryRequests::need_p_inn},      {"PULSOUT", &TLibraryRequests::need_p_outn},
    {"COUNTER", &TLibraryRequests::need_c_ntn},     {"KEYPAD", &TLibraryRequests::need_inkey},
    {"SOUND", &TLibraryRequests::need_noise},       {"EREAD", &TLibraryRequests::need_ee_rd},
    {"EWRITE", &TLibraryRequests::need_ee_wr},      {"READIT", &TLibraryRequests::need_read_dat},
    {"CONV_BIT", &TLibraryRequests::need_c_bt},     {"LOOKUPL", &TLibraryRequests::need_l_kl},
    {"FIN", &TLibraryRequests::need_i_nt},
};

}  // namespace

// #ENABLE name [, name ...]: writes the named routines into the library file even when no
// statement requests them. Unknown names are ignored.
void Compile_enable_directive(Compiler& c) {
  auto& s = c.scan;
  for (;;) {
    Read_word(c);
    for (const auto& row : kEnableNames) {
      if (s.token == row.name) c.requests.*row.flag = 1;
    }
    const char ch = Peek_nonblank_char(c);
    ++s.line_pos;
    if (ch == ',' && s.line_pos < s.line_length) continue;
    if (ch != ',' && !Is_statement_end_char(ch) && s.line_pos <= s.line_length) {
      Report_error_code(c, ecCommaMissing);
      return;
    }
    break;
  }
  s.line_pos -= 1;
}

namespace {

struct DirectiveRow {
  std::string_view word;
  void (*compile)(Compiler&);
};

// The '#' directives, in the order the dispatcher tests them.
const DirectiveRow kHashDirectives[] = {
    {"#ENABLE", Compile_enable_directive}, {"#LOCAL", Compile_local_directive},
    {"#ERROR", Compile_error_directive},   {"#INCLUDE", Emit_include_directive},
    {"#IF", Emit_if_directive},            {"#ELSE", Emit_else_directive},
    {"#ENDIF", Emit_endif_directive},      {"#DEFINE", Emit_define_directive},
    {"#UNDEFINE", Emit_undefine_directive}, {"#IFDEF", Emit_ifdef_directive},
    {"#IFNDEF", Emit_ifndef_directive},    {"#WHILE", Emit_while_directive},
    {"#ENDW", Emit_endw_directive},
};

}  // namespace

bool Compile_hash_directive(Compiler& c) {
  for (const auto& row : kHashDirectives) {
    if (c.labels.command_word == row.word) {
      row.compile(c);
      return true;
    }
  }
  return false;
}

bool Compile_mnemonic_statement(Compiler& c) {
  for (const auto& row : kMnemonics) {
    if (c.labels.command_word == row.word) {
      row.compile(c, row);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------
// '@' lines and ASM blocks

// The '@' line: the raw line with its '@' (and whatever stands before it) blanked, so the
// text keeps the source's letter case and indentation. The inline text takes the rest of
// the line.
void Emit_inline_asm_line(Compiler& c) {
  Note_outside_call(c);
  auto& s = c.scan;
  std::string text = s.raw_line_text;
  const std::size_t at = Raw_position(c, s.line_pos - 1);
  if (at < text.size() && text[at] == '@') {
    for (std::size_t i = 0; i <= at; ++i) {
      if (text[i] != '\t') text[i] = ' ';
    }
  }
  text = Without_edge_page_breaks(text);
  Emit_inline_text(c, text, Is_skip_text(text));
  s.line_pos = s.line_length;
}

std::int32_t Line_control_code(const Compiler& c) {
  const auto& s = c.scan;
  if (s.control_char_code != '\f') return s.control_char_code;
  const std::size_t at_text = Inline_asm_statement_at(s.line_text);
  if (at_text == std::string::npos) return s.control_char_code;
  // The statements before the '@' take a form feed before their text only; the inline text
  // is copied with what stands before it blanked, and takes one as an ASM block's line does.
  const std::string& raw = s.raw_line_text;
  const std::size_t first = Text_span(raw).first;
  const std::size_t at = Raw_position(c, static_cast<std::int32_t>(at_text));
  for (std::size_t i = 0; i < at && i < raw.size(); ++i) {
    if (Is_control_char(raw[i]) && !(raw[i] == '\f' && i < first)) return static_cast<unsigned char>(raw[i]);
  }
  std::string text = raw;
  for (std::size_t i = 0; i <= at && i < text.size(); ++i) {
    if (text[i] != '\t') text[i] = ' ';
  }
  return Asm_line_control_code(text);
}

// ASM ... ENDASM (bank tracking reset to 0 at both ends) or ASM- ... ENDASM- (tracking left
// alone): the lines between are copied as the source has them. The block's own first line
// is the current one; line_index is left on the ENDASM line (or the last line).
void Compile_asm_block(Compiler& c) {
  Note_outside_call(c);
  auto& s = c.scan;
  auto& d = c.driver;
  auto& src = c.source;
  const bool remarks = d.source_remarks_enabled == 1;
  // The line that opens the block, for the report of a block that its file ends.
  const std::int32_t open_line = src.current_line_number;
  const std::string open_file = src.current_file_name;
  const std::uint8_t open_file_number = src.current_file_number;
  bool first_line = true;
  bool ended = false;
  bool include_met = false;
  for (;;) {
    // The statement that opened the block: ASM or ASM-, wherever it stands on its line.
    const bool opening = first_line;
    const bool no_reset_open = opening && Char_at(s.line_text, s.line_pos) == '-';
    first_line = false;
    const bool usable = Fetch_source_line(c);
    // The block's own lines are copied as they stand: a control character in them that the
    // assembler cannot read is reported here (the opening line's by its statements already).
    if (!opening && !src.line_is_marker) {
      if (s.control_char_code >= 0) s.control_char_code = Asm_line_control_code(s.raw_line_text);
      Report_control_character_apart(c);
    }
    if (usable) {
      // The marker line at the end of an include file (or before a file included inside
      // the block): the block ends with its file, and the line loop still meets the marker.
      if (!opening && src.line_is_marker) {
        include_met = s.line_text.compare(0, 10, "FILE_REF S") == 0;
        break;
      }
      s.line_pos = 0;
      Read_word(c);
      const std::string word = opening ? (no_reset_open ? "ASM-" : "ASM") : s.token;
      if (word == "ASM") {
        if (remarks) Emit_asm_line(c, "; Start of Inline Code.");
        Reset_ram_bank0(c);
      } else if (word == "ASM-") {
        if (remarks) Emit_asm_line(c, "; Start of Inline Code. No Bank Reset.");
      } else if (word == "ENDASM") {
        Reset_ram_bank0(c);
        if (remarks) Emit_asm_line(c, "; End of Inline Code.");
        ended = true;
      } else if (word == "ENDASM-") {
        if (remarks) Emit_asm_line(c, "; End of Inline Code. No Bank Reset.");
        ended = true;
      } else {
        const std::string text = Without_edge_page_breaks(s.raw_line_text);
        Emit_inline_text(c, text, Is_skip_text(text));
      }
    }
    d.line_index += 1;
    if (ended || d.line_index >= d.line_limit || d.line_index >= d.line_count) break;
  }
  d.line_index -= 1;
  if (ended || d.cancel_requested) {
    s.line_pos = std::min(s.line_pos, s.line_length);
    return;
  }
  // No ENDASM before the end of the file: reported at the ASM line. The report also ends
  // the line last fetched, so that no statement of it runs again.
  src.current_line_number = open_line;
  src.current_file_name = open_file;
  src.current_file_number = open_file_number;
  Report_error(c, ecText, include_met ? "ENDASM missing: an INCLUDE file cannot be merged into an ASM block"
                                      : "ENDASM missing: the ASM block reaches the end of its file");
  s.line_pos = s.line_length;
}

// ---------------------------------------------------------------------------------
// REM, INCLUDE, REMARKS

// The rest of the line is the comment.
void Compile_rem(Compiler& c) { c.scan.line_pos = c.scan.line_length; }

namespace {

// True when the statements of the line from `pos` are a comment at most: empty statements
// between ':', then the line end, a ' or ; comment, or REM (a comment written right behind
// the head word makes the statement a comment, as the head word reader takes it).
bool Only_comment_follows(const std::string& text, std::size_t pos) {
  while (pos < text.size() && (Is_blank_char(text[pos]) || text[pos] == ':')) ++pos;
  if (pos >= text.size() || text[pos] == '\'' || text[pos] == ';') return true;
  std::size_t end = pos;
  while (end < text.size() && (Is_name_char(text[end]) || text[end] == '.' || text[end] == '#')) ++end;
  const char stop = end < text.size() ? text[end] : '\0';
  return text.compare(pos, end - pos, "REM") == 0 || (end > pos && (stop == '\'' || stop == ';'));
}

}  // namespace

// The INCLUDE file was merged into the work file when the source was loaded. The loader
// takes an INCLUDE only where it begins its line; anywhere else (after a label, ':', THEN
// or ELSE) its file was never merged, which is an error. The statement is the quoted
// name, read as the loader read it. The file's lines follow the INCLUDE line, so a
// statement after the name would compile ahead of them: INCLUDE stands alone on its line,
// and only a comment may follow it (also after ':', as in ": REM text").
void Compile_include_statement(Compiler& c) {
  auto& s = c.scan;
  if (c.labels.command_word_pos != 0 || !Is_include_line(c, c.driver.line_index)) {
    Report_error(c, ecText, "INCLUDE must begin its line");
    s.line_pos = s.line_length;
    return;
  }
  if (s.line_pos < s.line_length) ++s.line_pos;   // the character that ended the word
  while (Is_blank_char(Char_at(s.line_text, s.line_pos))) ++s.line_pos;
  const std::size_t close = Char_at(s.line_text, s.line_pos) == '"'
                                ? s.line_text.find('"', static_cast<std::size_t>(s.line_pos) + 1)
                                : std::string::npos;
  s.line_pos = close == std::string::npos ? s.line_length : static_cast<std::int32_t>(close) + 1;
  const std::int32_t after = s.line_pos;
  if (Peek_nonblank_char(c) == ':' && !Only_comment_follows(s.line_text, static_cast<std::size_t>(s.line_pos))) {
    Report_error(c, ecText, "INCLUDE must stand alone on its line");
    s.line_pos = s.line_length;
    return;
  }
  s.line_pos = after;   // the comment, if any, compiles as one
}

// REMARKS [=] word stops copying source lines into the assembly for the rest of the pass;
// REMARKS ON (TRUE, 1) starts it again.
void Compile_remarks(Compiler& c) {
  if (Peek_nonblank_char(c) == '=') ++c.scan.line_pos;
  Read_word(c);
  const std::string& word = c.scan.token;
  c.driver.source_remarks_enabled = word == "ON" || word == "TRUE" || word == "1" ? 1 : 0;
  Check_end_of_command(c);
}
