// The symbol table is not built yet: no name is a symbol.
#include "core/reports.h"
#include "core/symbols.h"

std::int32_t Find_variable(Compiler& c, std::uint8_t report, std::string& name) {
  if (report == 1) Report_error(c, ecText, " Variable ' " + name + " ' not defined");
  return 0;
}
std::int32_t Find_variable(Compiler& c, std::uint8_t report, const std::string& name) {
  std::string copy = name;
  return Find_variable(c, report, copy);
}
void Clear_symbol_table(Compiler& c) { c.symbols.entries.clear(); }
