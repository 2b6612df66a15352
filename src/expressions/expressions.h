// Assignment and expressions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/compiler.h"

// destination = expression, with the destination in command_word; also NAME VAR/CON.
void Compile_let(Compiler& c);
// A constant stored into a BYTE (stByte) or WORD (stWord) that cannot hold it: the store keeps
// its low bits, and the line is warned, as the assignment B = 300 is. `value` is the number
// meant; a negative one takes the sign rule and is not warned, as B = -300 is not.
void Warn_constant_overflow(Compiler& c, std::int64_t value, std::int32_t type);

// Evaluates the constant expression at the scan position (blanks first) to its exact value.
// Reads one character ahead: on return the first character after the expression (and its
// blanks) is in c.expr.look_ahead_char and the scan position is one past it, so a caller that
// reads on steps back by one. Errors (an unknown name, a division by zero, a value past 32
// bits ...) are reported; the value is then of no use.
// Without `check_range` a final value past 32 bits is the caller's to check (after a sign it
// applies itself).
std::int64_t Evaluate_constant_expression(Compiler& c, bool check_range = true);
// A constant expression's value as a message names it: a negative one written as a sign and
// one name or number ("-K") as written, any other as the number it is ("100 - 140" is -40).
std::string Constant_shown(std::int64_t value, const std::string& written);
// After Count_expression_terms: the value of the expression at the scan position when it is
// constant (else `value` stays empty), so that a statement can check it against its range
// before it compiles the expression. The scan position does not move. False after a report:
// the constant expression cannot be evaluated.
bool Peek_constant_expression(Compiler& c, std::optional<std::int64_t>& value);
// The number of terms (operators + 1) of the expression at the scan position, which does
// not move. Sets c.expr: constant_expression (every operand a constant), expression_end (the
// position of the first character after the expression and its blanks), expression_next
// (one past it: a caller that skips the expression sets the scan position to
// expression_next - 1), the operand records and scan_has_function. A count below 2 is
// raised by 1 when an input function was met, so a lone function counts as an expression.
std::int32_t Count_expression_terms(Compiler& c);
// The terms of the expression at the scan position (blanks first), for an expression inside
// another one (REP counts, function arguments): the scan position is left one past the
// character that follows it, and the outer expression's operand records are kept.
std::int32_t Count_nested_terms(Compiler& c);
// destination := the constant `value` (BYTE, WORD, DWORD, BIT or W), compiled as the same
// number written in decimal with its sign: a negative one through the sign rule, one past the
// destination with the overflow warning, a BIT the truth of the value's byte.
void Assign_constant(Compiler& c, std::int64_t value, std::int32_t type, const std::string& name, std::uint8_t bit);
// Compiles the expression at the scan position into the destination.
void Compile_expression_to(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);

// ---- Binary operations (operations.cpp) ---------------------------------------------------

// Compiles one operation result := left op right from c.records (operator_index and the
// six-letter operation_signature): a negated ("SN") or complemented ("NN") constant is first
// folded by the width of its partner, then the operator's family member for the signature
// is called. An operator or signature without code is reported.
void Compile_binary_operation(Compiler& c);
// The name of a WORD's high byte: the name with "H" appended.
std::string Make_dest_high_name(const std::string& name);
std::string Make_source_high_name(const std::string& name);
// A constant's 32 bits split into its low byte and the rest shifted right by 8 (not masked).
struct SplitConstant {
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  std::string high_text;
  std::string low_text;
};
SplitConstant Split_constant(std::uint32_t value);

// ---- Addition members called by statements (families/add.cpp) ------------------------------

// d := k + b with a constant k: the in-place increments of EWRITE's address and DATA's pointer.
void Integer_addition_NM_BT_to_BT(Compiler& c, std::int64_t k, const std::string& b, const std::string& d);
void Integer_addition_NM_WD_to_WD(Compiler& c, std::int64_t k, const std::string& b, const std::string& d);

// ---- Unary complement (~) and negation (-) (unary.cpp) ---------------------------------------
// Integer_<complement|negate>_<source>_to_<destination>: the source (none for W), its bit for
// a BIT, the destination (none for W), its bit for a BIT. A WORD is the bytes x and xH.
// The DWORD and FLOAT members report that this compiler has no code for them. A constant k is
// the integer the sign applies to; the forms that take it as decimal text serve statement code
// that holds it so.
void Integer_complement_WR_to_WR(Compiler& c);
void Integer_complement_BT_to_WR(Compiler& c, const std::string& x);
void Integer_complement_BT_to_BT(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_BT_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m);
void Integer_complement_BT_to_WD(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_BT_to_DW(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_NM_to_WR(Compiler& c, std::int64_t k);
void Integer_complement_NM_to_BT(Compiler& c, std::int64_t k, const std::string& d);
void Integer_complement_NM_to_BI(Compiler& c, std::int64_t k, const std::string& d, std::uint8_t m);
void Integer_complement_NM_to_WD(Compiler& c, std::int64_t k, const std::string& d);
void Integer_complement_NM_to_DW(Compiler& c, std::int64_t k, const std::string& d);
void Integer_complement_BI_to_WR(Compiler& c, const std::string& x, std::uint8_t n);
void Integer_complement_BI_to_BT(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d);
void Integer_complement_BI_to_BI(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d,
                                 std::uint8_t m);
void Integer_complement_BI_to_WD(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d);
void Integer_complement_BI_to_DW(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d);
void Integer_complement_WD_to_WR(Compiler& c, const std::string& x);
void Integer_complement_WD_to_BT(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_WD_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m);
void Integer_complement_WD_to_WD(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_WD_to_DW(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_DW_to_BT(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_DW_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m);
void Integer_complement_DW_to_WD(Compiler& c, const std::string& x, const std::string& d);
void Integer_complement_DW_to_DW(Compiler& c, const std::string& x, const std::string& d);

void Integer_negate_WR_to_WR(Compiler& c);
void Integer_negate_BT_to_WR(Compiler& c, const std::string& x);
void Integer_negate_BT_to_BT(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_BT_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m);
void Integer_negate_BT_to_WD(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_BT_to_DW(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_NM_to_WR(Compiler& c, std::int64_t k);
void Integer_negate_NM_to_BT(Compiler& c, std::int64_t k, const std::string& d);
void Integer_negate_NM_to_BI(Compiler& c, std::int64_t k, const std::string& d, std::uint8_t m);
void Integer_negate_NM_to_WD(Compiler& c, std::int64_t k, const std::string& d);
void Integer_negate_NM_to_DW(Compiler& c, std::int64_t k, const std::string& d);
void Integer_negate_BI_to_WR(Compiler& c, const std::string& x, std::uint8_t n);
void Integer_negate_BI_to_BT(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d);
void Integer_negate_BI_to_BI(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d,
                             std::uint8_t m);
void Integer_negate_BI_to_WD(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d);
void Integer_negate_BI_to_DW(Compiler& c, const std::string& x, std::uint8_t n, const std::string& d);
void Integer_negate_WD_to_WR(Compiler& c, const std::string& x);
void Integer_negate_WD_to_BT(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_WD_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m);
void Integer_negate_WD_to_WD(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_WD_to_DW(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_DW_to_BT(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_DW_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m);
void Integer_negate_DW_to_WD(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_DW_to_DW(Compiler& c, const std::string& x, const std::string& d);
// The negation of a FLOAT into a BYTE, WORD or DWORD; into a BIT; into a FLOAT.
void Integer_negate_FL_to_BT(Compiler& c, const std::string& x, const std::string& d);
void Integer_negate_FL_to_BI(Compiler& c, const std::string& x, const std::string& d, std::uint8_t m);
void Integer_negate_FL_to_FL(Compiler& c, const std::string& x, const std::string& d);
