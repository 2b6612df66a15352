// Declarations and compile settings: DIM, VAR/CON, SYMBOL, DEFINE, DECLARE, SET_DEFAULTS.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

void Compile_dim(Compiler& c);
void Compile_symbol(Compiler& c);
void Compile_define(Compiler& c);
// flag 1: written after DECLARE; 0: the setting word heads the statement.
void Compile_declare(Compiler& c, std::uint8_t flag);
void Compile_set_defaults(Compiler& c);
// ON, TRUE, 1 -> true; OFF, FALSE, 0 -> false; anything else is a syntax error (false).
bool Parse_on_off(Compiler& c, const std::string& word);
