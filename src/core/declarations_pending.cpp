// Declarations whose compilation is not built yet.
#include "core/declarations.h"
#include "core/not_supported.h"

// The flag of Compile_declare is unused here, so a setting gets the same report with or without
// the word DECLARE before it.
void Compile_dim(Compiler& c) { Report_not_supported(c); }
void Compile_symbol(Compiler& c) { Report_not_supported(c); }
void Compile_define(Compiler& c) { Report_not_supported(c); }
void Compile_declare(Compiler& c, std::uint8_t) { Report_not_supported(c); }
void Compile_set_defaults(Compiler& c) { Report_not_supported(c); }
