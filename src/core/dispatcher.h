// The statement dispatcher: one statement, by its head word in command_word.
#pragma once
#include "core/compiler.h"

void Compile_statement(Compiler& c);
// Ends an open DATA table with its end label, once per pass: before the first statement
// that is not DATA, or at the end of the program.
void Close_data_table(Compiler& c);
