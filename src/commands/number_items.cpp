// The items of the text-output statements of 14-bit cores (RSOUT, SEROUT, and PRINT on an
// LCD) and the numeric items of RSIN and SERIN: DEC, HEX, BIN and their signed forms with
// an optional digit count, '@'/'#', REP, plain characters, and quoted strings. Each item
// loads the registers of a library routine and calls it; the routines send through the
// dispatcher ch@snd, whose channel the statement selected in BPFH before its first routed
// item, and receive through ch@rcv (RPFH). The 12-bit RSOUT and PRINT have their own
// decimal and character items, which differ only in the routines they call.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

// A constant expression with no sign before it ("(-40)", "100 - 140") read as one constant, the
// number it gives (Read_constant_expression_value). A sign before an expression applies to
// the whole of it, as before.
bool Unsigned_constant_expression(Compiler& c) {
  const char first = Peek_nonblank_char(c);
  return first != '-' && first != '~' && Read_constant_expression_value(c);
}

// The sign before an item's operand, read apart from it; ' ' for none. A constant expression
// read whole has none, and two signs before a name or number ("-~K") stay with the operand,
// which gives the one constant they mean.
char Item_sign(Compiler& c, bool constant) {
  if (constant) return ' ';
  const char first = Peek_nonblank_char(c);
  const std::string& line = c.scan.line_text;
  const std::int32_t pos = c.scan.line_pos;
  auto is_sign = [](char ch) { return ch == '-' || ch == '~'; };
  const char after = Char_at(line, pos + 2);
  if (is_sign(first) && is_sign(Char_at(line, pos + 1)) && (Is_name_start_char(after) || Is_number_start_char(after))) {
    return ' ';
  }
  return Skip_sign_prefix(c);
}

using R = TLibraryRequests;

// One output family: its word, word entry, request flags and largest digit count.
struct NumberFamily {
  const char* word;
  const char* routine;
  std::uint8_t TLibraryRequests::*word_flag;
  std::uint8_t TLibraryRequests::*byte_flag;
  std::int32_t limit;
  bool is_signed;
};

const NumberFamily kFamilies[] = {
    {"DEC", "out@dec", &R::need_out_dec, &R::need_out_decb, 5, false},
    {"HEX", "out@hex", &R::need_out_hex, &R::need_out_hexb, 4, false},
    {"BIN", "out@bin", &R::need_out_bin, &R::need_out_binb, 16, false},
    {"SDEC", "out@sdec", &R::need_out_sdec, &R::need_out_sdecb, 5, true},
    {"SHEX", "out@shex", &R::need_out_shex, &R::need_out_shexb, 4, true},
    {"SBIN", "out@sbin", &R::need_out_sbin, &R::need_out_sbinb, 16, true},
};

const NumberFamily* Find_family(const std::string& word) {
  for (const NumberFamily& f : kFamilies) {
    if (word == f.word) return &f;
  }
  return nullptr;
}

constexpr std::int32_t kAllDigits = 255;

void Declare(Compiler& c, std::initializer_list<const char*> names) {
  for (const char* name : names) Use_system_variable(c, name);
}

void Declare_output_set(Compiler& c, const NumberFamily& f) {
  if (std::string(f.routine).find("dec") != std::string::npos) {
    Declare(c, {"BPF", "GEN4", "GEN4H", "PP1", "PP1H", "PP2", "PP2H"});
  } else {
    Declare(c, {"BPF", "GEN4", "GEN4H", "PP2", "PP2H"});
  }
}

// The digit count written right after a modifier word of `letters` characters at the scan
// position (DEC3, HEX4, BIN16); 255 without one, -1 for a count that is no number.
// The scan position moves past the word and its count.
std::int32_t Read_modifier_count(Compiler& c, std::size_t letters) {
  Peek_nonblank_char(c);
  std::int32_t pos = c.scan.line_pos + static_cast<std::int32_t>(letters);
  const std::string& line = c.scan.line_text;
  c.scan.line_pos = pos;
  if (!Is_number_start_char(Char_at(line, pos))) return kAllDigits;
  std::int32_t count = 0;
  std::int32_t digits = 0;
  while (Char_at(line, pos) >= '0' && Char_at(line, pos) <= '9' && digits < 3) {
    count = count * 10 + (Char_at(line, pos) - '0');
    ++pos;
    ++digits;
  }
  c.scan.line_pos = pos;
  if (digits == 0 || Is_name_char(Char_at(line, pos))) return -1;
  // A count written 255 is a count past every family's limit, as 254 is, not "all digits".
  return count == kAllDigits ? kAllDigits + 1 : count;
}

// GEN4H := the digit count (cleared for all digits).
void Load_count(Compiler& c, std::int32_t count) {
  if (count == kAllDigits) {
    Emit_clrf(c, "GEN4H");
  } else {
    Load_constant_to_byte(c, std::to_string(count), "GEN4H");
  }
}

void Timeout_branch(Compiler& c, std::uint8_t timeout_flag, const std::string& timeout_label) {
  if (timeout_flag) Emit_bit_test_branch(c, 0, "STATUS", 0, timeout_label);
}

bool Is_function_word(Compiler& c, const std::string& word) {
  if (word.empty()) return false;
  return Lookup_keyword(c, word) >= 0 && c.scan.token_class == tcFunction;
}

// A function keyword that is the whole item at the scan position (INKEY, EREAD 5), compiled
// straight into the item's register; one that an operator follows (INKEY + 48) starts an
// expression.
bool Function_item(Compiler& c, const std::string& word) {
  if (!Is_function_word(c, word)) return false;
  Count_expression_terms(c);
  return !(c.expr.scan_has_function == 1 && c.expr.lone_function == 0);
}

// The load a leading sign chooses: `negate` for '-', `complement` for '~', else `plain`.
template <typename Load>
Load By_sign(char sign, Load negate, Load complement, Load plain) {
  return sign == '-' ? negate : sign == '~' ? complement : plain;
}

// d := a joined constant (Join_item_sign: its sign is ' ' or '-'), minus its magnitude or the
// magnitude's low 16 bits.
void Load_signed_constant_to_word(Compiler& c, const SignedMagnitude& joined, const std::string& d) {
  if (joined.sign == '-') {
    Integer_negate_NM_to_WD(c, static_cast<std::int64_t>(joined.magnitude), d);
  } else {
    Load_constant_to_word(c, std::to_string(joined.magnitude & 65535u), d);
  }
}

// A sign read apart (' ', '-' or '~') joined with the operand just resolved
// (Join_sign_to_constant): a constant gives the sign (' ' or '-') and the magnitude of the
// number they mean; any other operand keeps the sign.
SignedMagnitude Join_item_sign(Compiler& c, char sign) {
  const bool signed_item = sign == '-' || sign == '~';
  const std::int64_t meant = Signed_constant_value(signed_item ? sign : ' ', c.operand.constant_value);
  const char joined = Join_sign_to_constant(c, sign);   // one past 32 bits is reported and stands for 0
  if (c.operand.operand_type != stConstant) return {joined, 0};
  return Sign_and_magnitude(' ', Constant_fits_32(meant) ? meant : 0);
}

// W := the byte value of the current operand (a constant, BYTE, WORD's low byte or BIT),
// with the sign joined to it (Join_item_sign). False for other types.
bool Load_operand_byte_to_w(Compiler& c, const SignedMagnitude& joined) {
  const char sign = joined.sign;
  const std::string v = c.operand.operand_text;
  const auto bit = static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF);
  switch (c.operand.operand_type) {
    case stConstant:
      if (sign == '-') {
        Integer_negate_NM_to_WR(c, static_cast<std::int64_t>(joined.magnitude));
      } else {
        Load_constant_to_w(c, std::to_string(joined.magnitude & 255u));
      }
      return true;
    case stByte:
    case stWord:
      By_sign(sign, Integer_negate_BT_to_WR, Integer_complement_BT_to_WR, Load_byte_to_w)(c, v);
      return true;
    case stBit:
      By_sign(sign, Integer_negate_BI_to_WR, Integer_complement_BI_to_WR, Load_bit_to_w)(c, v, bit);
      return true;
    default:
      return false;
  }
}

void Refuse_item_type(Compiler& c) {
  Report_not_supported(c, c.labels.command_word + " items of this type (DWORD, FLOAT, arrays)");
}

// PP2:PP2H := the value, negated or complemented in place for a sign.
void Apply_word_sign(Compiler& c, char sign) {
  if (sign == '-') Integer_negate_WD_to_WD(c, "PP2", "PP2");
  if (sign == '~') Integer_complement_WD_to_WD(c, "PP2", "PP2");
}

// Reads the count of a modifier and compiles its item; 0 after a report.
std::uint8_t Compile_modifier(Compiler& c, const NumberFamily& f, std::uint8_t timeout_flag,
                              const std::string& timeout_label) {
  Declare_output_set(c, f);
  const std::int32_t count = Read_modifier_count(c, std::string(f.word).size());
  if (count != kAllDigits && (count < 1 || count > f.limit)) {
    Report_error(c, ecText, std::string("Invalid ") + f.word + " modifier");
    return 0;
  }
  return f.is_signed ? Emit_signed_number_output(c, f.routine, timeout_flag, timeout_label, count)
                     : Emit_number_output(c, f.routine, timeout_flag, timeout_label, count);
}

const NumberFamily& Family_of_routine(const std::string& routine) {
  for (const NumberFamily& f : kFamilies) {
    if (routine == f.routine) return f;
  }
  return kFamilies[0];
}

// One numeric item with the family's entries. Byte-size values (constants 0-255, BYTE and
// BIT variables) go through a byte entry; every other value through the word entry, also
// with a digit count, so that a count keeps the lowest digits of the whole value.
std::uint8_t Emit_numeric_item(Compiler& c, const NumberFamily& f, std::uint8_t timeout_flag,
                               const std::string& timeout_label, std::int32_t count) {
  const std::string routine = f.routine;
  Peek_operand(c);
  const std::string word = c.scan.token;
  if (!word.empty() && Is_reserved_word(c, word)) {
    Report_error(c, ecProtectedKeyword, word);
    return 0;
  }
  auto word_entry = [&] {
    c.requests.*(f.word_flag) = 1;
    Emit_call(c, routine);
  };
  if (Function_item(c, word)) {
    Load_count(c, count);
    const KeptRegisters kept = Keep_registers_for_value(c);
    const std::uint8_t known = Compile_function_keyword(c, word, stWord, "PP2", 0);
    Restore_kept_registers(c, kept);
    if (known == 0) return 0;
    word_entry();
    Timeout_branch(c, timeout_flag, timeout_label);
    return 1;
  }
  const bool constant = Unsigned_constant_expression(c);
  if (constant && c.expr.expression_failed) return 0;
  const char sign = Item_sign(c, constant);
  if (!constant && (Count_expression_terms(c) > 1 || Peek_nonblank_char(c) == '(')) {
    Load_count(c, count);
    const KeptRegisters kept = Keep_registers_for_value(c);
    Compile_expression_to(c, stWord, "PP2", 0);
    Apply_word_sign(c, sign);
    Restore_kept_registers(c, kept);
    word_entry();
    Timeout_branch(c, timeout_flag, timeout_label);
    return 1;
  }
  if (!constant && !Read_single_value(c)) return 0;
  const SignedMagnitude joined = Join_item_sign(c, sign);
  const std::int32_t type = c.operand.operand_type;
  const std::string v = c.operand.operand_text;
  if (type == stConstant && joined.magnitude > 65535) {
    Report_error(c, ecText, "Value too large");
    return 1;
  }
  const bool byte_size = (type == stConstant && joined.magnitude <= 255) || type == stByte || type == stBit;
  if (byte_size) {
    c.requests.*(f.word_flag) = 1;
    c.requests.*(f.byte_flag) = 1;
    std::string entry = routine + "b";
    if (count != kAllDigits) {
      Load_count(c, count);
      entry = routine + "c";
    }
    Load_operand_byte_to_w(c, joined);
    Emit_call(c, entry);
    Timeout_branch(c, timeout_flag, timeout_label);
    return 1;
  }
  if (type != stConstant && type != stWord && type != stLabel) {
    Refuse_item_type(c);
    return 0;
  }
  Load_count(c, count);
  if (type == stConstant) {
    Load_signed_constant_to_word(c, joined, "PP2");
  } else if (type == stWord) {
    By_sign(joined.sign, Integer_negate_WD_to_WD, Integer_complement_WD_to_WD, Copy_word)(c, v, "PP2");
  } else {
    Load_label_address_to_word(c, v, "PP2");
    Apply_word_sign(c, joined.sign);
  }
  word_entry();
  Timeout_branch(c, timeout_flag, timeout_label);
  return 1;
}

// The count of an input modifier and the store of its value; 0 after a report.
std::uint8_t Compile_input_modifier(Compiler& c, const char* word, const char* routine, std::int32_t limit,
                                    std::uint8_t timeout_flag, const std::string& timeout_label,
                                    std::uint8_t second_flag, const std::string& second_label) {
  // A count of 0, like none, accepts any number of digits.
  const std::int32_t count = Read_modifier_count(c, 3);
  if (count != kAllDigits && (count < 0 || count > limit)) {
    Report_error(c, ecText, std::string("Invalid ") + word + " modifier");
    return 0;
  }
  Load_count(c, count);
  return Emit_input_routine_call(c, routine, timeout_flag, timeout_label, second_flag, second_label);
}

std::string Character_literal(char ch) {
  if (ch == '\'') return "'\\''";
  if (ch >= ' ' && ch <= '~' && ch != '\\') return std::string("'") + ch + "'";
  return std::to_string(static_cast<unsigned char>(ch));
}

}  // namespace

std::uint8_t Compile_dec_modifier(Compiler& c, std::uint8_t flag, const std::string& label) {
  return Compile_modifier(c, kFamilies[0], flag, label);
}
std::uint8_t Compile_hex_modifier(Compiler& c, std::uint8_t flag, const std::string& label) {
  return Compile_modifier(c, kFamilies[1], flag, label);
}
std::uint8_t Compile_bin_modifier(Compiler& c, std::uint8_t flag, const std::string& label) {
  return Compile_modifier(c, kFamilies[2], flag, label);
}
std::uint8_t Compile_sdec_modifier(Compiler& c, std::uint8_t flag, const std::string& label) {
  return Compile_modifier(c, kFamilies[3], flag, label);
}
std::uint8_t Compile_shex_modifier(Compiler& c, std::uint8_t flag, const std::string& label) {
  return Compile_modifier(c, kFamilies[4], flag, label);
}
std::uint8_t Compile_sbin_modifier(Compiler& c, std::uint8_t flag, const std::string& label) {
  return Compile_modifier(c, kFamilies[5], flag, label);
}

std::uint8_t Compile_plain_dec_output(Compiler& c, std::uint8_t flag, const std::string& label) {
  Declare_output_set(c, kFamilies[0]);
  return Emit_number_output(c, "out@dec", flag, label, kAllDigits);
}

std::uint8_t Emit_number_output(Compiler& c, const std::string& routine, std::uint8_t flag, const std::string& label,
                                std::int32_t count) {
  return Emit_numeric_item(c, Family_of_routine(routine), flag, label, count);
}

std::uint8_t Emit_signed_number_output(Compiler& c, const std::string& routine, std::uint8_t flag,
                                       const std::string& label, std::int32_t count) {
  return Emit_numeric_item(c, Family_of_routine(routine), flag, label, count);
}

std::uint8_t Compile_rep_modifier(Compiler& c, std::uint8_t flag, const std::string& label) {
  Declare(c, {"GEN4", "GEN4H"});
  c.requests.need_rep = 1;
  Read_word(c);
  Peek_nonblank_char(c);
  // The character: an expression (compiled after the count), a quoted character, or one
  // operand.
  std::int32_t expression_start = -1;
  std::string constant_text;
  std::string variable;
  // The kept registers that the character's expression or the count can write.
  std::vector<std::string> written;
  if (Run_time_expression_follows(c)) {
    expression_start = c.scan.line_pos;
    written = Kept_registers_written(c);
    Count_nested_terms(c);
    c.scan.line_pos -= 1;
  } else if (Peek_nonblank_char(c) == '"') {
    const std::int32_t pos = c.scan.line_pos;
    constant_text = std::to_string(static_cast<unsigned char>(Char_at(c.scan.line_original, pos + 1)));
    c.scan.line_pos = pos + 2;
    if (Peek_nonblank_char(c) != '"') {
      Report_error(c, ecText, "Missing Quote");
      return 0;
    }
    c.scan.line_pos += 1;
  } else {
    if (!Read_single_value_or_constant(c)) return 0;
    if (c.operand.operand_type == stConstant) {
      constant_text = Byte_constant_text(c);
    } else if (c.operand.operand_type == stByte || c.operand.operand_type == stWord) {
      variable = c.operand.operand_text;
    } else {
      Refuse_item_type(c);
      return 0;
    }
  }
  if (Peek_nonblank_char(c) != '\\') {
    Report_error(c, ecText, "Invalid REP modifier");
    return 0;
  }
  c.scan.line_pos += 1;
  const bool count_expression = Run_time_expression_follows(c);
  if (count_expression) {
    for (const std::string& reg : Kept_registers_written(c)) {
      if (std::find(written.begin(), written.end(), reg) == written.end()) written.push_back(reg);
    }
  }
  const KeptRegisters kept = Keep_registers(c, written);
  // The count into GEN4H.
  if (count_expression) {
    Compile_expression_to(c, stByte, "GEN4H", 0);
  } else {
    if (!Read_single_value_or_constant(c)) return 0;
    const std::string v = c.operand.operand_text;
    switch (c.operand.operand_type) {
      case stConstant:
        Load_constant_to_byte(c, Byte_constant_text(c), "GEN4H");
        break;
      case stByte: Copy_byte(c, v, "GEN4H"); break;
      case stWord: Copy_word_to_byte(c, v, "GEN4H"); break;
      case stBit: Copy_bit_to_byte(c, v, static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF), "GEN4H"); break;
      default: Refuse_item_type(c); return 0;
    }
  }
  // The character into W; with registers kept aside, an expression is computed into PP2
  // before they are put back.
  if (expression_start >= 0) {
    const std::int32_t after = c.scan.line_pos;
    c.scan.line_pos = expression_start;
    Compile_byte_expression_to_w(c, kept);
    c.scan.line_pos = after;
  } else {
    Restore_kept_registers(c, kept);
    if (!variable.empty()) {
      Load_byte_to_w(c, variable);
    } else {
      Load_constant_to_w(c, constant_text);
    }
  }
  Emit_call(c, "Rep");
  Timeout_branch(c, flag, label);
  return 1;
}

std::uint8_t Compile_char_output_item(Compiler& c, std::uint8_t flag, const std::string& label,
                                      const std::string& routine) {
  Declare(c, {"PP2", "PP2H", "BPFH"});
  Peek_operand(c);
  const std::string word = c.scan.token;
  if (Function_item(c, word)) {
    const KeptRegisters kept = Keep_registers_for_value(c);
    const std::uint8_t known = Compile_function_keyword(c, word, stByte, "PP2", 0);
    Restore_kept_registers(c, kept);
    if (known == 0) return 0;
    Load_byte_to_w(c, "PP2");
    Emit_call(c, routine);
    Timeout_branch(c, flag, label);
    return 1;
  }
  const bool constant = Unsigned_constant_expression(c);
  if (constant && c.expr.expression_failed) return 0;
  const char sign = Item_sign(c, constant);
  if (!constant && (Count_expression_terms(c) > 1 || Peek_nonblank_char(c) == '(')) {
    const KeptRegisters kept = Keep_registers_for_value(c);
    Compile_expression_to(c, stByte, "PP2", 0);
    if (sign == '-') Integer_negate_BT_to_BT(c, "PP2", "PP2");
    if (sign == '~') Integer_complement_BT_to_BT(c, "PP2", "PP2");
    Restore_kept_registers(c, kept);
    // What is sent is loaded here: the expression's last store need not have left it in W.
    Load_byte_to_w(c, "PP2");
  } else {
    if (!constant && !Read_single_value(c)) return 0;
    Warn_byte_constant(c, sign);
    if (!Load_operand_byte_to_w(c, Join_item_sign(c, sign))) {
      Refuse_item_type(c);
      return 0;
    }
  }
  Emit_call(c, routine);
  Timeout_branch(c, flag, label);
  return 1;
}

std::vector<std::string> Kept_registers_written(Compiler& c) {
  std::vector<std::string> written;
  if (c.items.kept.empty()) return written;
  const std::int32_t from = c.scan.line_pos;
  Count_expression_terms(c);
  const std::int32_t to = c.expr.expression_next;
  auto holds = [&](std::initializer_list<const char*> words) {
    for (const char* word : words) {
      if (Holds_word(c, from, to, word)) return true;
    }
    return false;
  };
  for (const std::string& kept : c.items.kept) {
    // Intermediate results from the third term of an expression on, in PP7 up.
    if (kept == "PP7" && (c.expr.scan_most_terms > 2 || holds({"BUSIN"}))) written.push_back(kept);
    if (kept == "GEN" && holds({"PULSIN", "POT", "COUNT", "COUNTER"})) written.push_back(kept);
  }
  return written;
}

KeptRegisters Keep_registers(Compiler& c, const std::vector<std::string>& registers) {
  KeptRegisters kept;
  for (const std::string& reg : registers) {
    Use_system_variable(c, reg);
    Use_system_variable(c, reg + "H");
    const std::string copy = Push_temp_variable(c, stWord);
    Copy_word(c, reg, copy);
    kept.copies.emplace_back(reg, copy);
  }
  return kept;
}

KeptRegisters Keep_registers_for_value(Compiler& c) { return Keep_registers(c, Kept_registers_written(c)); }

void Compile_byte_expression_to_w(Compiler& c, const KeptRegisters& kept) {
  if (kept.copies.empty()) {
    Compile_expression_to(c, stWreg, "NONE", 0);
    return;
  }
  Use_system_variable(c, "PP2");
  Compile_expression_to(c, stByte, "PP2", 0);
  Restore_kept_registers(c, kept);
  Load_byte_to_w(c, "PP2");
}

void Restore_kept_registers(Compiler& c, const KeptRegisters& kept) {
  for (auto it = kept.copies.rbegin(); it != kept.copies.rend(); ++it) {
    Copy_word(c, it->second, it->first);
    Pop_temp_variable(c);
  }
}

std::uint8_t Item_bit(const Compiler& c) { return static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF); }

bool Next_item(Compiler& c) {
  const char next = Peek_nonblank_char(c);
  if (!Expect_comma_or_end(c)) return false;
  if (next == '\0' || Is_statement_end_char(next) || c.scan.line_pos >= c.scan.line_length) return false;
  return true;
}

bool Refuse_string_item(Compiler& c) {
  Peek_operand(c);
  if (c.scan.token != "STR" && c.scan.token != "CSTR") return false;
  Report_not_supported(c, c.scan.token + " items");
  return true;
}

bool Compile_string_item(Compiler& c, std::uint8_t routine) {
  const std::int32_t errors = c.driver.error_count;
  Emit_quoted_string_print(c, routine);
  if (c.driver.error_count != errors) return false;
  if (Char_at(c.scan.line_text, c.scan.line_pos) == '"') c.scan.line_pos += 1;
  return true;
}

bool Closing_quote_follows(Compiler& c, std::int32_t pos) {
  while (pos < c.scan.line_length && Char_at(c.scan.line_text, pos) != '"') ++pos;
  if (pos < c.scan.line_length) return true;
  Report_error(c, ecText, "End Quote Expected");
  return false;
}

void Emit_quoted_string_print(Compiler& c, std::uint8_t routine) {
  const std::string label = routine == 1 ? "Rsout" : "Print";
  const bool core12 = c.device.core_type == 12;
  const std::string& original = c.scan.line_original;
  std::int32_t pos = c.scan.line_pos + 1;
  if (!Closing_quote_follows(c, pos)) return;
  char previous = '"';
  while (pos < c.scan.line_length && Char_at(original, pos) != '"') {
    const char ch = Char_at(original, pos);
    if (ch != previous || core12) Emit_movlw(c, Character_literal(ch));
    Emit_call(c, label);
    previous = ch;
    ++pos;
  }
  c.scan.line_pos = pos;
}

std::int8_t Compile_routed_number_item(Compiler& c, const std::function<void()>& route, std::uint8_t flag,
                                       const std::string& label) {
  const char first = Peek_nonblank_char(c);
  const std::int32_t start = c.scan.line_pos;
  if (first == '@' || first == '#') {
    route();
    c.scan.line_pos = start + 1;
    return static_cast<std::int8_t>(Compile_plain_dec_output(c, flag, label));
  }
  Peek_alpha_word(c);
  const std::string word = c.scan.token;
  if (const NumberFamily* f = Find_family(word)) {
    route();
    return static_cast<std::int8_t>(Compile_modifier(c, *f, flag, label));
  }
  if (word.size() > 1 && word[0] == 'I') {
    if (const NumberFamily* f = Find_family(word.substr(1))) {
      route();
      c.requests.need_ch_snd = 1;
      const std::string name = f->word;
      const int prefix = name.find("BIN") != std::string::npos ? '%' : name.find("HEX") != std::string::npos ? '$' : '#';
      Load_constant_to_w(c, std::to_string(prefix));
      Emit_call(c, "ch@snd");
      Timeout_branch(c, flag, label);
      c.scan.line_pos = start + 1;
      return static_cast<std::int8_t>(Compile_modifier(c, *f, flag, label));
    }
  }
  if (word == "REP") {
    route();
    return static_cast<std::int8_t>(Compile_rep_modifier(c, flag, label));
  }
  return -1;
}

// ---- 12-bit RSOUT and PRINT items ---------------------------------------------------------

namespace {

// PP2 := the source with its sign applied; an unsigned PP2 stays where it is.
void Word_sign(Compiler& c, char sign, const std::string& source) {
  if (sign == '-' || sign == '~' || source != "PP2") {
    By_sign(sign, Integer_negate_WD_to_WD, Integer_complement_WD_to_WD, Copy_word)(c, source, "PP2");
  }
}

void Byte_sign(Compiler& c, char sign, const std::string& source) {
  if (sign == '-' || sign == '~' || source != "PP2") {
    By_sign(sign, Integer_negate_BT_to_BT, Integer_complement_BT_to_BT, Copy_byte)(c, source, "PP2");
  }
}

}  // namespace

bool Compile_dec_item_12bit(Compiler& c, const TextRoutines12& r, bool read_count) {
  Declare(c, {"PP2", "PP2H", "PP3"});
  bool dec3 = false;
  if (read_count) {
    Peek_nonblank_char(c);
    const char after = Char_at(c.scan.line_text, c.scan.line_pos + 3);
    if (Is_number_start_char(after)) {
      if (after != '3' || Is_name_char(Char_at(c.scan.line_text, c.scan.line_pos + 4))) {
        Report_error(c, ecText, "Only DEC or DEC3 modifier supported with 12-bit devices");
        return false;
      }
      dec3 = true;
    }
    Read_word(c);
  }
  auto call = [&](bool word) {
    if (word) {
      c.requests.*(r.word_flag) = 1;
      Emit_call(c, r.decimal_word);
    } else {
      c.requests.*(r.byte_flag) = 1;
      Emit_call(c, r.decimal_byte);
    }
  };
  Peek_operand(c);
  const std::string word = c.scan.token;
  if (Function_item(c, word)) {
    if (Compile_function_keyword(c, word, dec3 ? stByte : stWord, "PP2", 0) == 0) return false;
    call(!dec3);
    return true;
  }
  // DEC3 of a word-size value: its lowest three digits, the remainder of a division by 1000.
  auto word_call = [&] {
    if (dec3) {
      Declare(c, {"PP0", "PP0H", "PP1", "PP1H"});
      Copy_word(c, "PP2", "PP0");
      Load_constant_to_word(c, "1000", "PP1");
      c.requests.need_d_vd = 1;
      Emit_call(c, "d@vd");
    }
    call(true);
  };
  const bool constant = Unsigned_constant_expression(c);
  if (constant && c.expr.expression_failed) return false;
  char sign = Item_sign(c, constant);
  if (!constant && (Count_expression_terms(c) > 1 || Peek_nonblank_char(c) == '(')) {
    Compile_expression_to(c, stWord, "PP2", 0);
    Word_sign(c, sign, "PP2");
    word_call();
    return true;
  }
  if (!constant && !Read_single_value(c)) return false;
  const SignedMagnitude joined = Join_item_sign(c, sign);
  sign = joined.sign;
  const std::string v = c.operand.operand_text;
  switch (c.operand.operand_type) {
    case stConstant: {
      // A joined constant's sign is ' ' or '-'.
      const auto magnitude = static_cast<std::int64_t>(joined.magnitude);
      if (joined.magnitude <= 255) {
        if (sign == '-') {
          Integer_negate_NM_to_BT(c, magnitude, "PP2");
        } else {
          Load_constant_to_byte(c, std::to_string(magnitude), "PP2");
        }
        call(false);
      } else {
        Load_signed_constant_to_word(c, joined, "PP2");
        word_call();
      }
      return true;
    }
    case stByte: Byte_sign(c, sign, v); call(false); return true;
    case stWord: Word_sign(c, sign, v); word_call(); return true;
    case stLabel: Load_label_address_to_word(c, v, "PP2"); word_call(); return true;
    case stBit:
      By_sign(sign, Integer_negate_BI_to_BT, Integer_complement_BI_to_BT, Copy_bit_to_byte)(c, v, Item_bit(c), "PP2");
      call(false);
      return true;
    default:
      Refuse_item_type(c);
      return false;
  }
}

bool Compile_char_item_12bit(Compiler& c, const TextRoutines12& r) {
  Peek_operand(c);
  const std::string word = c.scan.token;
  if (Function_item(c, word)) {
    if (Compile_function_keyword(c, word, stByte, r.char_register, 0) == 0) return false;
    Emit_call(c, r.char_from_register);
    return true;
  }
  const bool constant = Unsigned_constant_expression(c);
  if (constant && c.expr.expression_failed) return false;
  char sign = Item_sign(c, constant);
  if (!constant && (Count_expression_terms(c) > 1 || Peek_nonblank_char(c) == '(')) {
    Compile_expression_to(c, stByte, r.char_register, 0);
    if (sign == '-') Integer_negate_BT_to_BT(c, r.char_register, r.char_register);
    if (sign == '~') Integer_complement_BT_to_BT(c, r.char_register, r.char_register);
    Emit_call(c, r.char_from_register);
    return true;
  }
  if (!constant && !Read_single_value(c)) return false;
  Warn_byte_constant(c, sign);
  const SignedMagnitude joined = Join_item_sign(c, sign);
  sign = joined.sign;
  const std::string v = c.operand.operand_text;
  switch (c.operand.operand_type) {
    case stConstant: Load_operand_byte_to_w(c, joined); break;
    case stByte: By_sign(sign, Integer_negate_BT_to_WR, Integer_complement_BT_to_WR, Load_byte_to_w)(c, v); break;
    case stWord: By_sign(sign, Integer_negate_WD_to_WR, Integer_complement_WD_to_WR, Load_word_to_w)(c, v); break;
    case stBit:
      By_sign(sign, Integer_negate_BI_to_WR, Integer_complement_BI_to_WR, Load_bit_to_w)(c, v, Item_bit(c));
      break;
    default:
      Refuse_item_type(c);
      return false;
  }
  Emit_call(c, r.char_from_w);
  return true;
}

std::uint8_t Compile_hex_input_modifier(Compiler& c, std::uint8_t flag, const std::string& label,
                                        std::uint8_t second_flag, const std::string& second_label) {
  Declare(c, {"GPR", "GEN4H", "PP1", "PP1H", "PP2", "PP2H"});
  c.requests.need_in_hex = 1;
  return Compile_input_modifier(c, "HEX", "in@hex", 4, flag, label, second_flag, second_label);
}

std::uint8_t Compile_dec_input_modifier(Compiler& c, std::uint8_t flag, const std::string& label,
                                        std::uint8_t second_flag, const std::string& second_label) {
  Declare(c, {"GPR", "GEN4H", "PP0", "PP0H", "PP1", "PP1H", "PP2", "PP2H"});
  c.requests.need_in_dec = 1;
  return Compile_input_modifier(c, "DEC", "in@dec", 5, flag, label, second_flag, second_label);
}

std::uint8_t Compile_bin_input_modifier(Compiler& c, std::uint8_t flag, const std::string& label,
                                        std::uint8_t second_flag, const std::string& second_label) {
  Declare(c, {"GPR", "GEN4H", "PP1", "PP2", "PP2H"});
  c.requests.need_in_bin = 1;
  return Compile_input_modifier(c, "BIN", "in@bin", 16, flag, label, second_flag, second_label);
}

std::uint8_t Emit_input_routine_call(Compiler& c, const std::string& routine, std::uint8_t flag,
                                     const std::string& label, std::uint8_t second_flag,
                                     const std::string& second_label) {
  c.requests.need_ch_rcv = 1;
  Emit_call(c, routine);
  Timeout_branch(c, flag, label);
  if (second_flag) Emit_bit_test_branch(c, 1, "PP4", 0, second_label);
  if (!Read_single_value(c)) return 0;
  return Store_received_byte(c, "PP2") ? 1 : 0;
}

bool Store_received_byte(Compiler& c, const std::string& high_source) {
  if (!Register_name_unsigned(c)) return false;
  const std::string v = c.operand.operand_text;
  const auto bit = static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF);
  switch (c.operand.operand_type) {
    case stConstant:   // a register given by its address
      if (!Register_operand_fits(c)) return false;
      Store_w_to_byte(c, std::to_string(c.operand.constant_value));
      return true;
    case stByte: Store_w_to_byte(c, v); return true;
    case stWord:
      if (high_source.empty()) {
        Store_w_to_word(c, v);
      } else {
        Store_w_low_and_copy_high(c, high_source, v);
      }
      return true;
    case stBit: Store_w_to_bit(c, v, bit); return true;
    default: Refuse_item_type(c); return false;
  }
}
