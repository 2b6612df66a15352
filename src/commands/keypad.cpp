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
  if (c.device.core_type == 12) {
    Report_error(c, ecNot12Bit, "INKEY");
    return;
  }
  if (c.device.core_type != 14) {
    Report_not_supported(c, "INKEY on 16-bit core devices");
    return;
  }
  Use_system_variable(c, "PP2");
  c.requests.need_inkey = 1;
  Emit_call(c, "Inkey");
  switch (type) {
    case stByte: Store_w_to_byte(c, name); break;
    case stWord: Store_w_to_word(c, name); break;
    case stBit: Store_w_to_bit(c, name, static_cast<std::uint8_t>(bit & 0xFF)); break;
    case stWreg: break;
    default: Report_not_supported(c, "INKEY into this type of variable"); return;
  }
  c.operand.operand_type = saved_type;
  Peek_nonblank_char(c);
}
