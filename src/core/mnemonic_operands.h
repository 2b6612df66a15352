// Shared by the mnemonic statements, their operand readers and the inline assembly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/compiler.h"

// True for the skip instructions (BTFSC, DECFSZ, SKPZ ...): after one, the emitter must not
// insert a bank selection.
bool Is_skip_mnemonic(std::string_view word);

// The scanner's token just read, in the letter case of the source: what a report shows of it.
std::string Token_as_written(const Compiler& c);

// An immediate operand as read: verbatim, or its sign, HIGH or LOW and value.
struct ImmediateOperand {
  bool verbatim = false;
  bool readable = true;   // false after a report on a number in a verbatim operand
  char sign = 0;       // '-', '+' or none
  std::string prefix;  // "HIGH " or "LOW "
  std::int64_t value = 0;   // the expression's exact value
  std::string written;   // as written, from its sign to the statement's end
};

// Kind 0: an immediate value. "(text)" is taken verbatim; otherwise a sign, HIGH or LOW
// and a constant expression evaluated here (a variable's name gives its RAM address).
// The operand's text is left in the token.
ImmediateOperand Read_immediate_operand(Compiler& c);
// An immediate operand taken as a register's address, as the assembler computes it (HIGH
// and LOW take a byte of the value, a '-' negates it); the token holds its text.
bool Immediate_register_fits(Compiler& c, const ImmediateOperand& operand);
