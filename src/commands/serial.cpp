// RSOUT (DEBUG) and RSIN (DEBUGIN) on the fixed pins of RSOUT_PIN and RSIN_PIN, RSIN as a
// value, and the SKIP and WAIT items that SERIN shares. 14-bit: number, REP and prefix items
// go through ch@snd with BPFH = 64 (the RSOUT channel); numeric input items through ch@rcv
// with RPFH = 128 (rsin) or 64 (rsin2, with a time-out label). 12-bit: strings, characters,
// DEC/DEC3 and '@'/'#' through rsout and r@dec; the received byte comes back in PP1.
#include <functional>
#include <string>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"
#include "flow/flow.h"
#include "library/library.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

void Declare(Compiler& c, std::initializer_list<const char*> names) {
  for (const char* name : names) Use_system_variable(c, name);
}

// RSOUT (x): one character; a ')' must close it. A list may follow after a comma.
// Returns false when the statement is done.
bool Single_character_form(Compiler& c) {
  if (Peek_nonblank_char(c) != '(') return true;
  const std::int32_t open = c.scan.line_pos;
  c.scan.line_pos += 1;
  if (Count_expression_terms(c) > 1) {
    c.scan.line_pos = open;   // an expression in parentheses: an ordinary item
    return true;
  }
  if (!Read_single_value(c)) return false;
  const std::string v = c.operand.operand_text;
  switch (c.operand.operand_type) {
    case stConstant:
      Load_constant_to_w(c, Byte_constant_text(c));
      break;
    case stByte:
    case stWord: Load_byte_to_w(c, v); break;
    case stBit: Load_bit_to_w(c, v, Item_bit(c)); break;
    default: Report_not_supported(c, c.labels.command_word + " items of this type (DWORD, FLOAT, arrays)"); return false;
  }
  if (Peek_nonblank_char(c) != ')') {
    Report_error_code(c, ecCloseParenMissing);
    return false;
  }
  c.scan.line_pos += 1;
  if (Is_12bit(c)) c.requests.need_rsout = 1;
  Emit_call(c, "Rsout");
  if (Peek_nonblank_char(c) == ',') {
    c.scan.line_pos += 1;
    return true;
  }
  Check_end_of_command(c);
  return false;
}

bool Nothing_follows(Compiler& c) {
  const char next = Peek_nonblank_char(c);
  if (next != '\0' && !Is_statement_end_char(next)) return false;
  Report_error_code(c, ecSyntax);
  return true;
}

// ---- RSIN ---------------------------------------------------------------------------------

struct Receiver {
  std::string routine;           // "Rsin", "Rsin2" or a SERIN entry
  std::uint8_t timeout = 0;
  std::string timeout_label = "NO_LABEL";
  std::uint8_t parity = 0;
  std::string parity_label = "NO_LABEL";
};

// Marks RSIN's library routine when the receiver calls one (SERIN marks its own entries).
void Request_receiver(Compiler& c, const Receiver& r) {
  if (r.routine == "Rsin2") c.requests.need_rsin2 = 1;
  if (r.routine == "Rsin") c.requests.need_rsin = 1;
}

void Receive(Compiler& c, const Receiver& r) {
  Request_receiver(c, r);
  Emit_call(c, r.routine);
  if (r.timeout) Emit_bit_test_branch(c, 0, "STATUS", 0, r.timeout_label);
  if (r.parity) Emit_bit_test_branch(c, 1, "PP4", 0, r.parity_label);
}

// The time-out label of RSIN {Label}; empty when there is none; false after a report.
bool Read_timeout_label(Compiler& c, std::string& label) {
  c.scan.line_pos += 1;   // '{'
  Read_word(c);
  label = c.scan.token;
  if (label.empty()) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  if (Find_label(c, 1, label) < 0 && c.driver.pass_number > 1) return false;
  if (Peek_nonblank_char(c) != '}') {
    Report_error_code(c, ecCloseBraceMissing);
    return false;
  }
  c.scan.line_pos += 1;
  return true;
}

// 12-bit rsin2 takes its time-out in milliseconds from PP3:PP3H.
void Load_timeout_12bit(Compiler& c) {
  Declare(c, {"PP3", "PP3H"});
  Load_constant_to_word(c, std::to_string(c.settings.rsin_timeout & 65535), "PP3");
}

// W := the value a WAIT operand must equal; the received byte is compared with it. A constant
// expression there ("K + 0") is the number it gives, as that number written.
bool Compile_wait(Compiler& c, const Receiver& r) {
  const bool core12 = Is_12bit(c);
  New_internal_label(c);
  const std::string restart = c.directives.internal_label_text;
  Read_word(c);
  if (Peek_nonblank_char(c) != '(') {
    Report_error_code(c, ecSyntax);
    return false;
  }
  c.scan.line_pos += 1;
  auto branch = [&] {
    Reset_ram_bank0(c);
    Emit_bit_test_branch(c, 0, "STATUS", 2, restart);
  };
  if (Peek_nonblank_char(c) == '"') {
    std::int32_t pos = c.scan.line_pos + 1;
    while (pos < c.scan.line_length && Char_at(c.scan.line_text, pos) != '"') {
      const char ch = Char_at(c.scan.line_original, pos);
      const std::string literal = std::to_string(static_cast<unsigned char>(ch));
      Receive(c, r);
      if (core12) {
        Emit_movlw(c, literal);
        Emit_subwf_to_w(c, "PP1");
      } else {
        Emit_sublw(c, literal);
      }
      branch();
      ++pos;
    }
    if (pos >= c.scan.line_length) {
      Report_error(c, ecText, "End Quote Expected");
      return false;
    }
    c.scan.line_pos = pos + 1;
  } else {
    if (!Read_single_value_or_constant(c)) return false;
    const std::string v = c.operand.operand_text;
    const std::int32_t type = c.operand.operand_type;
    if (type == stByteArray || type == stWordArray) {
      Report_error(c, ecText, "Arrays not supported with the WAIT modifier");
      return false;
    }
    Receive(c, r);
    switch (type) {
      case stConstant: {
        const std::string low = Byte_constant_text(c);
        if (core12) {
          Emit_movlw(c, low);
          Emit_subwf_to_w(c, "PP1");
        } else {
          Emit_sublw(c, low);
        }
        break;
      }
      case stByte:
      case stWord:
        if (core12) {
          Load_byte_to_w(c, v);
          Emit_subwf_to_w(c, "PP1");
        } else {
          Emit_subwf_dest(c, v, 0);
        }
        break;
      case stBit:
        if (core12) {
          Load_bit_to_w(c, v, Item_bit(c));
          Emit_subwf_to_w(c, "PP1");
        } else {
          // The received byte must equal the bit's value (0 or 1).
          Emit_btfsc_banked(c, v, Item_bit(c));
          Emit_sublw(c, "1");
          Emit_iorlw(c, "0");
        }
        break;
      default:
        Report_not_supported(c, "WAIT with this type of value");
        return false;
    }
    branch();
  }
  if (Peek_nonblank_char(c) != ')') {
    Report_error_code(c, ecSyntax);
    return false;
  }
  c.scan.line_pos += 1;
  return true;
}

// SKIP n: the count into GEN4H, then the skip loop.
bool Compile_skip(Compiler& c, const Receiver& r) {
  Declare(c, {"GEN4H"});
  Read_word(c);
  if (Run_time_expression_follows(c)) {
    const KeptRegisters kept = Keep_registers_for_value(c);
    Compile_expression_to(c, stByte, "GEN4H", 0);
    Restore_kept_registers(c, kept);
  } else {
    if (!Read_single_value_or_constant(c)) return false;
    const std::string v = c.operand.operand_text;
    switch (c.operand.operand_type) {
      case stConstant:
        Load_constant_to_byte(c, Byte_constant_text(c), "GEN4H");
        break;
      case stByte:
      case stWord: Copy_byte(c, v, "GEN4H"); break;
      case stBit: Copy_bit_to_byte(c, v, Item_bit(c), "GEN4H"); break;
      default: Report_not_supported(c, "SKIP with this type of value"); return false;
    }
  }
  Request_receiver(c, r);
  Emit_skip_loop(c, r.routine, r.timeout, r.timeout_label, r.parity, r.parity_label);
  return true;
}

// A received byte into the target that follows.
bool Compile_receive_target(Compiler& c, const Receiver& r) {
  Receive(c, r);
  if (!Read_single_value(c)) return false;
  if (!Is_12bit(c)) return Store_received_byte(c, "");
  if (!Register_name_unsigned(c)) return false;
  const std::string v = c.operand.operand_text;
  switch (c.operand.operand_type) {
    case stConstant:   // a register given by its address
      if (!Register_operand_fits(c)) return false;
      Copy_byte(c, "PP1", std::to_string(c.operand.constant_value));
      return true;
    case stByte: Copy_byte(c, "PP1", v); return true;
    case stWord: Copy_byte_to_word(c, "PP1", v); return true;
    case stBit: Copy_byte_to_bit(c, "PP1", v, Item_bit(c)); return true;
    default: Report_not_supported(c, "RSIN into this type of variable"); return false;
  }
}

// One item of RSIN or SERIN: SKIP, WAIT, a HEX, DEC or BIN number where `numbers` allows
// them (the first of them loads `routing` into RPFH), or a variable that receives a byte.
bool Compile_receive_item(Compiler& c, const Receiver& r, bool numbers, const std::string& routing, bool& routed) {
  const char first = Peek_nonblank_char(c);
  Peek_alpha_word(c);
  const std::string word = c.scan.token;
  if (first == 'S' && word == "SKIP") return Compile_skip(c, r);
  if (first == 'W' && word == "WAIT") return Compile_wait(c, r);
  if (word != "HEX" && word != "DEC" && word != "BIN") return Compile_receive_target(c, r);
  if (!numbers) {
    Report_error(c, ecNot12Bit, word + " modifier");
    return false;
  }
  Request_receiver(c, r);
  if (!routed) {
    Declare(c, {"RPFH"});
    Load_constant_to_byte(c, routing, "RPFH");
    routed = true;
  }
  const auto modifier = word == "HEX"   ? Compile_hex_input_modifier
                        : word == "DEC" ? Compile_dec_input_modifier
                                        : Compile_bin_input_modifier;
  return modifier(c, r.timeout, r.timeout_label, r.parity, r.parity_label) != 0;
}

void Compile_rsin_statement(Compiler& c) {
  const bool core12 = Is_12bit(c);
  Declare(c, {"PP0", "PP0H", "PP1", "PP1H"});
  Emit_line_marker(c);
  Receiver r;
  r.routine = "Rsin";
  if (Peek_nonblank_char(c) == '{') {
    if (!Read_timeout_label(c, r.timeout_label)) return;
    if (core12) {
      Load_timeout_12bit(c);
    } else {
      Declare(c, {"GEN", "GENH"});
    }
    r.timeout = 1;
    r.routine = "Rsin2";
    if (!Expect_comma(c)) return;
  }
  if (Nothing_follows(c)) return;
  c.scan.separator_count = 0;
  bool routed = false;
  while (true) {
    if (Refuse_string_item(c)) return;
    if (!Compile_receive_item(c, r, !core12, r.timeout ? "64" : "128", routed) || !Next_item(c)) return;
  }
}

void Compile_rsin_value(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const bool core12 = Is_12bit(c);
  const std::int32_t saved_type = c.operand.operand_type;
  Declare(c, {"PP0", "PP0H", "PP1", "PP1H"});
  Emit_line_marker(c);
  const std::int32_t start = c.scan.line_pos;
  bool timeout = false;
  if (Peek_nonblank_char(c) == ',') {
    c.scan.line_pos += 1;
    if (Peek_nonblank_char(c) == '{') {
      timeout = true;
    } else {
      c.scan.line_pos = start;
    }
  }
  if (timeout) {
    std::string label;
    if (!Read_timeout_label(c, label)) return;
    if (core12) {
      Load_timeout_12bit(c);
    } else {
      Declare(c, {"GEN", "GENH"});
    }
    c.requests.need_rsin2 = 1;
    Emit_call(c, "rsin2");
    Emit_bit_test_branch(c, 0, "STATUS", 0, label);
  } else {
    c.requests.need_rsin = 1;
    Emit_call(c, "rsin");
  }
  const auto b = static_cast<std::uint8_t>(bit & 0xFF);
  if (core12) {
    switch (type) {
      case stByte: Copy_byte(c, "PP1", name); break;
      case stWord:
      case stWordArray: Copy_byte_to_word(c, "PP1", name); break;
      case stBit: Copy_byte_to_bit(c, "PP1", name, b); break;
      case stByteArray:
      case stWreg: Load_byte_to_w(c, "PP1"); break;
      default: Report_not_supported(c, "RSIN into this type of variable"); break;
    }
  } else {
    switch (type) {
      case stByte: Store_w_to_byte(c, name); break;
      case stWord:
      case stWordArray: Store_w_to_word(c, name); break;
      case stBit: Store_w_to_bit(c, name, b); break;
      case stWreg: break;
      default: Report_not_supported(c, "RSIN into this type of variable"); break;
    }
  }
  c.operand.operand_type = saved_type;
}

}  // namespace

void Emit_skip_loop(Compiler& c, const std::string& routine, std::uint8_t timeout_flag,
                    const std::string& timeout_label, std::uint8_t parity_flag, const std::string& parity_label) {
  c.counters.internal_label_counter += 1;
  const std::string loop = "sk@lb" + std::to_string(c.counters.internal_label_counter);
  c.counters.internal_label_counter += 1;
  const std::string done = "sk@lb" + std::to_string(c.counters.internal_label_counter);
  Use_system_variable(c, "GEN4H");
  Reset_ram_bank0(c);
  Emit_asm_line(c, loop);
  Emit_movfw(c, "GEN4H");
  if (timeout_flag) Emit_setc(c);
  Reset_ram_bank0(c);
  Emit_bit_test_branch(c, 1, "STATUS", 2, done);
  Emit_call(c, routine);
  if (timeout_flag) Emit_bit_test_branch(c, 0, "STATUS", 0, timeout_label);
  if (parity_flag) Emit_bit_test_branch(c, 1, "PP4", 0, parity_label);
  Emit_decf_dest(c, "GEN4H", 1);
  Emit_jump(c, loop);
  Emit_asm_line(c, done);
}

void Compile_rsout(Compiler& c) {
  Emit_line_marker(c);
  Declare(c, {"GPR", "BPF", "BPFH", "PP0", "PP0H", "PP1", "PP1H"});
  c.requests.need_rsout = 1;
  if (Nothing_follows(c)) return;
  if (!Single_character_form(c)) return;
  Compile_text_items_14(c, kRsoutRoutines14);
}

void Compile_rsout_12bit(Compiler& c) {
  Emit_line_marker(c);
  Declare(c, {"GPR", "PP0", "PP0H", "PP1", "PP1H"});
  c.requests.need_rsout = 1;
  if (Nothing_follows(c)) return;
  if (!Single_character_form(c)) return;
  Compile_text_items_12(c, kRsoutRoutines12);
}

void Compile_rsin(Compiler& c) { Compile_rsin_statement(c); }
void Compile_rsin_12bit(Compiler& c) { Compile_rsin_statement(c); }

void Compile_rsin_function(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  Compile_rsin_value(c, type, name, bit);
}
void Compile_rsin_function_12bit(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  Compile_rsin_value(c, type, name, bit);
}

// ---- SERIN and SEROUT (14-bit) ---------------------------------------------------------------

namespace {

// The data pin (GEN/GENH) or the flow pin (GEN2/GEN2H): a port bit, or a pin number decoded
// at run time. False after a report.
bool Compile_pin_operand(Compiler& c, bool flow) {
  if (Count_expression_terms(c) > 1) {
    Report_error_code(c, ecPinExpression);
    return false;
  }
  const CommandValue p = Read_command_value(c);
  if (!p.ok) return false;
  if (p.type == stByteArray || p.type == stWordArray) {
    Report_error_code(c, ecPinArray);
    return false;
  }
  if (p.type == stBit) {
    flow ? Emit_pin_to_gen2(c, p.text, p.bit) : Emit_pin_to_gen(c, p.text, p.bit);
    return true;
  }
  switch (p.type) {
    case stConstant:
      if (!Constant_pin_in_range(c, p)) return false;
      Load_constant_to_w(c, std::to_string(p.value));
      break;
    case stByte: Load_byte_to_w(c, p.text); break;
    case stWord: Load_word_to_w(c, p.text); break;
    default: Report_not_supported(c, c.labels.command_word + " with this type of pin"); return false;
  }
  if (flow) {
    c.requests.need_p_gen2 = 1;
    Emit_call(c, "p@gen2");
  } else {
    c.requests.need_p_gen = 1;
    Emit_call(c, "p@gen");
  }
  return true;
}

// A mode, time-out or pace (`what`, as a message names it) into the WORD `target`: a constant
// one lies from 0 to 65535, and `constant_fits`, when given, checks its value before it is
// loaded. False after a report.
bool Compile_word_operand(Compiler& c, const std::string& target, const std::string& what,
                          const std::function<bool(std::uint32_t)>& constant_fits = nullptr) {
  if (Run_time_expression_follows(c)) {
    const KeptRegisters kept = Keep_registers_for_value(c);
    Compile_expression_to(c, stWord, target, 0);
    Restore_kept_registers(c, kept);
    return true;
  }
  const CommandValue v = Read_value_or_constant_expression(c);
  if (!v.ok) return false;
  switch (v.type) {
    case stConstant: {
      if (!Constant_in_range(c, v, 65535, what)) return false;
      const auto value = static_cast<std::uint32_t>(v.value);   // 0 to 65535
      if (constant_fits && !constant_fits(value)) return false;
      Load_constant_to_word(c, std::to_string(value), target);
      return true;
    }
    case stByte: Copy_byte_to_word(c, v.text, target); return true;
    case stWord: Copy_word(c, v.text, target); return true;
    case stBit: Copy_bit_to_word(c, v.text, v.bit, target); return true;
    default: Report_not_supported(c, c.labels.command_word + " with this type of value"); return false;
  }
}

// Pins, optional flow pin and mode; true with has_flow set when a flow pin was given, and
// `mode` the constant mode's bit time (mode & 8191), or -1 for a mode in a variable or an
// expression.
bool Compile_pins_and_mode(Compiler& c, bool& has_flow, std::int32_t& mode) {
  if (!Compile_pin_operand(c, false)) return false;
  has_flow = false;
  if (Peek_nonblank_char(c) == '\\') {
    c.scan.line_pos += 1;
    if (!Compile_pin_operand(c, true)) return false;
    has_flow = true;
  }
  if (!Expect_comma(c)) return false;
  // A constant mode whose bit time the crystal cannot time is refused; any other is raised
  // to the shortest bit time at run time (srin@m).
  mode = -1;
  auto bit_time_fits = [&](std::uint32_t value) {
    const auto bit_time = static_cast<std::int32_t>(value & 8191u);
    const std::int32_t minimum = Serial_mode_minimum(c);
    if (bit_time < minimum) {
      Report_error(c, ecText, "Mode " + std::to_string(bit_time) + " is too fast for XTAL = " +
                                  std::to_string(c.xtal_mhz) + ": the smallest bit time is mode " +
                                  std::to_string(minimum));
      return false;
    }
    mode = bit_time;
    return true;
  };
  if (!Compile_word_operand(c, "PP5", "Mode", bit_time_fits)) return false;
  if (mode < 0 && Serial_mode_minimum(c) > 0) {
    c.requests.need_srin_sd = 1;
    Emit_call(c, "srin@m");
  }
  return Expect_comma(c);
}

// After an item in [...]: true while the list goes on; at its end the ']' and the rest.
bool Next_bracket_item(Compiler& c, bool& done) {
  const char next = Peek_nonblank_char(c);
  done = false;
  if (!Expect_list_separator(c)) return false;
  const char now = Peek_nonblank_char(c);
  if (next == ']' || now == ']' || c.scan.line_pos >= c.scan.line_length) {
    if (!Check_close_bracket(c, now)) return false;
    c.scan.line_pos += 1;
    Check_end_of_command(c);
    done = true;
  }
  return true;
}

// The count of SEROUT's extras before '[': each an expression followed by a comma.
// -1 after a report.
std::int32_t Count_serout_extras(Compiler& c) {
  const std::int32_t start = c.scan.line_pos;
  std::int32_t count = 0;
  while (count < 3 && Peek_nonblank_char(c) != '[' && c.scan.line_pos < c.scan.line_length) {
    Count_nested_terms(c);
    if (Char_at(c.scan.line_text, c.scan.line_pos - 1) != ',') {
      c.scan.line_pos = start;
      Report_error_code(c, ecCommaMissing);
      return -1;
    }
    ++count;
  }
  c.scan.line_pos = start;
  return count;
}

}  // namespace

void Compile_serin(Compiler& c) {
  Emit_line_marker(c);
  Declare(c, {"GPR", "GEN", "GENH", "GEN2", "GEN2H", "GEN3", "GEN3H", "PP0", "PP0H", "PP1", "PP1H", "PP4", "PP5",
              "PP5H"});
  // The data pin stays in GEN:GENH across a SKIP count that reads a pin of its own.
  const Kept_across_items pin(c, {"GEN"});
  Receiver r;
  r.routine = "Serin";
  bool has_flow = false;
  std::int32_t mode = -1;
  if (!Compile_pins_and_mode(c, has_flow, mode)) return;
  std::string routing = "32";
  if (has_flow) {
    r.routine = "Srin@f";
    routing = "16";
  }
  if (Peek_nonblank_char(c) == '[') {
    c.scan.line_pos += 1;
  } else {
    Peek_operand(c);
    const std::string word = c.scan.token;
    if (!word.empty() && Find_label(c, 0, word) >= 0) {
      Read_word(c);
      r.parity = 1;
      r.parity_label = word;
      if (!Expect_comma(c)) return;
    }
    if (Peek_nonblank_char(c) == '[') {
      c.scan.line_pos += 1;
    } else {
      r.timeout = 1;
      r.routine = has_flow ? "Srin@ft" : "Srin@t";
      c.requests.*(has_flow ? &TLibraryRequests::need_srin_ft : &TLibraryRequests::need_srin_t) = 1;
      routing = has_flow ? "4" : "8";
      if (!Compile_word_operand(c, "GEN3", "Time-out")) return;
      if (!Expect_comma(c)) return;
      Read_word(c);
      r.timeout_label = c.scan.token;
      if (r.timeout_label.empty()) {
        Report_error_code(c, ecSyntax);
        return;
      }
      if (Find_label(c, 1, r.timeout_label) < 0 && c.driver.pass_number > 1) return;
      if (!Expect_comma(c)) return;
      if (!Expect_open_bracket(c)) return;
    }
  }
  // The waits without a time-out are written only for the statements that call them.
  if (!r.timeout) c.requests.*(has_flow ? &TLibraryRequests::need_srin_f : &TLibraryRequests::need_serin) = 1;
  if (!Serial_plain_wait_serves(c, mode, r.timeout != 0)) c.requests.need_srin_mid = 1;
  if (!Serial_items_back_to_back_serve(c, mode, r.timeout != 0, r.parity != 0, has_flow)) {
    c.requests.need_srin_next = 1;
    c.requests.need_srin_mid = 1;
  }
  if (Serial_even_bit_short(c, mode, r.timeout != 0)) c.requests.need_srin_even = 1;
  c.scan.separator_count = 0;
  bool routed = false;
  while (true) {
    if (Refuse_string_item(c)) return;
    bool done = false;
    if (!Compile_receive_item(c, r, true, routing, routed) || !Next_bracket_item(c, done) || done) return;
  }
}

void Compile_serout(Compiler& c) {
  Emit_line_marker(c);
  Declare(c, {"GPR", "BPFH", "GEN", "GENH", "GEN2", "GEN2H", "GEN3", "GEN3H", "PP0", "PP0H", "PP1", "PP1H", "PP2",
              "PP3", "PP3H", "PP4", "PP5", "PP5H", "PP7", "PP7H"});
  c.requests.need_serout = 1;
  // The data pin stays in GEN:GENH, and the time-out once loaded in PP7:PP7H, across the
  // values that follow.
  const Kept_across_items kept(c, {"GEN"});
  bool has_flow = false;
  std::int32_t mode = -1;
  if (!Compile_pins_and_mode(c, has_flow, mode)) return;
  std::uint8_t timeout = 0;
  std::string label = "NO_LABEL";
  if (Peek_nonblank_char(c) == '[') {
    Load_constant_to_word(c, "0", "GEN3");
    c.scan.line_pos += 1;
  } else {
    const std::int32_t extras = Count_serout_extras(c);
    if (extras < 0) return;
    if (extras == 0) {
      Expect_open_bracket(c);
      return;
    }
    if (extras == 1 || extras == 3) {
      if (!Compile_word_operand(c, "GEN3", "Pace") || !Expect_comma(c)) return;
    } else {
      Load_constant_to_word(c, "0", "GEN3");
    }
    if (extras >= 2) {
      if (!has_flow) {
        Report_error(c, ecText, "TIMEOUT must be used in conjunction with a FLOW control pin");
        return;
      }
      timeout = 1;
      if (!Compile_word_operand(c, "PP7", "Time-out") || !Expect_comma(c)) return;
      c.items.kept.push_back("PP7");
      Read_word(c);
      label = c.scan.token;
      if (label.empty()) {
        Report_error_code(c, ecSyntax);
        return;
      }
      if (Find_label(c, 1, label) < 0 && c.driver.pass_number > 1) return;
      if (!Expect_comma(c)) return;
    }
    if (!Expect_open_bracket(c)) return;
  }
  std::string entry = "Serout";
  std::string routing = "32";
  if (timeout) {
    c.requests.need_sro_t = 1;
    entry = "sro@t";
    routing = "8";
  } else if (has_flow) {
    c.requests.need_sro_f = 1;
    entry = "sro@f";
    routing = "16";
  }
  Load_constant_to_byte(c, routing, "BPFH");
  c.scan.separator_count = 0;
  auto no_route = [] {};
  while (true) {
    if (Refuse_string_item(c)) return;
    const char first = Peek_nonblank_char(c);
    Peek_operand(c);
    std::uint8_t ok = 1;
    if (first == 'C' && c.scan.token == "CLS") {
      Read_word(c);
      c.requests.need_lcd_cls = 1;
      Emit_call(c, "Cls");
    } else if (first == '"') {
      std::int32_t pos = c.scan.line_pos + 1;
      if (!Closing_quote_follows(c, pos)) return;
      while (pos < c.scan.line_length && Char_at(c.scan.line_text, pos) != '"') {
        Emit_movlw(c, std::to_string(static_cast<unsigned char>(Char_at(c.scan.line_original, pos))));
        Emit_call(c, entry);
        if (timeout) Emit_bit_test_branch(c, 0, "STATUS", 0, label);
        ++pos;
      }
      c.scan.line_pos = pos < c.scan.line_length ? pos + 1 : pos;
    } else {
      const std::int8_t number = Compile_routed_number_item(c, no_route, timeout, label);
      ok = number < 0 ? Compile_char_output_item(c, timeout, label, entry) : static_cast<std::uint8_t>(number);
    }
    bool done = false;
    if (!ok || !Next_bracket_item(c, done) || done) return;
  }
}
