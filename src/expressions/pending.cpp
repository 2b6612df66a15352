// Statements of this folder whose code generation is not built yet.
#include "core/not_supported.h"
#include "expressions/expressions.h"

void Compile_let(Compiler& c) { Report_not_supported(c, c.labels.command_word.empty() ? "Assignment" : "Assignment to " + c.labels.command_word); }

std::uint32_t Evaluate_constant_expression(Compiler& c) {
  Report_not_supported(c, "Constant expressions");
  return 0;
}
std::int32_t Count_expression_terms(Compiler&) { return 1; }
void Compile_expression_to(Compiler& c, std::int32_t, const std::string&, std::int32_t) {
  Report_not_supported(c, "Expressions");
}
