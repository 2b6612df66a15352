// Lower-level emitter helpers: for the emitter's own files and for code that writes an
// instruction line no emitter form covers (inline assembly, mnemonic statements).
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// Writes one instruction line; `skip` marks a skip instruction (Btfsc, Decfsz, Skpz ...),
// after which no bank selection may follow.
void Emit_instruction(Compiler& c, const std::string& text, bool skip = false);
// 1 when a register of that name at that address needs no bank selection.
bool Is_unbanked_at(const Compiler& c, const std::string& name, std::uint32_t address);
// The report for a form the compiler does not generate on the 16-bit core.
void Refuse_16bit_form(Compiler& c);
