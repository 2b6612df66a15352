// Statements of this folder whose code generation is not built yet.
#include "commands/commands.h"
#include "core/not_supported.h"

void Compile_cls(Compiler& c) { Report_not_supported(c); }
void Compile_cursor(Compiler& c) { Report_not_supported(c); }
void Compile_print(Compiler& c) { Report_not_supported(c); }
void Compile_print_12bit(Compiler& c) { Report_not_supported(c); }

