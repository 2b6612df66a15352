// Inline assembly, assembler directives, mnemonic statements and device directives.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

void Emit_inline_asm_line(Compiler& c);
// The code of the control character to report for the line just fetched, or -1: the one the
// fetch found, except that the inline text of an '@' statement takes a form feed where an
// ASM block's line does (in its comment, and around its text).
std::int32_t Line_control_code(const Compiler& c);
void Compile_asm_block(Compiler& c);
void Compile_rem(Compiler& c);
void Compile_include_statement(Compiler& c);
void Compile_remarks(Compiler& c);
// A '#' directive (#ENABLE, #IF ...) named by command_word; true when the word is one.
bool Compile_hash_directive(Compiler& c);
// A PIC instruction written as a statement; true when command_word is a mnemonic.
bool Compile_mnemonic_statement(Compiler& c);
// Reads one operand of a mnemonic statement into token: kind 0 an immediate value, 1 a file
// register, 2 a file register and bit ("reg,bit"). False after an error.
bool Compile_mnemonic_operand(Compiler& c, std::uint8_t kind);

// The '#' directives.
void Compile_enable_directive(Compiler& c);
void Compile_local_directive(Compiler& c);
void Compile_error_directive(Compiler& c);
void Emit_include_directive(Compiler& c);
void Emit_if_directive(Compiler& c);
void Emit_else_directive(Compiler& c);
void Emit_endif_directive(Compiler& c);
void Emit_define_directive(Compiler& c);
void Emit_undefine_directive(Compiler& c);
void Emit_ifdef_directive(Compiler& c);
void Emit_ifndef_directive(Compiler& c);
void Emit_while_directive(Compiler& c);
void Emit_endw_directive(Compiler& c);

void Compile_on_interrupt(Compiler& c);
void Compile_on_low_interrupt(Compiler& c);
void Compile_on_soft_interrupt(Compiler& c);
void Compile_on_debug(Compiler& c);
void Compile_config(Compiler& c);
void Compile_context(Compiler& c);
void Compile_org(Compiler& c);
void Compile_set_osccal(Compiler& c);
