// The timed pin commands: PULSIN, PULSOUT, PWM, POT, COUNT and SOUND. Each hands its pin
// and parameters to a library routine in fixed system variables: a port bit as FSR = the
// port and W = the mask (SOUND: GEN and GENH), any other pin as a number 0-15 in W for
// the routine's "n" entry, which decodes it at run time.
#include <optional>
#include <string>

#include "commands/commands.h"
#include "core/device.h"
#include "core/emitter.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// The routines exist in the 12-bit and 14-bit libraries only; elsewhere the statement is
// refused (true after the report).
bool Refused_on_this_core(Compiler& c) {
  if (c.device.core_type == 12 || c.device.core_type == 14) return false;
  Report_not_supported(c, c.labels.command_word + " on this core");
  return true;
}

bool Is_port_name(const std::string& name) {
  for (const char* port : {"GPIO", "PORTA", "PORTB", "PORTC", "PORTD", "PORTE", "PORTF", "PORTG"}) {
    if (name == port) return true;
  }
  return false;
}

// The pin operand: a port bit, a constant pin number 0-15 or a BYTE/WORD holding one.
struct Pin {
  bool ok = false;
  CommandValue v;
  bool port_bit() const { return v.type == stBit; }
};

Pin Read_pin(Compiler& c) {
  Pin p;
  if (Count_expression_terms(c) > 1) {
    Report_error_code(c, ecPinExpression);
    return p;
  }
  p.v = Read_command_value(c);
  if (!p.v.ok) return p;
  switch (p.v.type) {
    case stByteArray:
    case stWordArray:
      Report_error_code(c, ecPinArray);
      return p;
    case stBit:
      if (!Is_port_name(p.v.text)) {
        Report_error(c, ecText, "Not a valid Port/Bit combination");
        return p;
      }
      break;
    case stConstant:
      if (!Constant_pin_in_range(c, p.v)) return p;
      break;
    case stByte:
    case stWord:
      break;
    default:
      Report_error(c, ecText, c.labels.command_word + " does not support this type of PIN");
      return p;
  }
  p.ok = true;
  return p;
}

// The pin into FSR and W (a port bit) or W (a number), then the call of the routine.
void Call_with_pin(Compiler& c, const Pin& p, const std::string& bit_entry, const std::string& number_entry) {
  switch (p.v.type) {
    case stBit: Emit_pin_to_fsr(c, p.v.text, p.v.bit); break;
    case stByte: Load_byte_to_w(c, p.v.text); break;
    case stWord: Load_word_to_w(c, p.v.text); break;
    default: Load_constant_to_w(c, std::to_string(p.v.pattern() & 255u)); break;
  }
  Emit_call(c, p.port_bit() ? bit_entry : number_entry);
}

// Sets the request flag of the routine entry that the pin selects.
void Request_entry(Compiler& c, const Pin& p, std::uint8_t TLibraryRequests::*bit_flag,
                   std::uint8_t TLibraryRequests::*number_flag) {
  if (p.port_bit()) {
    c.requests.*bit_flag = 1;
  } else {
    c.requests.*number_flag = 1;
    Use_system_variable(c, "PP4");   // c@pin's scratch
  }
}

// The pin, the request of the routine entry it selects, and the comma after it.
Pin Read_pin_and_comma(Compiler& c, std::uint8_t TLibraryRequests::*bit_flag,
                       std::uint8_t TLibraryRequests::*number_flag) {
  Pin p = Read_pin(c);
  if (!p.ok) return p;
  Request_entry(c, p, bit_flag, number_flag);
  p.ok = Expect_comma(c);
  return p;
}

void Refuse_value(Compiler& c) {
  Report_error(c, ecText, c.labels.command_word + " does not support this type of value");
}

// "out of range for PWM (0 to 255)": how the parameters' range errors end.
std::string Out_of_range_for(const Compiler& c, std::uint32_t limit) {
  return "out of range for " + c.labels.command_word + " (0 to " + std::to_string(limit) + ")";
}

void Report_out_of_range(Compiler& c, const std::string& value, std::uint32_t limit) {
  Report_error(c, ecText, "Value " + value + " " + Out_of_range_for(c, limit));
}

// A constant parameter from 0 to `limit`; false after the report.
bool Value_in_range(Compiler& c, const CommandValue& v, std::uint32_t limit) {
  return Constant_in_range(c, v, limit, "Value", Out_of_range_for(c, limit));
}

// After Count_expression_terms found an expression: true (after the report) when it is a
// constant above `limit`, which the parameter would take modulo its width, or cannot be
// evaluated.
bool Expression_out_of_range(Compiler& c, std::uint32_t limit) {
  std::optional<std::int64_t> value;
  if (!Peek_constant_expression(c, value)) return true;
  if (!value || (*value >= 0 && *value <= limit)) return false;
  Report_out_of_range(c, std::to_string(*value), limit);
  return true;
}

// A parameter into the system variable d: a BYTE (limit 255) or a WORD (limit 65535).
// Expressions are compiled into it; a constant above the limit is refused.
bool Load_parameter(Compiler& c, const std::string& d, bool word) {
  CommandValue v;
  if (!Read_value_unless_run_time(c, v, false)) {
    if (Expression_out_of_range(c, word ? 65535u : 255u)) return false;
    Compile_expression_to(c, word ? stWord : stByte, d, 0);
    return c.expr.expression_failed == 0;
  }
  if (!v.ok) return false;
  switch (v.type) {
    case stConstant: {
      if (!Value_in_range(c, v, word ? 65535u : 255u)) return false;
      word ? Load_constant_to_word(c, v.constant_text(), d) : Load_constant_to_byte(c, v.constant_text(), d);
      return true;
    }
    case stByte: word ? Copy_byte_to_word(c, v.text, d) : Copy_byte(c, v.text, d); return true;
    case stWord: word ? Copy_word(c, v.text, d) : Copy_byte(c, v.text, d); return true;
    case stBit: word ? Copy_bit_to_word(c, v.text, v.bit, d) : Copy_bit_to_byte(c, v.text, v.bit, d); return true;
    default: Refuse_value(c); return false;
  }
}

// The result variable of a statement form: BYTE, WORD or BIT.
struct Result {
  bool ok = false;
  std::int32_t type = 0;
  std::string name;
  std::uint8_t bit = 0;
};

Result Read_result(Compiler& c) {
  Result r;
  if (!Expect_comma(c)) return r;
  const CommandValue v = Read_command_value(c);
  if (!v.ok) return r;
  if (v.type != stByte && v.type != stWord && v.type != stBit) {
    Report_error(c, ecText, c.labels.command_word + " needs a BYTE, WORD or BIT variable for its result");
    return r;
  }
  if (Check_end_of_command(c)) return r;
  r = {true, v.type, v.text, v.bit};
  return r;
}

// The result of a statement form (`flag` 0: read after a comma) or of a value form (the
// destination the caller gives).
Result Result_of(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  if (flag == 0) return Read_result(c);
  return {true, type, name, static_cast<std::uint8_t>(bit & 0xFF)};
}

// A 16-bit result in source:sourceH (or, 14-bit, its low byte in W with `in_w`).
void Store_word_result(Compiler& c, const Result& r, const std::string& source, bool in_w) {
  switch (r.type) {
    case stByte: in_w ? Store_w_to_byte(c, r.name) : Copy_byte(c, source, r.name); break;
    case stWord: in_w ? Store_w_low_and_copy_high(c, source, r.name) : Copy_word(c, source, r.name); break;
    case stBit: in_w ? Store_w_to_bit(c, r.name, r.bit) : Copy_byte_to_bit(c, source, r.name, r.bit); break;
    case stWreg: if (!in_w) Load_byte_to_w(c, source); break;
    default: Refuse_value(c); break;
  }
}

// An 8-bit result in source (or, 14-bit, in W with `in_w`).
void Store_byte_result(Compiler& c, const Result& r, const std::string& source, bool in_w) {
  switch (r.type) {
    case stByte: in_w ? Store_w_to_byte(c, r.name) : Copy_byte(c, source, r.name); break;
    case stWord: in_w ? Store_w_to_word(c, r.name) : Copy_byte_to_word(c, source, r.name); break;
    case stBit: in_w ? Store_w_to_bit(c, r.name, r.bit) : Copy_byte_to_bit(c, source, r.name, r.bit); break;
    case stWreg: if (!in_w) Load_byte_to_w(c, source); break;
    default: Refuse_value(c); break;
  }
}

void Declare(Compiler& c, std::initializer_list<const char*> names) {
  for (const char* name : names) Use_system_variable(c, name);
}

// The mask register of the pulse routines: GENH on the 12-bit core, GEN on the others.
void Declare_mask(Compiler& c) { Use_system_variable(c, Is_12bit(c) ? "GENH" : "GEN"); }

// PULSIN's state: HIGH, LOW or a constant (nonzero is 1).
bool Read_state(Compiler& c, std::uint8_t& state) {
  Peek_operand(c);
  const std::string word = c.scan.token;
  if (word.empty()) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  if (word == "HIGH" || word == "LOW") {
    Read_word(c);
    state = word == "HIGH" ? 1 : 0;
    return true;
  }
  if (Count_expression_terms(c) == 0) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  CommandValue v;
  const bool read = Read_value_unless_run_time(c, v, false);
  if (read && !v.ok) return false;
  if (!read || v.type != stConstant) {
    Report_error(c, ecText, "Must be a CONSTANT declaration for the STATE");
    return false;
  }
  if (v.pattern() > 255) {
    Report_error(c, ecText, "STATE " + v.shown() + " out of range (0 or 1, HIGH or LOW)");
    return false;
  }
  state = v.pattern() != 0 ? 1 : 0;
  return true;
}

}  // namespace

void Compile_pulsin(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  Emit_line_marker(c);
  if (Refused_on_this_core(c)) return;
  Declare_mask(c);
  Declare(c, {"PP0", "PP0H", "PP1"});
  const Pin p = Read_pin_and_comma(c, &TLibraryRequests::need_p_in, &TLibraryRequests::need_p_inn);
  if (!p.ok) return;
  std::uint8_t state = 0;
  if (!Read_state(c, state)) return;
  Load_constant_to_byte(c, state ? "1" : "0", "PP0");
  Call_with_pin(c, p, "p@in", "p@inn");
  const Result r = Result_of(c, flag, type, name, bit);
  if (r.ok) Store_word_result(c, r, "PP0", false);
}

void Compile_pulsout(Compiler& c) {
  Emit_line_marker(c);
  if (Refused_on_this_core(c)) return;
  Declare_mask(c);
  Declare(c, {"PP0", "PP0H"});
  const Pin p = Read_pin_and_comma(c, &TLibraryRequests::need_p_out, &TLibraryRequests::need_p_outn);
  if (!p.ok) return;
  if (!Load_parameter(c, "PP0", true)) return;
  if (Peek_nonblank_char(c) == ',') {
    c.scan.line_pos += 1;
    if (!p.port_bit()) {
      Report_error(c, ecText, "Optional HIGH/LOW only allowed when PORT.BIT used for PIN assignment");
      return;
    }
    Read_word(c);
    const std::string level = c.scan.token;
    if (level != "HIGH" && level != "LOW") {
      Report_error_code(c, ecSyntax);
      return;
    }
    // The rest level (opposite to the pulse) in the latch first, then the pin an output.
    Load_constant_to_bit(c, level == "HIGH" ? "0" : "1", p.v.text, p.v.bit);
    if (Is_12bit(c)) {
      Write_port_direction_bit(c, "0", p.v.text, p.v.bit);
    } else {
      Load_constant_to_bit(c, "0", Tris_name_of_port(c, p.v.text), p.v.bit);
    }
  }
  Call_with_pin(c, p, "p@out", "p@outn");
  Check_end_of_command(c);
}

void Compile_pwm(Compiler& c) {
  Emit_line_marker(c);
  if (Refused_on_this_core(c)) return;
  if (Is_12bit(c)) Use_system_variable(c, "GENH");
  Declare(c, {"GEN", "PP0", "PP0H", "PP1", "PP1H", "PP2"});
  const Pin p = Read_pin_and_comma(c, &TLibraryRequests::need_pwm, &TLibraryRequests::need_pwm_n);
  if (!p.ok) return;
  if (!Load_parameter(c, "PP1", false)) return;
  if (!Expect_comma(c)) return;
  if (!Load_parameter(c, "PP0", true)) return;
  Call_with_pin(c, p, "Pwm", "pwm@n");
  Check_end_of_command(c);
}

void Compile_pot(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  Emit_line_marker(c);
  if (Refused_on_this_core(c)) return;
  Declare_mask(c);
  Declare(c, {"PP0", "PP0H", "PP2"});
  const Pin p = Read_pin_and_comma(c, &TLibraryRequests::need_pot, &TLibraryRequests::need_potn);
  if (!p.ok) return;
  if (!Load_parameter(c, "PP2", false)) return;
  Call_with_pin(c, p, "pot", "potn");
  const Result r = Result_of(c, flag, type, name, bit);
  if (r.ok) Store_byte_result(c, r, "PP0H", !Is_12bit(c));
}

void Compile_count(Compiler& c, std::uint8_t flag, std::uint8_t type, const std::string& name, std::int32_t bit) {
  Emit_line_marker(c);
  if (Refused_on_this_core(c)) return;
  if (Is_12bit(c)) {
    Use_system_variable(c, "PP4");
  } else {
    Declare(c, {"PP4H", "PP6H"});
  }
  Declare(c, {"GENH", "PP0", "PP0H", "PP1", "PP1H", "PP2", "PP2H", "PP3", "PP3H"});
  const Pin p = Read_pin_and_comma(c, &TLibraryRequests::need_c_nt, &TLibraryRequests::need_c_ntn);
  if (!p.ok) return;
  if (!Load_parameter(c, "PP1", true)) return;
  Call_with_pin(c, p, "c@nt", "c@ntn");
  const Result r = Result_of(c, flag, type, name, bit);
  if (r.ok) Store_word_result(c, r, "PP1", !Is_12bit(c));
}

// SOUND pin, [note, duration, ...]: each pair one call of the library's noise routine.
void Compile_sound(Compiler& c) {
  Emit_line_marker(c);
  if (Refused_on_this_core(c)) return;
  Declare(c, {"GEN", "GENH", "PP0", "PP0H", "PP1", "PP1H", "PP2", "PP2H"});
  if (Is_12bit(c) || c.xtal_mhz > 7) Declare(c, {"PP3", "PP3H"});
  if (!Is_12bit(c)) Declare(c, {"KWX@RND", "KWX@RNDH"});
  c.requests.need_noise = 1;
  c.requests.need_rn_dm = 1;
  const Pin p = Read_pin(c);
  if (!p.ok) return;
  if (p.port_bit()) {
    Emit_pin_to_gen(c, p.v.text, p.v.bit);
  } else {
    c.requests.need_p_gen = 1;
    Use_system_variable(c, "PP4");
    switch (p.v.type) {
      case stByte: Load_byte_to_w(c, p.v.text); break;
      case stWord: Load_word_to_w(c, p.v.text); break;
      default: Load_constant_to_w(c, std::to_string(p.v.pattern())); break;
    }
    Emit_call(c, "p@gen");
  }
  if (!Expect_comma(c) || !Expect_open_bracket(c)) return;
  c.scan.separator_count = 0;
  for (;;) {
    if (!Load_parameter(c, "PP1", false)) return;
    if (!Expect_comma(c)) return;
    // The duration into W.
    const char next = Peek_nonblank_char(c);
    if (next == ',' || next == ']' || next == '\0' || Is_statement_end_char(next)) {
      Report_error(c, ecText, "SOUND duration missing");
      return;
    }
    CommandValue v;
    if (!Read_value_unless_run_time(c, v, false)) {
      if (Expression_out_of_range(c, 255u)) return;
      Compile_expression_to(c, stWreg, "WREG", 0);
      if (c.expr.expression_failed != 0) return;
    } else {
      if (!v.ok) return;
      switch (v.type) {
        case stConstant:
          if (!Value_in_range(c, v, 255u)) return;
          Load_constant_to_w(c, v.constant_text());
          break;
        case stByte:
        case stWord: Load_byte_to_w(c, v.text); break;
        case stBit: Load_bit_to_w(c, v.text, v.bit); break;
        default: Refuse_value(c); return;
      }
    }
    Emit_call(c, "Noise");
    const char ch = Peek_nonblank_char(c);
    if (!Expect_list_separator(c)) return;
    if (ch == ']' || c.scan.line_pos >= c.scan.line_length) break;
  }
  if (!Check_close_bracket(c, Peek_nonblank_char(c))) return;
  c.scan.line_pos += 1;
  Check_end_of_command(c);
}
