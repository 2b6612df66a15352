// Delays and sleep: DELAYUS/PAUSEUS, DELAYMS/PAUSE, SLEEP and NAP/SNOOZE. The waits are
// library routines, except a short constant DELAYUS, which is padded inline so that it
// takes exactly the requested time at the crystal of DECLARE XTAL.
#include <string>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/not_supported.h"
#include "core/emitter_internal.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

// The operand of a delay statement after its term count said it is a single one.
struct DelayOperand {
  bool ok = false;
  std::string text;
  std::int32_t type = 0;
  std::uint8_t bit = 0;
  std::int64_t value = 0;   // a constant's value as meant: below every delay's 0 when negative
};

void Step_over(Compiler& c, char ch) {
  if (Peek_nonblank_char(c) == ch) c.scan.line_pos += 1;
}

// Reads and resolves one operand, with an optional '(' before it; reports an empty one. A
// constant expression is the number it gives, as that number written.
DelayOperand Read_delay_operand(Compiler& c) {
  DelayOperand d;
  if (Read_constant_expression_value(c)) {
    if (c.expr.expression_failed) return d;
  } else {
    Step_over(c, '(');
    if (!Read_single_value(c)) return d;
  }
  d.text = c.operand.operand_text;
  d.type = c.operand.operand_type;
  d.bit = static_cast<std::uint8_t>(c.operand.operand_bit & 0xFF);
  if (d.type == stConstant) d.value = c.operand.constant_value;
  d.ok = true;
  return d;
}

// Values a delay cannot take: floating-point constants, FLOAT variables, arrays, labels.
void Refuse_operand(Compiler& c, const DelayOperand& d) {
  if (d.type == stFloatConstant) {
    Report_error_code(c, ecSyntax);
  } else {
    Report_not_supported(c, c.labels.command_word + " with this type of value");
  }
}

// True (after the report) when the statement has no operand at all.
bool Operand_missing(Compiler& c) {
  const char next = Peek_nonblank_char(c);
  if (next != '\0' && !Is_statement_end_char(next)) return false;
  Report_error_code(c, ecSyntax);
  return true;
}

// The largest constant of the 16-bit delay routines, and of the watchdog prescaler.
constexpr std::uint32_t kLastDelayValue = 65535;
constexpr std::uint32_t kLastNapSetting = 7;

void Report_out_of_range(Compiler& c, std::uint32_t last) {
  Report_error(c, ecText, c.labels.command_word + " value out of range (0 to " + std::to_string(last) + ")");
}

// True (after the report) when a constant operand lies outside 0 to `last`: the sign rule
// would make a negative one a count the routine takes.
bool Constant_out_of_range(Compiler& c, const DelayOperand& d, std::uint32_t last) {
  if (d.value >= 0 && d.value <= last) return false;
  Report_out_of_range(c, last);
  return true;
}

void Declare_pp0_pp1(Compiler& c) {
  for (const char* name : {"PP0", "PP0H", "PP1", "PP1H"}) Use_system_variable(c, name);
}

void Declare_delayus(Compiler& c) {
  Declare_pp0_pp1(c);
  c.requests.need_dl_us = 1;
}

std::string High_byte_text(std::int64_t v) { return std::to_string((v >> 8) & 255); }
std::string Low_byte_text(std::int64_t v) { return std::to_string(v & 255); }

// The end of a statement that may close its operand with ')'.
void Finish(Compiler& c) {
  Step_over(c, ')');
  Check_end_of_command(c);
}

void Emit_delay_2_cycles(Compiler& c) { Emit_goto(c, "$ + 1"); }
void Emit_delay_4_cycles(Compiler& c) {
  Emit_delay_2_cycles(c);
  Emit_delay_2_cycles(c);
}
void Emit_delay_6_cycles(Compiler& c) {
  Emit_delay_4_cycles(c);
  Emit_delay_2_cycles(c);
}

// PP0 := n, then count it down: 3n + 1 cycles.
void Emit_delay_loop(Compiler& c, std::int32_t n) {
  Use_system_variable(c, "PP0");
  Load_constant_to_byte(c, std::to_string(n), "PP0");
  Emit_decfsz_dest(c, "PP0", 1);
  Emit_goto(c, "$ - 1");
}

// Exactly `cycles` instruction cycles.
void Emit_cycles(Compiler& c, std::int32_t cycles) {
  switch (cycles) {
    case 0: return;
    case 1: Emit_nop(c); return;
    case 2: Emit_delay_2_cycles(c); return;
    case 3: Emit_nop(c); Emit_delay_2_cycles(c); return;
    case 4: Emit_delay_4_cycles(c); return;
    case 5: Emit_delay_4_cycles(c); Emit_nop(c); return;
    case 6: Emit_delay_6_cycles(c); return;
    default:
      Emit_delay_loop(c, (cycles - 1) / 3);
      for (std::int32_t i = 0; i < (cycles - 1) % 3; ++i) Emit_nop(c);
  }
}

// One delay operand into W and a call: byte_routine takes a count up to 255 in W;
// word_routine takes the low byte in W and the high byte in `high`.
void Call_delay_with_operand(Compiler& c, const char* high, const char* byte_routine,
                             const char* word_routine) {
  const DelayOperand d = Read_delay_operand(c);
  if (!d.ok) return;
  switch (d.type) {
    case stConstant:
      if (Constant_out_of_range(c, d, kLastDelayValue)) return;
      if (d.value >= 256) {
        Emit_movlw(c, High_byte_text(d.value));
        Store_w_to_byte(c, high);
        Load_constant_to_w(c, Low_byte_text(d.value));
        Emit_call(c, word_routine);
      } else {
        Load_constant_to_w(c, Low_byte_text(d.value));
        Emit_call(c, byte_routine);
      }
      break;
    case stByte:
      Load_byte_to_w(c, d.text);
      Emit_call(c, byte_routine);
      break;
    case stBit:
      Load_bit_to_w(c, d.text, d.bit);
      Emit_call(c, byte_routine);
      break;
    case stWord:
    case stDword:
      Copy_byte(c, d.text + "H", high);
      Load_byte_to_w(c, d.text);
      Emit_call(c, word_routine);
      break;
    default:
      Refuse_operand(c, d);
      return;
  }
  Finish(c);
}

}  // namespace

std::int32_t Inline_delay_limit(std::int32_t xtal_mhz) {
  switch (xtal_mhz) {
    case 4: return 24;
    case 8: return 12;
    case 10: return 8;
    case 12: return 7;
    case 16: return 5;
    case 20: return 3;
    case 24: return 2;
    default: return 0;
  }
}

void Emit_delay_cycles(Compiler& c, std::int32_t u) {
  if (u == 0) {
    Emit_asm_line(c, "; Blank ");
    return;
  }
  const std::int32_t cycles = u * c.xtal_mhz / 4;
  if (c.xtal_mhz == 12) {
    Emit_cycles(c, cycles - 2);
    Emit_nop(c);
    Emit_nop(c);
    return;
  }
  Emit_cycles(c, cycles);
}

void Compile_delayus(Compiler& c) {
  Emit_line_marker(c);
  if (Operand_missing(c)) return;
  if (Run_time_expression_follows(c)) {
    Declare_delayus(c);
    Compile_expression_to(c, stWord, "PP0", 0);
    Load_byte_to_w(c, "PP0");
    Emit_call(c, "dlus@w");
    Finish(c);
    return;
  }
  const DelayOperand d = Read_delay_operand(c);
  if (!d.ok) return;
  switch (d.type) {
    case stConstant: {
      const std::int32_t limit = Inline_delay_limit(c.xtal_mhz);
      if (Constant_out_of_range(c, d, kLastDelayValue)) return;
      if (d.value >= 256) {
        Declare_delayus(c);
        Load_constant_to_w(c, High_byte_text(d.value));
        Store_w_to_byte(c, "PP0H");
        Load_constant_to_w(c, Low_byte_text(d.value));
        Emit_call(c, "dlus@w");
      } else if (static_cast<std::int32_t>(d.value) < limit) {
        Emit_delay_cycles(c, static_cast<std::int32_t>(d.value));
      } else {
        Declare_delayus(c);
        Load_constant_to_w(c, Low_byte_text(d.value));
        Emit_call(c, "dl@us");
      }
      break;
    }
    case stByte:
      Declare_delayus(c);
      Load_byte_to_w(c, d.text);
      Emit_call(c, "dl@us");
      break;
    case stBit:
      Declare_delayus(c);
      Load_bit_to_w(c, d.text, d.bit);
      Emit_call(c, "dl@us");
      break;
    case stWord:
    case stDword:
      Declare_delayus(c);
      Copy_byte(c, d.text + "H", "PP0H");
      Load_byte_to_w(c, d.text);
      Emit_call(c, "dlus@w");
      break;
    default:
      Refuse_operand(c, d);
      return;
  }
  Finish(c);
}

void Compile_delayms(Compiler& c) {
  Emit_line_marker(c);
  Declare_pp0_pp1(c);
  c.requests.need_dl_ms = 1;
  if (Operand_missing(c)) return;
  if (Run_time_expression_follows(c)) {
    Compile_expression_to(c, stWord, "PP1", 0);
    Load_byte_to_w(c, "PP1");
    Emit_call(c, "dly@w");
    Finish(c);
    return;
  }
  Call_delay_with_operand(c, "PP1H", "dl@ms", "dly@w");
}

void Compile_sleep(Compiler& c) {
  Emit_line_marker(c);
  const char next = Peek_nonblank_char(c);
  if (next == '\0' || Is_statement_end_char(next)) {
    Emit_instruction(c, "\tSleep");
    return;
  }
  c.requests.need_dl_s = 1;
  for (const char* name : {"PP0", "PP0H", "PP1", "PP1H", "PP2", "PP2H", "PP3", "PP3H"}) Use_system_variable(c, name);
  if (c.device.core_type != 12) Use_system_variable(c, "PP6H");
  if (Run_time_expression_follows(c)) {
    Compile_expression_to(c, stWord, "PP3", 0);
    Load_byte_to_w(c, "PP3");
    Emit_call(c, "dl@sw");
    Check_end_of_command(c);
    return;
  }
  Call_delay_with_operand(c, "PP3H", "dl@s", "dl@sw");
}

void Compile_nap(Compiler& c) {
  Emit_line_marker(c);
  c.requests.need_sn_ze = 1;
  if (Operand_missing(c)) return;
  // The watchdog's prescaler doubles its nominal 18 ms period: 1S and 2S take the nearest
  // periods it has, 1.152 s and 2.304 s.
  struct Period {
    const char* name;
    int setting;
  };
  static const Period kPeriods[] = {{"18MS", 0}, {"36MS", 1},  {"72MS", 2}, {"144MS", 3},
                                    {"288MS", 4}, {"1S", 6}, {"2S", 7}};
  Peek_operand(c);
  const std::string word = c.scan.token;
  for (const auto& period : kPeriods) {
    if (word != period.name) continue;
    Read_operand(c);
    Load_constant_to_w(c, std::to_string(period.setting));
    Emit_call(c, "sn@ze");
    Check_end_of_command(c);
    return;
  }
  if (Run_time_expression_follows(c)) {
    Compile_expression_to(c, stWreg, "WREG", 0);
  } else {
    const DelayOperand d = Read_delay_operand(c);
    if (!d.ok) return;
    switch (d.type) {
      case stByte:
      case stWord:
      case stDword: Load_byte_to_w(c, d.text); break;
      case stBit: Load_bit_to_w(c, d.text, d.bit); break;
      case stConstant:
        if (Constant_out_of_range(c, d, kLastNapSetting)) return;
        Load_constant_to_w(c, Low_byte_text(d.value));
        break;
      default: Refuse_operand(c, d); return;
    }
    Step_over(c, ')');
  }
  Emit_call(c, "sn@ze");
  Check_end_of_command(c);
}
