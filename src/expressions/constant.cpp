// The constant-expression evaluator: the value, at compile time, of an expression whose
// operands are numbers, constant symbols and the addresses of variables. Values are
// unsigned 32 bits and every operation wraps modulo 2^32.
#include <vector>

#include "core/reports.h"
#include "core/operands.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "expressions/grammar.h"

namespace {

class Constant_evaluator : public Expression_grammar<Constant_evaluator> {
 public:
  explicit Constant_evaluator(Compiler& c) : Expression_grammar(c) {}
  std::uint32_t value = 0;

  void Before_operator() { pending_.push_back(value); }

  void After_operator(TOperator op) {
    std::uint32_t left = pending_.back();
    pending_.pop_back();
    value = Fold(op, left, value);
  }

  void On_parenthesised(char sign) { value = Signed(sign, value); }

  void On_number(char sign) {
    if (c_.expr.expression_failed) return;
    if (c_.operand.operand_type != stConstant) {   // a fraction
      value = Refuse("Value Expected");
      return;
    }
    value = Signed(sign, Decimal_text_value(c_.operand.number_text));
  }

  void On_name(char sign) {
    const std::string name = c_.scan.token;
    std::uint32_t v = 0;
    bool clean = Runs_without_report(c_, [&] {
      Resolve_operand(c_, 1, name);
      if (c_.operand.operand_type == stConstant) {
        v = static_cast<std::uint32_t>(c_.operand.constant_value);
      } else if (c_.operand.operand_type == stLabel) {
        // A label's address is the assembler's to know, not the compiler's.
        Report_error(c_, ecText, "Label '" + name + "' cannot be used in a constant expression");
      } else {
        // The address of the byte the name stands for (W.HIGHBYTE is W's high byte).
        const std::string byte = c_.operand.operand_text.empty() ? name : c_.operand.operand_text;
        v = Variable_address(c_, byte);
      }
    });
    if (!clean) {
      Abandon_expression(c_);
      v = 0;
    }
    value = Signed(sign, v);
  }

 private:
  std::vector<std::uint32_t> pending_;

  static std::uint32_t Signed(char sign, std::uint32_t v) {
    if (sign == '-') return 0u - v;
    if (sign == '~') return ~v;
    return v;
  }

  std::uint32_t Refuse(const std::string& message) {
    Report_error(c_, ecText, message);
    Abandon_expression(c_);
    return 0;
  }

  std::uint32_t Fold(TOperator op, std::uint32_t a, std::uint32_t b) {
    switch (op) {
      case opShiftLeft: return a << (b % 32);
      case opShiftRight: return a >> (b % 32);
      case opAdd: return a + b;
      case opSubtract: return a - b;
      case opXor: return a ^ b;
      case opOr: return a | b;
      case opMax: return a > b ? a : b;
      case opMin: return a < b ? a : b;
      case opDig: return Refuse("Unnecessary DIG expression of two constant values");
      case opRev: return Refuse("Unnecessary REV expression of two constant values");
      case opAnd: return a & b;
      case opMultiply: return a * b;
      case opMultiplyMiddle: return (a * b) >> 8;
      case opMultiplyHigh: return (a * b) >> 16;
      case opDivide: return b == 0 ? Refuse("Division by Zero error") : a / b;
      case opModulus: return b == 0 ? Refuse("Division by Zero error") : a % b;
    }
    return 0;
  }
};

}  // namespace

std::uint32_t Evaluate_constant_expression(Compiler& c) {
  Current_operand_keeper keeper(c);
  Constant_evaluator evaluator(c);
  c.expr.expression_failed = 0;
  Next_char(c);
  Skip_blanks(c);
  evaluator.Walk_expression();
  return evaluator.value;
}

namespace {

bool Written_with_sign(const std::string& written) { return written.find_first_of("-~") != std::string::npos; }

}  // namespace

bool Negative_constant(std::uint32_t value, const std::string& written) {
  return value >= 0x80000000u && (Written_with_sign(written) || Is_name_start_char(Char_at(written, 0)));
}

std::string Constant_shown(std::uint32_t value, const std::string& written) {
  if (!Negative_constant(value, written)) return std::to_string(value);
  return Written_with_sign(written) ? written : std::to_string(static_cast<std::int32_t>(value));
}

bool Peek_constant_expression(Compiler& c, std::optional<std::uint32_t>& value) {
  value.reset();
  if (c.expr.constant_expression != 1) return true;
  const std::int32_t start = c.scan.line_pos;
  const std::uint32_t folded = Evaluate_constant_expression(c);
  if (c.expr.expression_failed) return false;
  c.scan.line_pos = start;
  value = folded;
  return true;
}
