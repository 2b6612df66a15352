// The condition of an IF: a recursive-descent parser over the current line, and the
// comparison dispatcher that turns each relation into a member of the comparison family.
//
//   condition: and-term { ("OR" | "XOR" | "NOR") and-term }
//   and-term:  not-factor { ("AND" | "NAND") not-factor }
//   not-factor: ("NOT" | "!") relation | relation
//   relation:  operand [ ("=" "==" "<>" "!=" "!" "<>=" ">" "<" ">=" "<=") operand ]
//
// A condition of one relation (or one bare operand) jumps straight to the false label.
// Otherwise every relation leaves 1 (holds) or 0 in W; the results are combined in W through
// the byte temporaries SPP@13, SPP@14 ..., NOT turns 1 into 0 and 0 into 1, and the IF ends
// with one test of the Z flag. A bare operand holds when it is not 0.
#include <optional>

#include "core/emitter.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"
#include "flow/compare.h"
#include "platform/line_list.h"

namespace {

constexpr const char* kSignWarning =
    "SIGN comparison on an unsigned variable. Two's compliment values will be operated on";
constexpr std::uint8_t kFirstConditionTemp = 6;    // SPP@6 is slot 0
constexpr std::uint8_t kLastConditionTempSlot = 9;  // SPP@15

// ---- Scanner ---------------------------------------------------------------------------------

struct Word {
  std::string text;
  std::int32_t end = 0;   // the scan position just after it
};

std::int32_t Skip_blanks(Compiler& c, std::int32_t pos) {
  while (Is_blank_char(Char_at(c.scan.line_text, pos))) ++pos;
  return pos;
}

// The next word of the condition without moving the scan position: a name (with '.' and
// '#'), a relation operator of up to three characters, or one other character ("" at the
// end of the line).
Word Peek_condition_word(Compiler& c) {
  const std::string& line = c.scan.line_text;
  std::int32_t pos = Skip_blanks(c, c.scan.line_pos);
  Word w;
  if (pos >= c.scan.line_length) {
    w.end = pos;
    return w;
  }
  char ch = Char_at(line, pos);
  if (Is_name_start_char(ch)) {
    std::int32_t end = pos;
    while (end < c.scan.line_length &&
           (Is_name_char(Char_at(line, end)) || Char_at(line, end) == '.' || Char_at(line, end) == '#')) {
      ++end;
    }
    w.text = line.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos));
    w.end = end;
    return w;
  }
  for (const char* op : {"<>=", "==", "<>", "!=", ">=", "<="}) {
    const std::string text = op;
    if (line.compare(static_cast<std::size_t>(pos), text.size(), text) == 0) {
      w.text = text;
      w.end = pos + static_cast<std::int32_t>(text.size());
      return w;
    }
  }
  w.text = std::string(1, ch);
  w.end = pos + 1;
  return w;
}

void Take_word(Compiler& c, const Word& w) { c.scan.line_pos = w.end; }

std::string Relation_of(const std::string& op) {
  if (op == "=" || op == "==") return "E";
  if (op == "<>" || op == "!=" || op == "!" || op == "<>=") return "NE";
  if (op == ">") return "G";
  if (op == "<") return "L";
  if (op == ">=") return "GE";
  if (op == "<=") return "LE";
  return "";
}

bool Is_or_word(const std::string& w) { return w == "OR" || w == "XOR" || w == "NOR"; }
bool Is_and_word(const std::string& w) { return w == "AND" || w == "NAND"; }

// ---- Operands ----------------------------------------------------------------------------------

// The magnitude of the constant just resolved, with the sign read apart before it joined.
std::int64_t Constant_magnitude(const Compiler& c, char sign) {
  return static_cast<std::int64_t>(Sign_and_magnitude(sign, c.operand.constant_value).magnitude);
}

// Reads one operand of a relation. An expression (or an input function) is compiled into a
// WORD temporary first. Nothing when an error was reported.
std::optional<CompareOperand> Read_condition_operand(Compiler& c) {
  c.scan.line_pos = Skip_blanks(c, c.scan.line_pos);
  // A constant expression is the number it gives, compared as that number written.
  if (Read_constant_expression_value(c)) {
    if (c.expr.expression_failed) return std::nullopt;
    const bool negative = Join_sign_to_constant(c, ' ') == '-';
    return Constant_compare_operand(Constant_magnitude(c, ' '), negative);
  }
  if (Count_expression_terms(c) > 1) {
    const std::string t = Push_temp_variable(c, stWord);
    c.expr.expression_failed = 0;
    Compile_expression_to(c, stWord, t, 0);
    if (c.expr.expression_failed) return std::nullopt;
    return CompareOperand{"WD", t, 0, false};
  }
  bool negative = false;
  const char sign = Char_at(c.scan.line_text, c.scan.line_pos);
  const bool signed_operand = sign == '-' || sign == '~';
  if (signed_operand) {
    // A sign takes a number or a named constant ("-(40)", "--40" and "- 40" take neither).
    const char next = Char_at(c.scan.line_text, c.scan.line_pos + 1);
    if (!Is_number_start_char(next) && !Is_name_start_char(next)) {
      Report_not_supported(c, std::string("a '") + sign + "' before '" +
                                  Written_operand_at(c, c.scan.line_pos + 1) + "' in a condition");
      return std::nullopt;
    }
  }
  if (sign == '-') {
    negative = true;
    c.scan.line_pos += 1;
  }
  Read_operand(c);
  const std::string text = c.scan.token;
  if (text.empty()) {
    Report_error(c, ecSyntax, "");
    return std::nullopt;
  }
  c.operand.operand_type = -1;
  // A constant as the number written: one declared negative with its '-', which a '-' before
  // it cancels (-M with M = -1 is 1).
  const char joined = Resolve_operand_after_sign(c, 1, negative ? '-' : ' ', text);
  CompareOperand op;
  op.text = c.operand.operand_text;
  op.bit = static_cast<std::uint8_t>(c.operand.operand_bit);
  op.negative = negative;
  if (signed_operand && c.operand.operand_type != -1 && c.operand.operand_type != stConstant) {
    Report_not_supported(c, std::string("a '") + sign + "' before a variable in a condition");
    return std::nullopt;
  }
  switch (c.operand.operand_type) {
    case -1: return std::nullopt;   // reported
    case stByte: op.kind = "BT"; break;
    case stWord: op.kind = "WD"; break;
    case stBit: op.kind = "BI"; break;
    case stConstant: op.kind = "NM"; break;
    default:
      Report_not_supported(c, "'" + text + "' as an operand of a condition");
      return std::nullopt;
  }
  if (op.kind == "NM") op = Constant_compare_operand(Constant_magnitude(c, negative ? '-' : ' '), joined == '-');
  return op;
}

// ---- Grammar -------------------------------------------------------------------------------------

class ConditionParser {
 public:
  ConditionParser(Compiler& c, const std::string& false_label) : c_(c), st_(c.conditions), label_(false_label) {}

  void Condition() {
    And_term();
    for (Word w = Peek_condition_word(c_); Is_or_word(w.text) && !Stopped(); w = Peek_condition_word(c_)) {
      Take_word(c_, w);
      const std::string slot = Push_result();
      And_term();
      Combine(w.text, slot);
    }
  }

 private:
  bool Stopped() const { return c_.scan.line_pos >= c_.scan.line_length && c_.driver.line_error_reported; }

  void And_term() {
    Not_factor();
    for (Word w = Peek_condition_word(c_); Is_and_word(w.text) && !Stopped(); w = Peek_condition_word(c_)) {
      Take_word(c_, w);
      const std::string slot = Push_result();
      Not_factor();
      Combine(w.text, slot);
    }
  }

  void Not_factor() {
    const Word w = Peek_condition_word(c_);
    if (w.text != "NOT" && w.text != "!") {
      Relation();
      return;
    }
    Take_word(c_, w);
    st_.cp_not_used = 1;
    st_.cp_in_not += 1;
    Relation();
    st_.cp_in_not -= 1;
    Emit_xorlw(c_, "1");
  }

  // The relation's result goes into W (rather than a jump) when the condition is compound,
  // under a NOT, or when a logical operator follows.
  bool Needs_value() {
    const std::string next = Peek_condition_word(c_).text;
    return st_.cp_compound || st_.cp_in_not || Is_or_word(next) || Is_and_word(next);
  }

  void Relation() {
    const auto left = Read_condition_operand(c_);
    if (!left) return;
    const Word w = Peek_condition_word(c_);
    const std::string relation = Relation_of(w.text);
    if (relation.empty()) {   // a bare operand: it holds when it is not 0
      const CompareOperand zero = Constant_compare_operand(0);
      if (Needs_value()) {
        Compare_to_w(c_, "NE", *left, zero);
      } else {
        Compare_jump(c_, "E", *left, zero, label_);
      }
      return;
    }
    Take_word(c_, w);
    st_.cp_comparison_count += 1;
    const auto right = Read_condition_operand(c_);
    if (!right) return;
    const std::string request = "CP" + relation + left->kind + right->kind;
    Compile_comparison(c_, Needs_value() ? 1 : 2, request, *left, *right, label_);
  }

  // An AND-level or OR-level operator: the value on its left waits in the next condition
  // temporary while the right side is compiled.
  std::string Push_result() {
    st_.cp_compound = 1;
    c_.symbols.temp_var_counter = st_.cp_saved_temp_counter;
    auto& depth = c_.counters.cp_temp_depth;
    if (depth > kLastConditionTempSlot) {
      Report_error(c_, ecText, "Condition too complex");
      return "";
    }
    const std::string name = "SPP@" + std::to_string(depth + kFirstConditionTemp);
    Use_system_variable(c_, name);
    Store_w_to_byte(c_, name);
    depth += 1;
    return name;
  }

  void Combine(const std::string& op, const std::string& slot) {
    if (slot.empty()) return;
    c_.counters.cp_temp_depth -= 1;
    if (op == "AND" || op == "NAND") Emit_andwf_to_w(c_, slot);
    if (op == "OR" || op == "NOR") Emit_iorwf_to_w(c_, slot);
    if (op == "XOR") Emit_xorwf_to_w(c_, slot);
    if (op == "NAND" || op == "NOR") Emit_xorlw(c_, "1");
  }

  Compiler& c_;
  ConditionState& st_;
  std::string label_;
};

bool Is_ordering(const std::string& relation) {
  return relation == "G" || relation == "L" || relation == "GE" || relation == "LE";
}

}  // namespace

// ---- Comparison dispatcher ------------------------------------------------------------------------

void Compile_comparison(Compiler& c, std::int32_t mode, const std::string& request, CompareOperand left,
                        CompareOperand right, const std::string& label) {
  if (request.size() < 7 || request.compare(0, 2, "CP") != 0) return;
  const std::string relation = request.substr(2, request.size() - 6);
  const std::string left_kind = request.substr(request.size() - 4, 2);
  const std::string right_kind = request.substr(request.size() - 2, 2);
  auto known = [](const std::string& k) { return k == "BT" || k == "NM" || k == "BI" || k == "WD"; };
  if (Negated_relation(relation).empty() || !known(left_kind) || !known(right_kind)) return;
  left.kind = left_kind;
  right.kind = right_kind;
  // x < 0, x <= 0, 0 < x and 0 <= x: unsigned, as every comparison here.
  for (const CompareOperand* op : {&left, &right}) {
    if (op->kind == "NM" && !op->negative && op->value == 0 && (relation == "L" || relation == "LE")) {
      Report_warning(c, wkAtLine, kSignWarning);
    }
  }
  // A negative constant is taken in the width of its partner.
  for (auto [op, other] : {std::pair{&left, &right}, std::pair{&right, &left}}) {
    if (op->kind != "NM" || !op->negative) continue;
    const auto v = static_cast<std::uint32_t>(op->value);
    if (other->kind == "NM") {
      op->value = -op->value;
    } else {
      if (Is_ordering(relation)) {
        Report_condition_error(c, "SIGN comparison on an unsigned variable");
        return;
      }
      Report_warning(c, wkAtLine, kSignWarning);
      // Its two's complement in the partner's width; one past that width (-300 for a byte) keeps
      // a pattern past it, which the partner never equals.
      const std::uint64_t width = other->kind == "WD" || v >= 256 ? 65536u : 256u;
      op->value = static_cast<std::int64_t>(v < width ? width - v : (std::uint64_t{1} << 32) - v);
    }
    op->negative = false;
  }
  if (left.kind == "NM" && right.kind == "NM" && (left.value < 0 || right.value < 0)) {
    // Two constants, one of them negative: compared as signed numbers at compile time.
    left.value += std::int64_t{1} << 31;
    right.value += std::int64_t{1} << 31;
  }
  if (mode == 1) {
    Compare_to_w(c, relation, left, right);
  } else if (mode == 2) {
    Compare_jump(c, Negated_relation(relation), left, right, label);
  } else {
    Compare_jump(c, relation, left, right, label);
  }
}

// ---- Labels, final tests and errors ----------------------------------------------------------------

std::string New_condition_label(Compiler& c) {
  const std::string label = "bc@ll" + std::to_string(c.counters.internal_label_counter);
  c.counters.internal_label_counter += 1;
  return label;
}

void Emit_condition_label(Compiler& c, const std::string& label) {
  Emit_asm_line(c, label);
  Reset_ram_bank0(c);
}

void Emit_jump_if_w_zero(Compiler& c, const std::string& label) { Emit_bit_test_branch(c, 1, "STATUS", 2, label); }

void Emit_jump_if_w_nonzero(Compiler& c, const std::string& label) {
  Emit_bit_test_branch(c, 0, "STATUS", 2, label);
}

void Report_condition_error(Compiler& c, const std::string& text) {
  auto& d = c.driver;
  if (d.pass_number == 3 && d.line_error_reported == 0 && d.error_count <= 20) {
    c.lists.ErrorMemo.Append("Error at Line [" + std::to_string(c.conditions.cp_line_number) + "]\tIn file [" +
                             c.conditions.cp_file_name + "]\t*** " + text + " ! ***");
    d.error_count += 1;
    return;
  }
  if (d.pass_number == 3 && d.line_error_reported == 0) d.errors_not_listed += 1;
  c.scan.line_pos = c.scan.line_length;
}

std::string Parse_condition(Compiler& c, const std::string& false_label) {
  ConditionParser parser(c, false_label);
  parser.Condition();
  const Word w = Peek_condition_word(c);
  if (w.text == "THEN") Take_word(c, w);
  return w.text;
}
