// Operands and labels shared by the jump-table statements.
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
#include "flow/tables.h"

// Parses the operands that the table statements share, hands out their numbered labels and places
// 12-bit tables where a computed jump can reach them. Operands are taken at the scan position and
// come back as a TableOperand whose ok flag stays false after a failure, so callers must test it
// before using the other fields. Labels of every prefix draw on one counter in the compiler state:
// after lk@lb7 comes l@lb8.
std::string Take_jump_table_label(Compiler& c, const std::string& prefix) {
  auto& counter = c.counters.jump_table_label_counter;
  const std::string label = prefix + std::to_string(counter);
  counter += 1;
  return label;
}

// Tries a lone function keyword first, then a constant expression, then a longer expression, and
// last a single operand.
TableOperand Read_table_index(Compiler& c, const std::string& statement) {
  TableOperand index;
  Peek_operand(c);
  const std::string word = c.scan.token;
  const std::int32_t terms = Count_expression_terms(c);
  // A function keyword alone writes its value straight into the index.
  if (!word.empty() && Lookup_keyword(c, word) >= 0 && (terms <= 1 || c.expr.lone_function == 1)) {
    const std::string temp = Push_temp_variable(c, stWord);
    const std::uint8_t done = Compile_function_keyword(c, word, stWord, temp, 0);
    // Popped before the outcome is tested, so the push is matched on failure too.
    Pop_temp_variable(c);
    if (done != 1) {
      if (c.driver.line_error_reported == 0) Report_not_supported(c, word + " as an index");
      return index;
    }
    index.ok = true;
    index.type = stWord;
    index.text = temp;
    return index;
  }
  // A constant expression is the index it gives, as that number written.
  const bool constant = Read_constant_expression_value(c);
  if (constant && c.expr.expression_failed) return index;
  if (!constant && terms > 1) {
    const std::string temp = Push_temp_variable(c, stWord);
    Compile_expression_to(c, stWord, temp, 0);
    Pop_temp_variable(c);
    // Type and text are filled in even when the expression failed; ok alone tells the two cases
    // apart.
    index.ok = c.expr.expression_failed == 0;
    index.type = stWord;
    index.text = temp;
    return index;
  }
  // A constant skips this step: c.operand already describes it for the switch below.
  if (!constant) {
    if (!Read_operand_token(c)) return {};
    Resolve_operand(c, 1, c.scan.token);
    if (c.driver.line_error_reported == 0 && !Value_name_unsigned(c)) return {};
  }
  const auto& o = c.operand;
  switch (o.operand_type) {
    case stFloat:
    case stFloatConstant:
      Report_error(c, ecText, "Floating point not supported with " + statement);
      return index;
    case stByte:
    case stWord:
    case stBit:
    case stConstant:
      index.ok = true;
      index.type = o.operand_type;
      index.text = o.operand_text;
      index.bit = static_cast<std::uint8_t>(o.operand_bit);
      index.value = o.constant_value;
      return index;
    case stByteArray:
    case stWordArray:
      Report_not_supported(c, "An ARRAY element as the operand of " + statement);
      return index;
    default:
      if (c.driver.line_error_reported == 0) Report_not_supported(c, "This operand of " + statement);
      return index;
  }
}

TableOperand Read_table_result(Compiler& c, const std::string& statement) {
  TableOperand result;
  if (!Read_operand_token(c)) return {};
  Resolve_operand(c, 1, c.scan.token);
  if (c.driver.line_error_reported == 0 && !Value_name_unsigned(c)) return {};
  const auto& o = c.operand;
  switch (o.operand_type) {
    case stByte:
    case stWord:
    case stBit:
      result.ok = true;
      result.type = o.operand_type;
      result.text = o.operand_text;
      result.bit = static_cast<std::uint8_t>(o.operand_bit);
      return result;
    // W poses as a BYTE, so code storing a result has to test the text for WREG before it looks at
    // the type.
    case stWreg:
      result.ok = true;
      result.type = stByte;
      result.text = "WREG";
      return result;
    default:
      if (c.driver.line_error_reported == 0) Report_not_supported(c, "This result of " + statement);
      return result;
  }
}

void Align_table_block_12(Compiler& c, std::int32_t length) {
  Reset_ram_bank0(c);
  if (c.device.core_type != 12) return;
  // The assembler decides, since $ is known only then. With length 20, offset 235 gives 255 and
  // stays; offset 240 gives 260, and Org moves to (240 + 511) & 65024 = 512, the next page start.
  Emit_asm_line(c, "\tif((($ & 511) + " + std::to_string(length) + ") > 255)");
  Emit_asm_line(c, "\tOrg (($ + 511) & 65024)");
  Emit_asm_line(c, "\tendif");
  // The top word holds the oscillator calibration value: code must end below it.
  Emit_asm_line(c, "\tif(($ + " + std::to_string(length) + ") > " + std::to_string(c.device.program_memory_words - 1) + ")");
  // Tested after any Org, so $ is the final start. With 1024 program words, $ + length may reach
  // 1023, which puts the last table word at 1022.
  Emit_asm_line(c, "\terror \"Program memory full: no room for a jump table in the lower half of a code page\"");
  Emit_asm_line(c, "\tendif");
}
