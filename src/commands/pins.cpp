// Pin operands and the pin commands TOGGLE, INPUT, OUTPUT, HIGH and LOW; SET and CLEAR;
// OUTA, OUTB and OUTC.
// A pin is a port bit (PORTB.3, or a BIT alias of one), a constant pin number (0-7 the
// low port, 8-15 the high port) or a BYTE/WORD variable holding a pin number, which the
// library routines decode at run time.
#include <algorithm>
#include <set>
#include <string>

#include "commands/commands.h"
#include "core/device.h"
#include "core/emitter.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

bool Is_whole_port_name(const std::string& name) {
  for (const char* port : {"GPIO", "PORTA", "PORTB", "PORTC", "PORTD", "PORTE", "PORTF", "PORTG"}) {
    if (name == port) return true;
  }
  return false;
}

std::string Mask_text(std::int32_t n) { return std::to_string(1 << (n & 7)); }

// Reads and resolves the pin; an empty operand is a syntax error, an array is refused.
CommandValue Read_pin(Compiler& c, bool refuse_arrays) {
  CommandValue p = Read_command_value(c);
  if (p.ok && refuse_arrays && (p.type == stByteArray || p.type == stWordArray)) {
    Report_error_code(c, ecPinArray);
    p.ok = false;
  }
  return p;
}

// The pin, or a constant expression as the number it gives, written so. A '(' before a
// single operand is stepped over when `parenthesised`.
CommandValue Read_pin_or_constant(Compiler& c, bool refuse_arrays, bool parenthesised = false) {
  if (Read_constant_expression_value(c)) {
    return c.expr.expression_failed ? CommandValue{} : Command_value_of_operand(c);
  }
  if (parenthesised && Peek_nonblank_char(c) == '(') c.scan.line_pos += 1;
  return Read_pin(c, refuse_arrays);
}

// True (after the report) when the statement has no operand at all.
bool Operand_missing(Compiler& c) {
  const char next = Peek_nonblank_char(c);
  if (next != '\0' && !Is_statement_end_char(next)) return false;
  Report_error_code(c, ecSyntax);
  return true;
}

// A constant pin number as port and bit.
bool Constant_pin(Compiler& c, const CommandValue& p, std::string& port, std::uint8_t& bit) {
  if (!Constant_pin_in_range(c, p)) return false;
  const std::int64_t k = p.value;   // 0 to 15
  port = k <= 7 ? c.device.portlo_name : c.device.porthi_name;
  bit = static_cast<std::uint8_t>(k & 7);
  return true;
}

void Refuse_pin_type(Compiler& c, const CommandValue& p) {
  if (p.type == stFloatConstant) {
    Report_error_code(c, ecSyntax);
  } else {
    Report_error(c, ecText, c.labels.command_word + " does not support this type of PIN");
  }
}

// The direction bit of a port bit: set (input) or cleared (output).
void Write_direction_bit(Compiler& c, const char* value, const std::string& port, std::uint8_t bit) {
  if (Is_12bit(c)) {
    Write_port_direction_bit(c, value, port, bit);
  } else {
    Load_constant_to_bit(c, value, Tris_name_of_port(c, port), bit);
  }
}

// A pin number in W handed to a library routine that decodes it.
void Call_pin_routine(Compiler& c, const std::string& label) {
  c.requests.need_c_pin = 1;
  Use_system_variable(c, "PP4");
  Emit_call(c, label);
}

// INPUT and OUTPUT.
void Compile_direction(Compiler& c, bool input) {
  Emit_line_marker(c);
  if (Operand_missing(c)) return;
  if (Count_expression_terms(c) > 1) {
    Report_error_code(c, ecPinExpression);
    return;
  }
  const CommandValue p = Read_pin(c, true);
  if (!p.ok) return;
  const char* value = input ? "1" : "0";
  auto call_routine = [&] {
    (input ? c.requests.need_input : c.requests.need_output) = 1;
    Load_byte_to_w(c, p.text);
    Call_pin_routine(c, input ? "input" : "output");
  };
  switch (p.type) {
    case stBit:
      Write_direction_bit(c, value, p.text, p.bit);
      break;
    case stConstant: {
      std::string port;
      std::uint8_t bit = 0;
      if (!Constant_pin(c, p, port, bit)) return;
      Write_direction_bit(c, value, port, bit);
      break;
    }
    case stWord:
      call_routine();
      break;
    case stByte:
      if (Is_whole_port_name(p.written)) {
        if (Is_12bit(c)) {
          Write_port_direction_byte(c, input ? "255" : "0", p.written);
        } else if (input) {
          Load_constant_to_byte(c, "255", Tris_name_of_port(c, p.written));
        } else {
          Emit_clrf(c, Tris_name_of_port(c, p.written));
        }
      } else {
        call_routine();
      }
      break;
    default:
      Refuse_pin_type(c, p);
      return;
  }
  Check_end_of_command(c);
}

// HIGH and LOW: the port bit set or cleared, and the pin made an output.
void Compile_level(Compiler& c, bool high) {
  Emit_line_marker(c);
  const char* level = high ? "1" : "0";
  const char* routine = high ? "high@n" : "low@n";
  auto request = [&] { (high ? c.requests.need_high_n : c.requests.need_low_n) = 1; };
  if (Operand_missing(c)) return;
  // A constant expression is the pin it gives, as that number written (Read_pin).
  if (Run_time_expression_follows(c)) {
    request();
    Compile_expression_to(c, stWreg, "WREG", 0);
    Call_pin_routine(c, routine);
    Check_end_of_command(c);
    return;
  }
  const CommandValue p = Read_pin_or_constant(c, true);
  if (!p.ok) return;
  auto port_bit = [&](const std::string& port, std::uint8_t bit) {
    Load_constant_to_bit(c, level, port, bit);
    Write_direction_bit(c, "0", port, bit);
  };
  switch (p.type) {
    case stBit:
      port_bit(p.text, p.bit);
      break;
    case stConstant: {
      std::string port;
      std::uint8_t bit = 0;
      if (!Constant_pin(c, p, port, bit)) return;
      port_bit(port, bit);
      break;
    }
    case stWord:
      request();
      Load_byte_to_w(c, p.text);
      Call_pin_routine(c, routine);
      break;
    case stByte:
      if (Is_whole_port_name(p.written)) {
        Load_constant_to_byte(c, high ? "255" : "0", p.written);
        if (Is_12bit(c)) {
          Write_port_direction_byte(c, "0", p.written);
        } else {
          Load_constant_to_byte(c, "0", Tris_name_of_port(c, p.written));
        }
      } else {
        request();
        Load_byte_to_w(c, p.text);
        Call_pin_routine(c, routine);
      }
      break;
    default:
      Refuse_pin_type(c, p);
      return;
  }
  Check_end_of_command(c);
}

// SET and CLEAR with an operand: all ones or zero.
void Fill_variable(Compiler& c, bool ones) {
  const CommandValue p = Read_pin(c, false);
  if (!p.ok || !Register_name_unsigned(c)) return;
  switch (p.type) {
    case stWord: Load_constant_to_word(c, ones ? "65535" : "0", p.text); break;
    case stConstant:   // a register given by its address
      if (!Register_operand_fits(c)) return;
      Load_constant_to_byte(c, ones ? "255" : "0", std::to_string(p.value));
      break;
    case stByte: Load_constant_to_byte(c, ones ? "255" : "0", p.text); break;
    case stBit: Load_constant_to_bit(c, ones ? "1" : "0", p.text, p.bit); break;
    default:
      Report_error(c, ecText, c.labels.command_word + " does not support this type of variable");
      return;
  }
  Check_end_of_command(c);
}

// The 12-bit library's own bytes that CLEAR keeps: the copies of the write-only TRIS and
// OPTION registers, which must go on telling the pins' real directions, and the GOSUB stack
// with its pointer, so that CLEAR in a subroutine still returns.
constexpr const char* kKeptByClear12[] = {"TRISA", "TRISB", "TRISC", "OPTION_REG", "S@ST",
                                          "S@ST1", "S@ST2", "S@ST3", "S@STP"};

// 12-bit bank 0: cl@r clears from W to the end of its 16-byte block, so it takes the run of
// bank 0's last block that holds no kept byte; the bytes before that run (the RAM common to
// all banks among them) are cleared one by one, the kept ones left out.
void Clear_bank0_12bit(Compiler& c) {
  std::set<std::int32_t> kept;
  for (const auto& e : c.symbols.entries) {
    if (e.kind != skSystem) continue;
    for (const char* name : kKeptByClear12) {
      if (e.name == name) kept.insert(e.address);
    }
  }
  const auto& bank0 = c.device.bank_bounds[0];
  const std::int32_t block = std::max(bank0[0], bank0[1] & ~15);
  std::int32_t run = bank0[1] + 1;
  while (run > block && kept.count(run - 1) == 0) --run;
  for (std::int32_t address = bank0[0]; address < run; ++address) {
    if (kept.count(address) == 0) Load_constant_to_byte(c, "0", std::to_string(address));
  }
  if (run <= bank0[1]) {
    Emit_movlw(c, std::to_string(run));
    Emit_call(c, "cl@r");
  }
}

// CLEAR alone: every RAM bank through cl@r (cl@rh for banks 2 and 3 of 14-bit devices).
void Clear_all_ram(Compiler& c) {
  c.requests.need_cl_r = 1;
  const auto& d = c.device;
  if (d.core_type == 14) {
    for (std::int32_t bank = 0; bank < d.ram_banks && bank < 4; ++bank) {
      const auto& bounds = d.bank_bounds[static_cast<std::size_t>(bank)];
      Emit_movlw(c, std::to_string(bank < 2 ? bounds[0] : (bounds[0] & 255)));
      Emit_movwf(c, "FSR");
      Emit_movlw(c, std::to_string(bounds[1] - bounds[0] + 1));
      Emit_call(c, bank < 2 ? "cl@r" : "cl@rh");
    }
  } else if (d.core_type == 12) {
    static const char* const kStarts[] = {"16", "48", "80", "112"};
    Clear_bank0_12bit(c);
    for (std::int32_t bank = 1; bank < d.ram_banks && bank < 4; ++bank) {
      Emit_movlw(c, kStarts[bank]);
      Emit_call(c, "cl@r");
    }
  } else {
    Report_not_supported(c, "CLEAR without a variable on this core");
  }
}

// OUTA, OUTB, OUTC: the value written to the whole port.
void Compile_port_output(Compiler& c, const std::string& port) {
  Emit_line_marker(c);
  if (Operand_missing(c)) return;
  if (Run_time_expression_follows(c)) {
    Compile_expression_to(c, stByte, port, 0);
    Check_end_of_command(c);
    return;
  }
  const CommandValue v = Read_pin_or_constant(c, false, true);
  if (!v.ok) return;
  switch (v.type) {
    case stConstant:
      Load_constant_to_byte(c, Byte_constant_text(c), port);
      break;
    case stByte:
    case stWord: Copy_byte(c, v.text, port); break;
    case stBit: Copy_bit_to_byte(c, v.text, v.bit, port); break;
    default:
      Report_error(c, ecText, c.labels.command_word + " does not support this type of value");
      return;
  }
  if (Peek_nonblank_char(c) == ')') c.scan.line_pos += 1;
  Check_end_of_command(c);
}

}  // namespace

// ---- Pin operands ---------------------------------------------------------------------------

bool Constant_pin_in_range(Compiler& c, const CommandValue& v) { return Constant_in_range(c, v, 15, "Pin number"); }

void Emit_bit_mask(Compiler& c, std::int32_t n) { Emit_movlw(c, Mask_text(n)); }

void Emit_pin_to_fsr(Compiler& c, const std::string& r, std::int32_t n) {
  if (n >= 8) {
    Emit_movlw(c, "low (" + r + " + 1)");
  } else {
    const Operand saved = c.operand;
    std::int32_t address = Find_variable(c, 1, r) == 1 ? c.operand.operand_address : 0;
    c.operand = saved;
    Emit_movlw(c, std::to_string(address));
  }
  Emit_movwf(c, "FSR");
  Emit_bit_mask(c, n);
}

void Emit_pin_to_gen(Compiler& c, const std::string& r, std::int32_t n) {
  Use_system_variable(c, "GEN");
  Use_system_variable(c, "GENH");
  Emit_movlw(c, n >= 8 ? r + " + 1" : r);
  Emit_movwf(c, "GEN");
  Emit_bit_mask(c, n);
  Emit_movwf(c, "GENH");
}

void Emit_pin_to_gen2(Compiler& c, const std::string& r, std::int32_t n) {
  Emit_movlw(c, n >= 8 ? r + "+ 1" : r);
  const bool core12 = Is_12bit(c);
  const std::string port = core12 ? "PP2" : "GEN2";
  Use_system_variable(c, port);
  Use_system_variable(c, port + "H");
  Emit_movwf(c, port);
  Emit_bit_mask(c, n);
  Emit_movwf(c, port + "H");
}

void Emit_toggle_port_bit(Compiler& c, const std::string& r, std::int32_t n) {
  Emit_bit_mask(c, n);
  Emit_xorwf_to_f(c, n >= 8 ? r + "H" : r);
}

// ---- Commands -------------------------------------------------------------------------------

void Compile_toggle(Compiler& c) {
  Emit_line_marker(c);
  Use_system_variable(c, "PP4");
  const CommandValue p = Read_pin(c, false);
  if (!p.ok) return;
  auto toggle_port_bit = [&](const std::string& port, std::uint8_t bit, const std::string& tris) {
    Emit_toggle_port_bit(c, port, bit);
    if (Is_12bit(c)) {
      Write_port_direction_bit(c, "0", port, bit);
    } else {
      Select_ram_bank(c, tris);
      Emit_bcf(c, tris, bit);
    }
  };
  switch (p.type) {
    case stByte:
    case stWord:
      c.requests.need_t_gl = 1;
      Load_byte_to_w(c, p.text);
      Call_pin_routine(c, "t@gl");
      break;
    case stDword: Report_error(c, ecText, "TOGGLE does not support DWORD type variables"); return;
    case stFloat: Report_error(c, ecText, "TOGGLE does not support FLOAT type variables"); return;
    case stByteArray:
    case stWordArray: Report_error(c, ecArrayNotSupported, "TOGGLE"); return;
    case stBit:
      toggle_port_bit(p.text, p.bit, Is_12bit(c) ? "" : Tris_name_of_port(c, p.text));
      break;
    case stConstant: {
      std::string port;
      std::uint8_t bit = 0;
      if (!Constant_pin(c, p, port, bit)) return;
      const bool low = p.value <= 7;
      toggle_port_bit(port, bit, low ? c.device.trislo_name : c.device.trishi_name);
      break;
    }
    default:
      Refuse_pin_type(c, p);
      return;
  }
  Check_end_of_command(c);
}

void Compile_input(Compiler& c) { Compile_direction(c, true); }
void Compile_outa(Compiler& c) { Compile_port_output(c, "PORTA"); }
void Compile_outb(Compiler& c) { Compile_port_output(c, "PORTB"); }
void Compile_outc(Compiler& c) { Compile_port_output(c, "PORTC"); }
void Compile_output(Compiler& c) { Compile_direction(c, false); }
void Compile_high(Compiler& c) { Compile_level(c, true); }
void Compile_low(Compiler& c) { Compile_level(c, false); }

void Compile_set(Compiler& c) {
  Emit_line_marker(c);
  Fill_variable(c, true);
}

void Compile_clear(Compiler& c) {
  Emit_line_marker(c);
  const char next = Peek_nonblank_char(c);
  if (next == '\0' || Is_statement_end_char(next)) {
    Clear_all_ram(c);
    return;
  }
  Fill_variable(c, false);
}
