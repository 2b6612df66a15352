// Statements of this folder whose code generation is not built yet.
#include "commands/commands.h"
#include "core/not_supported.h"

void Compile_pulsin(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
void Compile_pot(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
void Compile_count(Compiler& c, std::uint8_t, std::uint8_t, const std::string&, std::int32_t) { Report_not_supported(c); }
void Compile_cls(Compiler& c) { Report_not_supported(c); }
void Compile_cursor(Compiler& c) { Report_not_supported(c); }
void Compile_print(Compiler& c) { Report_not_supported(c); }
void Compile_print_12bit(Compiler& c) { Report_not_supported(c); }
void Compile_pulsout(Compiler& c) { Report_not_supported(c); }
void Compile_pwm(Compiler& c) { Report_not_supported(c); }
void Compile_sound(Compiler& c) { Report_not_supported(c); }
void Compile_rsout(Compiler& c) { Report_not_supported(c); }
void Compile_rsout_12bit(Compiler& c) { Report_not_supported(c); }
void Compile_rsin(Compiler& c) { Report_not_supported(c); }
void Compile_rsin_12bit(Compiler& c) { Report_not_supported(c); }
void Compile_serin(Compiler& c) { Report_not_supported(c); }
void Compile_serout(Compiler& c) { Report_not_supported(c); }

void Compile_rsin_function(Compiler& c, std::int32_t, const std::string&, std::int32_t) {
  Report_not_supported(c, "RSIN as a value");
}
void Compile_rsin_function_12bit(Compiler& c, std::int32_t, const std::string&, std::int32_t) {
  Report_not_supported(c, "RSIN as a value");
}
