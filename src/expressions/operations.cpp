// The binary-operation dispatcher: folds negated and complemented constants by the width
// of the operation, then calls the member of the operator's family that the signature
// selects. Also the small helpers the generators share.
#include <array>

#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/symbols.h"
#include "expressions/expressions.h"
#include "expressions/grammar.h"
#include "expressions/records.h"

namespace {

constexpr const char* kUnsupportedExpression = "Unrecognised, or Unsupported Expression type";

// Index of an operand code in the member layout: BT 0, NM 1, BI 2, WD 3.
int Operand_index(const std::string& code) {
  static constexpr std::array<const char*, 4> kCodes = {"BT", "NM", "BI", "WD"};
  for (int i = 0; i < 4; ++i) {
    if (code == kCodes[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

// Index of a result code: WR 0, BT 1, BI 2, WD 3.
int Result_index(const std::string& code) {
  static constexpr std::array<const char*, 4> kCodes = {"WR", "BT", "BI", "WD"};
  for (int i = 0; i < 4; ++i) {
    if (code == kCodes[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

// Operators whose result's low byte depends on nothing but the operands' low bytes.
bool Keeps_low_byte(std::int32_t operator_index) {
  switch (operator_index) {
    case opAdd:
    case opSubtract:
    case opMultiply:
    case opAnd:
    case opOr:
    case opXor: return true;
    default: return false;
  }
}

// The width in which the operation computes, which a negated or complemented constant of
// magnitude m takes: 16 bits when an operand or the result is a WORD or the expression's
// intermediate results are WORD wide, else 8. An operation whose result is byte-wide and
// whose operator keeps the low byte gets the same result from the 8-bit value, which keeps
// its literal inside a byte. Any other operator takes a magnitude beyond 8 bits in 16 bits,
// since cut to 8 bits it would stand for another number (-256 for 0, a divisor of 0 that
// the source does not write).
std::uint32_t Operation_mask(const Compiler& c, const std::string& left, const std::string& right,
                             const std::string& result, std::uint32_t m) {
  if (left == "WD" || right == "WD" || result == "WD") return 65535u;
  if (Keeps_low_byte(c.records.operator_index)) return 255u;
  return Intermediate_type(c) == stWord || m > 255u ? 65535u : 255u;
}

// The plain constant that a negated ("SN") or complemented ("NN") magnitude stands for in
// an operation of the given width.
std::int64_t Folded_constant(const std::string& code, std::int64_t m, std::uint32_t mask) {
  return Signed_constant_bits(code == "SN" ? '-' : '~', m) & mask;
}

// A record as a family member's operand, by its code in the signature.
OperationArg Member_arg(const ExprOperand& x, const std::string& code) {
  if (code == "NM") return Constant_arg(x.value);
  return OperationArg{x.name, static_cast<std::uint8_t>(x.bit & 0xFF)};
}

// The family of an operator, or null when its code is not built.
const OperationFamily* Family_of(std::int32_t operator_index) {
  switch (operator_index) {
    case opAdd: return &kAdditionFamily;
    case opSubtract: return &kSubtractionFamily;
    case opAnd: return &kAndFamily;
    case opOr: return &kOrFamily;
    case opXor: return &kXorFamily;
    case opShiftLeft: return &kShiftLeftFamily;
    case opShiftRight: return &kShiftRightFamily;
    case opMultiply: return &kMultiplyFamily;
    case opMultiplyHigh: return &kMultiplyHighFamily;
    case opMultiplyMiddle: return &kMultiplyMiddleFamily;
    case opDivide: return &kDivideFamily;
    case opModulus: return &kModulusFamily;
    default: return nullptr;
  }
}

const char* Operator_text(std::int32_t operator_index) {
  switch (operator_index) {
    case opAdd: return "+";
    case opSubtract: return "-";
    case opDivide: return "/";
    case opModulus: return "//";
    case opMultiply: return "*";
    case opMultiplyHigh: return "**";
    case opMultiplyMiddle: return "*/";
    case opAnd: return "&";
    case opOr: return "|";
    case opXor: return "^";
    case opShiftLeft: return "<<";
    case opShiftRight: return ">>";
    case opMax: return "MAX";
    case opMin: return "MIN";
    case opRev: return "REV";
    case opDig: return "DIG";
    default: return "?";
  }
}

// The RAM bank a register lies in, as the emitter selects it.
std::int32_t Bank_of(const Compiler& c, std::uint32_t address) {
  if (c.device.core_type == 12) return static_cast<std::int32_t>((address & 0x60) >> 5);
  return static_cast<std::int32_t>((address & 0x180) >> 7);
}

}  // namespace

void Compile_binary_operation(Compiler& c) {
  auto& r = c.records;
  std::string signature = r.operation_signature;
  signature.resize(6, ' ');
  const std::string left_code = signature.substr(0, 2);
  const std::string right_code = signature.substr(2, 2);
  const std::string result_code = signature.substr(4, 2);

  auto fold = [&](const std::string& code, ExprOperand& x, std::size_t at) {
    if (code != "SN" && code != "NN") return;
    const auto m = static_cast<std::uint32_t>(x.value);
    x.value = Folded_constant(code, x.value, Operation_mask(c, left_code, right_code, result_code, m));
    signature.replace(at, 2, "NM");
  };
  fold(left_code, r.left, 0);
  fold(right_code, r.right, 2);
  r.operation_signature = signature;

  if (Operand_index(signature.substr(0, 2)) < 0 || Operand_index(signature.substr(2, 2)) < 0 ||
      Result_index(result_code) < 0) {
    Report_error(c, ecText, kUnsupportedExpression);
    return;
  }
  const std::int32_t op = r.operator_index;
  if (op >= opMax && op <= opDig) {
    Report_not_supported(c, std::string(Operator_text(op)) + " between variables");
    return;
  }
  const OperationFamily* family = Family_of(op);
  if (family == nullptr) {
    Report_not_supported(c, std::string("The '") + Operator_text(op) + "' operator");
    return;
  }
  const OperationArg a = Member_arg(r.left, signature.substr(0, 2));
  const OperationArg b = Member_arg(r.right, signature.substr(2, 2));
  const OperationArg d{result_code == "WR" ? std::string() : r.result.name,
                       static_cast<std::uint8_t>(r.result.bit & 0xFF)};
  if (!Call_family_member(c, *family, signature, a, b, d)) Report_error(c, ecText, kUnsupportedExpression);
}

OperationArg Constant_arg(std::int64_t value) { return OperationArg{std::to_string(value), 0, value}; }

bool Call_family_member(Compiler& c, const OperationFamily& family, const std::string& signature,
                        const OperationArg& a, const OperationArg& b, const OperationArg& d) {
  if (signature.size() < 6) return false;
  const int i = Operand_index(signature.substr(0, 2));
  const int k = Operand_index(signature.substr(2, 2));
  const int j = Result_index(signature.substr(4, 2));
  if (i < 0 || k < 0 || j < 0) return false;
  const FamilyRow& row = family.rows[static_cast<std::size_t>(4 * i + k)];
  const OperationSequence sequence = row.to[static_cast<std::size_t>(j)];
  if (sequence == nullptr) return false;
  if (row.exchanged) {
    sequence(c, b, a, d);
  } else {
    sequence(c, a, b, d);
  }
  return true;
}

std::string Make_dest_high_name(const std::string& name) { return name + "H"; }
std::string Make_source_high_name(const std::string& name) { return name + "H"; }

SplitConstant Split_constant(std::uint32_t v) {
  SplitConstant split;
  split.high = v >> 8;
  split.low = v & 255;
  split.high_text = std::to_string(split.high);
  split.low_text = std::to_string(split.low);
  return split;
}

bool Reachable_with_bank_of(Compiler& c, const std::string& selected, const std::string& other) {
  if (Is_unbanked_register(c, other) == 1) return true;
  std::int32_t bank_after = c.current_ram_bank;
  if (Is_unbanked_register(c, selected) == 0) {
    std::int32_t target = Bank_of(c, Variable_address(c, selected));
    if (target <= c.device.actual_banks) bank_after = target;
  }
  return Bank_of(c, Variable_address(c, other)) == bank_after;
}

bool Same_register(Compiler& c, const std::string& a, const std::string& b) {
  return Variable_address(c, a) == Variable_address(c, b);
}

bool Is_hardware_copy(const Compiler& c, const std::string& name) {
  if (c.device.core_type != 12) return false;
  return name == "TRISA" || name == "TRISB" || name == "TRISC" || name == "TRISIO" || name == "OPTION_REG";
}

bool Works_in_place(Compiler& c, const std::string& d, const std::string& x) {
  return !Is_hardware_copy(c, d) && Same_register(c, d, x);
}

void Emit_direct(Compiler& c, const std::string& text) { Emit_instruction(c, text); }
