// The statements that declare names: DIM, NAME VAR/CON, SYMBOL; and DEFINE, which sets a
// port's direction. Each declaration goes to one of the declarers of the symbol table.
#include "core/declarations.h"

#include "commands/commands.h"
#include "core/device.h"
#include "core/emitter.h"
#include "core/keywords.h"
#include "core/labels.h"
#include "core/not_supported.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/source.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// A keyword of any class, or one of the letter operators, may not be declared.
bool Is_protected_word(Compiler& c, const std::string& word) {
  return Lookup_keyword(c, word) != tkNone || word == "MAX" || word == "MIN" || word == "REV";
}

bool Is_symbol(Compiler& c, const std::string& name) { return Find_variable(c, 0, name) == 1; }

bool Begins_with_letter(const std::string& word) { return !word.empty() && Is_name_start_char(word[0]); }
bool Begins_with_number(const std::string& word) { return !word.empty() && Is_number_start_char(word[0]); }

// Resolves an operand with reporting on; false when that reported an error.
bool Resolve_reported(Compiler& c, const std::string& text) {
  return Runs_without_report(c, [&] { Resolve_operand(c, 1, text); });
}

// The constant expression at the scan position becomes the constant `name`, its exact value:
// one declared negative (-40, 100 - 140, an alias of one) keeps its sign, one of 2^31 or more
// (an alias of 4294967295 too) its size.
void Declare_constant_expression(Compiler& c, std::string& name) {
  const std::int64_t value = Evaluate_constant_expression(c);
  if (c.expr.expression_failed) return;
  Declare_constant(c, name, std::to_string(value));   // steps back over the look-ahead itself
}

void Consume_char(Compiler& c) { c.scan.line_pos += 1; }

// The checks of the declared name; false after a report.
bool Name_is_free(Compiler& c, std::string& name) {
  Mangle_short_name(c, name);
  if (Is_symbol(c, name)) {
    Report_error(c, ecText, "Duplicate Variable '" + name + "' ");
    return false;
  }
  if (Is_reserved_word(c, name)) {
    Report_error(c, ecProtectedKeyword, name);
    return false;
  }
  return !Refuse_generated_name(c, name);
}

// A WORD's high byte is the name with "H" appended, which must be free as well.
bool High_byte_name_is_free(Compiler& c, const std::string& name) {
  const std::string high = name + "H";
  if (Is_symbol(c, high)) {
    Report_error(c, ecText, "Duplicate Variable '" + high + "' (the high byte of '" + name + "')");
    return false;
  }
  const std::string what = " (the high byte of '" + name + "')";
  return !Refuse_generated_name(c, high, what);
}

// NAME.PART after a variable's name: a part that begins with a letter is a cast (LOWBYTE,
// WORD ...), one that begins with a digit a bit number. False when the part is neither.
// The part is a copy: declaring may read on and change the scanner's token.
bool Declare_part_alias(Compiler& c, std::string& name, std::string& target, std::string part) {
  const std::string& line = c.scan.line_text;
  if (!part.empty() && Char_at(line, c.scan.line_pos) == '.') {
    auto in_operand = [&](std::int32_t at) { return Char_at(line, at) == '.' || Is_name_char(Char_at(line, at)); };
    std::int32_t start = c.scan.line_pos;
    while (start > 0 && in_operand(start - 1)) --start;
    std::int32_t end = c.scan.line_pos;
    while (in_operand(end)) ++end;
    Report_second_dot_part(c, line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    return true;
  }
  if (Begins_with_letter(part)) {
    Declare_cast_alias(c, name, target, part);
    return true;
  }
  if (Begins_with_number(part)) {
    Declare_bit_alias(c, name, target, part);
    return true;
  }
  return false;
}

// ---- DIM ----------------------------------------------------------------------------

// One declaration of a DIM list; false when it ended the list with an error.
bool Dim_declaration(Compiler& c) {
  auto& s = c.scan;
  Read_word(c);
  std::string name = s.token;
  if (name.empty()) {
    Report_error(c, ecText, "Missing Variable name");
    return false;
  }
  if (!Begins_with_letter(name)) {
    Report_error(c, ecText, "Invalid Variable name '" + name + "'");
    return false;
  }
  if (!Name_is_free(c, name)) return false;
  if (Peek_nonblank_char(c) == '[') {
    Report_not_supported(c, "Array declaration");
    return false;
  }
  // Without AS the name is a BYTE; the declarer reads AT, NO_LIST or SYSTEM after it.
  Peek_operand(c);
  if (s.token != "AS") {
    Declare_byte_variable(c, name);
    return true;
  }
  Read_word(c);
  const std::int32_t after_as = s.line_pos;
  const char first = Peek_nonblank_char(c);
  Read_word(c);
  std::string target = s.token;
  if (target == "BYTE") {
    Declare_byte_variable(c, name);
    return true;
  }
  if (target == "WORD") {
    if (!High_byte_name_is_free(c, name)) return false;
    Declare_word_variable(c, name);
    return true;
  }
  if (target == "BIT") {
    Declare_bit_variable(c, name);
    return true;
  }
  if (target == "DWORD" || target == "FLOAT") {
    Report_not_supported(c, target + " variable");
    return false;
  }
  Mangle_short_name(c, target);
  if (!target.empty() && Is_symbol(c, target)) {
    const char next = Peek_nonblank_char(c);
    Consume_char(c);
    if (next == '.') {
      Read_word(c);
      if (Declare_part_alias(c, name, target, s.token)) return true;
    }
    if (!Resolve_reported(c, target)) return false;
    if (c.operand.operand_type == stConstant) {
      s.line_pos = after_as;
      Declare_constant_expression(c, name);
      return true;
    }
    s.line_pos -= 1;
    Declare_alias(c, name, target);
    return true;
  }
  if (Begins_with_number(target) || first == '(' || first == '-' || first == '~') {
    s.line_pos = after_as;
    Declare_constant_expression(c, name);
    return true;
  }
  if (!target.empty() && Find_label(c, 0, target) == 1) {
    Declare_alias(c, name, target);
    return true;
  }
  Report_error(c, ecText, "Variable type declaration missing or incorrect");
  return false;
}

// ---- VAR and CON --------------------------------------------------------------------

// NAME CON value.
void Con_declaration(Compiler& c, std::string& name, std::int32_t after_word, char first) {
  auto& s = c.scan;
  Read_operand(c);
  std::string value = s.token;
  if (value.empty() && first != '(') {
    Report_error(c, ecText, "Missing Constant value");
    return;
  }
  if (!Name_is_free(c, name)) return;
  if (Find_label(c, 0, value) == 1) {
    Declare_alias(c, name, value);
    return;
  }
  if (Is_number_start_char(first) || first == '(') {
    s.line_pos = after_word;
    Declare_constant_expression(c, name);
    return;
  }
  if (!Begins_with_letter(value)) {
    Report_error(c, ecText, "Constant declaration missing");
    return;
  }
  if (!Resolve_reported(c, value)) return;
  switch (c.operand.operand_type) {
    case stByte:
    case stWord:
    case stDword:
    case stByteArray:
    case stWordArray: {
      // A part of a variable (VAL.HIGHBYTE) is an alias of the byte it names.
      std::string target = value.find('.') == std::string::npos ? value : c.operand.operand_text;
      Declare_alias(c, name, target);
      return;
    }
    case stBit: {
      std::string byte = c.operand.operand_text;
      Declare_bit_alias(c, name, byte, std::to_string(c.operand.operand_bit));
      return;
    }
    case stConstant:
      s.line_pos = after_word;
      Declare_constant_expression(c, name);
      return;
    default:
      Report_error(c, ecText, "Unknown CONSTANT Declaration");
      return;
  }
}

// NAME VAR type.
void Var_declaration(Compiler& c, std::string& name, std::int32_t after_word, char first) {
  auto& s = c.scan;
  Read_operand(c);
  const std::string type = s.token;
  if (type.empty() && first != '(') {
    Report_error(c, ecText, "Missing Variable name");
    return;
  }
  if (!Name_is_free(c, name)) return;
  if (type == "BYTE" || type == "WORD") {
    if (Peek_nonblank_char(c) == '[') {
      Report_not_supported(c, "Array declaration");
    } else if (type == "BYTE") {
      Declare_byte_variable(c, name);
    } else if (High_byte_name_is_free(c, name)) {
      Declare_word_variable(c, name);
    }
    return;
  }
  if (type == "BIT") {
    if (Peek_nonblank_char(c) == '[') {
      Report_error(c, ecText, "BIT arrays are not supported in this version of the compiler");
    } else {
      Declare_bit_variable(c, name);
    }
    return;
  }
  if (type == "DWORD" || type == "FLOAT") {
    Report_not_supported(c, type + " variable");
    return;
  }
  if (Is_number_start_char(first) || first == '(') {   // NAME VAR 5 declares a constant
    s.line_pos = after_word;
    Declare_constant_expression(c, name);
    return;
  }
  if (!Begins_with_letter(type)) {
    Report_error(c, ecText, "Variable type declaration missing or incorrect");
    return;
  }
  if (!Resolve_reported(c, type)) return;
  const std::int32_t resolved = c.operand.operand_type;
  if (resolved == stByte || resolved == stWord || resolved == stByteArray) {
    // Read the target again without its modifier.
    s.line_pos = after_word;
    Read_word(c);
    std::string target = s.token;
    if (!Resolve_reported(c, target)) return;
    const std::int32_t target_type = c.operand.operand_type;
    if (Peek_nonblank_char(c) == '.') {
      Consume_char(c);
      if (target_type == stByte || target_type == stByteArray) {
        Report_error(c, ecText, "Cannot extract a lowbyte/highbyte from a BYTE variable");
        return;
      }
      Read_word(c);
      const std::string modifier = s.token;
      Declare_cast_alias(c, name, target, modifier);
    } else {
      Declare_alias(c, name, target);
    }
  } else if (resolved == stBit) {
    std::string byte = c.operand.operand_text;
    Declare_bit_alias(c, name, byte, std::to_string(c.operand.operand_bit));
  } else if (resolved == stConstant) {
    s.line_pos = after_word;
    Declare_constant_expression(c, name);
  } else {
    // A label, or a variable of a kind this compiler does not declare.
    Report_error(c, ecText, "Variable type declaration missing or incorrect");
  }
}

// ---- SYMBOL -------------------------------------------------------------------------

// SYMBOL LED = B.3: the letters A, B and C stand for their ports.
bool Symbol_port_letter(Compiler& c, std::string& alias, const std::string& target) {
  auto& s = c.scan;
  if (target != "A" && target != "B" && target != "C") return false;
  if (Is_symbol(c, target) || Peek_nonblank_char(c) != '.') return false;
  std::string port = "PORT" + target;
  Consume_char(c);
  Read_word(c);
  if (!Declare_part_alias(c, alias, port, s.token)) {
    Report_error_code(c, ecSyntax);
    return true;
  }
  Report_warning(c, wkAtLine, "It is advised to place the PORT's full name as opposed to a single letter");
  return true;
}

// ---- DEFINE -------------------------------------------------------------------------

bool Is_port_register(const std::string& name) {
  return name == "GPIO" || name == "PORTA" || name == "PORTB" || name == "PORTC" || name == "PORTD" ||
         name == "PORTE" || name == "PORTF" || name == "PORTG";
}

void Set_direction_bit(Compiler& c, const std::string& value, const std::string& port, std::int32_t bit) {
  auto pin = static_cast<std::uint8_t>(bit);
  if (Is_12bit(c)) {
    Write_port_direction_bit(c, value, port, pin);
  } else {
    Load_constant_to_bit(c, value, Tris_name_of_port(c, port), pin);
  }
}

// One operand of DEFINE, a single term; false after a report.
bool Read_define_operand(Compiler& c) {
  if (Count_expression_terms(c) >= 2) {
    Report_error_code(c, ecPinExpression);
    return false;
  }
  Read_operand(c);
  const std::string text = c.scan.token;
  if (text.empty()) {
    Report_error_code(c, ecSyntax);
    return false;
  }
  if (!Resolve_reported(c, text)) return false;
  if (c.operand.operand_type == stByteArray || c.operand.operand_type == stWordArray) {
    Report_error_code(c, ecPinArray);
    return false;
  }
  return true;
}

// The checks at the head of DIM and SYMBOL: no label on the line, and a first name that
// is there and is no protected word. The name is only peeked at.
bool Declaration_head_ok(Compiler& c, const char* label_message, const char* missing_message) {
  c.operand.operand_text.clear();
  c.operand.operand_name.clear();
  if (c.labels.line_has_label) {
    Report_error(c, ecText, label_message);
    return false;
  }
  Peek_operand(c);
  const std::string first = c.scan.token;
  if (first.empty()) {
    Report_error(c, ecText, missing_message);
    return false;
  }
  if (Is_protected_word(c, first)) {
    Report_error(c, ecProtectedKeyword, first);
    return false;
  }
  return true;
}

}  // namespace

void Compile_dim(Compiler& c) {
  auto& s = c.scan;
  if (!Declaration_head_ok(c, "Label not allowed along side DIM statement", "Missing Variable name")) return;
  s.separator_count = 0;
  for (;;) {
    if (!Dim_declaration(c)) return;
    const char next = Peek_nonblank_char(c);
    if (!Expect_comma_or_end(c) || next != ',' || s.line_pos >= s.line_length) break;
  }
  Check_end_of_command(c);
}

void Compile_var_con_declaration(Compiler& c, std::string& name, const std::string& word) {
  auto& s = c.scan;
  if (c.driver.pass_number != 2 && c.driver.pass_number != 3) {
    // Declared in passes 2 and 3, as DIM; later passes step over it to the next statement.
    Read_rest_of_statement(c);
    return;
  }
  Read_word(c);   // VAR or CON
  const std::int32_t after_word = s.line_pos;
  const char first = Peek_nonblank_char(c);
  if (word == "CON") {
    Con_declaration(c, name, after_word, first);
  } else {
    Var_declaration(c, name, after_word, first);
  }
  Check_end_of_command(c);
}

void Compile_symbol(Compiler& c) {
  auto& s = c.scan;
  if (!Declaration_head_ok(c, "Labels not allowed with SYMBOL statement", "Missing Alias name")) return;
  Read_word(c);
  std::string alias = s.token;
  Mangle_short_name(c, alias);
  if (Is_symbol(c, alias)) {
    Report_error(c, ecText, "Duplicate Declaration '" + alias + "' ");
    return;
  }
  if (Refuse_generated_name(c, alias)) return;
  if (Peek_nonblank_char(c) == '=') Consume_char(c);
  const std::int32_t target_start = s.line_pos;
  const char first = Peek_nonblank_char(c);
  Read_word(c);
  std::string target = s.token;
  const std::string written_target = target;
  if (target.empty() && first != '(') {
    Report_error(c, ecText, "Missing Alias name");
    return;
  }
  if (Symbol_port_letter(c, alias, target)) {
    Check_end_of_command(c);
    return;
  }
  Mangle_short_name(c, target);
  if (!target.empty() && Is_symbol(c, target)) {
    const char next = Peek_nonblank_char(c);
    Consume_char(c);
    bool declared = false;
    if (next == '.') {
      Read_word(c);
      declared = Declare_part_alias(c, alias, target, s.token);
    }
    if (!declared) {
      if (next != '.') s.line_pos -= 1;
      // A '.' with no bit number or extension after it is refused there.
      if (!Resolve_reported(c, next == '.' ? written_target + "." + s.token : target)) return;
      if (c.operand.operand_type == stConstant) {
        s.line_pos = target_start;
        Declare_constant_expression(c, alias);
      } else {
        Declare_alias(c, alias, target);
      }
    }
  } else if (Begins_with_number(target) || first == '.' || first == '(' || first == '-') {
    s.line_pos = target_start;
    Declare_constant_expression(c, alias);
  } else if (Find_label(c, 0, target) == 1) {
    Declare_alias(c, alias, target);
  } else {
    if (Resolve_reported(c, target)) Report_error(c, ecText, "Symbol declaration missing or incorrect");
    return;
  }
  Check_end_of_command(c);
}

void Compile_define(Compiler& c) {
  Emit_line_marker(c);
  Report_warning(c, wkAtLine,
                 "'DEFINE' command is actually no longer required. As you may access the TRIS register directly");
  if (!Read_define_operand(c)) return;
  const std::int32_t type = c.operand.operand_type;
  const std::int32_t bit = c.operand.operand_bit;
  const std::string text = c.operand.operand_text;
  // A constant is a pin number, checked as HIGH checks it: -241 is no pin.
  const CommandValue pin = Command_value_of_operand(c);
  if (type == stConstant && !Constant_pin_in_range(c, pin)) return;
  if (Peek_nonblank_char(c) == '=') Consume_char(c);
  if (!Read_define_operand(c)) return;
  if (c.operand.operand_type != stConstant) {
    Report_error(c, ecText, "DEFINE value must be a numeric constant");
    return;
  }
  const std::string value = Constant_value_text(c.operand.constant_value);

  switch (type) {
    case stBit:
      Set_direction_bit(c, value, text, bit);
      break;
    case stByte:
    case stWord:
    case stDword:
      if (!Is_port_register(text)) {
        Report_error_code(c, ecSyntax);
        return;
      }
      if (Is_12bit(c)) {
        Write_port_direction_byte(c, value, text);
      } else {
        Load_constant_to_byte(c, value, Tris_name_of_port(c, text));
      }
      break;
    case stConstant: {
      // Pins 0 to 7 are the bits of PORTLO's port, 8 to 15 those of PORTHI's.
      const auto number = static_cast<std::int32_t>(pin.value);   // 0 to 15, checked above
      const std::string& port = number >= 8 ? c.device.porthi_name : c.device.portlo_name;
      Set_direction_bit(c, value, port, number & 7);
      break;
    }
    default:
      Report_error_code(c, ecSyntax);
      return;
  }
  Check_end_of_command(c);
}
