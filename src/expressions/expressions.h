// Assignment and expressions.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// destination = expression, with the destination in command_word; also NAME VAR/CON.
void Compile_let(Compiler& c);

// Evaluates the constant expression at the scan position (reads one character ahead).
std::uint32_t Evaluate_constant_expression(Compiler& c);
// The number of terms of the expression at the scan position; sets expression_next.
std::int32_t Count_expression_terms(Compiler& c);
// Compiles the expression at the scan position into the destination.
void Compile_expression_to(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit);
