// Inline assembly, assembler directives, mnemonic statements and device directives.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

void Emit_inline_asm_line(Compiler& c);
void Compile_asm_block(Compiler& c);
void Compile_rem(Compiler& c);
void Compile_include_statement(Compiler& c);
void Compile_remarks(Compiler& c);
// A '#' directive (#ENABLE, #IF ...) named by command_word; true when the word is one.
bool Compile_hash_directive(Compiler& c);
// A PIC instruction written as a statement; true when command_word is a mnemonic.
bool Compile_mnemonic_statement(Compiler& c);

void Compile_on_interrupt(Compiler& c);
void Compile_on_low_interrupt(Compiler& c);
void Compile_on_soft_interrupt(Compiler& c);
void Compile_on_debug(Compiler& c);
void Compile_config(Compiler& c);
void Compile_context(Compiler& c);
void Compile_org(Compiler& c);
void Compile_set_osccal(Compiler& c);
