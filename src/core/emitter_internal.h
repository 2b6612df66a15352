// Lower-level emitter helpers: for the emitter's own files and for code that writes an
// instruction line no emitter form covers (inline assembly, mnemonic statements).
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// Writes one instruction line; `skip` marks a skip instruction (Btfsc, Decfsz, Skpz ...),
// after which no bank selection may follow.
// Counts as one program word (Emitter::code_words).
void Emit_instruction(Compiler& c, const std::string& text, bool skip = false);
// What Emit_instruction does besides writing the line (the passes that write no assembly).
void Count_instruction(Compiler& c, bool skip = false);
// A line invoking a library macro, counted at `min_words`, its shortest expansion.
void Emit_macro_line(Compiler& c, const std::string& text, std::int32_t min_words);
// A line of the user's own assembly text, as written: it counts no words, and one that
// opens a conditional block or a macro makes the word count unsure.
void Emit_inline_text(Compiler& c, const std::string& text, bool skip);
// Conditional assembly written by the compiler or by '#' directives: code between
// Open_conditional and Close_conditional may not be assembled and counts no words.
void Open_conditional(Compiler& c);
void Close_conditional(Compiler& c);
// 1 when a register of that name at that address needs no bank selection.
bool Is_unbanked_at(const Compiler& c, const std::string& name, std::uint32_t address);
// The report for a form the compiler does not generate on the 16-bit core.
void Refuse_16bit_form(Compiler& c);
