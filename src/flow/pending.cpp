// Statements of this folder whose code generation is not built yet.
#include "core/not_supported.h"
#include "flow/flow.h"

void Compile_if(Compiler& c, std::int32_t, const std::string&) { Report_not_supported(c); }
void Compile_for(Compiler& c) { Report_not_supported(c); }
