// A compile context with a device loaded and its symbol table prepared as the driver
// prepares it for a pass, for tests that drive the symbol, operand and RAM functions
// directly.
#pragma once
#include <string>
#include <vector>

#include "core/compiler.h"
#include "core/device.h"
#include "core/driver.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "support/paths.h"

struct SymbolContext {
  Compiler c;

  // Loads the device as passes 2 and 3 do and leaves the compiler in `pass`.
  explicit SymbolContext(const std::string& device, int pass = 3, bool interrupt_handler = false) {
    c.paths.include_folder = Source_dir() + "/dx_inc/";
    c.device.device_name = device;
    c.directives.hardware_interrupt_declared = interrupt_handler ? 1 : 0;
    c.driver.device_ready = 1;
    Start(2);
    Load_device_header(c);
    Reset_pass_state(c);   // the port flags follow the device's port count
    Clear_symbol_table(c);
    Load_hardware_registers(c);
    Allocate_system_variables_pass2(c);
    Arrange_variables(c);
    if (pass >= 3) {
      Start(3);
      Clear_symbol_table(c);
      Load_hardware_registers(c);
      Allocate_system_variables_pass3(c);
      Arrange_variables(c);
    }
    c.lists.ErrorMemo.Clear();
  }

  void Start(int pass) {
    c.driver.pass_number = pass;
    Reset_pass_state(c);
  }

  // Puts a statement's text on the current line, scan position at its start.
  void Line(const std::string& text) {
    c.scan.line_text = text;
    c.scan.line_original = text;
    c.scan.line_length = static_cast<std::int32_t>(text.size());
    c.scan.line_pos = 0;
    c.driver.line_error_reported = 0;
  }

  // The messages reported since the last call (the text between "*** " and " ***",
  // without the "!" that the frame adds).
  std::vector<std::string> Errors() {
    std::vector<std::string> messages;
    for (const auto& line : c.lists.ErrorMemo.Lines()) {
      auto open = line.find("*** ");
      auto close = line.rfind(" ***");
      if (open == std::string::npos || close == std::string::npos || close < open + 4) continue;
      std::string message = line.substr(open + 4, close - open - 4);
      if (!message.empty() && message.back() == '!') message.pop_back();
      messages.push_back(message);
    }
    c.lists.ErrorMemo.Clear();
    c.driver.line_error_reported = 0;
    c.driver.error_count = 0;
    return messages;
  }

  const TSymbolEntry* Entry(const std::string& name) const {
    for (const auto& e : c.symbols.entries) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
};

// What Errors() gives for a table case whose expected message is `error`: none when it is empty.
inline std::vector<std::string> Expected_errors(const char* error) {
  if (*error == '\0') return {};
  return {error};
}
