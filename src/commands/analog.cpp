// ADIN (also ADCIN): one conversion of the device's A/D converter through the library
// routine rd@ad, as a statement (ADIN channel, variable) and as a value (X = ADIN channel).
// The result width follows ADIN_RES, or the converter's own width.
#include <string>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

// The channel into W; false after a report.
bool Channel_to_w(Compiler& c) {
  CommandValue v;
  if (!Read_value_unless_run_time(c, v, false)) {
    Compile_expression_to(c, stWreg, "WREG", 0);
    return c.expr.expression_failed == 0;
  }
  if (!v.ok) return false;
  switch (v.type) {
    case stByte: Load_byte_to_w(c, v.text); return true;
    case stWord: Load_word_to_w(c, v.text); return true;
    case stBit: Load_bit_to_w(c, v.text, v.bit); return true;
    case stConstant: {
      // Compile_adin has refused a device without a converter.
      const auto channels = static_cast<std::uint32_t>(c.device.onboard_adc);
      if (!Constant_in_range(c, v, channels - 1, "A/D channel",
                             "out of range (the device has " + std::to_string(channels) + " channels)")) {
        return false;
      }
      Load_constant_to_w(c, v.constant_text());
      return true;
    }
    default:
      Report_not_supported(c, "ADIN with this type of channel");
      return false;
  }
}

// The conversion (low byte in W, high byte in PP0H) into the result. The routine keeps clear
// of PP7 and above, which may hold an expression's intermediate results around it.
void Store_conversion(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const bool wide = c.settings.adin_res > 8;
  switch (type) {
    case stByte: Store_w_to_byte(c, name); break;
    case stWord:
      if (wide) {
        Store_w_low_and_copy_high(c, "PP0", name);
      } else {
        Store_w_to_word(c, name);
      }
      break;
    case stBit: Store_w_to_bit(c, name, static_cast<std::uint8_t>(bit & 0xFF)); break;
    case stWreg: break;
    default: Report_not_supported(c, "ADIN into this type of variable");
  }
}

}  // namespace

void Compile_adin(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  const std::int32_t saved_type = c.operand.operand_type;
  for (const char* v : {"PP0", "PP0H", "PP3", "PP4"}) Use_system_variable(c, v);
  Emit_line_marker(c);
  if (c.device.onboard_adc == 0) {
    Report_error(c, ecText, "No A/D Converter on this Device");
    return;
  }
  if (c.device.core_type != 14) {
    Report_not_supported(c, c.device.core_type == 12 ? "ADIN on 12-bit core devices" : "ADIN on 16-bit core devices");
    return;
  }
  if (c.settings.adin_res == 0) c.settings.adin_res = c.device.adc_resolution;
  c.requests.need_rd_ad = 1;
  const bool parenthesised = Peek_nonblank_char(c) == '(';
  if (parenthesised) c.scan.line_pos += 1;
  if (!Channel_to_w(c)) return;
  Emit_call(c, "rd@ad");
  if (parenthesised) {
    if (Peek_nonblank_char(c) != ')') {
      Report_error_code(c, ecCloseParenMissing);
      return;
    }
    c.scan.line_pos += 1;
  }
  if (flag == 0) {
    if (!Expect_comma(c)) return;
    const CommandValue result = Read_command_value(c);
    if (!result.ok) return;
    Store_conversion(c, result.type, result.text, result.bit);
    Check_end_of_command(c);
  } else {
    Store_conversion(c, type, name, bit);
  }
  c.operand.operand_type = saved_type;
}
