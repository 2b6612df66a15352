// FOR variable = start TO limit [STEP [-]step] ... NEXT. The loop: a computed start
// compiled into the variable, the limit and the step taken, a plain start stored into the
// variable; the loop label; a test that leaves for the exit label once the variable has
// passed the limit; the body; the NEXT code, which adds the step (or subtracts it) and goes
// back to the loop label unless the variable overflowed (or borrowed), so that a loop up to
// 255 or 65535 (down to 0) ends instead of wrapping; the exit label.
#include <set>
#include <utility>

#include "core/driver.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "flow/compare.h"
#include "flow/flow.h"

namespace {

constexpr const char* kBitNotValid = "BIT type variables are not valid in FOR-NEXT";

struct Loop {
  CompareOperand variable;   // "BT" or "WD"
  CompareOperand limit;
  CompareOperand step = Constant_compare_operand(1);
  bool up = true;
  std::string number;   // of the loop label
  std::string loop_label, exit_label;
  std::int32_t line = 0;
  std::int32_t saved_temp_counter = 0;
  std::pair<std::int32_t, std::int32_t> place;   // the FOR's work-file line and position
  std::int32_t calls_before = 0;                 // outside calls met before the body
  std::size_t targets_before = 0;                // jump targets met before the body
  std::size_t labels_before = 0;                 // labels defined before the body
};

bool Is_comment_char(char ch) { return ch == '\'' || ch == ';'; }

// A constant step's 32 bits.
std::uint32_t Step_value(const CompareOperand& step) { return static_cast<std::uint32_t>(step.value); }

// A constant start or limit in the loop variable's width (-40 is 216 for a BYTE, 65496 for a
// WORD). One the variable cannot hold keeps its value: a limit past the variable's top is
// never passed, so the loop ends there by the carry out of the NEXT add; a start is stored as
// the assignment stores it, its low bits, with the assignment's warning.
void Loop_constant(Compiler& c, const Loop& loop, bool start, CompareOperand& operand) {
  const bool word = loop.variable.kind == "WD";
  const std::int64_t value = c.operand.constant_value;
  std::optional<std::uint32_t> v = Constant_in_width(value, word ? 16 : 8);
  if (!v) {
    v = Constant_in_width(value, 32);
    if (start) {
      Warn_constant_overflow(c, value, word ? stWord : stByte);
      if (v && value < 0) v = *v & (word ? 0xFFFFu : 0xFFu);   // B = -300 stores 212
    }
  }
  operand = Constant_compare_operand(v.value_or(0));
}

// Reads and resolves one plain operand; the type, or -1 after a reported error.
// A '-' read before it (a STEP's) is joined with a constant, whose range is that of the number
// they stand for.
std::int32_t Read_resolved_operand(Compiler& c, bool minus = false) {
  if (!Read_operand_token(c)) return -1;
  c.operand.operand_type = -1;
  if (minus) {
    const std::int32_t errors = c.driver.line_error_reported;
    Resolve_operand_after_sign(c, 1, '-', c.scan.token);
    if (c.driver.line_error_reported != errors) return -1;
  } else {
    Resolve_operand(c, 1, c.scan.token);
  }
  if (c.operand.operand_type != -1 && c.driver.line_error_reported == 0 && !Value_name_unsigned(c)) return -1;
  return c.operand.operand_type;
}

bool Read_loop_variable(Compiler& c, Loop& loop) {
  Peek_operand(c);
  const std::string word = c.scan.token;
  if (!word.empty() && (Is_reserved_word(c, word) || Lookup_keyword(c, word) >= 0)) {
    Report_error(c, ecProtectedKeyword, word);
    return false;
  }
  if (Count_expression_terms(c) > 1) {
    Report_error(c, ecSyntax, "");
    return false;
  }
  switch (Read_resolved_operand(c)) {
    case -1: return false;
    case stByte: loop.variable = {"BT", c.operand.operand_text, 0, false}; return true;
    case stWord: loop.variable = {"WD", c.operand.operand_text, 0, false}; return true;
    case stBit:
    case stFloat: Report_error(c, ecText, "BYTE, WORD,or DWORD type variable Required"); return false;
    case stDword: Report_not_supported(c, "a DWORD loop variable"); return false;
    default: Report_error(c, ecSyntax, ""); return false;
  }
}

// The start value. An expression or a function keyword is compiled into the loop variable
// at once, before the limit and the step are taken; a plain operand is only read here and
// stored by Store_for_start after them. False after a reported error.
bool Compile_for_start(Compiler& c, const Loop& loop, CompareOperand& start) {
  // A constant expression is the number it gives, taken as that number written.
  if (Read_constant_expression_value(c)) {
    if (c.expr.expression_failed != 0) return false;
    Loop_constant(c, loop, true, start);
    return true;
  }
  if (Count_expression_terms(c) > 1) {
    c.expr.expression_failed = 0;
    Compile_expression_to(c, loop.variable.kind == "WD" ? stWord : stByte, loop.variable.text, 0);
    start = {};   // in place: no kind
    return c.expr.expression_failed == 0;
  }
  switch (Read_resolved_operand(c)) {
    case -1: return false;
    case stConstant: Loop_constant(c, loop, true, start); return true;
    case stByte: start = {"BT", c.operand.operand_text, 0, false}; return true;
    case stWord: start = {"WD", c.operand.operand_text, 0, false}; return true;
    case stBit: Report_error(c, ecText, kBitNotValid); return false;
    case stFloatConstant: Report_error(c, ecSyntax, ""); return false;
    case stFloat: Report_error(c, ecText, "BYTE, WORD,or DWORD type variable Required"); return false;
    default: Report_not_supported(c, "this start value of a FOR loop"); return false;
  }
}

// Stores a plain start into the loop variable (a start compiled in place needs nothing).
void Store_for_start(Compiler& c, const Loop& loop, const CompareOperand& start) {
  const bool word = loop.variable.kind == "WD";
  const std::string& v = loop.variable.text;
  if (start.kind.empty()) return;
  if (start.kind == "NM") {
    if (word) {
      Load_constant_to_word(c, std::to_string(start.value), v);
    } else {
      Load_constant_to_byte(c, std::to_string(start.value), v);
    }
  } else if (start.kind == "BT") {
    if (word) {
      Copy_byte_to_word(c, start.text, v);
    } else {
      Copy_byte(c, start.text, v);
    }
  } else if (word) {
    Copy_word(c, start.text, v);
  } else {
    Copy_word_to_byte(c, start.text, v);
  }
}

// Code that may run while the body runs without being compiled inside it: an interrupt
// handler, the ON DEBUG routine, the software interrupt's check.
bool Program_has_handlers(const Compiler& c) {
  const auto& dir = c.directives;
  return dir.hardware_interrupt_declared == 1 || !dir.debug_label.empty() || !dir.soft_interrupt_label.empty();
}

// Where a value computed at the FOR (a limit, a step) waits until NEXT. A temporary, which
// the body's own statements step over, unless the body runs code compiled elsewhere (a
// subroutine, inline assembly, a handler, code at a label outside the body that it jumps
// to), whose statements take the temporaries from wherever they stand: then a variable of
// this loop's own. Pass 2 meets the body only after its FOR, and its allocation is not
// kept, so it takes the loop's own variable.
std::string Loop_value_variable(Compiler& c, const Loop& loop, const std::string& use, std::int32_t type) {
  const bool calls = c.driver.pass_number <= 2 || Program_has_handlers(c) ||
                     c.loops.calling_loops.count(loop.place) != 0;
  return calls ? Use_held_variable(c, use + loop.number, type) : Push_temp_variable(c, type);
}

// Whether the body jumps to a label that it does not define itself.
bool Body_jumps_out(const Compiler& c, const Loop& loop) {
  const auto& facts = c.loops;
  if (facts.jump_targets.size() == loop.targets_before) return false;
  const std::set<std::string> own(facts.defined_labels.begin() + static_cast<std::ptrdiff_t>(loop.labels_before),
                                  facts.defined_labels.end());
  for (std::size_t i = loop.targets_before; i < facts.jump_targets.size(); ++i) {
    if (own.count(facts.jump_targets[i]) == 0) return true;
  }
  return false;
}

// Before the body: what pass 2 has met so far.
void Note_body_start(Compiler& c, Loop& loop) {
  loop.calls_before = c.loops.outside_calls;
  loop.targets_before = c.loops.jump_targets.size();
  loop.labels_before = c.loops.defined_labels.size();
}

// After the body: pass 2 records a body that ran code compiled elsewhere.
void Note_body_calls(Compiler& c, const Loop& loop) {
  if (c.driver.pass_number == 2 && (c.loops.outside_calls != loop.calls_before || Body_jumps_out(c, loop))) {
    c.loops.calling_loops.insert(loop.place);
  }
}

bool Compile_for_limit(Compiler& c, Loop& loop) {
  if (Read_constant_expression_value(c)) {
    if (c.expr.expression_failed != 0) return false;
    Loop_constant(c, loop, false, loop.limit);
    return true;
  }
  if (Count_expression_terms(c) > 1) {
    const std::string t = Loop_value_variable(c, loop, "LIM", stWord);
    c.expr.expression_failed = 0;
    Compile_expression_to(c, stWord, t, 0);
    loop.limit = {"WD", t, 0, false};
    return c.expr.expression_failed == 0;
  }
  switch (Read_resolved_operand(c)) {
    case -1: return false;
    case stConstant: Loop_constant(c, loop, false, loop.limit); return true;
    case stByte: loop.limit = {"BT", c.operand.operand_text, 0, false}; return true;
    case stWord: loop.limit = {"WD", c.operand.operand_text, 0, false}; return true;
    case stBit: Report_error(c, ecText, kBitNotValid); return false;
    default: Report_not_supported(c, "this limit of a FOR loop"); return false;
  }
}

// A constant step: the number the constant just read stands for with `sign` joined; a
// negative one counts down.
void Set_constant_step(Compiler& c, Loop& loop, char sign) {
  const SignedMagnitude k = Sign_and_magnitude(sign, c.operand.constant_value);
  loop.up = k.sign != '-';
  loop.step = Constant_compare_operand(static_cast<std::int64_t>(k.magnitude));
}

bool Read_step(Compiler& c, Loop& loop) {
  const std::int32_t before = c.scan.line_pos;
  Read_word(c);
  if (c.scan.token != "STEP") {
    c.scan.line_pos = before;
    return true;
  }
  if (Read_constant_expression_value(c)) {
    // A constant expression is the number it gives ("-10 + 20" counts up by 10).
    if (c.expr.expression_failed) return false;
    Set_constant_step(c, loop, ' ');
  } else {
    if (Peek_nonblank_char(c) == '-') {
      loop.up = false;
      c.scan.line_pos += 1;
    }
    if (Count_expression_terms(c) > 1) {
      // An expression or a function keyword: its value, taken once and kept like a computed
      // limit, as a WORD also for a BYTE loop variable, whose loop a step of 256 or more ends.
      const std::string t = Loop_value_variable(c, loop, "STP", stWord);
      c.expr.expression_failed = 0;
      Compile_expression_to(c, stWord, t, 0);
      loop.step = {"WD", t, 0, false};
      return c.expr.expression_failed == 0;
    }
    switch (Read_resolved_operand(c, !loop.up)) {
      case -1: return false;
      // The number the step stands for: a constant declared negative counts down.
      case stConstant: Set_constant_step(c, loop, loop.up ? ' ' : '-'); break;
      case stByte: loop.step = {"BT", c.operand.operand_text, 0, false}; break;
      case stWord: loop.step = {"WD", c.operand.operand_text, 0, false}; break;
      case stBit: Report_error(c, ecText, "BIT type variables are not valid for STEP"); return false;
      case stFloat: Report_error(c, ecText, "FLOAT type variables are not valid for STEP"); return false;
      case stFloatConstant: Report_error(c, ecText, "FLOAT POINT values are not valid for STEP"); return false;
      default: Report_not_supported(c, "this STEP of a FOR loop"); return false;
    }
  }
  const std::uint32_t limit = loop.variable.kind == "WD" ? 65535 : 255;
  if (loop.step.kind == "NM" && Step_value(loop.step) > limit) {
    Report_not_supported(c, "a STEP wider than the loop variable");
    return false;
  }
  return true;
}

// ---- NEXT members ------------------------------------------------------------------------------

void Branch_on(Compiler& c, std::uint8_t if_set, std::uint8_t bit, const std::string& label) {
  Emit_bit_test_branch(c, if_set, "STATUS", bit, label);
}

std::string New_next_label(Compiler& c) {
  c.counters.next_label_counter += 1;
  return "n@lb" + std::to_string(c.counters.next_label_counter);
}

// The step as the NEXT code reads it: the operand, and for a WORD step the register its
// high byte is read from.
struct NextStep {
  CompareOperand step;
  std::string high;
};

// W := the step's low byte (or a BYTE step).
void Load_step_low(Compiler& c, const NextStep& s) {
  if (s.step.kind == "NM") {
    Load_constant_to_w(c, std::to_string(Step_value(s.step) & 255));
  } else {
    Load_byte_to_w(c, s.step.text);
  }
}

// W := the step's high byte; Z set when it is 0 (a register step).
void Load_step_high(Compiler& c, const NextStep& s) {
  if (s.step.kind == "NM") {
    Load_constant_to_w(c, std::to_string(Step_value(s.step) >> 8));
  } else if (s.step.kind == "WD") {
    Load_byte_to_w(c, s.high);
  } else {
    Emit_clrw(c);
  }
}

// After the low bytes are added: vH += the step's high byte + the carry out of the low
// bytes, and back to L while no carry comes out of vH. The step's high byte is read before
// vH changes, so that a step that is the loop variable itself adds its old value.
void Add_step_high(Compiler& c, const std::string& vH, const NextStep& s, const std::string& L) {
  if (c.device.core_type != 12) {
    const std::string n = New_next_label(c);
    Load_step_high(c, s);
    Emit_skpnc(c);
    Emit_addlw(c, "1");
    Branch_on(c, 1, 0, n);   // the high byte and the carry make 256: vH stays, the loop ends
    Emit_addwf_to_f(c, vH);
    Branch_on(c, 0, 0, L);
    Emit_asm_line(c, n);
    return;
  }
  // The 12-bit core has no Addlw.
  if (s.step.kind == "WD") {
    // W := sH + carry. When W is 0, vH stays as it is, and the carry still there tells
    // whether the sum passed 255 (sH 255 and a carry) or not (sH 0 without one).
    const std::string n = New_next_label(c);
    Load_step_high(c, s);
    Emit_skpnc(c);
    Emit_incf_to_w(c, s.high);
    Branch_on(c, 1, 2, n);
    Emit_addwf_to_f(c, vH);
    Emit_asm_line(c, n);
    Branch_on(c, 0, 0, L);
    return;
  }
  const std::uint32_t high = Step_value(s.step) >> 8;
  if (high < 255) {
    Emit_movlw(c, std::to_string(high));
    Emit_skpnc(c);
    Emit_movlw(c, std::to_string(high + 1));
  } else {
    // With a carry the sum passes 255 and leaves vH as it is: the addition is skipped and
    // the carry ends the loop.
    Emit_movlw(c, "255");
    Select_ram_bank(c, vH);
    Emit_skpc(c);
  }
  Emit_addwf_to_f(c, vH);
  Branch_on(c, 0, 0, L);
}

void Next_up(Compiler& c, const Loop& loop, const NextStep& s) {
  const std::string& v = loop.variable.text;
  const std::string& L = loop.loop_label;
  const bool constant = s.step.kind == "NM";
  const std::uint32_t k = constant ? Step_value(s.step) : 0;
  if (loop.variable.kind == "BT") {
    if (constant && k == 1) {
      Select_ram_bank(c, v);
      if (c.current_ram_bank == 0 && c.device.pic_pages <= 1) {
        Emit_incfsz_to_f(c, v);
        Emit_goto(c, L);
      } else {
        Emit_incf_to_f(c, v);
        Branch_on(c, 0, 2, L);
      }
      return;
    }
    Load_step_low(c, s);
    Emit_addwf_to_f(c, v);
    if (s.step.kind != "WD") {
      Branch_on(c, 0, 0, L);
      return;
    }
    // A step of 256 or more always ends the loop.
    const std::string n = New_next_label(c);
    Load_step_high(c, s);
    Branch_on(c, 0, 2, n);
    Branch_on(c, 0, 0, L);
    Emit_asm_line(c, n);
    return;
  }
  const std::string vH = Make_source_high_name(v);
  if (s.step.kind == "BT" || (constant && k <= 255)) {
    if (constant && k == 1) {
      Emit_incf_to_f(c, v);
      Branch_on(c, 0, 2, L);
    } else {
      Load_step_low(c, s);
      Emit_addwf_to_f(c, v);
      Branch_on(c, 0, 0, L);
    }
    Emit_incf_to_f(c, vH);
    Branch_on(c, 0, 2, L);
    return;
  }
  Load_step_low(c, s);
  Emit_addwf_to_f(c, v);
  Add_step_high(c, vH, s, L);
}

void Next_down(Compiler& c, const Loop& loop, const NextStep& s) {
  const std::string& v = loop.variable.text;
  const std::string& L = loop.loop_label;
  const bool constant = s.step.kind == "NM";
  const std::uint32_t k = constant ? Step_value(s.step) : 0;
  if (loop.variable.kind == "BT") {
    Load_step_low(c, s);
    Emit_subwf_to_f(c, v);
    if (s.step.kind != "WD") {
      Branch_on(c, 1, 0, L);
      return;
    }
    const std::string n = New_next_label(c);
    Load_step_high(c, s);
    Branch_on(c, 0, 2, n);
    Branch_on(c, 1, 0, L);
    Emit_asm_line(c, n);
    return;
  }
  const std::string vH = Make_source_high_name(v);
  if (s.step.kind == "BT" || (constant && k <= 255)) {
    Load_step_low(c, s);
    Emit_subwf_to_f(c, v);
    Emit_movlw(c, "1");
    Select_ram_bank(c, vH);
    Emit_skpc(c);
    Emit_subwf_to_f(c, vH);
    Branch_on(c, 1, 0, L);
    return;
  }
  // Two bytes: a borrow out of the low byte is taken from vH first; when that borrows, the
  // step's high byte is still subtracted and the loop ends. vH changes before the step's
  // high byte is read only after a borrow, which a step that is the loop variable itself
  // never makes.
  const std::string m = New_next_label(c);
  const std::string n = New_next_label(c);
  Load_step_low(c, s);
  Emit_subwf_to_f(c, v);
  Branch_on(c, 1, 0, m);
  Emit_movlw(c, "1");
  Emit_subwf_to_f(c, vH);
  Branch_on(c, 1, 0, m);
  Load_step_high(c, s);
  Emit_subwf_to_f(c, vH);
  Emit_jump(c, n);
  Emit_asm_line(c, m);
  Load_step_high(c, s);
  Emit_subwf_to_f(c, vH);
  Branch_on(c, 1, 0, L);
  Emit_asm_line(c, n);
}

// The step for the NEXT code. A WORD step whose high byte is the loop variable's low byte
// (a BYTE loop variable declared on that byte, WORDs that overlap) would be read after the
// addition changed it: that byte is taken aside first.
NextStep Step_for_next(Compiler& c, const Loop& loop) {
  NextStep s{loop.step, ""};
  if (s.step.kind != "WD") return s;
  s.high = Make_source_high_name(s.step.text);
  if (Variable_address(c, s.high) == Variable_address(c, loop.variable.text)) {
    const std::string copy = Loop_value_variable(c, loop, "SPH", stByte);
    Load_byte_to_w(c, s.high);
    Emit_movwf(c, copy);
    s.high = copy;
  }
  return s;
}

void Compile_next(Compiler& c, const Loop& loop) {
  Emit_line_marker(c);
  const std::int32_t before = c.scan.line_pos;
  Read_word(c);
  if (!c.scan.token.empty()) {
    Find_variable(c, 1, c.scan.token);
  } else {
    c.scan.line_pos = before;
  }
  const NextStep step = Step_for_next(c, loop);
  if (loop.up) {
    Next_up(c, loop, step);
  } else {
    Next_down(c, loop, step);
  }
  Emit_label(c, loop.exit_label);
}

// Steps over the ':' that separates the next statement; false when nothing but a comment
// (or nothing) follows.
bool Move_to_next_statement(Compiler& c) {
  char ch = Peek_nonblank_char(c);
  if (ch == ':') {
    c.scan.line_pos += 1;
    ch = Peek_nonblank_char(c);
  } else if (Check_end_of_command(c)) {   // text behind the statement: reported
    return false;
  }
  return c.scan.line_pos < c.scan.line_length && ch != '\0' && !Is_comment_char(ch);
}

// The FOR's own line holds its NEXT (": NEXT").
bool Line_holds_next(Compiler& c) {
  const std::string& line = c.scan.line_text;
  for (std::size_t at = line.find("NEXT"); at != std::string::npos; at = line.find("NEXT", at + 1)) {
    std::size_t before = at;
    while (before > 0 && Is_blank_char(line[before - 1])) --before;
    if (before > 0 && line[before - 1] == ':' && !Is_name_char(Char_at(line, static_cast<std::int32_t>(at) + 4))) {
      return true;
    }
  }
  return false;
}

// After an error in the FOR line: the body's lines are still compiled up to the NEXT, so
// that the NEXT does not stand as a misplaced block end.
void Skip_loop_body(Compiler& c) {
  c.scan.line_pos = c.scan.line_length;
  if (Line_holds_next(c)) return;
  c.driver.line_index += 1;
  c.labels.command_word.clear();
  Compile_pass_lines(c);
  if (c.labels.command_word == "NEXT") c.labels.command_word.clear();
  c.scan.line_pos = c.scan.line_length;
}

// FOR variable = start TO limit [STEP [-]step]: false after a reported error. A start
// that is computed goes into the variable before the limit and the step are taken, so that
// they see it; a plain start is stored after them, so that they see the variable as it was.
bool Compile_for_header(Compiler& c, Loop& loop) {
  if (!Read_loop_variable(c, loop)) return false;
  c.counters.internal_label_counter += 1;
  loop.number = std::to_string(c.counters.internal_label_counter);
  loop.loop_label = "fr@lb" + loop.number;
  c.counters.internal_label_counter += 1;
  loop.exit_label = "nx@lb" + std::to_string(c.counters.internal_label_counter);
  if (Peek_nonblank_char(c) != '=') {
    Report_error(c, ecSyntax, "");
    return false;
  }
  c.scan.line_pos += 1;
  loop.saved_temp_counter = c.symbols.temp_var_counter;
  CompareOperand start;
  if (!Compile_for_start(c, loop, start)) return false;
  Read_word(c);
  if (c.scan.token != "TO") {
    Report_error(c, ecText, "FOR statement's 'TO' operand missing");
    return false;
  }
  if (!Compile_for_limit(c, loop) || !Read_step(c, loop)) return false;
  Store_for_start(c, loop, start);
  return true;
}

}  // namespace

void Note_outside_call(Compiler& c) { c.loops.outside_calls += 1; }

void Note_jump_target(Compiler& c, const std::string& label) {
  if (c.driver.pass_number == 2) c.loops.jump_targets.push_back(label);
}

void Note_label_defined(Compiler& c, const std::string& label) {
  if (c.driver.pass_number == 2) c.loops.defined_labels.push_back(label);
}

void Compile_for(Compiler& c) {
  Emit_line_marker(c);
  Loop loop;
  loop.line = c.source.current_line_number + 1;
  loop.place = {c.driver.line_index, c.scan.line_pos};
  loop.saved_temp_counter = c.symbols.temp_var_counter;
  // An error reported inside an operand (a function the device lacks) may leave the header
  // looking complete: the line's report tells.
  const std::uint8_t reported_before = c.driver.line_error_reported;
  if (!Compile_for_header(c, loop) || c.driver.line_error_reported != reported_before) {
    Skip_loop_body(c);
    c.symbols.temp_var_counter = loop.saved_temp_counter;
    return;
  }

  Emit_label(c, loop.loop_label);
  Compare_jump(c, loop.up ? "G" : "L", loop.variable, loop.limit, loop.exit_label);
  Note_body_start(c, loop);

  // Body on the FOR's own line.
  if (Move_to_next_statement(c)) {
    c.labels.command_word.clear();
    Compile_line_statements(c);
    if (c.labels.command_word == "NEXT") {
      Note_body_calls(c, loop);
      Compile_next(c, loop);
      c.symbols.temp_var_counter = loop.saved_temp_counter;
      c.labels.command_word.clear();
      if (Move_to_next_statement(c)) Compile_line_statements(c);
      return;
    }
  }
  // Body on the following lines.
  c.driver.line_index += 1;
  c.labels.command_word.clear();
  const bool complete = Compile_pass_lines(c);
  if (c.labels.command_word == "NEXT") {
    Note_body_calls(c, loop);
    Emit_line_marker(c);
    Compile_next(c, loop);
    c.symbols.temp_var_counter = loop.saved_temp_counter;
    if (c.scan.line_pos > c.scan.line_length) c.scan.line_pos = c.scan.line_length;
    c.labels.command_word.clear();
    return;
  }
  if (!complete) return;   // pass 2 stopped on ELSE or ENDIF: the enclosing IF's word
  Report_error(c, ecAtLine, std::to_string(loop.line) + "] FOR without NEXT");
  c.scan.line_pos = c.scan.line_length;
  c.labels.command_word.clear();
}
