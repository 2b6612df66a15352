// The two-wire bus statements BUSOUT and BUSIN, BUSIN as a value, and the bus conditions
// BSTART, BRESTART, BSTOP and BUSACK, carried out by the library's software bus on the
// SDA_PIN and SCL_PIN settings.
//
// A transfer is a control byte, an optional address and a list of bytes. Values are sent
// most significant byte first; the last byte of a BUSOUT list goes through Busout2 and the
// last byte of a BUSIN list is received through Busin2, which end the transfer with a stop.
#include <functional>
#include <map>
#include <string>

#include "commands/commands.h"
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

// The software bus is built for 12-bit and 14-bit cores.
bool Bus_refused(Compiler& c, const std::string& statement) {
  if (c.device.core_type == 12 || c.device.core_type == 14) return false;
  Report_not_supported(c, statement + " on 16-bit core devices");
  return true;
}

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

void Declare_bus_registers(Compiler& c) {
  for (const char* v : {"BPF", "GPR", "PP1", "PP1H", "PP3", "PP4"}) Use_system_variable(c, v);
}

// The expression at the scan position computed as a WORD and sent high byte first, its low
// byte through `last`.
bool Send_expression(Compiler& c, const std::string& last) {
  Use_system_variable(c, "PP7");
  Use_system_variable(c, "PP7H");
  Compile_expression_to(c, stWord, "PP7", 0);
  if (c.expr.expression_failed) return false;
  Load_byte_to_w(c, "PP7H");
  Emit_call(c, "Busout");
  Load_byte_to_w(c, "PP7");
  Emit_call(c, last);
  return true;
}

// One resolved value sent byte by byte, its last byte through `last`.
bool Send_value(Compiler& c, const CommandValue& v, const std::string& last) {
  switch (v.type) {
    case stConstant: {
      const std::uint32_t n = v.pattern();
      const int count = n < 256 ? 1 : n < 65536 ? 2 : 4;
      for (int i = count - 1; i >= 0; --i) {
        Load_constant_to_w(c, std::to_string((n >> (8 * i)) & 255u));
        Emit_call(c, i == 0 ? last : "Busout");
      }
      return true;
    }
    case stByte: Load_byte_to_w(c, v.text); break;
    case stWord:
      Load_byte_to_w(c, Make_source_high_name(v.text));
      Emit_call(c, "Busout");
      Load_byte_to_w(c, v.text);
      break;
    case stBit: Load_bit_to_w(c, v.text, v.bit); break;
    default:
      Report_not_supported(c, c.labels.command_word + " with this type of value");
      return false;
  }
  Emit_call(c, last);
  return true;
}

// The control byte into W.
bool Control_to_w(Compiler& c) {
  CommandValue v;
  if (!Read_value_unless_run_time(c, v)) {
    Compile_expression_to(c, stWreg, "NONE", 0);
    return c.expr.expression_failed == 0;
  }
  if (!v.ok) return false;
  switch (v.type) {
    case stConstant:
      if (!Constant_in_range(c, v, 255, "Control byte")) return false;
      Load_constant_to_w(c, std::to_string(v.value));
      return true;
    case stByte:
    case stWord: Load_byte_to_w(c, v.text); return true;
    case stBit: Load_bit_to_w(c, v.text, v.bit); return true;
    default:
      Report_not_supported(c, c.labels.command_word + " with this type of control byte");
      return false;
  }
}

// The address, an expression or a value, sent through Busout: a constant one lies from 0 to
// 65535.
bool Send_address_operand(Compiler& c) {
  CommandValue v;
  if (!Read_value_unless_run_time(c, v)) return Send_expression(c, "Busout");
  if (!v.ok) return false;
  if (v.type == stConstant && !Constant_in_range(c, v, 65535, "Bus address")) return false;
  return Send_value(c, v, "Busout");
}

bool Is_number_modifier(const std::string& word) {
  for (const char* m : {"SDEC", "SBIN", "SHEX", "IBIN", "ISBIN", "IHEX", "ISHEX", "IDEC", "ISDEC", "HEX", "BIN",
                        "DEC", "REP"}) {
    if (word == m) return true;
  }
  return false;
}

// The number modifier (DEC, HEX2 ...) that stands at the scan position, or "".
std::string Modifier_at(Compiler& c) {
  Peek_operand(c);
  std::string word = c.scan.token;
  if (word.empty() || Find_variable(c, 0, word) == 1) return "";
  while (!word.empty() && word.back() >= '0' && word.back() <= '9') word.pop_back();
  return Is_number_modifier(word) ? word : "";
}

// True when the list item just read is the last one.
bool At_list_end(Compiler& c) { return Peek_nonblank_char(c) == ']'; }

// The scan position of the first ']' , ',' or statement end after the scan position.
bool Item_is_last(Compiler& c) {
  std::int32_t pos = c.scan.line_pos;
  while (pos < c.scan.line_length) {
    const char ch = Char_at(c.scan.line_text, pos);
    if (ch == ']') return true;
    if (ch == ',' || Is_statement_end_char(ch)) return false;
    pos += 1;
  }
  return false;
}

// The [...] list closes the statement.
bool Close_list(Compiler& c) {
  if (!Check_close_bracket(c, Peek_nonblank_char(c))) return false;
  c.scan.line_pos += 1;
  Check_end_of_command(c);
  return true;
}

// The byte received (W; PP1 on the 12-bit core, whose return clears W) into a register or
// variable.
void Store_received(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const auto b = static_cast<std::uint8_t>(bit & 0xFF);
  if (Is_12bit(c)) {
    switch (type) {
      case stBit: Copy_byte_to_bit(c, "PP1", name, b); break;
      case stWreg: Load_byte_to_w(c, "PP1"); break;
      default: Copy_byte(c, "PP1", name);
    }
    return;
  }
  switch (type) {
    case stBit: Store_w_to_bit(c, name, b); break;
    case stWreg: break;
    default: Store_w_to_byte(c, name);
  }
}

// Receives into a BYTE, WORD (high byte first) or BIT, or the register a constant names;
// the final byte through `last`.
bool Receive_into(Compiler& c, const CommandValue& v, const std::string& last) {
  if (!Register_name_unsigned(c)) return false;
  switch (v.type) {
    case stByte:
    case stBit:
      Emit_call(c, last);
      Store_received(c, v.type, v.text, v.bit);
      return true;
    case stWord:
      Emit_call(c, "Busin");
      Store_received(c, stByte, Make_dest_high_name(v.text), 0);
      Emit_call(c, last);
      Store_received(c, stByte, v.text, 0);
      return true;
    case stConstant: {
      // Past the device's last register, or negative as written.
      if (v.value < 0 || v.value > Last_ram_address(c)) {
        Report_error(c, ecText, "Address out of range");
        return false;
      }
      Emit_call(c, last);
      Store_received(c, stByte, std::to_string(v.value), 0);
      return true;
    }
    default:
      Report_not_supported(c, c.labels.command_word + " into this type of variable");
      return false;
  }
}

// The values that read the bus themselves (BUSIN) in the address and the items of a
// transfer: computed, each as a WORD into a compiler temporary, before the transfer starts,
// since their own transfer cannot run inside it. The temporaries by the scan position of
// their values; the scan position is left where it was.
using PrecomputedValues = std::map<std::int32_t, std::string>;

// The scan position of the next non-blank character, where a value starts.
std::int32_t Value_start(Compiler& c) {
  Peek_nonblank_char(c);
  return c.scan.line_pos;
}

PrecomputedValues Compute_bus_reading_values(Compiler& c) {
  PrecomputedValues values;
  const std::int32_t start = c.scan.line_pos;
  if (!Holds_word(c, start, c.scan.line_length, "BUSIN")) return values;
  // Steps over the expression at the scan position; with `compute`, it is compiled into a
  // temporary first when it reads the bus. False when no usable expression is there.
  auto value = [&](bool compute) {
    const std::int32_t at = Value_start(c);
    Count_expression_terms(c);
    const std::int32_t end = c.expr.expression_end;
    if (c.expr.expression_failed || end <= at) return false;
    if (compute && Holds_word(c, at, end, "BUSIN")) {
      const std::string t = Push_temp_variable(c, stWord);
      Compile_expression_to(c, stWord, t, 0);
      if (c.expr.expression_failed) return false;
      values[at] = t;
    }
    c.scan.line_pos = end;
    return true;
  };
  auto skip = [&](char ch) {
    if (Peek_nonblank_char(c) != ch) return false;
    c.scan.line_pos += 1;
    return true;
  };
  skip('(');
  if (value(false)) {
    skip(')');
    if (skip(',') && (Peek_nonblank_char(c) == '[' || (value(true) && skip(','))) && skip('[')) {
      while (c.scan.line_pos < c.scan.line_length) {
        if (Peek_nonblank_char(c) == '"') {
          std::string text;
          if (!Read_quoted_string(c, text)) break;
        } else if (!value(true)) {
          break;
        }
        if (!skip(',')) break;
      }
    }
  }
  c.scan.line_pos = start;
  return values;
}

// A value computed before the transfer, when the scan position stands on one: it is sent
// through `last` for its low byte and the scan position moves past it. `last` is asked
// with the scan position after the value.
bool Send_precomputed(Compiler& c, const PrecomputedValues& values, const std::function<std::string()>& last,
                      bool& sent) {
  sent = false;
  const auto found = values.find(Value_start(c));
  if (found == values.end()) return true;
  Count_expression_terms(c);
  c.scan.line_pos = c.expr.expression_end;
  sent = true;
  CommandValue value;
  value.ok = true;
  value.text = found->second;
  value.type = stWord;
  return Send_value(c, value, last());
}

// The address before the list, when one is given; then the comma.
bool Send_address(Compiler& c, const PrecomputedValues& early) {
  if (Peek_nonblank_char(c) == '[') return true;
  bool sent = false;
  if (!Send_precomputed(c, early, [] { return std::string("Busout"); }, sent)) return false;
  return (sent || Send_address_operand(c)) && Expect_comma(c);
}

// Control byte, comma, optional address, comma: the head of both bus statements.
bool Transfer_head(Compiler& c, const PrecomputedValues& early) {
  if (!Control_to_w(c)) return false;
  Emit_call(c, "Busout");
  if (!Expect_comma(c)) return false;
  return Send_address(c, early);
}

// The compiler temporaries a statement takes are released when it ends.
struct Temporaries_released {
  Compiler& c;
  std::int32_t saved;
  explicit Temporaries_released(Compiler& compiler) : c(compiler), saved(compiler.symbols.temp_var_counter) {}
  ~Temporaries_released() { c.symbols.temp_var_counter = saved; }
  Temporaries_released(const Temporaries_released&) = delete;
  Temporaries_released& operator=(const Temporaries_released&) = delete;
};

}  // namespace

void Compile_busout(Compiler& c) {
  Emit_line_marker(c);
  if (Bus_refused(c, "BUSOUT")) return;
  Declare_bus_registers(c);
  c.requests.need_busout = 1;
  const Temporaries_released release(c);
  const PrecomputedValues early = Compute_bus_reading_values(c);
  const bool parenthesised = Peek_nonblank_char(c) == '(';
  if (parenthesised) c.scan.line_pos += 1;
  if (!Control_to_w(c)) return;
  if (parenthesised && Peek_nonblank_char(c) == ')') c.scan.line_pos += 1;
  if (Peek_nonblank_char(c) != ',') {
    c.requests.need_busoutb = 1;
    Emit_call(c, "Busoutb");
    Check_end_of_command(c);
    return;
  }
  Emit_call(c, "Busout");
  if (!Expect_comma(c)) return;
  if (!Send_address(c, early)) return;
  if (!Expect_open_bracket(c)) return;
  c.scan.separator_count = 0;
  while (true) {
    if (Refuse_string_item(c)) return;
    const char next = Peek_nonblank_char(c);
    if (next == '@' || next == '#') {
      Report_error(c, ecText, "ASCII modifier not supported with BUSOUT");
      return;
    }
    const std::string modifier = Modifier_at(c);
    if (!modifier.empty()) {
      Report_error(c, ecText, modifier + " modifier not supported with BUSOUT");
      return;
    }
    if (next == '"') {
      std::string text;
      if (!Read_quoted_string(c, text)) return;
      if (text.empty()) {
        Report_error_code(c, ecSyntax);
        return;
      }
      const bool last = At_list_end(c);
      for (std::size_t i = 0; i < text.size(); ++i) {
        Emit_movlw(c, Char_constant(text[i]));
        Emit_call(c, last && i + 1 == text.size() ? "Busout2" : "Busout");
      }
    } else if (next == ']' || next == ',' || next == '\0' || Is_statement_end_char(next)) {
      Report_error_code(c, ecSyntax);
      return;
    } else {
      bool sent = false;
      auto last = [&] { return std::string(At_list_end(c) ? "Busout2" : "Busout"); };
      if (!Send_precomputed(c, early, last, sent)) return;
      CommandValue v;
      if (sent) {
        // computed before the transfer
      } else if (!Read_value_unless_run_time(c, v)) {
        if (!Send_expression(c, Item_is_last(c) ? "Busout2" : "Busout")) return;
      } else if (!v.ok || !Send_value(c, v, last())) {
        return;
      }
    }
    if (!Expect_list_separator(c)) return;
    if (At_list_end(c) || c.scan.line_pos >= c.scan.line_length) break;
  }
  Close_list(c);
}

void Compile_busin(Compiler& c) {
  Emit_line_marker(c);
  if (Bus_refused(c, "BUSIN")) return;
  Declare_bus_registers(c);
  c.requests.need_busin = 1;
  const Temporaries_released release(c);
  const PrecomputedValues early = Compute_bus_reading_values(c);
  if (!Transfer_head(c, early)) return;
  if (!Expect_open_bracket(c)) return;
  c.scan.separator_count = 0;
  while (true) {
    if (Refuse_string_item(c)) return;
    const char next = Peek_nonblank_char(c);
    if (next == ']' || next == ',' || next == '\0' || Is_statement_end_char(next) || Count_expression_terms(c) > 1) {
      Report_error_code(c, ecSyntax);
      return;
    }
    const CommandValue v = Read_command_value(c);
    if (!v.ok) return;
    if (!Receive_into(c, v, At_list_end(c) ? "Busin2" : "Busin")) return;
    if (!Expect_list_separator(c)) return;
    if (At_list_end(c) || c.scan.line_pos >= c.scan.line_length) break;
  }
  Close_list(c);
}

void Compile_busin_function(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const std::int32_t saved_type = c.operand.operand_type;
  Emit_line_marker(c);
  if (Bus_refused(c, "BUSIN")) return;
  if (type != stByte && type != stWord && type != stBit && type != stWreg) {
    Report_not_supported(c, "BUSIN into this type of variable");
    return;
  }
  Declare_bus_registers(c);
  c.requests.need_busin = 1;
  if (Operand_follows(c)) {
    if (!Control_to_w(c)) return;
    Emit_call(c, "Busout");
    if (Peek_nonblank_char(c) == ',') {
      c.scan.line_pos += 1;
      if (!Send_address_operand(c)) return;
    }
    if (type == stWord) {
      Emit_call(c, "Busin");
      Store_received(c, stByte, Make_dest_high_name(name), 0);
      Emit_call(c, "Busin2");
      Store_received(c, stByte, name, 0);
    } else {
      Emit_call(c, "Busin2");
      Store_received(c, type, name, bit);
    }
  } else {
    c.requests.need_businb = 1;
    Emit_call(c, "businb");
    if (type == stWord) {
      Store_received(c, stByte, Make_dest_high_name(name), 0);
      Emit_call(c, "bus@ack");
      Emit_call(c, "businb");
      Store_received(c, stByte, name, 0);
    } else {
      Store_received(c, type, name, bit);
    }
  }
  c.operand.operand_type = saved_type;
}

void Compile_bus_condition(Compiler& c, const std::string& statement, const std::string& routine) {
  Emit_line_marker(c);
  if (Bus_refused(c, statement)) return;
  Declare_bus_registers(c);
  c.requests.need_busout = 1;
  if (routine == "bus@ack") c.requests.need_busin = 1;
  if (routine == "bus@strt" && Is_12bit(c)) c.requests.need_bus_strt = 1;
  Emit_call(c, routine);
}
