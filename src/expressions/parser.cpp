// The expression compiler: an expression of constants is folded into one load; any other
// is walked with the shared grammar (expressions/grammar.h), each binary operator becoming
// one operation through the records of temporaries.cpp.
//
// It is re-entrant: an input function inside an expression may compile an argument that is
// an expression of its own. The nested compile keeps a copy of the outer records and
// starts its intermediates above the outer expression's pending ones, so the outer
// expression finds its operands as it left them.
#include <algorithm>
#include <string_view>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/grammar.h"
#include "expressions/reader.h"
#include "expressions/records.h"
#include "flow/flow.h"

namespace {

// The operands one expression may hold.
constexpr std::size_t kMaxOperands = 40;

// The function keywords an expression compiles into a compiler temporary: the input
// functions, PEEK and the table look-ups.
enum class InputKind {
  kBusin, kEread, kRead, kAdin, kInkey, kPot, kRsin, kPulsin, kCount,
  kPeek, kLookup, kLookupl, kLookdown, kLookdownl
};

struct InputFunction {
  std::string_view name;
  InputKind kind;
};

constexpr InputFunction kInputFunctions[] = {
    {"BUSIN", InputKind::kBusin},      {"EREAD", InputKind::kEread},        {"READ", InputKind::kRead},
    {"ADIN", InputKind::kAdin},        {"ADCIN", InputKind::kAdin},         {"INKEY", InputKind::kInkey},
    {"POT", InputKind::kPot},          {"RSIN", InputKind::kRsin},          {"DEBUGIN", InputKind::kRsin},
    {"PULSIN", InputKind::kPulsin},    {"COUNTER", InputKind::kCount},      {"COUNT", InputKind::kCount},
    {"PEEK", InputKind::kPeek},        {"LOOKUP", InputKind::kLookup},      {"LOOKUPL", InputKind::kLookupl},
    {"LOOKDOWN", InputKind::kLookdown}, {"LOOKDOWNL", InputKind::kLookdownl},
};

// Function keywords that this compiler does not compile inside an expression.
constexpr std::string_view kOtherFunctions[] = {
    "SIN", "COS", "RANDOM", "ABS", "DCD", "NCD", "SQR", "SHIN", "SHIFTIN", "HBUSIN",
    "OREAD", "CREAD", "DIG", "GETBIT", "RCIN", "HRSIN", "PIXEL", "LCDREAD"};

const InputFunction* Find_input_function(const std::string& name) {
  for (const auto& f : kInputFunctions) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

bool Is_other_function(const std::string& name) {
  return std::find(std::begin(kOtherFunctions), std::end(kOtherFunctions), name) != std::end(kOtherFunctions);
}

// An error ends the expression: nothing more of the line is read.
void Refuse_syntax(Compiler& c) {
  Report_error_code(c, ecSyntax);
  Abandon_expression(c);
}

// Negates or complements the BYTE or WORD register t in place.
void Apply_sign_in_place(Compiler& c, char sign, std::int32_t type, const std::string& t) {
  if (sign != '-' && sign != '~') return;
  if (type == stByte) {
    sign == '-' ? Integer_negate_BT_to_BT(c, t, t) : Integer_complement_BT_to_BT(c, t, t);
  } else {
    sign == '-' ? Integer_negate_WD_to_WD(c, t, t) : Integer_complement_WD_to_WD(c, t, t);
  }
}

// The value of a variable (BYTE or WORD) negated or complemented into a new compiler
// temporary, which becomes the current operand. The value takes the width of the
// operations it enters: a BYTE goes into a WORD temporary when the intermediate results
// are WORD wide (-200 is 65336 there, not 56).
void Signed_variable_to_temp(Compiler& c, char sign, const ExprOperand& v) {
  auto& cur = c.records.current;
  switch (v.type) {
    case stByte:
    case stWord: {
      const std::int32_t width = v.type == stWord ? stWord : Intermediate_type(c);
      const std::string t = Push_temp_variable(c, width);
      if (v.type == stWord) {
        sign == '-' ? Integer_negate_WD_to_WD(c, v.name, t) : Integer_complement_WD_to_WD(c, v.name, t);
      } else if (width == stWord) {
        sign == '-' ? Integer_negate_BT_to_WD(c, v.name, t) : Integer_complement_BT_to_WD(c, v.name, t);
      } else {
        sign == '-' ? Integer_negate_BT_to_BT(c, v.name, t) : Integer_complement_BT_to_BT(c, v.name, t);
      }
      cur = ExprOperand{t, width, 0};
      return;
    }
    case stBit:
      Refuse_syntax(c);
      return;
    case stFloat:
      if (sign == '~') {
        Refuse_syntax(c);
        return;
      }
      Report_not_supported(c, "A negated FLOAT inside an expression");
      Abandon_expression(c);
      return;
    case stDword:
      Report_not_supported(c, "A negated DWORD inside an expression");
      Abandon_expression(c);
      return;
    default:
      Refuse_syntax(c);
  }
}

// The type of a constant record whose integer takes the sign: a '-' or '~' before it is kept
// apart with its magnitude.
std::int32_t Constant_type(char sign) {
  return sign == '-' ? stNegConstant : sign == '~' ? stComplConstant : stConstant;
}

// A constant record's integer in 32 bits, its sign applied.
std::uint32_t Constant_bits(const ExprOperand& k) {
  return Signed_constant_bits(Constant_sign(k.type), k.value);
}

ExprOperand Constant_record(char sign, std::int64_t value) {
  ExprOperand k{"", Constant_type(sign), 0};
  k.value = value;
  return k;
}

// A constant operand with one more sign in front of it: the signed value in 32 bits, a negative
// one kept as a negated magnitude.
ExprOperand Signed_constant(char sign, const ExprOperand& k) {
  if (k.type == stConstant) return Constant_record(sign, k.value);
  const std::uint32_t v = Signed_constant_bits(sign, Constant_bits(k));
  if (static_cast<std::int32_t>(v) >= 0) return Constant_record(' ', v);
  return Constant_record('-', 0u - v);
}

// The sign in front of a parenthesised expression, applied to its value.
void Apply_sign_to_value(Compiler& c, char sign) {
  if (sign != '-' && sign != '~') return;
  auto& r = c.records;
  if (r.operations_emitted > 0 && All_operations_generated(c)) {
    // The parentheses held the whole expression, whose value is already in the destination.
    const std::string& d = r.target_name;
    const auto m = static_cast<std::uint8_t>(r.result.bit & 0xFF);
    switch (r.result.type) {
      case stByte:
      case stWord:
        Apply_sign_in_place(c, sign, r.result.type, d);
        return;
      case stBit:   // the negation of one bit is the bit itself
        if (sign == '~') Integer_complement_BI_to_BI(c, d, m, d, m);
        return;
      case stWreg:
        sign == '-' ? Integer_negate_WR_to_WR(c) : Integer_complement_WR_to_WR(c);
        return;
      default:
        Report_not_supported(c, "A sign in front of this expression");
        return;
    }
  }
  const ExprOperand value = r.current;
  switch (value.type) {
    case stConstant:
    case stNegConstant:
    case stComplConstant:
      r.current = Signed_constant(sign, value);
      return;
    case stByteArray:
      Signed_variable_to_temp(c, sign, ExprOperand{value.name, stByte, 0});
      return;
    case stWordArray:
      Signed_variable_to_temp(c, sign, ExprOperand{value.name, stWord, 0});
      return;
    default:
      Signed_variable_to_temp(c, sign, value);
  }
}

// The width of the temporary a function's value goes into.
std::int32_t Input_width(const Compiler& c, InputKind kind) {
  switch (kind) {
    case InputKind::kAdin:
    case InputKind::kPulsin:
      return c.records.result.type == stByte && c.settings.byte_math == 1 ? stByte : stWord;
    case InputKind::kCount:
    case InputKind::kLookupl:
    case InputKind::kLookdownl:
      return stWord;
    default:
      return stByte;
  }
}

// Compiles a function keyword into its temporary t of the given type.
void Compile_input_function(Compiler& c, InputKind kind, std::int32_t type, const std::string& t) {
  const auto width = static_cast<std::uint8_t>(type);
  switch (kind) {
    case InputKind::kBusin: Compile_busin_function(c, type, t, 0); break;
    case InputKind::kEread:
      c.device.core_type == 18 ? Compile_eread_16bit(c, type, t, 0) : Compile_eread(c, type, t, 0);
      break;
    case InputKind::kRead: Compile_read_function(c, type, t, 0); break;
    case InputKind::kAdin: Compile_adin(c, 1, width, t, 0); break;
    case InputKind::kInkey: Compile_inkey(c, type, t, 0); break;
    case InputKind::kPot: Compile_pot(c, 1, width, t, 0); break;
    case InputKind::kRsin:
      c.device.core_type == 12 ? Compile_rsin_function_12bit(c, type, t, 0) : Compile_rsin_function(c, type, t, 0);
      break;
    case InputKind::kPulsin: Compile_pulsin(c, 1, width, t, 0); break;
    case InputKind::kCount: Compile_count(c, 1, width, t, 0); break;
    case InputKind::kPeek: Compile_peek(c, type, t, 0); break;
    case InputKind::kLookup: Compile_lookup(c, 1, width, t, 0); break;
    case InputKind::kLookupl: Compile_lookupl(c, 1, width, t, 0); break;
    case InputKind::kLookdown: Compile_lookdown(c, 1, width, t, 0); break;
    case InputKind::kLookdownl: Compile_lookdownl(c, 1, width, t, 0); break;
  }
}

class Expression_compiler : public Expression_grammar<Expression_compiler> {
 public:
  explicit Expression_compiler(Compiler& c) : Expression_grammar(c) {}

  void Before_operator() { Push_operand(c_); }

  void After_operator(TOperator op) {
    Pop_operand(c_);
    c_.records.operator_index = op;
    Emit_operation(c_);
  }

  void On_parenthesised(char sign) { Apply_sign_to_value(c_, sign); }

  void On_number(char sign) {
    if (!Signed_constant_fits(sign, c_.operand.constant_value)) return;
    c_.operand.operand_bit = 0;
    c_.operand.operand_text = c_.operand.number_text;
    c_.records.current = Constant_record(sign, c_.operand.constant_value);
  }

  void On_name(char sign) {
    const std::string name = c_.scan.token;
    auto& cur = c_.records.current;
    if (const InputFunction* f = Find_input_function(name)) {
      On_input_function(*f, sign);
      return;
    }
    if (Is_other_function(name)) {
      Report_not_supported(c_, name + " inside an expression");
      Abandon_expression(c_);
      return;
    }
    if (Lookup_keyword(c_, name) >= 0 && c_.scan.token_class == tcFunction) {
      // A function keyword that gives no value here (LOW, MAX ...).
      Report_not_supported(c_, name + " as a value");
      Abandon_expression(c_);
      return;
    }
    if (Find_label(c_, 0, name) == 1) {
      const std::string t = Push_temp_variable(c_, stWord);
      Emit_movlw(c_, "high " + name);
      Emit_movwf(c_, Make_dest_high_name(t));
      Emit_movlw(c_, "low " + name);
      Emit_movwf(c_, t);
      cur = ExprOperand{t, stWord, 0};
      Apply_sign_in_place(c_, sign, stWord, t);
      return;
    }
    if (!Runs_without_report(c_, [&] { Resolve_operand(c_, 1, name); })) {
      Abandon_expression(c_);
      return;
    }
    const ExprOperand resolved{c_.operand.operand_text, c_.operand.operand_type, c_.operand.operand_bit};
    if (resolved.type == stConstant) {
      // The number the name stands for, as it would be written: one declared negative with
      // its '-'; a sign before the name is applied to it as to that number.
      if (!Signed_constant_fits(sign, c_.operand.constant_value)) return;
      const SignedMagnitude k = Sign_and_magnitude(sign, c_.operand.constant_value);
      cur = Constant_record(k.sign, static_cast<std::int64_t>(k.magnitude));
      return;
    }
    if (resolved.type == stByteArray || resolved.type == stWordArray) {
      Report_not_supported(c_, "An ARRAY element inside an expression");
      Abandon_expression(c_);
      return;
    }
    if (sign == ' ') {
      cur = resolved;
      c_.operand.number_text = name;
      return;
    }
    Signed_variable_to_temp(c_, sign, resolved);
  }

 private:
  // False, after an error and with the expression abandoned, when a sign makes the constant a
  // number past 32 bits ("~4294967294" is -4294967295), as that number written is refused.
  bool Signed_constant_fits(char sign, std::int64_t value) {
    const std::int64_t meant = Signed_constant_value(sign, value);
    if (Constant_fits_32(meant)) return true;
    Report_number_too_large(c_, std::to_string(meant));
    Abandon_expression(c_);
    return false;
  }

  void On_input_function(const InputFunction& f, char sign) {
    auto& r = c_.records;
    const std::int32_t type = Input_width(c_, f.kind);
    // The keyword's compiler reads its arguments from the look-ahead on; a command that is
    // not built reports itself under the keyword's name.
    c_.scan.line_pos -= 1;
    const std::string t = Push_temp_variable(c_, type);
    const std::string head = c_.labels.command_word;
    c_.labels.command_word = std::string(f.name) + " as a value";
    Compile_input_function(c_, f.kind, type, t);
    c_.labels.command_word = head;
    c_.operand.operand_type = type;
    r.current = ExprOperand{t, type, 0};
    Next_char(c_);
    Skip_blanks(c_);
    if (type == stByte && sign != ' ') {
      Signed_variable_to_temp(c_, sign, r.current);   // in the width of the operations
    } else {
      Apply_sign_in_place(c_, sign, type, t);
    }
  }
};

// The expression's value, left in the current operand by an expression that holds no
// operation (a lone function in parentheses), moved into the destination.
void Store_current_operand(Compiler& c) {
  auto& r = c.records;
  const ExprOperand& s = r.current;
  const std::string& d = r.target_name;
  const std::int32_t dest = r.result.type;
  const auto sb = static_cast<std::uint8_t>(s.bit & 0xFF);
  const auto db = static_cast<std::uint8_t>(r.result.bit & 0xFF);
  auto unsupported = [&] { Report_error(c, ecText, "Unrecognised, or Unsupported Expression type"); };
  switch (s.type) {
    case stByte:
    case stByteArray:
      if (dest == stByte) return Copy_byte(c, s.name, d);
      if (dest == stWord) return Copy_byte_to_word(c, s.name, d);
      if (dest == stBit) return Copy_byte_to_bit(c, s.name, d, db);
      if (dest == stWreg) return Load_byte_to_w(c, s.name);
      return unsupported();
    case stWord:
    case stWordArray:
      if (dest == stByte) return Copy_word_to_byte(c, s.name, d);
      if (dest == stWord) return Copy_word(c, s.name, d);
      if (dest == stBit) return Copy_word_to_bit(c, s.name, d, db);
      if (dest == stWreg) return Load_word_to_w(c, s.name);
      return unsupported();
    case stBit:
      if (dest == stByte) return Copy_bit_to_byte(c, s.name, sb, d);
      if (dest == stWord) return Copy_bit_to_word(c, s.name, sb, d);
      if (dest == stBit) return Copy_bit_to_bit(c, s.name, sb, d, db);
      if (dest == stWreg) return Load_bit_to_w(c, s.name, sb);
      return unsupported();
    case stConstant:
    case stNegConstant:
    case stComplConstant: {
      const std::uint32_t v = Constant_bits(s);
      const std::string text = std::to_string(static_cast<std::int32_t>(v));
      if (dest == stByte) return Load_constant_to_byte(c, std::to_string(v & 255u), d);
      if (dest == stWord) return Load_constant_to_word(c, text, d);
      if (dest == stBit) return Load_constant_to_bit(c, std::to_string(v & 255u), d, db);
      if (dest == stWreg) return Load_constant_to_w(c, std::to_string(v & 255u));
      return unsupported();
    }
    default:
      return unsupported();
  }
}

// An expression of constants: its value loaded into the destination.
void Load_constant_expression(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const std::int64_t v = Evaluate_constant_expression(c);
  if (c.expr.expression_failed) return;
  const auto b = static_cast<std::uint8_t>(bit & 0xFF);
  switch (type) {
    case stByte:
    case stWord:
    case stBit:
    case stWreg: Assign_constant(c, v, type, name, b); break;
    case stDword: Load_constant_to_dword(c, std::to_string(static_cast<std::int32_t>(v)), name); break;
    case stFloat: Load_constant_to_float(c, std::to_string(static_cast<std::int32_t>(v)), name); break;
    case stByteArray:
    case stWordArray: Report_not_supported(c, "An expression into an ARRAY element"); break;
    default: Report_error(c, ecText, "Unknown or Illegal Assignment variable type");
  }
}

// Destinations an expression with code cannot be compiled into.
bool Refuse_destination(Compiler& c, std::int32_t type) {
  switch (type) {
    case stByte:
    case stWord:
    case stBit:
    case stWreg:
      return false;
    case stByteArray:
    case stWordArray:
      Report_not_supported(c, "An expression into an ARRAY element");
      return true;
    case stDword:
    case stFloat:
      Report_not_supported(c, "An expression into a DWORD or FLOAT variable");
      return true;
    default:
      Report_error(c, ecText, "Unknown or Illegal Assignment variable type");
      return true;
  }
}

}  // namespace

void Compile_expression_to(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const ExpressionRecords outer = c.records;
  const std::int32_t saved_temp_vars = c.symbols.temp_var_counter;
  auto& r = c.records;
  r = ExpressionRecords{};
  r.depth = outer.depth + 1;
  r.first_temp_number = outer.depth > 0 ? std::max(outer.expr_temp_number, ExpressionRecords::kFirstTemp)
                                        : ExpressionRecords::kFirstTemp;
  r.expr_temp_number = r.first_temp_number;
  r.term_count = Count_expression_terms(c);
  r.operation_index = 1;
  r.result = ExprOperand{name, type, bit};
  r.target_name = name;

  if (c.expr.scan_operands.size() > kMaxOperands) {
    Report_error(c, ecText, "Expression too complex: more than " + std::to_string(kMaxOperands) + " operands");
  } else if (c.expr.constant_expression == 1) {
    Load_constant_expression(c, type, name, bit);
  } else if (!Refuse_destination(c, type)) {
    Next_char(c);
    Skip_blanks(c);
    Expression_compiler compiler(c);
    compiler.Walk_expression();
    if (r.operations_emitted == 0) Store_current_operand(c);
  }
  // Every compiler temporary the expression took is free again.
  c.symbols.temp_var_counter = saved_temp_vars;
  c.scan.line_pos = std::max(0, c.scan.line_pos - 1);
  c.records = outer;
}
