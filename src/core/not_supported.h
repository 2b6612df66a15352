// The report for a statement or operation this compiler does not generate code for:
// a program never compiles silently into wrong code.
#pragma once
#include <string>

#include "core/compiler.h"

// Error "<WORD> is not supported" naming the current statement's head word (or `what`).
void Report_not_supported(Compiler& c, const std::string& what = "");
