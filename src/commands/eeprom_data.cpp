// The data EEPROM (EREAD, EWRITE, EDATA) and the constant tables in program memory (DATA,
// READ, RESTORE).
//
// The EEPROM routines of the library take the address in W (Ee_rd) or in EEADR (Ee_wr) and
// move one byte; wider values are several bytes, low byte first. A constant address is
// checked against the device's EEPROM size.
//
// A DATA table is a run of Retlw lines behind the read routine Dat@rd, which the first DATA
// statement writes together with a jump around the table. The read pointer is a WORD of its
// own (DAT@PTR), so that no statement's scratch register can disturb it between READs.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/keywords.h"
#include "core/labels.h"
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

const char* const kDataPointer = "DAT@PTR";

// The bytes of a constant, low byte first: one below 256, two below 65536, else four.
std::vector<std::uint32_t> Constant_bytes(std::uint32_t value) {
  std::size_t count = value < 256 ? 1 : value < 65536 ? 2 : 4;
  std::vector<std::uint32_t> bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back((value >> (8 * i)) & 255u);
  return bytes;
}

// The bytes of a constant as the number written: a negative one is the value the sign rule
// gives it, its two's complement in the width of its magnitude, and takes the bytes that
// value takes (-40 the byte 216, -300 the two of 65236, -65535 the byte 1).
std::vector<std::uint32_t> Constant_value_bytes(std::int64_t value) { return Constant_bytes(Sign_rule_pattern(value)); }

// The four bytes of a floating-point constant, in the encoder's order.
std::vector<std::uint32_t> Float_bytes(Compiler& c, const std::string& text) {
  Encode_float_constant(c, text);
  std::vector<std::uint32_t> bytes;
  for (const auto& b : c.operand.float_byte_texts) {
    bytes.push_back(static_cast<std::uint32_t>(std::strtoul(b.c_str(), nullptr, 10) & 255u));
  }
  return bytes;
}

bool No_eeprom(Compiler& c, const char* message) {
  if (c.device.eeprom_size != 0) return false;
  Report_error(c, ecText, message);
  return true;
}

// The EEPROM bytes that addresses reach: EEADR holds 8 bits, so no more than 256.
std::uint32_t Addressed_eeprom(const Compiler& c) {
  return static_cast<std::uint32_t>(std::min<std::int32_t>(c.device.eeprom_size, 256));
}

// A constant EEPROM address must lie inside the EEPROM. One written with a '-' (`negative`,
// as written) lies below it, whatever the sign rule gives.
bool Eeprom_address_ok(Compiler& c, std::uint32_t address, const std::string& negative = "") {
  const std::uint32_t size = Addressed_eeprom(c);
  if (negative.empty() && address < size) return true;
  const std::string shown = negative.empty() ? std::to_string(address) : negative;
  Report_error(c, ecText,
               "EEPROM address " + shown + " out of range (the device has " + std::to_string(size) + " bytes of EEPROM)");
  return false;
}

// `width` bytes of `what` from the constant `address` (inside the EEPROM) must fit it.
bool Eeprom_bytes_fit(Compiler& c, std::uint32_t address, std::uint32_t width, const std::string& what) {
  const std::uint32_t size = Addressed_eeprom(c);
  if (width <= size - address) return true;
  const std::uint32_t byte = size - address + 1;
  Report_error(c, ecText,
               what + " passes the end of the EEPROM: its byte " + std::to_string(byte) + " would lie at address " +
                   std::to_string(size) + ", past the device's " + std::to_string(size) + " bytes of EEPROM");
  return false;
}

// The current item of an EWRITE list (counted from 1) in a report, with the address where
// its first byte goes.
std::string Ewrite_item_name(const Compiler& c, std::uint32_t address) {
  return "EWRITE's item " + std::to_string(c.scan.separator_count + 1) + ", written at address " +
         std::to_string(address) + ",";
}

std::uint32_t Width_of(std::int32_t type) {
  switch (type) {
    case stWord: return 2;
    case stDword:
    case stFloat: return 4;
    default: return 1;
  }
}

// ---- EWRITE ------------------------------------------------------------------------------

void Next_eeprom_address(Compiler& c) { Integer_addition_NM_BT_to_BT(c, 1, "EEADR", "EEADR"); }

// Writes W, then steps EEADR on: every byte of an item but its last.
void Write_byte_and_step(Compiler& c) {
  Emit_call(c, "EE_WR");
  Next_eeprom_address(c);
}

// One item of the EWRITE list up to its last byte, which is left in W; its byte count.
// An expression is a WORD: two bytes, low byte first, whatever its operands. The EEPROM
// read routine leaves its own address in EEADR: an expression that reads the EEPROM is
// compiled with EWRITE's address kept aside and put back before the first write.
std::uint32_t Ewrite_item(Compiler& c, bool& ok) {
  ok = false;
  if (Count_expression_terms(c) > 1) {
    const bool reads = Holds_word(c, c.scan.line_pos, c.expr.expression_next, "EREAD");
    Use_system_variable(c, "PP7");
    Use_system_variable(c, "PP7H");
    std::string kept;
    if (reads) {
      kept = Push_temp_variable(c, stByte);
      Copy_byte(c, "EEADR", kept);
    }
    Compile_expression_to(c, stWord, "PP7", 0);
    if (reads) {
      Copy_byte(c, kept, "EEADR");
      Pop_temp_variable(c);
    }
    if (c.expr.expression_failed) return 0;
    Load_byte_to_w(c, "PP7");
    Write_byte_and_step(c);
    Load_byte_to_w(c, "PP7H");
    ok = true;
    return 2;
  }
  const CommandValue v = Read_command_value(c);
  if (!v.ok) return 0;
  std::uint32_t bytes = 1;
  switch (v.type) {
    case stConstant: {
      const auto parts = Constant_value_bytes(v.value);
      for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        Load_constant_to_w(c, std::to_string(parts[i]));
        Write_byte_and_step(c);
      }
      Load_constant_to_w(c, std::to_string(parts.back()));
      bytes = static_cast<std::uint32_t>(parts.size());
      break;
    }
    case stByte: Load_byte_to_w(c, v.text); break;
    case stBit: Load_bit_to_w(c, v.text, v.bit); break;
    case stWord:
      Load_byte_to_w(c, v.text);
      Write_byte_and_step(c);
      Load_byte_to_w(c, Make_source_high_name(v.text));
      bytes = 2;
      break;
    case stLabel:
      Emit_movlw(c, "high " + v.text);
      Write_byte_and_step(c);
      Emit_movlw(c, "low " + v.text);
      bytes = 2;
      break;
    default:
      Report_not_supported(c, "EWRITE of this type of value");
      return 0;
  }
  ok = true;
  return bytes;
}

// ---- EDATA and DATA items ------------------------------------------------------------------

// The bytes of one EDATA or DATA item that is not a string; false after a report.
bool Constant_item_bytes(Compiler& c, bool names_allowed, std::vector<std::uint32_t>& bytes,
                         const char* refusal) {
  if (Count_expression_terms(c) > 1) {
    if (c.expr.constant_expression != 1) {
      Report_error(c, ecText, refusal);
      return false;
    }
    const std::int64_t value = Evaluate_constant_expression(c);
    if (c.expr.expression_failed) return false;
    c.scan.line_pos -= 1;   // back onto the character after the expression
    bytes = Constant_value_bytes(value);
    return true;
  }
  if (!Read_operand_token(c)) return false;
  const std::string token = c.scan.token;
  if (!Runs_without_report(c, [&] { Resolve_operand(c, names_allowed ? 1 : 0, token); })) return false;
  const auto& o = c.operand;
  if (o.operand_type == stConstant) {
    bytes = Constant_value_bytes(o.constant_value);
    return true;
  }
  if (o.operand_type == stFloatConstant) {
    bytes = Float_bytes(c, o.operand_text);
    return true;
  }
  if (names_allowed && o.operand_type == stLabel) {
    Report_not_supported(c, "A LABEL name as a DATA value");
    return false;
  }
  if (names_allowed && (o.operand_type == stByte || o.operand_type == stWord || o.operand_type == stBit)) {
    // A variable stands for its RAM address, which takes no sign.
    if (!Register_name_unsigned(c)) return false;
    bytes = Constant_bytes(Variable_address(c, o.operand_text));
    return true;
  }
  Report_error(c, ecText, refusal);
  return false;
}

// After an item of EDATA or DATA: a comma and the next item, or the end of the statement.
bool Next_list_item(Compiler& c) {
  const bool comma = Peek_nonblank_char(c) == ',';
  if (!Expect_comma_or_end(c)) return false;
  const char next = Peek_nonblank_char(c);
  if (comma && (next == '\0' || Is_statement_end_char(next))) {
    Report_error(c, ecText, "Extra Comma found");
    return false;
  }
  return true;
}

// ---- DATA table ----------------------------------------------------------------------------

void Declare_data_pointer(Compiler& c) {
  Use_system_variable(c, kDataPointer);
  Use_system_variable(c, std::string(kDataPointer) + "H");
}

// The read routine: a computed jump to T@Start + pointer, the pointer moved on by one. The
// table's length T@Len is set where the table ends.
void Open_data_table(Compiler& c) {
  auto& dir = c.directives;
  dir.data_table_open = 1;
  dir.data_read_label = "Dat@rd" + std::to_string(c.counters.data_label_counter);
  c.counters.data_label_counter += 1;
  dir.data_end_label = "Dat@end" + std::to_string(c.counters.internal_label_counter);
  c.counters.internal_label_counter += 1;
  const std::string p = kDataPointer;
  const std::string ph = p + "H";
  Declare_data_pointer(c);
  Load_constant_to_word(c, "0", p);
  Emit_jump(c, dir.data_end_label);
  Emit_asm_line(c, dir.data_read_label);
  // Past the end of the table: 0, and the pointer stays (no jump into the code behind it).
  Emit_movlw(c, "low T@Len");
  Emit_subwf_to_w(c, p);
  Emit_movlw(c, "high T@Len");
  Emit_btfss(c, "STATUS", 0);
  Emit_movlw(c, "high T@Len + 1");
  Emit_subwf_to_w(c, ph);
  Reset_ram_bank0(c);
  Emit_skpnc(c);
  Emit_retlw(c, "0");
  Emit_movlw(c, "high T@Start");
  Emit_addwf_to_w(c, ph);
  Emit_movwf(c, "PCLATH");
  Emit_movlw(c, "low T@Start");
  Emit_addwf_to_w(c, p);
  Emit_skpnc(c);
  Emit_incf_to_f(c, "PCLATH");
  Integer_addition_NM_WD_to_WD(c, 1, p, p);
  Reset_ram_bank0(c);
  Emit_movwf(c, "PCL");
  Emit_asm_line(c, "T@Start");
}

void Emit_retlw_bytes(Compiler& c, const std::vector<std::uint32_t>& bytes) {
  for (std::uint32_t b : bytes) Emit_retlw(c, std::to_string(b));
}

// The characters of a DATA string as DT lines of at most 70 characters.
void Emit_data_string(Compiler& c, const std::string& text) {
  constexpr std::size_t kLineCharacters = 70;
  std::string line;
  std::size_t count = 0;
  auto flush = [&] {
    if (count > 0) Emit_asm_line(c, "\tDT \"" + line + "\"");
    line.clear();
    count = 0;
  };
  for (char ch : text) {
    if (ch == '\'') {
      line += "\\'";
    } else if (ch == '\\') {
      line += "\\\\";
    } else {
      line += ch;
    }
    count += 1;
    if (count == kLineCharacters) flush();
  }
  flush();
}

// READ and RESTORE need the table that an earlier DATA statement opened.
bool Data_table_ready(Compiler& c, const char* message) {
  if (c.device.core_type == 12) {
    Report_error(c, ecText, "READ is not supported on 12-bit core devices");
    return false;
  }
  if (c.directives.data_table_open != 1) {
    Report_error(c, ecText, message);
    return false;
  }
  return true;
}

// The read pointer := the value at the scan position; `statement` names READ or RESTORE.
bool Set_data_pointer(Compiler& c, const std::string& statement) {
  const std::string p = kDataPointer;
  c.expr.label_in_expression = 0;
  if (Count_expression_terms(c) > 1) {
    if (c.expr.label_in_expression == 1) {
      Report_error(c, ecText, "LABEL names not supported as part of expression in " + statement);
      return false;
    }
    Compile_expression_to(c, stWord, p, 0);
    return c.expr.expression_failed == 0;
  }
  const CommandValue v = Read_command_value(c);
  if (!v.ok) return false;
  switch (v.type) {
    case stConstant: Load_constant_to_word(c, v.constant_text(), p); break;
    case stByte: Copy_byte_to_word(c, v.text, p); break;
    case stWord: Copy_word(c, v.text, p); break;
    case stBit: Copy_bit_to_word(c, v.text, v.bit, p); break;
    case stLabel:
      Report_error(c, ecText, "LABEL names not supported as variable with " + statement);
      return false;
    default:
      Report_not_supported(c, statement + " with this type of value");
      return false;
  }
  return true;
}

// The next table entries into the result: one per byte, low byte first.
// The call of the read routine. Its computed jump leaves PCLATH at the page of the table,
// which may lie in another page than the code after the call: on a multi-page device the
// page bits go back to that code's page (without touching W or the flags), so that its short
// jumps ("goto $ + 1" of a delay, inline assembly) stay in its page.
void Call_data_reader(Compiler& c) {
  Emit_call(c, c.directives.data_read_label);
  if (c.device.pic_pages <= 1) return;
  const std::string back = "Dat@pg" + std::to_string(c.counters.internal_label_counter);
  c.counters.internal_label_counter += 1;
  Emit_macro_line(c, "\tset@page " + back, 1);
  Emit_asm_line(c, back);
}

bool Fetch_data(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  switch (type) {
    case stByte:
      Call_data_reader(c);
      Store_w_to_byte(c, name);
      return true;
    case stWord:
      Call_data_reader(c);
      Store_w_to_byte(c, name);
      Call_data_reader(c);
      Store_w_to_byte(c, Make_dest_high_name(name));
      return true;
    case stBit:
      Call_data_reader(c);
      Store_w_to_bit(c, name, static_cast<std::uint8_t>(bit & 0xFF));
      return true;
    case stWreg:
      Call_data_reader(c);
      return true;
    default:
      Report_not_supported(c, "READ into this type of variable");
      return false;
  }
}

// The address of EREAD (`read`: into W) or EWRITE (into EEADR): an expression, or a BYTE,
// WORD or BIT variable, or a constant, which `width` bytes from it must fit the EEPROM and
// which is left in `address` with `constant` set. EWRITE's address written as a constant
// expression is the number it gives; an expression after EREAD is compiled as its address.
bool Compile_eeprom_address(Compiler& c, bool read, std::uint32_t width, std::uint32_t& address, bool& constant) {
  if (read ? Count_expression_terms(c) > 1 : Run_time_expression_follows(c)) {
    read ? Compile_expression_to(c, stWreg, "WREG", 0) : Compile_expression_to(c, stByte, "EEADR", 0);
    return c.expr.expression_failed == 0;
  }
  const CommandValue v = read ? Read_command_value(c) : Read_value_or_constant_expression(c);
  if (!v.ok) return false;
  switch (v.type) {
    case stConstant: {
      address = v.pattern();
      if (!Eeprom_address_ok(c, address, v.negative ? v.written : "")) return false;
      if (read && !Eeprom_bytes_fit(c, address, width, "The value read at address " + std::to_string(address))) {
        return false;
      }
      constant = true;
      const std::string low = std::to_string(address & 255u);
      read ? Load_constant_to_w(c, low) : Load_constant_to_byte(c, low, "EEADR");
      return true;
    }
    case stByte: read ? Load_byte_to_w(c, v.text) : Copy_byte(c, v.text, "EEADR"); return true;
    case stWord: read ? Load_word_to_w(c, v.text) : Copy_byte(c, v.text, "EEADR"); return true;
    case stBit: read ? Load_bit_to_w(c, v.text, v.bit) : Copy_bit_to_byte(c, v.text, v.bit, "EEADR"); return true;
    case stLabel:
      Report_error(c, ecText, read ? "Label names not supported as EREAD address"
                                   : "Label names not allowed as EWRITE address");
      return false;
    default:
      Report_not_supported(c, read ? "EREAD with this type of address" : "EWRITE with this type of address");
      return false;
  }
}

// The items of an EDATA or DATA (`names_allowed`) list up to the statement's end: a
// string's characters handed to `take_text`, a constant's bytes to `take_bytes`. False after
// a report.
template <typename TakeText, typename TakeBytes>
bool Read_constant_list(Compiler& c, bool names_allowed, const char* message, TakeText take_text,
                        TakeBytes take_bytes) {
  c.scan.separator_count = 0;
  while (true) {
    const char next = Peek_nonblank_char(c);
    if (next == '\0' || Is_statement_end_char(next)) break;
    if (next == '"') {
      std::string text;
      if (!Read_quoted_string(c, text) || !take_text(text)) return false;
    } else {
      std::vector<std::uint32_t> bytes;
      if (!Constant_item_bytes(c, names_allowed, bytes, message) || !take_bytes(bytes)) return false;
    }
    if (!Next_list_item(c)) return false;
  }
  return true;
}

}  // namespace

// ---- EREAD ---------------------------------------------------------------------------------

void Compile_eread(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const std::int32_t saved_type = c.operand.operand_type;
  Emit_line_marker(c);
  if (No_eeprom(c, "No Eeprom Memory on this Device")) return;
  if (type != stByte && type != stWord && type != stBit && type != stWreg) {
    Report_not_supported(c, "EREAD into this type of variable");
    return;
  }
  c.requests.need_ee_rd = 1;
  std::uint32_t address = 0;
  bool constant_address = false;
  if (!Compile_eeprom_address(c, true, Width_of(type), address, constant_address)) return;
  Emit_call(c, "Ee_rd");
  switch (type) {
    case stByte: Store_w_to_byte(c, name); break;
    case stWord:
      Store_w_to_byte(c, name);
      Emit_incf_to_w(c, "EEADR");
      Emit_call(c, "EE_RD");
      Store_w_to_byte(c, Make_dest_high_name(name));
      break;
    case stBit: Store_w_to_bit(c, name, static_cast<std::uint8_t>(bit & 0xFF)); break;
    default: break;   // the value stays in W
  }
  c.operand.operand_type = saved_type;
}

// ---- EWRITE --------------------------------------------------------------------------------

void Compile_ewrite(Compiler& c) {
  Emit_line_marker(c);
  if (No_eeprom(c, "No Eeprom Memory on this Device")) return;
  c.requests.need_ee_wr = 1;
  bool constant_address = false;
  std::uint32_t address = 0;
  if (!Compile_eeprom_address(c, false, 1, address, constant_address)) return;
  if (!Expect_comma(c)) return;
  if (!Expect_open_bracket(c)) return;
  c.scan.separator_count = 0;
  std::uint32_t written = 0;
  while (true) {
    if (Refuse_string_item(c)) return;
    const char next = Peek_nonblank_char(c);
    if (next == '"') {
      std::string text;
      if (!Read_quoted_string(c, text)) return;
      const auto item_bytes = static_cast<std::uint32_t>(text.size());
      if (constant_address && !Eeprom_bytes_fit(c, address + written, item_bytes, Ewrite_item_name(c, address + written))) {
        return;
      }
      for (char ch : text) {
        Emit_movlw(c, Char_constant(ch));
        Write_byte_and_step(c);
      }
      written += item_bytes;
    } else {
      if (next == ']' || next == ',' || next == '\0' || Is_statement_end_char(next)) {
        Report_error_code(c, ecSyntax);
        return;
      }
      bool ok = false;
      const std::uint32_t item_bytes = Ewrite_item(c, ok);
      if (!ok) return;
      if (constant_address && !Eeprom_bytes_fit(c, address + written, item_bytes, Ewrite_item_name(c, address + written))) {
        return;
      }
      written += item_bytes;
      Emit_call(c, "Ee_wr");
      if (Peek_nonblank_char(c) == ',') Next_eeprom_address(c);
    }
    if (!Expect_list_separator(c)) return;
    if (Peek_nonblank_char(c) == ']' || c.scan.line_pos >= c.scan.line_length) break;
  }
  if (!Check_close_bracket(c, Peek_nonblank_char(c))) return;
  c.scan.line_pos += 1;
  Check_end_of_command(c);
}

// ---- EDATA ---------------------------------------------------------------------------------

void Compile_edata(Compiler& c) {
  auto& dir = c.directives;
  if (No_eeprom(c, "No EEPROM memory on this device")) return;
  dir.edata_given = 1;
  const auto limit = static_cast<std::int32_t>(
      std::min<std::size_t>(dir.edata_values.size(), static_cast<std::size_t>(c.device.eeprom_size)));
  auto store = [&](std::uint32_t value) {
    if (dir.edata_count >= limit) {
      Report_error(c, ecText, "EDATA holds more values than the device's " + std::to_string(limit) +
                                  " bytes of EEPROM");
      return false;
    }
    dir.edata_values[static_cast<std::size_t>(dir.edata_count)] = static_cast<std::int32_t>(value & 255u);
    dir.edata_count += 1;
    return true;
  };
  const bool ok = Read_constant_list(
      c, false, "Only constant values allowed in an EDATA statement",
      [&](const std::string& text) {
        for (char ch : text) {
          if (!store(static_cast<unsigned char>(ch))) return false;
        }
        return true;
      },
      [&](const std::vector<std::uint32_t>& bytes) {
        for (std::uint32_t b : bytes) {
          if (!store(b)) return false;
        }
        return true;
      });
  if (ok) Check_end_of_command(c);
}

// ---- DATA, READ, RESTORE -------------------------------------------------------------------

void Compile_data(Compiler& c) {
  auto& dir = c.directives;
  Emit_line_marker(c);
  if (dir.data_table_open == 1 && dir.data_end_emitted == 1) {
    Report_error(c, ecText, "DATA statements must stand together: this table was closed by an earlier statement");
    return;
  }
  if (dir.data_table_open != 1) Open_data_table(c);
  const bool ok = Read_constant_list(
      c, true, "Only constant values allowed in a DATA statement",
      [&](const std::string& text) {
        Emit_data_string(c, text);
        return true;
      },
      [&](const std::vector<std::uint32_t>& bytes) {
        Emit_retlw_bytes(c, bytes);
        return true;
      });
  if (ok) Check_end_of_command(c);
}

void Compile_read_function(Compiler& c, std::int32_t type, const std::string& name, std::int32_t bit) {
  const std::int32_t saved_type = c.operand.operand_type;
  Emit_line_marker(c);
  if (!Data_table_ready(c, "There is NO data to READ")) return;
  if (Operand_follows(c) && !Set_data_pointer(c, "READ")) return;
  Fetch_data(c, type, name, bit);
  c.operand.operand_type = saved_type;
}

void Compile_read(Compiler& c) {
  Emit_line_marker(c);
  if (!Data_table_ready(c, "There is NO data to READ")) return;
  const CommandValue v = Read_command_value(c);
  if (!v.ok || !Register_name_unsigned(c)) return;
  std::int32_t type = v.type;
  if (type == stConstant) {   // a register given by its address
    if (!Register_operand_fits(c)) return;
    type = stByte;
  }
  if (!Fetch_data(c, type, v.text, v.bit)) return;
  Check_end_of_command(c);
}

void Compile_restore(Compiler& c) {
  Emit_line_marker(c);
  if (!Data_table_ready(c, "There is NO data to RESTORE")) return;
  if (!Operand_follows(c)) {
    Load_constant_to_word(c, "0", kDataPointer);
  } else if (!Set_data_pointer(c, "RESTORE")) {
    return;
  }
  Check_end_of_command(c);
}

void Emit_data_table_end(Compiler& c) {
  Emit_label(c, c.directives.data_end_label);
  Emit_asm_line(c, "T@Len equ $ - T@Start");
}

void Compile_eread_16bit(Compiler& c, std::int32_t, const std::string&, std::int32_t) {
  Report_not_supported(c, "EREAD as a value");
}
