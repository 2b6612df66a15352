// Statement heads, labels and the label table.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// Reads the head word of the statement that begins at `position` into command_word and
// peeks the operand after it into token; defines a label written as NAME:.
void Scan_statement_head(Compiler& c, std::int32_t position);
void Register_label_name(Compiler& c, const std::string& name);
// 1 when the name is a label, -1 otherwise (always -1 in pass 1); report = 1 reports a miss
// and is used by the statements that jump to the label (the enclosing FOR loops are told).
std::int32_t Find_label(Compiler& c, std::uint8_t report, const std::string& name);
// A label line in column 0; code after it runs in RAM bank 0.
void Emit_label(Compiler& c, const std::string& name);
