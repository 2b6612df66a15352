// Jumps, calls, code pages, the ON DEBUG hook, page guards and the macro statements.
#include <string_view>

#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/not_supported.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"

namespace {

bool Is_paged(const Compiler& c) { return c.device.pic_pages > 1; }

}  // namespace

void Emit_jump(Compiler& c, const std::string& label) {
  Reset_ram_bank0(c);
  if (Is_paged(c)) {
    Emit_macro_line(c, "\tF@Jump " + label, 1);
  } else {
    Emit_goto(c, label);
  }
}

void Emit_call(Compiler& c, const std::string& label) {
  Reset_ram_bank0(c);
  Emit_macro_line(c, (Is_paged(c) ? "\tF@Call " : "\tCall ") + label, 1);
}

void Emit_far_jump(Compiler& c, const std::string& label) { Emit_macro_line(c, "\tF@Jump " + label, 1); }

void Emit_bit_test_branch(Compiler& c, std::uint8_t jump_if_set, const std::string& name, std::uint8_t bit,
                          const std::string& label) {
  const std::uint32_t address = Variable_address(c, name);
  const bool unbanked = Is_unbanked_at(c, name, address);
  auto test = [&] {
    if (jump_if_set != 0) {
      Emit_btfsc(c, name, bit);
    } else {
      Emit_btfss(c, name, bit);
    }
  };
  // Code at a label runs in bank 0, so the bank goes back to 0 before the test (a bank
  // reset changes no flag); then the Goto needs nothing more on a one-page device.
  if (unbanked && !Is_paged(c)) {
    Reset_ram_bank0(c);
    test();
    Emit_goto(c, label);
    return;
  }
  const std::uint8_t core = c.device.core_type;
  if (core != 12 && core != 14) {
    Refuse_16bit_form(c);
    return;
  }
  // set@page prepares the label's page for the single Goto behind the skip.
  if (core == 12 || Is_paged(c)) Emit_macro_line(c, "\tset@page " + label, 0);
  const std::uint32_t block_mask = core == 12 ? 0xFFE0 : 0xFF80;
  if ((address & block_mask) == 0) {
    Reset_ram_bank0(c);
    test();
    Emit_goto(c, label);
    return;
  }
  // The register lies outside bank 0: the digit-carry flag carries the test's outcome
  // across the bank reset.
  if (!unbanked) Select_ram_bank(c, name);
  Emit_clrdc(c);
  test();
  Emit_setdc(c);
  Reset_ram_bank0(c);
  Emit_skpndc(c);
  Emit_goto(c, label);
}

void Emit_debug_hook(Compiler& c, const std::string& debug_label) {
  auto& counter = c.counters.internal_label_counter;
  counter += 1;
  const std::string return_label = "db@lb" + std::to_string(counter);
  if (Find_variable(c, 0, "CURRENT_LINE") == 1) {
    Load_constant_to_word(c, std::to_string(c.source.current_line_number), "CURRENT_LINE");
  }
  Emit_movlw(c, return_label + " & 255");
  Emit_movwf(c, "DBG@ADDR");
  Emit_movlw(c, return_label + " >> 8");
  Emit_movwf(c, "DBG@ADDRH");
  Emit_jump(c, debug_label);
  Emit_asm_line(c, return_label);   // the jump has left bank 0 selected
}

void Emit_table_page_guard(Compiler& c, const std::string& length_text) {
  auto& counter = c.counters.internal_label_counter;
  const std::string guard_label = "so@lb" + std::to_string(counter);
  counter += 1;
  Emit_asm_line(c, "\tif($ >> 8) != (($ + " + length_text + ") >> 8)");
  Open_conditional(c);
  Emit_goto(c, guard_label);
  Emit_asm_line(c, "\tOrg (($ + 255) & 65280)");
  Emit_asm_line(c, guard_label);
  Close_conditional(c);
  Emit_asm_line(c, "\tendif");
}

void Emit_same_page_check(Compiler& c, const std::string& label, const std::string& anchor,
                          const std::string& message) {
  if (c.device.pic_pages <= 1) return;
  const std::string shift = c.device.core_type == 12 ? "9" : "11";
  std::string text;
  for (char ch : message) {
    if (ch != '"') text += ch;   // the message is an assembler string
  }
  Emit_asm_line(c, "\tif((" + label + ") >> " + shift + ") != ((" + anchor + ") >> " + shift + ")");
  Emit_asm_line(c, "\terror \"" + text + "\"");
  Emit_asm_line(c, "\tendif");
}

void Emit_lower_half_page_align(Compiler& c) {
  Emit_asm_line(c, "\tif(($ & 256) != 0)");
  Emit_asm_line(c, "\tOrg (($ + 511) & 65024)");
  Emit_asm_line(c, "\tendif");
}

void Compile_goto_label_operand(Compiler& c) {
  auto& s = c.scan;
  Peek_nonblank_char(c);
  std::string label;
  while (s.line_pos < s.line_length) {
    char ch = Char_at(s.line_text, s.line_pos);
    if (Is_statement_end_char(ch)) break;
    if (label.size() < Scanner::kMaxTokenLength) label += ch;
    s.line_pos += 1;
  }
  s.token = label;
  if (label.empty()) {
    Report_error(c, ecSyntax, "");
    return;
  }
  Emit_goto(c, label);
}

// ---- Macro statements ------------------------------------------------------------------------

namespace {

struct MacroStatement {
  std::string_view word;
  void (*compile)(Compiler&);
};

constexpr MacroStatement kMacroStatements[] = {
    {"NUM_WREG", Compile_macro_num_wreg},   {"NUM_BYTE", Compile_macro_num_byte},
    {"NUM_WORD", Compile_macro_num_word},   {"NUM_BIT", Compile_macro_num_bit},
    {"BYTE_WREG", Compile_macro_byte_wreg}, {"BYTE_BYTE", Compile_macro_byte_byte},
    {"BYTE_WORD", Compile_macro_byte_word}, {"BYTE_BIT", Compile_macro_byte_bit},
    {"WORD_WREG", Compile_macro_word_wreg}, {"WORD_BYTE", Compile_macro_word_byte},
    {"WORD_WORD", Compile_macro_word_word}, {"WORD_BIT", Compile_macro_word_bit},
    {"BIT_WREG", Compile_macro_bit_wreg},   {"BIT_BYTE", Compile_macro_bit_byte},
    {"BIT_WORD", Compile_macro_bit_word},   {"BIT_BIT", Compile_macro_bit_bit},
    {"WREG_BYTE", Compile_macro_wreg_byte}, {"WREG_WORD", Compile_macro_wreg_word},
    {"WREG_BIT", Compile_macro_wreg_bit},
};

// The rest of the statement in the letter case of the source. A character constant that
// begins an operand becomes its decimal code; the operands after it are kept.
std::string Read_macro_operands(Compiler& c) {
  auto& s = c.scan;
  std::string text;
  Peek_nonblank_char(c);
  bool operand_start = true;
  while (s.line_pos < s.line_length) {
    char ch = Char_at(s.line_text, s.line_pos);
    if (operand_start && ch == '"') {
      Read_char_literal(c);
      text += s.token;
      operand_start = false;
      continue;
    }
    if (Is_statement_end_char(ch)) break;
    text += Char_at(s.line_original, s.line_pos);
    s.line_pos += 1;
    if (ch == ',') {
      operand_start = true;
    } else if (!Is_blank_char(ch)) {
      operand_start = false;
    }
  }
  s.token = text.substr(0, Scanner::kMaxTokenLength);
  return text;
}

// One line invoking the library macro; `prefix` is "\t" and the macro name and a blank.
void Compile_macro_line(Compiler& c, const char* prefix, bool changes_bank = true) {
  if (c.device.core_type != 12) {
    // Only the 12-bit library file defines the data-move macros.
    Report_error(c, ecText, c.labels.command_word + " is only supported with 12-bit core devices");
    return;
  }
  Emit_line_marker(c);
  Emit_macro_line(c, prefix + Read_macro_operands(c), 0);
  // The macros select the banks they need and end in bank 0 (r@b), which also sets the
  // assembler's ram_bank; num_wreg is a Movlw alone and leaves the bank as it was.
  if (changes_bank) c.current_ram_bank = 0;
}

}  // namespace

bool Is_macro_statement_word(const std::string& word) {
  for (const auto& m : kMacroStatements) {
    if (word == m.word) return true;
  }
  return false;
}

void Compile_macro_statement(Compiler& c) {
  for (const auto& m : kMacroStatements) {
    if (c.labels.command_word == m.word) {
      m.compile(c);
      return;
    }
  }
}

void Compile_macro_num_wreg(Compiler& c) { Compile_macro_line(c, "\tnum_wreg ", false); }
void Compile_macro_num_byte(Compiler& c) { Compile_macro_line(c, "\tnum_byte "); }
void Compile_macro_num_word(Compiler& c) { Compile_macro_line(c, "\tnum_word "); }
void Compile_macro_num_bit(Compiler& c) { Compile_macro_line(c, "\tnum_bit "); }
void Compile_macro_byte_wreg(Compiler& c) { Compile_macro_line(c, "\tbyte_wreg "); }
void Compile_macro_byte_byte(Compiler& c) { Compile_macro_line(c, "\tbyte_byte "); }
void Compile_macro_byte_word(Compiler& c) { Compile_macro_line(c, "\tbyte_word "); }
void Compile_macro_byte_bit(Compiler& c) { Compile_macro_line(c, "\tbyte_bit "); }
void Compile_macro_word_wreg(Compiler& c) { Compile_macro_line(c, "\tword_wreg "); }
void Compile_macro_word_byte(Compiler& c) { Compile_macro_line(c, "\tword_byte "); }
void Compile_macro_word_word(Compiler& c) { Compile_macro_line(c, "\tword_word "); }
void Compile_macro_word_bit(Compiler& c) { Compile_macro_line(c, "\tword_bit "); }
void Compile_macro_bit_wreg(Compiler& c) { Compile_macro_line(c, "\tbit_wreg "); }
void Compile_macro_bit_byte(Compiler& c) { Compile_macro_line(c, "\tbit_byte "); }
void Compile_macro_bit_word(Compiler& c) { Compile_macro_line(c, "\tbit_word "); }
void Compile_macro_bit_bit(Compiler& c) { Compile_macro_line(c, "\tbit_bit "); }
void Compile_macro_wreg_byte(Compiler& c) { Compile_macro_line(c, "\twreg_byte "); }
void Compile_macro_wreg_word(Compiler& c) { Compile_macro_line(c, "\twreg_word "); }
void Compile_macro_wreg_bit(Compiler& c) { Compile_macro_line(c, "\twreg_bit "); }
