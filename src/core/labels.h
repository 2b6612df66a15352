// Statement heads, labels and the label table.
#pragma once
#include <cstdint>
#include <string>

#include "core/compiler.h"

// 1 when the name is a label, -1 otherwise (always -1 in pass 1); report = 1 reports a miss.
std::int32_t Find_label(Compiler& c, std::uint8_t report, const std::string& name);
