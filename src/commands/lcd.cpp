// PRINT (LCDOUT), CLS and CURSOR on a character LCD, and the AT position item that RSOUT
// shares. 14-bit: number, REP, CLS and AT items go through ch@snd with BPFH = 128 (the LCD
// channel); characters and strings call print directly. 12-bit: strings, characters,
// DEC/DEC3 and '@'/'#' through print and pr@dec; CLS is 254, 1 and a wait.
//
// Positions: line 1 to LCD_LINES, column 1 to 40 (0 counts as 1); the display address is the
// line's base plus the column - 1: 128 and 192 for lines 1 and 2, and on a 4-line display
// 128 and 192 plus its width (LCD_COLUMNS) for lines 3 and 4. A constant line or column
// outside the display is an error; a variable line leaves the cursor where it is.
#include <algorithm>
#include <string>

#include "commands/commands.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/register_space.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

void Declare(Compiler& c, std::initializer_list<const char*> names) {
  for (const char* name : names) Use_system_variable(c, name);
}

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// An LCD needs a data port and a port for RS and EN; a graphic display is not served.
bool Lcd_usable(Compiler& c) {
  if (c.device.port_count < 2) {
    Report_error(c, ecText, "Not Enough Pins for an LCD on this Device");
    return false;
  }
  if (c.settings.lcd_type != 0) {
    if (Is_12bit(c)) {
      Report_error(c, ecText, "Graphic LCD not supported with 12-bit CORE devices");
    } else {
      Report_not_supported(c, "A graphic LCD (LCD_TYPE " + std::to_string(c.settings.lcd_type) + ")");
    }
    return false;
  }
  return true;
}

// The display address of a line base (by line) and a column.
std::int32_t Line_base(const Compiler& c, std::int32_t line) {
  const std::int32_t base = (line % 2 == 1) ? 128 : 192;
  return line > 2 ? base + c.settings.lcd_columns : base;
}

// A constant line must lie on the display. One written with a '-' (`negative`, as written)
// lies above it, whatever the sign rule gives.
bool Check_constant_line(Compiler& c, std::uint32_t line, const std::string& negative) {
  if (negative.empty() && line >= 1 && line <= static_cast<std::uint32_t>(c.settings.lcd_lines)) return true;
  const std::string shown = negative.empty() ? std::to_string(line) : negative;
  Report_error(c, ecText, "LCD line " + shown + " is outside the display: its lines are 1 to " +
                              std::to_string(c.settings.lcd_lines));
  return false;
}

// A display line holds 40 characters: a constant column lies from 1 to 40, 0 taken as 1.
bool Constant_column_ok(Compiler& c, const CommandValue& column) {
  return Constant_in_range(c, column, 40, "LCD column",
                           "is outside the display: its columns are 1 to 40 (0 is taken as 1)");
}

// The constant operand just resolved, as written when a '-' makes it negative, else empty.
std::string Negative_written(const Compiler& c) {
  return Operand_written_negative(c) ? Written_operand_text(c) : std::string();
}

// True when the item ends at the scan position (a comma or the statement's end follows).
bool Item_ends_here(Compiler& c) {
  const char next = Peek_nonblank_char(c);
  return next == ',' || next == '\0' || Is_statement_end_char(next) || c.scan.line_pos >= c.scan.line_length;
}

// GEN := the line (not an expression); false after a report.
bool Line_to_gen(Compiler& c) {
  if (!Read_single_value_or_constant(c)) return false;
  const std::string v = c.operand.operand_text;
  switch (c.operand.operand_type) {
    case stConstant: {
      const std::uint32_t line = Sign_rule_pattern(c.operand.constant_value);
      if (!Check_constant_line(c, line, Negative_written(c))) return false;
      Load_constant_to_byte(c, std::to_string(line & 255u), "GEN");
      return true;
    }
    case stByte:
    case stWord: Copy_byte(c, v, "GEN"); return true;
    case stBit: Copy_bit_to_byte(c, v, Item_bit(c), "GEN"); return true;
    default: Report_not_supported(c, "An LCD line of this type (DWORD, FLOAT, arrays)"); return false;
  }
}

// W := the column, with the line kept in GEN:GENH across a column whose routine writes
// them; false after a report.
bool Column_to_w(Compiler& c) {
  if (Run_time_expression_follows(c)) {
    const Kept_across_items line(c, {"GEN"});
    Compile_byte_expression_to_w(c, Keep_registers_for_value(c));
    return true;
  }
  const CommandValue v = Read_value_or_constant_expression(c);
  if (!v.ok) return false;
  switch (v.type) {
    case stConstant:
      if (!Constant_column_ok(c, v)) return false;
      Load_constant_to_w(c, std::to_string(v.value));
      return true;
    case stByte:
    case stWord: Load_byte_to_w(c, v.text); return true;
    case stBit: Load_bit_to_w(c, v.text, v.bit); return true;
    default: Report_not_supported(c, "An LCD column of this type (DWORD, FLOAT, arrays)"); return false;
  }
}

// The line into GEN (expression or operand), a comma, the column into W. 1: done (a
// constant position was sent through `constant_entry`); 0: GEN and W loaded; -1: reported.
std::int8_t Position_operands(Compiler& c, const std::string& constant_entry) {
  Declare(c, {"GEN"});
  if (Run_time_expression_follows(c)) {
    Compile_expression_to(c, stByte, "GEN", 0);
  } else {
    const std::int32_t errors = c.driver.error_count;
    if (Emit_lcd_position(c, constant_entry) == 1) return c.driver.error_count == errors ? 1 : -1;
    if (!Line_to_gen(c)) return -1;
  }
  if (!Expect_comma(c)) return -1;
  return Column_to_w(c) ? 0 : -1;
}

void Declare_cursor_registers(Compiler& c) {
  Declare(c, {"BPF", "BPFH"});
  if (c.settings.lcd_lines <= 2) Declare(c, {"PP1", "PP1H", "PP2", "PP2H"});
  Declare(c, {"PP5"});
  if (c.settings.lcd_lines <= 2) Declare(c, {"PP6H"});
}

// Items of a graphic display, refused on a character LCD.
bool Refuse_graphic_item(Compiler& c, char first) {
  static const char* const kWords[] = {"INVERSE", "FONT", "XOR", "OR"};
  Peek_operand(c);
  for (const char* word : kWords) {
    if (first == word[0] && c.scan.token == word) {
      Report_error(c, ecText, std::string("Invalid LCD Type for the ") + word + " modifier");
      return true;
    }
  }
  return false;
}

// 12-bit CLS: 254 and 1 through the statement's routine, then 30 ms.
void Emit_cls_12bit(Compiler& c, const TextRoutines12& r) {
  c.requests.*(r.cls_flag) = 1;
  c.requests.need_dl_us = 1;
  Load_constant_to_w(c, "254");
  Emit_call(c, r.cls_routine);
  Load_constant_to_w(c, "1");
  Emit_call(c, r.cls_routine);
  Load_constant_to_byte(c, "117", "PP0H");
  Load_constant_to_w(c, "48");
  Emit_call(c, "Dlus@w");
}

}  // namespace

std::uint8_t Emit_lcd_position(Compiler& c, const std::string& entry) {
  const std::int32_t start = c.scan.line_pos;
  if (!Read_single_value_or_constant(c)) return 1;
  const bool line_constant = c.operand.operand_type == stConstant;
  const std::uint32_t line = line_constant ? Sign_rule_pattern(c.operand.constant_value) : 0;
  const std::string line_negative = Negative_written(c);
  if (!Expect_comma(c)) return 1;
  const std::int32_t column_start = c.scan.line_pos;
  bool column_constant = false;
  CommandValue column;
  if (!Run_time_expression_follows(c)) {
    c.scan.line_pos = column_start;
    column = Read_value_or_constant_expression(c);
    if (!column.ok) return 1;
    column_constant = column.type == stConstant && Item_ends_here(c);
  }
  if (!line_constant || !column_constant) {
    c.scan.line_pos = start;
    return 0;
  }
  if (!Check_constant_line(c, line, line_negative) || !Constant_column_ok(c, column)) return 1;
  Declare(c, {"GEN", "BPF", "BPFH", "PP5"});
  c.requests.need_lcd_crs = 1;
  const auto column_number = static_cast<std::uint32_t>(column.value);   // 0 to 40, checked above
  const std::uint32_t offset = column_number == 0 ? 0 : column_number - 1;
  const std::uint32_t address = ((static_cast<std::uint32_t>(Line_base(c, static_cast<std::int32_t>(line))) + offset) & 255u) | 128u;
  Load_constant_to_w(c, std::to_string(address));
  Emit_call(c, entry);
  return 1;
}

bool Compile_lcd_at_item(Compiler& c, const std::string& constant_entry) {
  const std::int8_t done = Position_operands(c, constant_entry);
  if (done != 0) return done == 1;
  Declare_cursor_registers(c);
  c.requests.need_lcd_cur = 1;
  Emit_call(c, "Cursor");
  return true;
}

namespace {

// The first character of the next item in `first`; false after a report: a STR or CSTR
// item, or on an LCD (lcd) no item where one belongs.
bool Start_item(Compiler& c, bool lcd, char& first) {
  if (Refuse_string_item(c)) return false;
  first = Peek_nonblank_char(c);
  if (lcd && (first == '\0' || Is_statement_end_char(first))) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  return true;
}

}  // namespace

void Compile_text_items_14(Compiler& c, const TextRoutines14& r) {
  c.scan.separator_count = 0;
  bool routed = false;
  auto route = [&] {
    if (routed) return;
    Load_constant_to_byte(c, r.channel, "BPFH");
    routed = true;
  };
  while (true) {
    char first = '\0';
    if (!Start_item(c, r.lcd, first)) return;
    Peek_operand(c);
    bool ok = true;
    if (first == 'C' && c.scan.token == "CLS") {
      route();
      Read_word(c);
      c.requests.need_lcd_cls = 1;
      Emit_call(c, "Cls");
    } else if (r.lcd && Refuse_graphic_item(c, first)) {
      return;
    } else if (first == 'A' && (Peek_alpha_word(c), c.scan.token == "AT")) {
      route();
      Read_word(c);
      ok = Compile_lcd_at_item(c, r.at_entry);
    } else if (first == '"') {
      ok = Compile_string_item(c, r.string_routine);
    } else {
      const std::int8_t number = Compile_routed_number_item(c, route, 0, "NO_LABEL");
      ok = number < 0 ? Compile_char_output_item(c, 0, "NO_LABEL", r.char_routine) != 0 : number != 0;
    }
    if (!ok || !Next_item(c)) return;
  }
}

void Compile_print(Compiler& c) {
  Emit_line_marker(c);
  if (!Lcd_usable(c)) return;
  Declare(c, {"BPF", "BPFH", "PP0", "PP0H", "PP3", "PP3H", "PP4"});
  c.requests.need_print = 1;
  Compile_text_items_14(c, kPrintRoutines14);
}

void Compile_text_items_12(Compiler& c, const TextRoutines12& r) {
  c.scan.separator_count = 0;
  static const char* const kRefused[] = {"SDEC", "SBIN", "SHEX", "IBIN", "ISBIN", "IHEX",
                                         "ISHEX", "IDEC", "ISDEC", "HEX", "BIN", "REP"};
  while (true) {
    char first = '\0';
    if (!Start_item(c, r.lcd, first)) return;
    Peek_operand(c);
    const std::string operand = c.scan.token;
    Peek_alpha_word(c);
    const std::string word = c.scan.token;
    bool ok = true;
    if (first == 'C' && operand == "CLS") {
      Read_word(c);
      Emit_cls_12bit(c, r);
    } else if (r.lcd && Refuse_graphic_item(c, first)) {
      return;
    } else if (first == 'A' && word == "AT") {
      Read_word(c);
      Report_error(c, ecNot12Bit, r.at_refusal);
      return;
    } else if (first == '"') {
      ok = Compile_string_item(c, r.string_routine);
    } else if (first == 'D' && word == "DEC") {
      ok = Compile_dec_item_12bit(c, r, true);
    } else if (first == '@' || first == '#') {
      c.scan.line_pos += 1;
      ok = Compile_dec_item_12bit(c, r, false);
    } else if (std::find(std::begin(kRefused), std::end(kRefused), word) != std::end(kRefused)) {
      Report_error(c, ecNot12Bit, word + " modifier");
      return;
    } else {
      ok = Compile_char_item_12bit(c, r);
    }
    if (!ok || !Next_item(c)) return;
  }
}

void Compile_print_12bit(Compiler& c) {
  Emit_line_marker(c);
  if (!Lcd_usable(c)) return;
  Declare(c, {"GPR", "BPF", "PP0", "PP0H", "PP3", "PP3H"});
  c.requests.need_print = 1;
  Compile_text_items_12(c, kPrintRoutines12);
}

void Compile_cls(Compiler& c) {
  Emit_line_marker(c);
  if (!Lcd_usable(c)) return;
  Declare(c, {"BPF", "BPFH", "PP0", "PP0H", "PP3", "PP3H"});
  c.requests.need_print = 1;
  if (Is_12bit(c)) {
    Emit_cls_12bit(c, kPrintRoutines12);
  } else {
    c.requests.need_lcd_cls = 1;
    Emit_call(c, "Lcd@Cls");
  }
  Check_end_of_command(c);
}

void Compile_cursor(Compiler& c) {
  Emit_line_marker(c);
  if (!Lcd_usable(c)) return;
  Declare(c, {"BPF", "BPFH", "PP0", "PP0H", "GEN", "PP5", "PP3", "PP3H"});
  if (c.settings.lcd_lines <= 2) Declare(c, {"PP1", "PP1H", "PP2", "PP2H", "PP6H"});
  c.requests.need_print = 1;
  const std::int8_t done = Position_operands(c, "LCD@crs");
  if (done < 0) return;
  if (done == 0) {
    c.requests.need_lcd_cur = 1;
    Emit_call(c, "Lcd@Cur");
  }
  Emit_clrf(c, "BPFH");
  Check_end_of_command(c);
}
