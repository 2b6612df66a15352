// The operation records of the expression compiler: where each binary operation finds its
// operands and where its result goes, decided by the expression's term count.
//   2 terms: one operation straight into the destination.
//   3 terms: the pending operand waits as a name; the first operation's result goes into
//            one intermediate (PP7), the second into the destination.
//   4 and more: every pending operand is copied into an intermediate of its own (PP7,
//            PP8 ...), which then receives the operation's result.
#include "core/emitter.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"
#include "expressions/records.h"

namespace {

constexpr const char* kIllegalDestination = "Unknown or Illegal Assignment variable type";

std::string Temp_name(std::int32_t n) { return "PP" + std::to_string(n); }

ExprOperand& Stack_entry(Compiler& c, std::int32_t n) {
  auto& stack = c.records.stack;
  if (stack.size() < static_cast<std::size_t>(ExpressionRecords::kStackLimit)) {
    stack.resize(static_cast<std::size_t>(ExpressionRecords::kStackLimit));
  }
  return stack[static_cast<std::size_t>(n)];
}

// The expression needs more pending operands or intermediates than there are.
bool Report_too_complex(Compiler& c) {
  Report_error(c, ecText, "Expression too complex: more than " +
                              std::to_string(ExpressionRecords::kLastTemp - ExpressionRecords::kFirstTemp + 1) +
                              " intermediate results (PP" + std::to_string(ExpressionRecords::kFirstTemp) +
                              " to PP" + std::to_string(ExpressionRecords::kLastTemp) + ")");
  Abandon_expression(c);
  return false;
}

// The type of a pending operand's intermediate by the destination type; -1 for a
// destination that cannot take one.
std::int32_t Pending_temp_type(const Compiler& c) {
  switch (c.records.result.type) {
    case stByte: return c.settings.byte_math == 1 ? stByte : stWord;
    case stWord: return stWord;
    case stDword: return stDword;
    case stFloat: return stFloat;
    default: return -1;
  }
}

// The current operand into the intermediate t (BYTE or WORD wide).
bool Move_current_into(Compiler& c, const std::string& t, bool byte_wide) {
  auto& cur = c.records.current;
  const std::string& s = cur.name;
  const auto bit = static_cast<std::uint8_t>(cur.bit & 0xFF);
  switch (cur.type) {
    case stByte:
    case stByteArray:
      byte_wide ? Copy_byte(c, s, t) : Copy_byte_to_word(c, s, t);
      return true;
    case stWord:
    case stWordArray:
      byte_wide ? Copy_word_to_byte(c, s, t) : Copy_word(c, s, t);
      return true;
    case stBit:
      byte_wide ? Copy_bit_to_byte(c, s, bit, t) : Copy_bit_to_word(c, s, bit, t);
      return true;
    case stConstant:
    case stNegConstant:
    case stComplConstant: {
      // A negated magnitude is written in the intermediate's width, a complemented one as a
      // signed 32-bit number.
      const char sign = Constant_sign(cur.type);
      const std::int64_t v = Signed_constant_value(sign, cur.value);
      std::string text = std::to_string(v);
      if (sign == '-') text = std::to_string(static_cast<std::uint32_t>(v) & (byte_wide ? 255u : 65535u));
      if (sign == '~') text = std::to_string(static_cast<std::int32_t>(v));
      byte_wide ? Load_constant_to_byte(c, text, t) : Load_constant_to_word(c, text, t);
      return true;
    }
    default:
      Report_error(c, ecText, "Unrecognised, or Unsupported Expression type");
      return false;
  }
}

// The code of the intermediate results' width.
std::string Intermediate_code(const Compiler& c) { return Operand_type_code(Intermediate_type(c)); }

void Set_result_to_target(Compiler& c) {
  auto& r = c.records;
  r.result.name = r.target_name;
  r.result_type_code = Operand_type_code(r.result.type);
}

}  // namespace

std::string Operand_type_code(std::int32_t type) {
  switch (type) {
    case stByte:
    case stByteArray: return "BT";
    case stWord:
    case stWordArray: return "WD";
    case stDword: return "DW";
    case stBit: return "BI";
    case stConstant: return "NM";
    case stWreg: return "WR";
    case stNegConstant: return "SN";
    case stComplConstant: return "NN";
    case stFloat: return "FL";
    default: return "";
  }
}

char Constant_sign(std::int32_t type) { return type == stNegConstant ? '-' : type == stComplConstant ? '~' : ' '; }

std::int32_t Intermediate_type(const Compiler& c) {
  return c.records.result.type == stByte && c.settings.byte_math == 1 ? stByte : stWord;
}

std::string Declare_expression_temp(Compiler& c, std::int32_t type) {
  auto& r = c.records;
  const std::int32_t n = r.expr_temp_number;
  const std::string name = Temp_name(n);
  r.left.name = name;
  if (n < ExpressionRecords::kFirstTemp || n > ExpressionRecords::kLastTemp) {
    Report_too_complex(c);
    return name;
  }
  Use_system_variable(c, name);
  if (type == stByte) return name;
  Use_system_variable(c, name + "H");
  if (type == stDword || type == stFloat) {
    Use_system_variable(c, name + "HH");
    Use_system_variable(c, name + "HHH");
  }
  return name;
}

void Push_operand(Compiler& c) {
  auto& r = c.records;
  const std::int32_t n = r.expr_temp_number;
  if (r.term_count == 2) {
    r.left = r.current;
    return;
  }
  if (n >= ExpressionRecords::kStackLimit) {
    Report_too_complex(c);
    return;
  }
  if (r.term_count == 3) {
    Stack_entry(c, n) = r.current;
    r.expr_temp_number = n + 1;
    return;
  }
  const std::int32_t type = Pending_temp_type(c);
  if (type < 0) {
    Report_error(c, ecText, kIllegalDestination);
    Abandon_expression(c);
    return;
  }
  if (n > ExpressionRecords::kLastTemp) {
    Report_too_complex(c);
    return;
  }
  const std::string t = Temp_name(n);
  r.left.name = t;
  Stack_entry(c, n) = ExprOperand{t, type, 0};
  Declare_expression_temp(c, type);
  Move_current_into(c, t, type == stByte);
  r.expr_temp_number = n + 1;
}

void Pop_operand(Compiler& c) {
  auto& r = c.records;
  if (r.term_count == 2) return;
  if (r.expr_temp_number <= r.first_temp_number) return;   // nothing pending (after an error)
  r.expr_temp_number -= 1;
  r.left = Stack_entry(c, r.expr_temp_number);
}

void Emit_operation(Compiler& c) {
  if (c.records.term_count <= 2) {
    Generate_operation_two_terms(c);
  } else if (c.records.term_count == 3) {
    Generate_operation_three_terms(c);
  } else {
    auto& r = c.records;
    r.left_type_code = Operand_type_code(r.left.type);
    r.right = r.current;
    r.right_type_code = Operand_type_code(r.right.type);
    const std::string left_name = r.left.name;
    if (r.operation_index + 1 == r.term_count) {
      Set_result_to_target(c);
    } else {
      r.result.name = left_name;
      r.result_type_code = Intermediate_code(c);
    }
    Generate_operation(c);
    r.current = ExprOperand{left_name, Intermediate_type(c), r.current.bit};
    r.operation_index += 1;
  }
}

void Generate_operation_two_terms(Compiler& c) {
  auto& r = c.records;
  r.left_type_code = Operand_type_code(r.left.type);
  r.right = r.current;
  r.right_type_code = Operand_type_code(r.right.type);
  Set_result_to_target(c);
  Generate_operation(c);
}

void Generate_operation_three_terms(Compiler& c) {
  auto& r = c.records;
  r.left_type_code = Operand_type_code(r.left.type);
  r.right = r.current;
  r.right_type_code = Operand_type_code(r.right.type);
  const std::string intermediate = Temp_name(r.first_temp_number);
  if (r.operation_index + 1 == 3) {
    Set_result_to_target(c);
  } else {
    // The intermediate is declared under the left record's name field, which is put back.
    const ExprOperand left = r.left;
    const std::int32_t saved_number = r.expr_temp_number;
    r.expr_temp_number = r.first_temp_number;
    Declare_expression_temp(c, Intermediate_type(c));
    r.expr_temp_number = saved_number;
    r.left = left;
    r.result.name = intermediate;
    r.result_type_code = Intermediate_code(c);
  }
  Generate_operation(c);
  r.current = ExprOperand{intermediate, Intermediate_type(c), r.current.bit};
  r.operation_index += 1;
}

void Generate_operation(Compiler& c) {
  auto& r = c.records;
  r.operation_signature = r.left_type_code + r.right_type_code + r.result_type_code;
  r.operations_emitted += 1;
  Compile_binary_operation(c);
}

bool All_operations_generated(const Compiler& c) {
  const auto& r = c.records;
  return r.term_count >= 2 && r.operations_emitted >= r.term_count - 1;
}
