// Statements of this folder whose code generation is not built yet.
#include "core/not_supported.h"
#include "flow/flow.h"

void New_internal_label(Compiler& c) { Report_not_supported(c); }
void Compile_if(Compiler& c, std::int32_t, const std::string&) { Report_not_supported(c); }
void Compile_for(Compiler& c) { Report_not_supported(c); }
void Compile_goto(Compiler& c) { Report_not_supported(c); }
void Compile_call(Compiler& c, std::uint8_t) { Report_not_supported(c); }
void Compile_gosub(Compiler& c) { Report_not_supported(c); }
void Compile_branch(Compiler& c) { Report_not_supported(c); }
void Compile_branchl(Compiler& c) { Report_not_supported(c); }
void Compile_lookup(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
void Compile_lookupl(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
void Compile_lookdown(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
void Compile_lookdownl(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
