// INKEY: the number of the key held on a 4 x 4 keypad (0 to 15, 16 for none), scanned by the
// library routine inkey on the KEYPAD_PORT setting; a value only (X = INKEY).
#include <string>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/not_supported.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"

void Compile_inkey(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const std::int32_t saved_type = c.operand.operand_type;
  Emit_line_marker(c);
  if (c.device.port_count < 2) {
    Report_error(c, ecText, "Not Enough pins for a KEYPAD on this device");
    return;
  }
  const bool core12 = c.device.core_type == 12;
  if (!core12 && c.device.core_type != 14) {
    Report_not_supported(c, "INKEY on 16-bit core devices");
    return;
  }
  // Rows on bits 0 to 3 and columns on bits 4 to 7: every pin of the port must exist, or
  // the scan reads keys that are not there.
  const std::string& port = c.settings.keypad_port;
  if (port.size() == 5 && port.compare(0, 4, "PORT") == 0) {
    std::string missing;
    for (char n = '0'; n <= '7'; ++n) {
      const std::string pin = std::string("R") + port[4] + n;
      if (c.device.include_names.count(pin) == 0) missing += (missing.empty() ? "" : ", ") + port + "." + n;
    }
    if (!missing.empty()) {
      Report_error(c, ecText, "KEYPAD_PORT " + port + " has no pins " + missing +
                                  " on this device: a keypad needs all eight pins of its port");
      return;
    }
  }
  // The 12-bit routine leaves the key in PP0 (it returns with W = 0); the 14-bit one gives
  // it in W.
  Use_system_variable(c, core12 ? "PP0" : "PP2");
  c.requests.need_inkey = 1;
  Emit_call(c, "Inkey");
  const auto bit_number = static_cast<std::uint8_t>(bit & 0xFF);
  switch (type) {
    case stByte: core12 ? Copy_byte(c, "PP0", name) : Store_w_to_byte(c, name); break;
    case stWord: core12 ? Copy_byte_to_word(c, "PP0", name) : Store_w_to_word(c, name); break;
    case stBit: core12 ? Copy_byte_to_bit(c, "PP0", name, bit_number) : Store_w_to_bit(c, name, bit_number); break;
    case stWreg:
      if (core12) Load_byte_to_w(c, "PP0");
      break;
    default: Report_not_supported(c, "INKEY into this type of variable"); return;
  }
  c.operand.operand_type = saved_type;
  Peek_nonblank_char(c);
}
