// Declarations and compile settings: DIM, VAR/CON, SYMBOL, DEFINE, DECLARE, SET_DEFAULTS.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// DIM name [AS type|target|constant] {, ...}; the scan position is after DIM.
void Compile_dim(Compiler& c);
// NAME VAR type / NAME CON value: `name` is the statement's head word (the short-name rule
// is applied to it in place), `word` is "VAR" or "CON", the scan position is before that word.
void Compile_var_con_declaration(Compiler& c, std::string& name, const std::string& word);
// SYMBOL alias [=] target.
void Compile_symbol(Compiler& c);
// DEFINE pin-or-port [=] value: writes the port's direction register.
void Compile_define(Compiler& c);

// flag 1: written after DECLARE; 0: the setting word heads the statement (in command_word).
void Compile_declare(Compiler& c, std::uint8_t flag);
// SET_DEFAULTS [=] name: the settings from DEFAULTS/<name>.INI in the include folder.
void Compile_set_defaults(Compiler& c);
// Reads one defaults file into the settings; keys or sections that are missing give the
// defaults. Values that cannot be used (a crystal of 0, a pin above 7 ...) are reported
// with `file_label` and leave their default.
void Load_defaults_file(Compiler& c, const std::string& path, const std::string& file_label);
// The settings every pass starts from; the I2C pins default to PORTB on the 12-bit core.
Settings Default_settings(std::uint8_t core_type);
// ON, TRUE, 1 -> true; OFF, FALSE, 0 -> false; anything else is a syntax error (false).
bool Parse_on_off(Compiler& c, const std::string& word);
// Reads one operand; true when it is a port pin (its port in operand_text, its bit in
// operand_bit), otherwise a report and false.
bool Check_port_bit(Compiler& c);
