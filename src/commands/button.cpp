// BUTTON pin, down, delay, rate, workspace, target, label: a push button read with debounce
// and auto-repeat by the library routine but@n, and a jump to the label when the button is
// reported in the target state. The workspace variable keeps the repeat count between calls.
//
// The parameters travel in fixed registers, which differ between the cores:
//   14-bit: down PP6, delay PP5, rate PP5H, target PP6H; the workspace in W and back in W;
//   12-bit: down PP3, delay PP2, rate PP2H, target PP3H; the workspace in W, back in PP0.
#include <string>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

struct ButtonRegisters {
  const char* down;
  const char* delay;
  const char* rate;
  const char* target;
};

constexpr ButtonRegisters kRegisters14 = {"PP6", "PP5", "PP5H", "PP6H"};
constexpr ButtonRegisters kRegisters12 = {"PP3", "PP2", "PP2H", "PP3H"};

// The pin as GEN (port) and GENH (mask): a port bit directly, a pin number through p@gen.
bool Pin_to_gen(Compiler& c) {
  CommandValue p;
  if (!Read_value_unless_run_time(c, p)) {
    Report_error_code(c, ecPinExpression);
    return false;
  }
  if (!p.ok) return false;
  switch (p.type) {
    case stBit: Emit_pin_to_gen(c, p.text, p.bit); return true;
    case stByteArray:
    case stWordArray: Report_error_code(c, ecPinArray); return false;
    case stByte:
    case stWord: Load_byte_to_w(c, p.text); break;
    case stConstant:
      if (!Constant_pin_in_range(c, p)) return false;
      Load_constant_to_w(c, std::to_string(p.value));
      break;
    default:
      Report_error(c, ecText, "BUTTON does not support this type of PIN");
      return false;
  }
  c.requests.need_p_gen = 1;
  Emit_call(c, "p@gen");
  return true;
}

// One byte parameter (`what`, as a message names it) into its register.
bool Byte_parameter(Compiler& c, const std::string& r, const std::string& what) {
  if (!Expect_comma(c)) return false;
  CommandValue v;
  if (!Read_value_unless_run_time(c, v)) {
    Compile_expression_to(c, stByte, r, 0);
    return c.expr.expression_failed == 0;
  }
  if (!v.ok) return false;
  switch (v.type) {
    case stByte: Copy_byte(c, v.text, r); return true;
    case stWord: Copy_word_to_byte(c, v.text, r); return true;
    case stBit: Copy_bit_to_byte(c, v.text, v.bit, r); return true;
    case stConstant:
      if (!Constant_in_range(c, v, 255, what)) return false;
      Load_constant_to_byte(c, std::to_string(v.value), r);
      return true;
    default:
      Report_not_supported(c, "BUTTON with this type of value");
      return false;
  }
}

void Compile_button_for_core(Compiler& c, bool core12) {
  Emit_line_marker(c);
  const ButtonRegisters& regs = core12 ? kRegisters12 : kRegisters14;
  if (core12) {
    for (const char* v : {"GEN", "GENH", "PP0", "PP0H", "PP2", "PP2H", "PP3", "PP3H"}) Use_system_variable(c, v);
  } else {
    for (const char* v : {"GEN", "GENH", "PP0", "PP0H", "PP2", "PP5", "PP5H", "PP6", "PP6H"}) {
      Use_system_variable(c, v);
    }
  }
  c.requests.need_but_n = 1;
  if (!Pin_to_gen(c)) return;
  if (!Byte_parameter(c, regs.down, "Down state")) return;
  if (!Byte_parameter(c, regs.delay, "Delay")) return;
  if (!Byte_parameter(c, regs.rate, "Rate")) return;
  if (!Expect_comma(c)) return;
  const char next = Peek_nonblank_char(c);
  if (next == ',' || next == '\0' || Is_statement_end_char(next) || Count_expression_terms(c) > 1) {
    Report_error_code(c, ecSyntax);
    return;
  }
  const CommandValue work = Read_command_value(c);
  if (!work.ok) return;
  if (work.type != stByte && work.type != stWord) {
    Report_error(c, ecText, "User variable in BUTTON must be of a suitable type");
    return;
  }
  if (!Byte_parameter(c, regs.target, "Target state")) return;
  if (!Expect_comma(c)) return;
  Read_word(c);
  const std::string label = c.scan.token;
  if (label.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  if (Find_label(c, 1, label) != 1) return;
  Load_byte_to_w(c, work.text);
  Emit_call(c, "but@n");
  if (core12) {
    Copy_byte(c, "PP0", work.text);
  } else {
    Store_w_to_byte(c, work.text);
  }
  Emit_bit_test_branch(c, 1, "STATUS", 0, label);
  Check_end_of_command(c);
}

}  // namespace

void Compile_button(Compiler& c) {
  if (c.device.core_type != 14) {
    Emit_line_marker(c);
    Report_not_supported(c, "BUTTON on 16-bit core devices");
    return;
  }
  Compile_button_for_core(c, false);
}

void Compile_button_12bit(Compiler& c) { Compile_button_for_core(c, true); }
