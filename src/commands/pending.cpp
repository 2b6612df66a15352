// Statements of this folder whose code generation is not built yet.
#include "commands/commands.h"
#include "core/not_supported.h"

// Each function here stands in for a statement or value form by passing the compiler state
// straight to Report_not_supported, without reading operands, marking the line or storing a result
// itself; the unnamed parameters only keep the signatures complete.
void Compile_adin(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
void Compile_button(Compiler& c) { Report_not_supported(c); }
void Compile_button_12bit(Compiler& c) { Report_not_supported(c); }
void Compile_busout(Compiler& c) { Report_not_supported(c); }
void Compile_busin(Compiler& c) { Report_not_supported(c); }
void Compile_data(Compiler& c) { Report_not_supported(c); }
void Compile_read(Compiler& c) { Report_not_supported(c); }
void Compile_restore(Compiler& c) { Report_not_supported(c); }
void Compile_edata(Compiler& c) { Report_not_supported(c); }
void Compile_ewrite(Compiler& c) { Report_not_supported(c); }

// BUSIN also has a statement form above, so the text passed here lets the report tell the value
// form apart.
void Compile_busin_function(Compiler& c, std::int32_t, const std::string&, std::int32_t) {
  Report_not_supported(c, "BUSIN as a value");
}
void Compile_eread(Compiler& c, std::int32_t, const std::string&, std::int32_t) { Report_not_supported(c, "EREAD as a value"); }
// Passes the same text as Compile_eread, so the report does not show which of the two was reached.
void Compile_eread_16bit(Compiler& c, std::int32_t, const std::string&, std::int32_t) {
  Report_not_supported(c, "EREAD as a value");
}
void Compile_read_function(Compiler& c, std::int32_t, const std::string&, std::int32_t) {
  Report_not_supported(c, "READ as a value");
}
void Compile_inkey(Compiler& c, std::int32_t, const std::string&, std::int32_t) { Report_not_supported(c, "INKEY as a value"); }
