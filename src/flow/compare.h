// The comparison family: one relation between two operands, compiled either as a jump
// (to a label when the relation holds) or as a value (W = 1 when it holds, else 0), and the
// dispatcher that the condition parser and FOR use. Shared by the files of flow/.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// One operand of a comparison: its kind code ("BT" BYTE, "WD" WORD, "BI" BIT, "NM"
// constant), a register's assembler text and a BIT's bit number, or a constant's integer.
struct CompareOperand {
  std::string kind;
  std::string text;
  std::uint8_t bit = 0;
  bool negative = false;   // a constant written with '-': `value` is its magnitude
  std::int64_t value = 0;  // a constant's integer
};

// A constant operand of the given integer (its magnitude when `negative`).
inline CompareOperand Constant_compare_operand(std::int64_t value, bool negative = false) {
  return CompareOperand{"NM", "", 0, negative, value};
}

// A relation code as the request strings spell it: "E", "NE", "G", "L", "GE", "LE".
// Jumps to `label` when `left relation right` holds, else falls through. Every pair of the
// four kinds is served; the ordering relations compare unsigned.
void Compare_jump(Compiler& c, const std::string& relation, const CompareOperand& left,
                  const CompareOperand& right, const std::string& label);
// W := 1 when `left relation right` holds, else 0.
void Compare_to_w(Compiler& c, const std::string& relation, const CompareOperand& left,
                  const CompareOperand& right);
// After a jump form aimed at `label`: W := 1 when the jump was taken, else 0.
void Emit_W_from_jump(Compiler& c, const std::string& label);
// The library comparison's work registers: PP4 (12-bit) or GPR, then PP0, PP0H, PP1, PP1H.
void Declare_compare_temps(Compiler& c);
// The next "cp@lb" label of the comparison generators.
std::string New_compare_label(Compiler& c);
// The relation that holds exactly when `relation` does not ("E" <-> "NE", "G" <-> "LE",
// "L" <-> "GE").
std::string Negated_relation(const std::string& relation);

// Compiles one relation of a condition from its request ("CP", relation, left kind, right
// kind, e.g. "CPEBTNM"): mode 1 leaves 1 or 0 in W, mode 2 jumps to the label when the
// relation does not hold, any other mode jumps when it holds. Negative constants are taken
// in the width of the other operand (or refused for an ordering relation).
void Compile_comparison(Compiler& c, std::int32_t mode, const std::string& request, CompareOperand left,
                        CompareOperand right, const std::string& label);

// ---- Condition parser (conditions.cpp), used by IF ---------------------------------------
// "bc@ll" and the current internal label counter, which is then incremented.
std::string New_condition_label(Compiler& c);
// The label line, then the RAM bank back to 0.
void Emit_condition_label(Compiler& c, const std::string& label);
// The parser's own error line (pass 3; several per line allowed, within the error limit).
void Report_condition_error(Compiler& c, const std::string& text);
// Compiles the condition at the scan position: the code falls through when it holds and
// reaches `false_label` when it does not, or (compound conditions and NOT) leaves its truth
// in W and Z for the caller's final test. Returns the word that ended the condition (THEN
// expected), with the scan position just after it.
std::string Parse_condition(Compiler& c, const std::string& false_label);
// Btfsc STATUS,2 and a jump: to the label when W (the condition's value) is zero.
void Emit_jump_if_w_zero(Compiler& c, const std::string& label);
void Emit_jump_if_w_nonzero(Compiler& c, const std::string& label);
