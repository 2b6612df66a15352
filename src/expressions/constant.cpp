// The constant-expression evaluator: the value, at compile time, of an expression whose
// operands are numbers, constant symbols and the addresses of variables. Every value is an
// exact integer, with the arithmetic of a constant operand (Signed_constant_value: ~x is
// -x - 1). Its steps are exact in 64 bits (one past them is an error); the final value past
// 32 bits (-2147483648 to 4294967295) is an error naming it, as a number written past 32 bits is.
#include <vector>

#include "core/reports.h"
#include "core/operands.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "expressions/grammar.h"

namespace {

class Constant_evaluator : public Expression_grammar<Constant_evaluator> {
 public:
  explicit Constant_evaluator(Compiler& c) : Expression_grammar(c) {}
  std::int64_t value = 0;
  // A step's value needed more than 64 bits.
  bool too_large = false;

  void Before_operator() { pending_.push_back(value); }

  void After_operator(TOperator op) {
    const std::int64_t left = pending_.back();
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
    value = Signed(sign, c_.operand.constant_value);
  }

  void On_name(char sign) {
    const std::string name = c_.scan.token;
    std::int64_t v = 0;
    bool clean = Runs_without_report(c_, [&] {
      Resolve_operand(c_, 1, name);
      if (c_.operand.operand_type == stConstant) {
        v = c_.operand.constant_value;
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
  std::vector<std::int64_t> pending_;

  // A step past 64 bits: the expression is too large, its value no longer meant.
  std::int64_t Overflowed() {
    too_large = true;
    return 0;
  }

  std::int64_t Signed(char sign, std::int64_t v) {
    std::int64_t r = 0;
    if (sign == '-' && __builtin_sub_overflow(std::int64_t{0}, v, &r)) return Overflowed();
    if (sign == '~' && __builtin_sub_overflow(std::int64_t{-1}, v, &r)) return Overflowed();
    return sign == '-' || sign == '~' ? r : v;
  }

  std::int64_t Refuse(const std::string& message) {
    Report_error(c_, ecText, message);
    Abandon_expression(c_);
    return 0;
  }

  std::int64_t Product(std::int64_t a, std::int64_t b) {
    std::int64_t p = 0;
    return __builtin_mul_overflow(a, b, &p) ? Overflowed() : p;
  }

  std::int64_t Sum(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? Overflowed() : r;
  }

  std::int64_t Difference(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    return __builtin_sub_overflow(a, b, &r) ? Overflowed() : r;
  }

  // The quotient (or remainder) of two steps; the one 64-bit quotient past the range is too large.
  std::int64_t Divided(std::int64_t a, std::int64_t b, bool remainder) {
    if (b == 0) return Refuse("Division by Zero error");
    if (b == -1) return remainder ? 0 : Difference(0, a);
    return remainder ? a % b : a / b;
  }

  std::int64_t Fold(TOperator op, std::int64_t a, std::int64_t b) {
    // A shift counts modulo 32; >> halves towards minus infinity, as on the number written.
    const int count = static_cast<int>(static_cast<std::uint64_t>(b) & 31u);
    switch (op) {
      case opShiftLeft: return Product(a, std::int64_t{1} << count);
      case opShiftRight: return a >> count;
      case opAdd: return Sum(a, b);
      case opSubtract: return Difference(a, b);
      case opXor: return a ^ b;
      case opOr: return a | b;
      case opMax: return a > b ? a : b;
      case opMin: return a < b ? a : b;
      case opDig: return Refuse("Unnecessary DIG expression of two constant values");
      case opRev: return Refuse("Unnecessary REV expression of two constant values");
      case opAnd: return a & b;
      case opMultiply: return Product(a, b);
      case opMultiplyMiddle: return Product(a, b) >> 8;
      case opMultiplyHigh: return Product(a, b) >> 16;
      case opDivide: return Divided(a, b, false);
      case opModulus: return Divided(a, b, true);
    }
    return 0;
  }
};

}  // namespace

std::int64_t Evaluate_constant_expression(Compiler& c, bool check_range) {
  Current_operand_keeper keeper(c);
  Constant_evaluator evaluator(c);
  c.expr.expression_failed = 0;
  const std::int32_t start = c.scan.line_pos;
  Next_char(c);
  Skip_blanks(c);
  evaluator.Walk_expression();
  if (evaluator.too_large && c.expr.expression_failed == 0) {
    Report_number_too_large(c, Written_span(c, start, c.scan.line_pos - 1));
    Abandon_expression(c);
    return 0;
  }
  if (check_range && c.expr.expression_failed == 0 && !Constant_fits_32(evaluator.value)) {
    Report_number_too_large(c, std::to_string(evaluator.value));
    Abandon_expression(c);
    return 0;
  }
  return evaluator.value;
}

std::string Constant_shown(std::int64_t value, const std::string& written) {
  // "-K", "~$10": a sign and one name or number, shown as written.
  const bool signed_operand = written.size() > 1 && (written[0] == '-' || written[0] == '~') &&
                              written.find_first_of(" \t+-*/&|^<>()~", 1) == std::string::npos;
  return value < 0 && signed_operand ? written : std::to_string(value);
}

bool Peek_constant_expression(Compiler& c, std::optional<std::int64_t>& value) {
  value.reset();
  if (c.expr.constant_expression != 1) return true;
  const std::int32_t start = c.scan.line_pos;
  const std::int64_t folded = Evaluate_constant_expression(c);
  if (c.expr.expression_failed) return false;
  c.scan.line_pos = start;
  value = folded;
  return true;
}
