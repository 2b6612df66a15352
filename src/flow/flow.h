// Conditions, loops, jumps and jump tables.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// Makes the next "Kw@lb" label and emits it (with a RAM bank reset).
void New_internal_label(Compiler& c);
void Compile_if(Compiler& c, std::int32_t line, const std::string& file);
void Compile_for(Compiler& c);
// Tells the enclosing FOR loops that their body runs code compiled elsewhere (GOSUB, CALL,
// inline assembly), whose statements may take the temporaries that they hold.
void Note_outside_call(Compiler& c);
// Tells the enclosing FOR loops of a label that a statement jumps to, and of a label
// defined: a loop whose body jumps to a label outside its own lines runs code compiled
// elsewhere, as a subroutine call does.
void Note_jump_target(Compiler& c, const std::string& label);
void Note_label_defined(Compiler& c, const std::string& label);
void Compile_goto(Compiler& c);
void Compile_call(Compiler& c, std::uint8_t flag);
void Compile_gosub(Compiler& c);
void Compile_branch(Compiler& c);
void Compile_branchl(Compiler& c);
// The LOOKUP family. flag 0: the statement, whose result is its last operand (type, name
// and bit unused). flag 1: the function form inside an expression (Compile_function_keyword):
// the scan position after the keyword, the result given as type (stByte, stWord, stBit or
// stWreg for W), name and bit; the rest of the expression is not checked.
void Compile_lookup(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
void Compile_lookupl(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
void Compile_lookdown(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
void Compile_lookdownl(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit);
