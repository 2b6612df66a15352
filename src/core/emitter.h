// The instruction emitter: RAM-bank selection, instruction forms, typed moves, jumps and calls.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// Takes the tracked RAM bank back to bank 0.
void Reset_ram_bank0(Compiler& c);
void Emit_retfie(Compiler& c);
void Emit_return(Compiler& c);
void Emit_clrwdt(Compiler& c);
void Emit_call(Compiler& c, const std::string& label);
void Emit_jump(Compiler& c, const std::string& label);
void Emit_debug_hook(Compiler& c, const std::string& debug_label);
void Emit_bcf_banked(Compiler& c, const std::string& reg, std::uint8_t bit);
void Emit_bsf_banked(Compiler& c, const std::string& reg, std::uint8_t bit);
void Load_constant_to_bit(Compiler& c, const std::string& value, const std::string& reg, std::uint8_t bit);
void Load_constant_to_byte(Compiler& c, const std::string& value, const std::string& reg);
void Copy_byte(Compiler& c, const std::string& source, const std::string& destination);
// The data-move macro statements NUM_WREG ... WREG_BIT, named by command_word.
bool Is_macro_statement_word(const std::string& word);
void Compile_macro_statement(Compiler& c);
