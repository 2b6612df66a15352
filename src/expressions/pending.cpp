// Statements of this folder whose code generation is not built yet.
#include "core/not_supported.h"
#include "expressions/expressions.h"

void Compile_let(Compiler& c) { Report_not_supported(c, c.labels.command_word.empty() ? "Assignment" : "Assignment to " + c.labels.command_word); }
