// The symbol table: adders, lookups, RAM-bank comparison and the declarers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/compiler.h"

// Appends one entry from the current operand; allocate = 1 takes RAM at next_ram_address.
void Add_symbol(Compiler& c, std::uint8_t allocate, std::string& name, std::uint8_t kind, std::uint8_t listed);
// Appends one entry without RAM check, short-name rule or bank-gap skip.
void Add_symbol_raw(Compiler& c, const std::string& name, std::uint8_t kind);
void Skip_bank_gap(Compiler& c);
// 1 when the name is in the table (the current operand is filled from it), else 0;
// report = 1 reports a miss. The name gets the short-name rule in place.
std::int32_t Find_variable(Compiler& c, std::uint8_t report, std::string& name);
std::int32_t Find_variable(Compiler& c, std::uint8_t report, const std::string& name);
// The operand Find_variable would fill for a name in the table, or nothing; the current
// operand is left as it was, and a miss is not reported.
std::optional<Operand> Look_up_variable(Compiler& c, const std::string& name);
// The address of a name resolved as an operand (reported when unknown).
std::uint32_t Variable_address(Compiler& c, const std::string& name);
bool Same_ram_bank(Compiler& c, const std::string& name1, const std::string& name2);
void Clear_symbol_table(Compiler& c);

void Declare_word_variable(Compiler& c, std::string& name);
void Declare_byte_variable(Compiler& c, std::string& name);
void Declare_bit_variable(Compiler& c, std::string& name);
void Declare_bit_alias(Compiler& c, std::string& name, std::string& target, const std::string& bit_text);
void Declare_cast_alias(Compiler& c, std::string& name, std::string& target, const std::string& modifier);
void Declare_alias(Compiler& c, std::string& name, std::string& target);
void Declare_constant(Compiler& c, std::string& name, const std::string& value_text);
