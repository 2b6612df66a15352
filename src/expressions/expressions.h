// Assignment and expressions.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// destination = expression, with the destination in command_word; also NAME VAR/CON.
void Compile_let(Compiler& c);
