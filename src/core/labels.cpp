#include "core/labels.h"

#include "core/reports.h"

std::int32_t Find_label(Compiler& c, std::uint8_t report, const std::string& name) {
  if (c.driver.pass_number == 1) return -1;
  for (const auto& entry : c.labels.label_table) {
    if (entry == name) return 1;
  }
  if (report == 1) Report_error(c, ecText, "Label '" + name + "' not found");
  return -1;
}
