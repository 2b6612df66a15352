/*
 * Reports an unsupported statement, named by `what` or the current command word.
 */
#include "core/not_supported.h"

#include "core/reports.h"

void Report_not_supported(Compiler& c, const std::string& what) {
  std::string name = what.empty() ? c.labels.command_word : what;
  Report_error(c, ecText, name + " is not supported");
}
