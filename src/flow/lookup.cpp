// LOOKUP, LOOKUPL, LOOKDOWN and LOOKDOWNL: lists written as Retlw tables, read through a
// computed jump. LOOKUP/LOOKDOWN tables hold one Retlw per entry; LOOKUPL/LOOKDOWNL tables
// three (low word, high word, kind code), which the library's l@kl turns into the value.
#include <vector>

#include "core/emitter.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "flow/flow.h"
#include "flow/tables.h"

namespace {

constexpr std::size_t kMaxEntries = 255;
// Three table words per long entry, reached with a one-byte offset.
constexpr std::size_t kMaxLongEntries = 85;

std::string S(std::int64_t v) { return std::to_string(v); }

struct LongEntry {
  std::string text;   // decimal constant or a variable's assembler name
  std::int32_t kind = 0;   // 0 constant, 1 BYTE, 2 WORD, 128 + n bit n
};

struct TableStatement {
  bool ok = false;
  TableOperand operand;        // index or searched value
  TableOperand result;
  std::vector<std::int32_t> entries;       // LOOKUP/LOOKDOWN
  std::vector<LongEntry> long_entries;     // LOOKUPL/LOOKDOWNL
  std::int32_t mask = 2;                   // LOOKDOWNL: the t@st mask of a match
};

// A quoted string of the line as written: one code per character.
bool Read_string_entry(Compiler& c, std::vector<std::int32_t>& codes) {
  auto& s = c.scan;
  s.line_pos += 1;   // the opening quote
  for (;;) {
    if (s.line_pos >= s.line_length) {
      Report_error(c, ecText, "End Quote Expected");
      return false;
    }
    const char ch = Char_at(s.line_original, s.line_pos);
    s.line_pos += 1;
    if (ch == '"') return true;
    codes.push_back(static_cast<unsigned char>(ch));
  }
}

bool Finish_list(Compiler& c, std::size_t count, std::size_t limit, const std::string& statement) {
  if (!Check_close_bracket(c, Peek_nonblank_char(c))) return false;
  c.scan.line_pos += 1;
  if (count > limit) {
    Report_error(c, ecText, "Too many entries in the " + statement + " list (at most " + S(static_cast<std::int64_t>(limit)) + ")");
    return false;
  }
  return true;
}

// [c0, c1, ...]: constants 0 to 255 and strings.
bool Read_byte_list(Compiler& c, const std::string& statement, std::vector<std::int32_t>& entries) {
  c.scan.separator_count = 0;
  for (;;) {
    const char first = Peek_nonblank_char(c);
    if (first == '"') {
      if (!Read_string_entry(c, entries)) return false;
    } else {
      Read_word(c);
      if (c.scan.token.empty()) {
        Report_error_code(c, ecSyntax);
        return false;
      }
      if (Sign_stands_alone(c)) return false;
      Resolve_operand(c, 1, c.scan.token);
      if (c.operand.operand_type != stConstant) {
        Report_error(c, ecText, "Only Constant values allowed in " + statement + " table");
        return false;
      }
      const std::optional<std::uint32_t> v = Constant_in_width(c.operand.constant_value, 8);
      if (!v) {
        Report_error(c, ecText, "Constant value too large for " + statement + " command. Use " + statement + "L instead");
        return false;
      }
      entries.push_back(static_cast<std::int32_t>(*v));
    }
    const char ch = Peek_nonblank_char(c);
    if (!Expect_list_separator(c)) return false;
    if (ch == ']' || c.scan.line_pos >= c.scan.line_length) break;
  }
  return Finish_list(c, entries.size(), kMaxEntries, statement);
}

// [e0, e1, ...]: constants 0 to 65535, strings, BYTE, WORD, DWORD and BIT variables.
bool Read_long_list(Compiler& c, const std::string& statement, std::vector<LongEntry>& entries) {
  c.scan.separator_count = 0;
  for (;;) {
    const char first = Peek_nonblank_char(c);
    if (first == '"') {
      std::vector<std::int32_t> codes;
      if (!Read_string_entry(c, codes)) return false;
      for (auto code : codes) entries.push_back({S(code), 0});
    } else {
      if (!Read_operand_token(c)) return false;
      Resolve_operand(c, 1, c.scan.token);
      if (c.driver.line_error_reported == 0 && !Value_name_unsigned(c)) return false;
      const auto& o = c.operand;
      switch (o.operand_type) {
        case stConstant: {
          const std::optional<std::uint32_t> v = Constant_in_width(o.constant_value, 16);
          if (!v) {
            Report_error(c, ecText, "Value out of range for " + statement);
            return false;
          }
          entries.push_back({S(*v), 0});
          break;
        }
        case stByte: entries.push_back({o.operand_text, 1}); break;
        case stWord: entries.push_back({o.operand_text, 2}); break;
        case stDword:
          Report_warning(c, wkAtLine,
                         "Only 8 or 16-bit variables supported in " + statement + ". The extra bytes will be ignored");
          entries.push_back({o.operand_text, 2});
          break;
        case stBit: entries.push_back({o.operand_text, 128 + (o.operand_bit & 7)}); break;
        default:
          if (c.driver.line_error_reported == 0) Report_not_supported(c, "This entry of " + statement);
          return false;
      }
    }
    const char ch = Peek_nonblank_char(c);
    if (!Expect_list_separator(c)) return false;
    if (ch == ']' || c.scan.line_pos >= c.scan.line_length) break;
  }
  return Finish_list(c, entries.size(), kMaxLongEntries, statement);
}

// LOOKDOWNL's optional operator, as the t@st mask of "value operator entry": t@st compares
// the entry (left) with the value, its outcome bits 1 entry greater, 2 equal, 4 entry less.
bool Read_match_operator(Compiler& c, std::int32_t& mask) {
  mask = 2;
  if (Peek_nonblank_char(c) == '[') return true;
  const char a = Char_at(c.scan.line_text, c.scan.line_pos);
  const char b = Char_at(c.scan.line_text, c.scan.line_pos + 1);
  const std::string two{a, b};
  struct Op { const char* text; std::int32_t mask; };
  // value < entry holds when the entry is greater (1), and so on.
  static const Op kOps[] = {{"!=", 5}, {"<>", 5}, {">=", 6}, {"=>", 6}, {"<=", 3}, {"=<", 3},
                            {"<", 1},  {">", 4},  {"=", 2}};
  for (const auto& op : kOps) {
    const std::string t = op.text;
    if ((t.size() == 2 && two == t) || (t.size() == 1 && a == t[0])) {
      c.scan.line_pos += static_cast<std::int32_t>(t.size());
      mask = op.mask;
      // The comma between the operator and the list may be left out.
      return Peek_nonblank_char(c) != ',' || Expect_comma(c);
    }
  }
  Report_error(c, ecText, "Unknown operator");
  return false;
}

// Reads a whole table statement; `flag` 1: the function form, whose result is given.
TableStatement Read_table_statement(Compiler& c, const std::string& statement, bool long_list, bool with_operator,
                                    std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  TableStatement t;
  // Inside an expression (the function form) the outer expression's pre-scan results
  // survive the reading of this one.
  const ExpressionState outer = c.expr;
  struct Restore {
    Compiler& c;
    const ExpressionState& outer;
    bool on;
    ~Restore() {
      if (!on) return;
      const std::uint8_t failed = c.expr.expression_failed;
      c.expr = outer;
      c.expr.expression_failed = static_cast<std::uint8_t>(outer.expression_failed | failed);
    }
  } restore{c, outer, flag != 0};
  t.operand = Read_table_index(c, statement);
  if (!t.operand.ok) return t;
  if (!Expect_comma(c)) return t;
  if (with_operator && !Read_match_operator(c, t.mask)) return t;
  if (!Expect_open_bracket(c)) return t;
  if (long_list ? !Read_long_list(c, statement, t.long_entries) : !Read_byte_list(c, statement, t.entries)) return t;
  if (flag == 0) {
    if (!Expect_comma(c)) return t;
    t.result = Read_table_result(c, statement);
    if (!t.result.ok || Check_end_of_command(c)) return t;
  } else {
    t.result.ok = true;
    t.result.type = type == stWreg ? static_cast<std::int32_t>(stByte) : static_cast<std::int32_t>(type);
    t.result.text = type == stWreg ? "WREG" : name;
    t.result.bit = static_cast<std::uint8_t>(bit);
    if (t.result.type != stByte && t.result.type != stWord && t.result.type != stBit) {
      Report_not_supported(c, statement + " into this destination");
      return t;
    }
  }
  t.ok = true;
  return t;
}

bool Core_supported(Compiler& c, const std::string& statement) {
  if (c.device.core_type == 12 || c.device.core_type == 14) return true;
  Report_not_supported(c, statement + " on this device");
  return false;
}

// W := the index (a WORD's low byte).
void Load_index(Compiler& c, const TableOperand& index) {
  switch (index.type) {
    case stConstant: Load_constant_to_w(c, index.text); break;
    case stBit: Load_bit_to_w(c, index.text, index.bit); break;
    default: Load_byte_to_w(c, index.text); break;
  }
}

// Jumps to `end` unless the index is below n (a WORD's high byte 0 as well).
void Index_range_test(Compiler& c, const TableOperand& index, std::int32_t n, const std::string& end) {
  if (index.type == stWord) {
    Emit_movfw(c, Make_source_high_name(index.text));
    Emit_bit_test_branch(c, 0, "STATUS", 2, end);
  }
  if (index.type == stBit) {
    if (n < 2) Emit_bit_test_branch(c, 1, index.text, index.bit, end);
    return;
  }
  if (c.device.core_type == 12) {
    Emit_movlw(c, S(256 - n));
    Emit_addwf_to_w(c, index.text);
    Emit_bit_test_branch(c, 1, "STATUS", 0, end);
  } else {
    Load_index(c, index);
    Emit_sublw(c, S(n - 1));
    Emit_bit_test_branch(c, 0, "STATUS", 0, end);
  }
}

// The call of the table's read routine R, which returns the table word at the offset it
// loads; on the 12-bit core through v@g, which jumps to R with R's page bits.
void Call_reader(Compiler& c, const std::string& reader) {
  if (c.device.core_type == 12) {
    Emit_movlw(c, "low " + reader);
    Emit_movwf(c, "PP4");
    Emit_movlw(c, "(" + reader + " >> 4) & 96");
    Emit_call(c, "v@g");
  } else {
    Emit_call(c, reader);
  }
}

// The read routine R: W := the table word at the offset in `offset`, then the table T.
// On the 12-bit core the routine and its table lie in the lower half of a page.
void Emit_reader_and_table(Compiler& c, const std::string& reader, const std::string& table, const std::string& offset_register,
                           const TableOperand* index, std::int32_t words) {
  if (c.device.core_type == 12) {
    Align_table_block_12(c, 10 + words);
    Emit_asm_line(c, reader);
    Emit_movlw(c, "(" + table + " >> 4) & 96");
    Emit_movwf(c, "STATUS");
  } else {
    Emit_asm_line(c, reader);
    Emit_movlw(c, "high " + table);
    Emit_movwf(c, "PCLATH");
  }
  if (index != nullptr) {
    Load_index(c, *index);
  } else {
    Emit_movfw(c, offset_register);
  }
  Reset_ram_bank0(c);
  if (c.device.core_type != 12) Emit_table_page_guard(c, S(words));
  Emit_addwf_to_f(c, "PCL");
  Emit_asm_line(c, table);
}

// W (a byte) into the result.
void Store_byte_result(Compiler& c, const TableOperand& r) {
  if (r.text == "WREG") return;
  switch (r.type) {
    case stWord: Store_w_to_word(c, r.text); break;
    case stBit: Store_w_to_bit(c, r.text, r.bit); break;
    default: Store_w_to_byte(c, r.text); break;
  }
}

// A byte register into the result.
void Copy_byte_result(Compiler& c, const std::string& source, const TableOperand& r) {
  if (r.text == "WREG") {
    Emit_movfw(c, source);
    return;
  }
  switch (r.type) {
    case stWord: Copy_byte_to_word(c, source, r.text); break;
    case stBit: Copy_byte_to_bit(c, source, r.text, r.bit); break;
    default: Copy_byte(c, source, r.text); break;
  }
}

// The value PP0:PP0H that l@kl fetched into the result.
void Copy_word_result(Compiler& c, const TableOperand& r) {
  if (r.text == "WREG") {
    Emit_movfw(c, "PP0");
    return;
  }
  switch (r.type) {
    case stWord: Copy_word(c, "PP0", r.text); break;
    case stBit: Copy_word_to_bit(c, "PP0", r.text, r.bit); break;
    default: Copy_word_to_byte(c, "PP0", r.text); break;
  }
}

void Emit_long_table(Compiler& c, const std::vector<LongEntry>& entries) {
  for (const auto& e : entries) {
    Emit_retlw(c, "low " + e.text);
    Emit_retlw(c, "high " + e.text);
    Emit_retlw(c, S(e.kind));
  }
}

// The three words of entry PP1/PP2H (3 x position) into PP0, PP0H and, through l@kl, the value.
void Fetch_long_entry(Compiler& c, const std::string& reader, const std::string& offset) {
  Call_reader(c, reader);
  Emit_movwf(c, "PP0");
  Emit_incf_to_f(c, offset);
  Call_reader(c, reader);
  Emit_movwf(c, "PP0H");
  Emit_incf_to_f(c, offset);
  Call_reader(c, reader);
  Emit_call(c, "l@kl");
}

// 3 x the byte in `offset` into `offset` (the carry cleared first).
void Triple(Compiler& c, const std::string& offset) {
  Emit_clrc(c);
  Emit_rlf_to_w(c, offset);
  Emit_addwf_to_f(c, offset);
}

}  // namespace

void Compile_lookup(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  Emit_line_marker(c);
  const std::string end = Take_jump_table_label(c, "Le@lb");
  if (!Core_supported(c, "LOOKUP")) return;
  TableStatement t = Read_table_statement(c, "LOOKUP", false, false, flag, type, name, bit);
  if (!t.ok) return;
  const auto n = static_cast<std::int32_t>(t.entries.size());
  const TableOperand& index = t.operand;
  if (index.type == stConstant) {
    // A constant index needs no table walk.
    const std::int64_t v = Sign_rule_number(index.value);
    if (v >= 0 && v < n) {
      Load_constant_to_w(c, S(t.entries[static_cast<std::size_t>(v)]));
      Store_byte_result(c, t.result);
    }
  } else {
    const std::string table = Take_jump_table_label(c, "lk@lb");
    const std::string reader = Take_jump_table_label(c, "l@lb");
    if (c.device.core_type == 12) {
      c.requests.need_v_g = 1;
      Use_system_variable(c, "PP4");
    }
    Index_range_test(c, index, n, end);
    Call_reader(c, reader);
    Store_byte_result(c, t.result);
    Emit_jump(c, end);
    Emit_reader_and_table(c, reader, table, "", &index, n);
    for (auto v : t.entries) Emit_retlw(c, S(v));
  }
  Emit_label(c, end);
}

void Compile_lookupl(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  for (const char* v : {"PP0", "PP0H", "PP1", "PP4"}) Use_system_variable(c, v);
  Emit_line_marker(c);
  c.requests.need_l_kl = 1;
  const std::string end = Take_jump_table_label(c, "Le@lb");
  if (!Core_supported(c, "LOOKUPL")) return;
  TableStatement t = Read_table_statement(c, "LOOKUPL", true, false, flag, type, name, bit);
  if (!t.ok) return;
  const auto n = static_cast<std::int32_t>(t.long_entries.size());
  const TableOperand& index = t.operand;
  if (index.type == stConstant && (Sign_rule_number(index.value) < 0 || Sign_rule_number(index.value) >= n)) {
    Emit_jump(c, end);
  } else {
    const std::string table = Take_jump_table_label(c, "lk@lb");
    const std::string reader = Take_jump_table_label(c, "l@lb");
    if (c.device.core_type == 12) c.requests.need_v_g = 1;
    if (index.type != stConstant) Index_range_test(c, index, n, end);
    Load_index(c, index);
    Emit_movwf(c, "PP1");
    Triple(c, "PP1");
    Fetch_long_entry(c, reader, "PP1");
    Copy_word_result(c, t.result);
    Emit_jump(c, end);
    Emit_reader_and_table(c, reader, table, "PP1", nullptr, 3 * n);
    Emit_long_table(c, t.long_entries);
  }
  Emit_label(c, end);
}

void Compile_lookdown(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  Use_system_variable(c, "PP1");
  Emit_line_marker(c);
  const std::string end = Take_jump_table_label(c, "Ld@lb");
  if (!Core_supported(c, "LOOKDOWN")) return;
  TableStatement t = Read_table_statement(c, "LOOKDOWN", false, false, flag, type, name, bit);
  if (!t.ok) return;
  const TableOperand& value = t.operand;
  if (value.type == stBit) {
    Report_error_code(c, ecSyntax);
    return;
  }
  const auto n = static_cast<std::int32_t>(t.entries.size());
  if (value.type == stConstant && (Sign_rule_number(value.value) < 0 || Sign_rule_number(value.value) > 255)) {
    // No entry can match: the result keeps its value.
    Emit_jump(c, end);
    Emit_label(c, end);
    return;
  }
  const std::string loop = Take_jump_table_label(c, "lk@lp");
  const std::string reader = Take_jump_table_label(c, "lk@lb");
  const std::string table = Take_jump_table_label(c, "l@lb");
  const bool core12 = c.device.core_type == 12;
  if (core12) {
    c.requests.need_v_g = 1;
    Use_system_variable(c, "PP4");
  }
  if (value.type == stWord) {
    // A value above 255 matches no entry.
    Emit_movfw(c, Make_source_high_name(value.text));
    Emit_bit_test_branch(c, 0, "STATUS", 2, end);
  }
  Load_constant_to_byte(c, "255", "PP1");
  Reset_ram_bank0(c);
  Emit_asm_line(c, loop);
  Emit_incf_to_f(c, "PP1");
  if (core12) {
    Emit_movlw(c, S(256 - n));
    Emit_addwf_to_w(c, "PP1");
    Emit_bit_test_branch(c, 1, "STATUS", 0, end);
  } else {
    Emit_movfw(c, "PP1");
    Emit_sublw(c, S(n - 1));
    Emit_bit_test_branch(c, 0, "STATUS", 0, end);
  }
  Call_reader(c, reader);
  if (value.type == stConstant) {
    if (core12) {
      Emit_movwf(c, "PP4");
      Emit_movlw(c, value.text);
      Emit_subwf_to_w(c, "PP4");
    } else {
      Emit_sublw(c, value.text);
    }
  } else {
    Emit_subwf_to_w(c, value.text);
  }
  Emit_bit_test_branch(c, 0, "STATUS", 2, loop);
  Copy_byte_result(c, "PP1", t.result);
  Emit_jump(c, end);
  Emit_reader_and_table(c, reader, table, "PP1", nullptr, n);
  for (auto v : t.entries) Emit_retlw(c, S(v));
  Emit_label(c, end);
}

void Compile_lookdownl(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  for (const char* v : {"PP0", "PP0H", "PP1", "PP2", "PP2H"}) Use_system_variable(c, v);
  Emit_line_marker(c);
  const std::string end = Take_jump_table_label(c, "Le@lb");
  if (!Core_supported(c, "LOOKDOWNL")) return;
  TableStatement t = Read_table_statement(c, "LOOKDOWNL", true, true, flag, type, name, bit);
  if (!t.ok) return;
  const auto n = static_cast<std::int32_t>(t.long_entries.size());
  const TableOperand& value = t.operand;
  const bool core12 = c.device.core_type == 12;
  c.requests.need_t_st = 1;
  c.requests.need_l_kl = 1;
  if (core12) c.requests.need_v_g = 1;
  const std::string loop = Take_jump_table_label(c, "lk@lp");
  const std::string reader = Take_jump_table_label(c, "lk@lb");
  const std::string table = Take_jump_table_label(c, "l@lb");
  if (!core12) Use_system_variable(c, "GPR");
  for (const char* v : {"PP1", "PP1H", "PP0", "PP0H", "PP2", "PP2H", "PP4"}) Use_system_variable(c, v);
  // The value as a WORD. The 12-bit l@kl uses PP1:PP1H as scratch, so there the value is
  // kept in PP3:PP3H and copied into PP1:PP1H before each comparison.
  const std::string keep = core12 ? "PP3" : "PP1";
  if (core12) {
    Use_system_variable(c, "PP3");
    Use_system_variable(c, "PP3H");
  }
  switch (value.type) {
    case stConstant: {
      // In the WORD's width: -40 is 65496.
      const std::optional<std::uint32_t> word = Constant_in_width(value.value, 16);
      Load_constant_to_word(c, word ? S(*word) : value.text, keep);
      break;
    }
    case stWord: Copy_word(c, value.text, keep); break;
    case stBit: Copy_bit_to_word(c, value.text, value.bit, keep); break;
    default: Copy_byte_to_word(c, value.text, keep); break;
  }
  Load_constant_to_byte(c, "255", "PP2");
  Reset_ram_bank0(c);
  Emit_asm_line(c, loop);
  Emit_incf_to_f(c, "PP2");
  Copy_byte(c, "PP2", "PP2H");
  if (core12) {
    Emit_movlw(c, S(256 - n));
    Emit_addwf_to_w(c, "PP2H");
    Emit_bit_test_branch(c, 1, "STATUS", 0, end);
  } else {
    Emit_sublw(c, S(n - 1));
    Emit_bit_test_branch(c, 0, "STATUS", 0, end);
  }
  Triple(c, "PP2H");
  Fetch_long_entry(c, reader, "PP2H");
  if (core12) Copy_word(c, keep, "PP1");
  Emit_movlw(c, S(t.mask));
  Emit_call(c, "t@st");
  Emit_bit_test_branch(c, 1, "STATUS", 2, loop);
  Copy_byte_result(c, "PP2", t.result);
  Emit_jump(c, end);
  Emit_reader_and_table(c, reader, table, "PP2H", nullptr, 3 * n);
  Emit_long_table(c, t.long_entries);
  Emit_label(c, end);
}
