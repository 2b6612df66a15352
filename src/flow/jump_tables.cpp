// BRANCH and BRANCHL: computed jumps through a table of labels.
#include <vector>

#include "core/emitter.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "flow/flow.h"
#include "flow/tables.h"

namespace {

constexpr std::size_t kMaxBranchLabels = 255;

std::string S(std::int64_t v) { return std::to_string(v); }

// Reads "[label, ...]" up to and over the ']' and checks the end of the statement.
bool Read_label_list(Compiler& c, std::vector<std::string>& labels) {
  if (!Expect_comma(c) || !Expect_open_bracket(c)) return false;
  c.scan.separator_count = 0;
  for (;;) {
    Read_word(c);
    const std::string label = c.scan.token;
    if (label.empty()) {
      Report_error(c, ecText, "LABEL name missing");
      return false;
    }
    Find_label(c, 1, label);
    if (labels.size() < kMaxBranchLabels) labels.push_back(label);
    const char ch = Peek_nonblank_char(c);
    if (!Expect_list_separator(c)) return false;
    if (ch == ']' || c.scan.line_pos >= c.scan.line_length) break;
  }
  if (!Check_close_bracket(c, Peek_nonblank_char(c))) return false;
  c.scan.line_pos += 1;
  return !Check_end_of_command(c);
}

// W := the index, for the kinds whose table offset is the index itself.
void Load_index(Compiler& c, const TableOperand& index) {
  switch (index.type) {
    case stConstant: Load_constant_to_w(c, index.text); break;
    case stBit: Load_bit_to_w(c, index.text, index.bit); break;
    default: Load_byte_to_w(c, index.text); break;   // BYTE, the low byte of a WORD, a temporary
  }
}

// Jumps to `fall` unless index < n (and, for a WORD, its high byte is 0).
void Range_test(Compiler& c, const TableOperand& index, std::int32_t n, const std::string& fall) {
  if (c.device.core_type == 12) {
    if (index.type == stBit) {
      if (n < 2) Emit_bit_test_branch(c, 1, index.text, index.bit, fall);
    } else {
      Emit_movlw(c, S(256 - n));
      Emit_addwf_to_w(c, index.text);
      Emit_bit_test_branch(c, 1, "STATUS", 0, fall);
    }
  } else {
    Load_index(c, index);
    Emit_sublw(c, S(n - 1));
    Emit_bit_test_branch(c, 0, "STATUS", 0, fall);
  }
  if (index.type == stWord) {
    Emit_movfw(c, Make_source_high_name(index.text));
    Emit_bit_test_branch(c, 0, "STATUS", 2, fall);
  }
}

// BRANCH: one Goto per label; BRANCHL: three words per label (12-bit: page bits and Goto) or
// two Retlw words (14-bit: the label's address, read by the subroutine B).
void Compile_branch_statement(Compiler& c, bool long_form) {
  const std::string statement = long_form ? "BRANCHL" : "BRANCH";
  const std::uint8_t core = c.device.core_type;
  if (long_form) {
    Use_system_variable(c, "PP0");
    Use_system_variable(c, "PP1");
  }
  Emit_line_marker(c);
  const std::string fall = Take_jump_table_label(c, "Je@lb");
  if (core != 12 && core != 14) {
    Report_not_supported(c, statement + " on this device");
    return;
  }
  TableOperand index = Read_table_index(c, statement);
  if (!index.ok) return;
  std::vector<std::string> labels;
  if (!Read_label_list(c, labels)) return;
  const auto n = static_cast<std::int32_t>(labels.size());
  // The table offsets are bytes: 3 x index (12-bit BRANCHL) and 2 x index + 1 (14-bit).
  const std::int32_t words_per_label = long_form ? (core == 12 ? 3 : 2) : 1;
  if (long_form && n * words_per_label > 255) {
    Report_error(c, ecText, "Too many labels for " + statement + " (at most " + S(255 / words_per_label) + ")");
    return;
  }
  if (core == 12 && n * words_per_label + 12 > 256) {
    Report_error(c, ecText, "Too many labels for " + statement + " on a 12-bit device");
    return;
  }
  const std::string table = Take_jump_table_label(c, "jp@lb");
  const std::string reader = (long_form && core == 14) ? Take_jump_table_label(c, "b@lb") : "";
  if (long_form && core == 14) Use_system_variable(c, "PP0H");
  if (index.type == stConstant) {
    Reset_ram_bank0(c);
    const std::int64_t v = Sign_rule_number(index.value);
    if (v < 0 || v >= n) {
      Emit_jump(c, fall);
    } else if (long_form && core == 14) {
      Emit_movlw(c, S(2 * v + 1));
      Emit_movwf(c, "PP0H");
    }
  } else if (long_form && core == 14) {
    Range_test(c, index, n, fall);
    switch (index.type) {
      case stBit: Copy_bit_to_byte(c, index.text, index.bit, "PP0H"); break;
      default: Copy_byte(c, index.text, "PP0H"); break;   // a WORD's low byte
    }
    Emit_setc(c);
    Emit_rlf_to_f(c, "PP0H");   // 2 x index + 1
  } else {
    Range_test(c, index, n, fall);
  }
  const bool constant_beyond =
      index.type == stConstant && (Sign_rule_number(index.value) < 0 || Sign_rule_number(index.value) >= n);
  if (!constant_beyond) {
    if (long_form && core == 14) {
      // PP0H = 2 x index + 1: the low byte of the label's address, then (bit 0 clear) its high byte.
      Emit_call(c, reader);
      Emit_movwf(c, "PP0");
      Emit_bcf_banked(c, "PP0H", 0);
      Emit_call(c, reader);
      Emit_movwf(c, "PCLATH");
      Emit_movfw(c, "PP0");
      Emit_movwf(c, "PCL");
      Reset_ram_bank0(c);
      Emit_asm_line(c, reader);
      Emit_movlw(c, "high " + table);
      Emit_movwf(c, "PCLATH");
      Emit_movfw(c, "PP0H");
      Reset_ram_bank0(c);
      Emit_table_page_guard(c, S(2 * n));
    } else if (core == 14) {
      Emit_movlw(c, "high " + table);
      Emit_movwf(c, "PCLATH");
      Load_index(c, index);
      Reset_ram_bank0(c);
      Emit_table_page_guard(c, S(n));
    } else {
      // 12-bit: the block from here to the table's end must lie in the lower half of a page.
      const std::string start = Take_jump_table_label(c, "b@lb");
      Emit_jump(c, start);
      Align_table_block_12(c, 12 + n * words_per_label);
      Emit_asm_line(c, start);
      Emit_movlw(c, "(" + table + " >> 4) & 96");
      Emit_movwf(c, "STATUS");   // page bits of the table; the carry is cleared
      if (!long_form) {
        Load_index(c, index);
      } else if (index.type == stConstant) {
        Emit_movlw(c, S(3 * Sign_rule_number(index.value)));
      } else if (index.type == stBit) {
        Emit_clrw(c);
        Emit_btfsc_banked(c, index.text, index.bit);
        Emit_movlw(c, "3");
      } else {
        Emit_rlf_to_w(c, index.text);
        Emit_addwf_to_w(c, index.text);
      }
      Reset_ram_bank0(c);
    }
    Emit_addwf_to_f(c, "PCL");
  }
  Emit_asm_line(c, table);
  for (const auto& label : labels) {
    if (!long_form) {
      Emit_goto(c, label);
    } else if (core == 12) {
      Emit_movlw(c, "(" + label + " >> 4) & 96");
      Emit_movwf(c, "STATUS");
      Emit_goto(c, label);
    } else {
      Emit_retlw(c, "high " + label);
      Emit_retlw(c, "low " + label);
    }
  }
  if (!long_form && !constant_beyond) {
    // BRANCH's Goto keeps the table's page bits.
    const std::string place = "line " + S(c.source.current_line_number + 1) + " of " + c.source.current_file_name;
    for (const auto& label : labels) {
      Emit_same_page_check(c, label, table,
                           "BRANCH in " + place + ": label " + label +
                               " lies in another code page; use BRANCHL");
    }
  }
  Emit_label(c, fall);
}

}  // namespace

void Compile_branch(Compiler& c) { Compile_branch_statement(c, false); }
void Compile_branchl(Compiler& c) { Compile_branch_statement(c, true); }
