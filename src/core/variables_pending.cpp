// RAM arrangement is not built yet; no variables are declared.
#include "core/variables.h"

void Allocate_system_variables_pass2(Compiler&) {}
void Allocate_system_variables_pass3(Compiler&) {}
std::int32_t Arrange_variables(Compiler&) { return 1; }
void Emit_variable_equates(Compiler&) {}
