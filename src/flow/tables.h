// Shared parts of the jump-table statements (BRANCH, LOOKUP and LOOKDOWN families).
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// The index or value operand of a table statement.
struct TableOperand {
  bool ok = false;
  std::int32_t type = 0;   // TSymbolType
  std::string text;        // assembler name or decimal constant text
  std::uint8_t bit = 0;
  std::int64_t value = 0;  // a constant's value as written (-40 for "-40")
};

// The next label of the jump-table family: prefix + the counter's value; the counter moves on.
std::string Take_jump_table_label(Compiler& c, const std::string& prefix);
// Reads the index (or searched value) of a table statement: a function keyword or an
// expression is computed into a WORD temporary (so that a value above 255 stays outside
// every table; the operand is then that WORD); a
// variable or constant is resolved. Reports a missing operand, a FLOAT ("Floating point not
// supported with " + statement) and the kinds no table code exists for.
TableOperand Read_table_index(Compiler& c, const std::string& statement);
// The result operand of LOOKUP/LOOKDOWN (after its comma): BYTE, WORD, BIT or W ("WREG").
// Other kinds are refused.
TableOperand Read_table_result(Compiler& c, const std::string& statement);
// Brings the tracked RAM bank back to 0 and, on the 12-bit core, leaves the upper half of
// a 512-word page when the `length` words that follow would not fit below it: a 12-bit
// write to PCL reaches only the first 256 words of a page. Code must not fall into it.
void Align_table_block_12(Compiler& c, std::int32_t length);
