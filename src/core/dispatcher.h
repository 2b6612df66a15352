// The statement dispatcher: one statement, by its head word in command_word.
#pragma once
#include "core/compiler.h"

void Compile_statement(Compiler& c);
