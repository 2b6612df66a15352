// IF condition THEN ...: the one-line form (statements, or a label, after THEN on the same
// line, with an optional ELSE part) and the block form (the following lines up to ELSE and
// ENDIF). The condition reaches the false label when it does not hold; with an ELSE part
// the THEN part ends with a jump to the end label.
#include "core/driver.h"
#include "core/emitter.h"
#include "core/labels.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "flow/compare.h"
#include "flow/flow.h"

namespace {

bool Is_comment_char(char ch) { return ch == '\'' || ch == ';'; }

// Nothing but a comment (or nothing) is left on the line.
bool Line_rest_is_empty(Compiler& c) {
  const char ch = Peek_nonblank_char(c);
  return c.scan.line_pos >= c.scan.line_length || Is_comment_char(ch) || ch == '\0';
}

// Compiles the lines after the current one up to an ELSE, ENDIF or NEXT line.
void Compile_following_lines(Compiler& c) {
  c.driver.line_index += 1;
  c.labels.command_word.clear();
  Compile_pass_lines(c);
}

// The ELSE part of a block IF: the THEN part jumps over it to the end label.
std::string Compile_block_else(Compiler& c, const std::string& false_label) {
  const std::string end_label = New_condition_label(c);
  Emit_jump(c, end_label);
  Emit_condition_label(c, false_label);
  if (!Line_rest_is_empty(c)) {
    c.labels.command_word.clear();
    Emit_line_marker(c);
    Compile_line_statements(c);
  } else {
    Emit_line_marker(c);
  }
  Compile_following_lines(c);
  return end_label;
}

// Where THEN stands on the IF's line, told from the text alone, so that every pass makes
// the same choice also when the condition failed: is THEN its last word (before a
// comment), does it appear at all.
struct ThenPlace {
  bool present = false;
  bool last = false;
};

ThenPlace Find_then(const Compiler& c, std::int32_t pos) {
  const std::string& line = c.scan.line_text;
  ThenPlace place;
  while (pos < c.scan.line_length) {
    const char ch = Char_at(line, pos);
    if (Is_comment_char(ch)) break;
    if (ch == '"') {   // a character constant: its character may be anything
      pos += 3;
      place.last = false;
      continue;
    }
    if (!Is_name_char(ch) && ch != '.' && ch != '#') {
      if (!Is_blank_char(ch)) place.last = false;
      ++pos;
      continue;
    }
    std::int32_t end = pos;
    while (Is_name_char(Char_at(line, end)) || Char_at(line, end) == '.' || Char_at(line, end) == '#') ++end;
    const bool then = line.compare(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos), "THEN") == 0;
    place.present = place.present || then;
    place.last = then;
    pos = end;
  }
  return place;
}

}  // namespace

void Compile_if(Compiler& c, std::int32_t line, const std::string& file) {
  auto& st = c.conditions;
  st.cp_file_name = file;
  st.cp_line_number = line;
  Emit_line_marker(c);
  st.cp_comparison_count = 0;
  st.cp_not_used = 0;
  st.cp_compound = 0;
  st.cp_in_not = 0;
  c.counters.cp_temp_depth = 7;
  c.labels.command_word.clear();

  const ThenPlace then_place = Find_then(c, c.scan.line_pos);
  const std::string false_label = New_condition_label(c);
  std::string end_label = false_label;
  st.cp_saved_temp_counter = c.symbols.temp_var_counter;
  const std::string ended_on = Parse_condition(c, false_label);
  c.symbols.temp_var_counter = st.cp_saved_temp_counter;
  if (st.cp_compound || st.cp_not_used) Emit_jump_if_w_zero(c, false_label);

  bool block = false;
  bool then_missing = false;
  if (ended_on != "THEN") {
    // The condition did not end on THEN. Its own error (or this one) is the IF's error; a
    // block IF still takes its lines up to ELSE and ENDIF, so that these give no second,
    // false error. A line that ends on THEN, or that holds nothing but the condition, opens
    // a block.
    if (then_place.present) {
      Report_error(c, ecSyntax, "IF condition");
    } else {
      Report_condition_error(c, "'THEN' directive missing");
    }
    then_missing = !then_place.present;
    block = then_place.last || (then_missing && ended_on.empty());
    if (!block) return;
  } else {
    block = Line_rest_is_empty(c);
  }

  if (block) {
    Compile_following_lines(c);
    if (c.labels.command_word == "ELSE") end_label = Compile_block_else(c, false_label);
    const bool ended_on_endif = c.labels.command_word == "ENDIF";
    Emit_line_marker(c);
    Emit_condition_label(c, end_label);
    if (!ended_on_endif && !then_missing) Report_condition_error(c, "EXPECTED ENDIF");
    c.labels.command_word.clear();
    return;
  }

  // One-line form.
  Peek_operand(c);
  if (c.scan.token.empty()) {
    Report_error(c, ecText, "Command or Assignment required after THEN directive");
    return;
  }
  if (Find_label(c, 0, c.scan.token) == 1) {
    Read_word(c);
    Note_jump_target(c, c.scan.token);
    Emit_jump(c, c.scan.token);
  }
  if (!Line_rest_is_empty(c)) {
    c.labels.command_word.clear();
    Compile_line_statements(c);
  }
  if (c.labels.command_word == "ELSE") {
    Emit_line_marker(c);
    end_label = New_condition_label(c);
    Emit_jump(c, end_label);
    Emit_condition_label(c, false_label);
    c.labels.command_word.clear();
    if (!Line_rest_is_empty(c)) Compile_line_statements(c);
  }
  // The IF ends here, also when its statements stopped on the NEXT (WEND, UNTIL) of an
  // enclosing loop, which then still sees that word.
  Emit_line_marker(c);
  Emit_condition_label(c, end_label);
  const std::string& stopped_on = c.labels.command_word;
  if (stopped_on != "NEXT" && stopped_on != "WEND" && stopped_on != "UNTIL") c.labels.command_word.clear();
}
