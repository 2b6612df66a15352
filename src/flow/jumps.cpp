// GOTO, GOSUB, CALL and SCALL.
#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/labels.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "flow/flow.h"

namespace {

// The text from the scan position up to ')', a statement end or the line end; the scan
// position is left on the character that stopped it.
std::string Read_target_text(Compiler& c) {
  auto& s = c.scan;
  std::string text;
  while (s.line_pos < s.line_length) {
    const char ch = Char_at(s.line_text, s.line_pos);
    if (ch == ')' || Is_statement_end_char(ch)) break;
    text += ch;
    s.line_pos += 1;
  }
  while (!text.empty() && Is_blank_char(text.back())) text.pop_back();
  return text;
}

// The target of GOTO (text) and CALL (text), the '(' already passed: the text up to the
// ')' that must close it, with nothing after it but the statement's end. False when an
// error was reported.
bool Read_parenthesised_target(Compiler& c, std::string& text) {
  text = Read_target_text(c);
  if (Char_at(c.scan.line_text, c.scan.line_pos) != ')') {
    Report_error_code(c, ecCloseParenMissing);
    return false;
  }
  c.scan.line_pos += 1;
  if (text.empty()) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  return !Check_end_of_command(c);
}

}  // namespace

void Compile_goto(Compiler& c) {
  Emit_line_marker(c);
  if (Peek_nonblank_char(c) == '(') {
    c.scan.line_pos += 1;
    // An assembler expression: written as it stands, with no label check and no paging.
    std::string target;
    if (Read_parenthesised_target(c, target)) Emit_instruction(c, "\tGoto " + target);
    return;
  }
  Read_word(c);
  const std::string label = c.scan.token;
  if (label.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  Find_label(c, 1, label);
  Reset_ram_bank0(c);
  Emit_jump(c, label);
}

void Compile_call(Compiler& c, std::uint8_t flag) {
  Note_outside_call(c);
  std::uint8_t paged = flag;
  std::string target;
  if (Peek_nonblank_char(c) == '(') {
    paged = 0;
    c.scan.line_pos += 1;
    if (!Read_parenthesised_target(c, target)) return;
  } else {
    target = Read_target_text(c);
    if (target.empty()) {
      Report_error_code(c, ecSyntax);
      return;
    }
    if (Char_at(c.scan.line_text, c.scan.line_pos) == ')') {
      Report_error_code(c, ecOpenParenMissing);
      return;
    }
  }
  if (paged != 0) {
    Emit_call(c, target);
  } else {
    Emit_instruction(c, "\tCall " + target);
  }
}

void Compile_gosub(Compiler& c) {
  Note_outside_call(c);
  Emit_line_marker(c);
  Read_word(c);
  const std::string label = c.scan.token;
  if (label.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  Find_label(c, 1, label);
  if (c.device.core_type == 12) {
    // The hardware stack is two deep: GOSUB goes through the library's software stack.
    for (const char* name : {"PP4", "S@ST", "S@ST1", "S@ST2", "S@ST3", "S@STP"}) Use_system_variable(c, name);
    c.requests.need_go_sub = 1;
    Reset_ram_bank0(c);
    Emit_instruction(c, "\tGosub " + label);
    return;
  }
  if (Find_variable(c, 0, "DEBUG_STACK") != 1) {
    Emit_call(c, label);
    return;
  }
  auto& counter = c.counters.internal_label_counter;
  counter += 1;
  const std::string return_label = "db@lb" + std::to_string(counter);
  Select_ram_bank(c, "DEBUG_STACK");
  if (Find_variable(c, 0, "DEBUG_STACK_ADDR") == 1) {
    const std::string table = std::to_string(Variable_address(c, "DEBUG_STACK_ADDR"));
    Emit_bcf(c, "STATUS", 0);
    Emit_rlf_to_w(c, "DEBUG_STACK");
    Emit_addlw(c, table);
    Emit_movwf(c, "FSR");
    Emit_movlw(c, return_label + " & 255");
    Emit_movwf(c, "INDF");
    Emit_incf_to_f(c, "FSR");
    Emit_movlw(c, return_label + " >> 8");
    Emit_movwf(c, "INDF");
  }
  Emit_incf_to_f(c, "DEBUG_STACK");
  Emit_call(c, label);
  Emit_asm_line(c, return_label);
}
