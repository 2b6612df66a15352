// Character reading with one character of look-ahead, shared by the expression pre-scan,
// the constant evaluator and the expression compiler, so that all three read operands
// alike and stop on the same character.
//
// The look-ahead (c.expr.look_ahead_char) is always the character just before
// c.scan.line_pos: reading stores the character at line_pos and advances line_pos by one.
// At and past the end of the line the character read is NUL.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "core/compiler.h"

// Reads the next character into the look-ahead and returns it.
char Next_char(Compiler& c);
// The character after the look-ahead, without moving.
char Peek_char(Compiler& c);
// Reads on while the look-ahead is a blank or a tab.
void Skip_blanks(Compiler& c);
// True when the look-ahead is `ch`, else error "Expression Syntax error"; in both cases the
// next character is read and blanks are skipped.
bool Expect_char(Compiler& c, char ch);
// Characters of names (and of number words) inside an expression: letters, digits, '_',
// '"', '$', '%', '.' and '#'.
bool Is_expression_name_char(char ch);
// The name that starts at the look-ahead (a letter or '_') into c.scan.token; blanks after
// it are skipped.
void Parse_identifier(Compiler& c);
// The number at the look-ahead: digits, "$" or "0X" hexadecimal, "%" or "0B" binary, or a
// character between double quotes. Resolves it (without reporting) into c.operand, whose
// constant_value is its integer (number_text its decimal text); blanks after it are skipped.
// Anything else is error "Value Expected" (the number 0).
void Parse_number(Compiler& c);
// After an error inside an expression: the rest of the line is not read (the look-ahead
// becomes NUL, as the next read after the report would make it) and expression_failed is set.
void Abandon_expression(Compiler& c);

// Runs `lookup` (a resolution that does not read the line) and tells whether it reported
// an error: every report moves the scan position to the line end, so the position is
// parked outside the line meanwhile. The position is restored when nothing was reported.
template <typename Lookup>
bool Runs_without_report(Compiler& c, Lookup&& lookup) {
  std::int32_t position = c.scan.line_pos;
  c.scan.line_pos = -1;
  std::forward<Lookup>(lookup)();
  bool clean = c.scan.line_pos == -1;
  if (clean) c.scan.line_pos = position;
  return clean;
}

// Keeps the caller's current operand (type, address, bit, name, text) across a walk over
// an expression, whose operand lookups would overwrite it: a declarer that has set up the
// operand of its entry may evaluate an address expression before it adds the entry.
// The number fields (number_text ...) are left as the walk set them.
class Current_operand_keeper {
 public:
  explicit Current_operand_keeper(Compiler& c) : c_(c), saved_(c.operand) {}
  ~Current_operand_keeper() {
    auto& op = c_.operand;
    op.fixed_address = saved_.fixed_address;
    op.operand_type = saved_.operand_type;
    op.operand_address = saved_.operand_address;
    op.operand_bit = saved_.operand_bit;
    op.operand_name = saved_.operand_name;
    op.operand_text = saved_.operand_text;
  }
  Current_operand_keeper(const Current_operand_keeper&) = delete;
  Current_operand_keeper& operator=(const Current_operand_keeper&) = delete;

 private:
  Compiler& c_;
  Operand saved_;
};
