#include "core/labels.h"

#include <string_view>

#include "core/emitter.h"
#include "core/keywords.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "flow/flow.h"

namespace {

constexpr std::size_t kMaxHeadWord = 34;

// Head words that take no operand: nothing is peeked after them and no label is looked for.
constexpr std::string_view kWordsWithoutOperand[] = {
    "#ENDIF", "#ELSE", "ENDM",  "EXITM", "CLS",    "NOP",    "ENDIF", "END",  "ELSE",
    "NEXT",   "WEND",  "REPEAT", "SLEEP", "CLRWDT", "RETURN", "RESTORE", "STOP", "SKPZ",
    "SKPNZ",  "SKPC",  "SKPNC", "SKPDC", "SKPNDC", "SKIP"};

bool Takes_no_operand(const std::string& word) {
  for (auto w : kWordsWithoutOperand) {
    if (word == w) return true;
  }
  return false;
}

bool Is_head_char(char ch) { return Is_name_char(ch) || ch == '.' || ch == '#'; }

// Reads a head word from line_pos into command_word; a comment becomes "REM".
void Read_head_word(Compiler& c) {
  auto& s = c.scan;
  auto& word = c.labels.command_word;
  word.clear();
  c.labels.command_word_pos = s.line_pos;
  char first = Char_at(s.line_text, s.line_pos);
  if (first == '\'' || first == ';') {
    word = "REM";
    return;
  }
  while (Is_head_char(Char_at(s.line_text, s.line_pos))) {
    word += Char_at(s.line_text, s.line_pos);
    ++s.line_pos;
  }
  // A comment written right behind the word ends it: the statement is a comment.
  char stop = Char_at(s.line_text, s.line_pos);
  if (stop == '\'' || stop == ';') word = "REM";
}

// A head word beyond the name length ends the statement with an error.
bool Refuse_long_word(Compiler& c) {
  if (c.labels.command_word.size() <= kMaxHeadWord) return false;
  Report_error(c, ecText, "'" + c.labels.command_word + "' is longer than 34 characters");
  c.labels.no_statement_flag = 1;
  return true;
}

// The words the compiler writes into the work file for itself: S_ASM stands for an '@'
// line, FILE_REF heads the marker lines around each file. Written in the source, they are
// refused and the statement ends.
bool Refuse_internal_word(Compiler& c) {
  const std::string& word = c.labels.command_word;
  if (word != "S_ASM" && (word != "FILE_REF" || c.source.line_is_marker)) return false;
  Report_error(c, ecProtectedKeyword, word);
  c.labels.no_statement_flag = 1;
  return true;
}

void Skip_blanks(Compiler& c) {
  while (Is_blank_char(Char_at(c.scan.line_text, c.scan.line_pos))) ++c.scan.line_pos;
}

std::size_t Label_position(Labels& l, const std::string& name) {
  return l.label_index.Find(l.label_table, name, [](const std::string& e) -> const std::string& { return e; });
}

}  // namespace

void Scan_statement_head(Compiler& c, std::int32_t position) {
  auto& s = c.scan;
  auto& l = c.labels;
  s.line_pos = position;
  l.command_word.clear();
  s.token.clear();
  l.quoted_char_text.clear();
  l.mnemonic_operand_text.clear();
  l.line_has_label = 0;
  Skip_blanks(c);
  if (Char_at(s.line_text, s.line_pos) == '@') {
    l.command_word = "S_ASM";
    ++s.line_pos;
    return;
  }
  Read_head_word(c);
  if (Refuse_long_word(c) || Refuse_internal_word(c)) return;
  if (Takes_no_operand(l.command_word)) return;
  Peek_operand(c);
  if (s.token == "MACRO") return;
  if (Char_at(s.line_text, s.line_pos) != ':') return;

  // NAME: defines a label.
  std::string name = l.command_word;
  if (Is_reserved_word(c, name)) {
    Report_error(c, ecProtectedKeyword, name);
    return;
  }
  // Reported; the label still stands.
  Refuse_generated_name(c, name, " (a label)");
  bool keep_bank = false;
  if (Char_at(s.line_text, s.line_pos + 1) == '-') {
    ++s.line_pos;
    keep_bank = true;
  }
  Emit_asm_line(c, name);
  if (!keep_bank && name != l.interrupt_label) Reset_ram_bank0(c);
  l.line_has_label = 1;
  Register_label_name(c, name);
  if (s.line_pos >= s.line_length) return;   // an error has ended the line
  if (Is_number_start_char(name[0])) {
    Report_error(c, ecText, "Labels cannot start with a numeric value");
    return;
  }
  if (name.size() > Labels::kMaxLabelLength) {
    Report_error(c, ecText, "Label name '" + name + "' is longer than 32 characters");
    return;
  }
  ++s.line_pos;
  Skip_blanks(c);
  if (Char_at(s.line_text, s.line_pos) == '@') {   // LABEL: @ inline text
    l.command_word = "S_ASM";
    ++s.line_pos;
    return;
  }
  Read_head_word(c);
  if (Refuse_long_word(c) || Refuse_internal_word(c)) return;
  if (l.command_word.empty()) {
    l.no_statement_flag = 1;
    return;
  }
  if (Takes_no_operand(l.command_word)) return;
  Peek_operand(c);
}

void Register_label_name(Compiler& c, const std::string& name) {
  auto& l = c.labels;
  Note_label_defined(c, name);
  if (c.driver.pass_number > 1) {
    if (Find_variable(c, 0, name) == 1) {
      Report_error(c, ecText, "Duplicate LABEL and VARIABLE name found '" + name + "' ");
    } else if (l.label_table.size() >= Labels::kMaxLabels && l.label_limit_reported == 0 &&
               Find_label(c, 0, name) != 1) {
      // The first label that did not fit the table; the labels after it are not entered either.
      if (c.driver.pass_number == 3) l.label_limit_reported = 1;
      Report_error(c, ecText, "Too many labels: '" + name + "' and the labels after it exceed the limit of " +
                                  std::to_string(Labels::kMaxLabels));
    }
    return;
  }
  if (Label_position(l, name) != NameIndex::npos) {
    if (l.duplicate_label_lines.size() < Labels::kMaxDuplicateLines) {
      l.duplicate_label_lines.push_back(c.source.current_line_number + 1);
    }
    l.duplicate_label_count += 1;
    return;
  }
  if (l.label_table.size() < Labels::kMaxLabels) {
    l.label_table.push_back(name);
  }
}

std::int32_t Find_label(Compiler& c, std::uint8_t report, const std::string& name) {
  if (c.driver.pass_number == 1) return -1;
  if (report == 1) Note_jump_target(c, name);
  if (Label_position(c.labels, name) != NameIndex::npos) return 1;
  if (report == 1) Report_error(c, ecText, "Label '" + name + "' not found");
  return -1;
}

void Emit_label(Compiler& c, const std::string& name) {
  Emit_asm_line(c, name);
  Reset_ram_bank0(c);
}
