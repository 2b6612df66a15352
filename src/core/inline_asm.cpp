// Inline assembly: '@' lines and ASM ... ENDASM blocks, the '#' assembler directives,
// #ENABLE, REM, INCLUDE and REMARKS. The PIC instructions written as statements are in
// mnemonics.cpp, their operands in mnemonic_operands.cpp.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/directives.h"
#include "core/driver.h"
#include "core/emitter.h"
#include "core/emitter_internal.h"
#include "core/mnemonic_operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/source.h"
#include "flow/flow.h"

namespace {

// The longest text of an #ERROR directive.
constexpr std::size_t kMaxErrorDirectiveText = 199;

// The position in raw_line_text of the character at `pos` of line_text: the two differ
// by the leading blanks that the scanned line has lost.
std::size_t Raw_position(const Compiler& c, std::int32_t pos) {
  return Text_span(c.scan.raw_line_text).first + static_cast<std::size_t>(std::max(pos, 0));
}

// The code of the first control character of an assembler line that the assembler cannot
// read, or -1. A tab is a blank anywhere. A form feed (a page break) may stand before or
// after the line's text, where it is dropped from the copy, and inside its comment: after
// the first ';' outside a quoted text ("..." or '...', in which a backslash takes the
// next character along), where the assembler takes it too.
std::int32_t Asm_line_control_code(const std::string& raw) {
  const auto [first, last] = Text_span(raw);
  char quote = 0;
  bool escaped = false;
  bool comment = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char ch = raw[i];
    const bool in_text = i >= first && i < last;
    if (Is_control_char(ch) && !(ch == '\f' && (!in_text || comment))) return static_cast<unsigned char>(ch);
    if (!in_text || comment) continue;
    if (quote == 0) {
      if (ch == '"' || ch == '\'') quote = ch;
      comment = ch == ';';
    } else if (escaped) {
      escaped = false;
    } else if (ch == '\\') {
      escaped = true;
    } else if (ch == quote) {
      quote = 0;
    }
  }
  return -1;
}

// The position in a scanned line of the '@' that begins one of its statements (the first
// of the line, one after a label's ':' or after a ':' between statements), or npos. A
// comment (' or ;) or REM ends the search; quoted text is no statement.
std::size_t Inline_asm_statement_at(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && Is_blank_char(text[i])) ++i;
    if (i < text.size() && text[i] == '@') return i;
    if (text.compare(i, 3, "REM") == 0 && !Is_name_char(Char_at(text, static_cast<std::int32_t>(i) + 3))) break;
    bool quoted = false;
    while (i < text.size() && (quoted || text[i] != ':')) {
      if (!quoted && (text[i] == '\'' || text[i] == ';')) return std::string::npos;
      if (text[i] == '"') quoted = !quoted;
      ++i;
    }
    if (i >= text.size()) break;
    ++i;   // the ':'
    if (i < text.size() && text[i] == '-') ++i;   // a label's "NAME:-"
  }
  return std::string::npos;
}

// An assembler line as it is copied: the form feeds before and after its text dropped, so
// that what stands in the first column stays there.
std::string Without_edge_page_breaks(const std::string& raw) {
  const auto [first, last] = Text_span(raw);
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\f' || (i >= first && i < last)) text += raw[i];
  }
  return text;
}

// Whether an inline assembler line holds a skip instruction: the word after the label
// (a line that begins in column 0 begins with one) or after the indentation.
bool Is_skip_text(const std::string& text) {
  std::size_t i = 0;
  if (!text.empty() && !Is_blank_or_control_char(text[0])) {
    while (i < text.size() && !Is_blank_or_control_char(text[i]) && text[i] != ':' && text[i] != ';') ++i;
    if (i < text.size() && text[i] == ':') ++i;
  }
  while (i < text.size() && Is_blank_or_control_char(text[i])) ++i;
  std::string word;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    ++i;
  }
  return (i == text.size() || Is_blank_or_control_char(text[i])) && Is_skip_mnemonic(word);
}

// ---------------------------------------------------------------------------------
// '#' directives

// The text of a directive: the rest of the statement from its first non-blank character,
// in the letter case of the source. A double-quoted part is taken whole, so a quoted
// file name keeps its quotes and may hold ':' or ';'.
bool Read_directive_text(Compiler& c, std::string& text) {
  auto& s = c.scan;
  Peek_nonblank_char(c);
  text.clear();
  bool quoted = false;
  while (s.line_pos < s.line_length) {
    char ch = Char_at(s.line_original, s.line_pos);
    if (!quoted && Is_statement_end_char(ch)) break;
    if (ch == '"') quoted = !quoted;
    text += ch;
    ++s.line_pos;
  }
  if (!text.empty()) return true;
  Report_error_code(c, ecSyntax);
  return false;
}

void Emit_directive_with_text(Compiler& c, const std::string& prefix) {
  std::string text;
  if (Read_directive_text(c, text)) Emit_asm_line(c, prefix + text);
}

}  // namespace

void Compile_local_directive(Compiler& c) { Emit_directive_with_text(c, "\tLocal "); }
void Emit_include_directive(Compiler& c) { Emit_directive_with_text(c, "\t#Include "); }
// The code inside a conditional or a loop of the assembler's may be assembled never (or
// many times): it counts no words.
void Emit_if_directive(Compiler& c) {
  Emit_directive_with_text(c, "\tif ");
  Open_conditional(c);
}
void Emit_else_directive(Compiler& c) { Emit_asm_line(c, "\telse"); }
void Emit_endif_directive(Compiler& c) {
  Emit_asm_line(c, "\tendif");
  Close_conditional(c);
}
void Emit_define_directive(Compiler& c) { Emit_directive_with_text(c, "\t#define "); }
void Emit_undefine_directive(Compiler& c) { Emit_directive_with_text(c, "\t#undefine "); }
void Emit_ifdef_directive(Compiler& c) {
  Emit_directive_with_text(c, "\tifdef ");
  Open_conditional(c);
}
void Emit_ifndef_directive(Compiler& c) {
  Emit_directive_with_text(c, "\tifndef ");
  Open_conditional(c);
}
void Emit_while_directive(Compiler& c) {
  Emit_directive_with_text(c, "\twhile ");
  Open_conditional(c);
}
void Emit_endw_directive(Compiler& c) {
  Emit_asm_line(c, "\tendw");
  Close_conditional(c);
}

// #ERROR "text": the assembler reports the text, with the work-file line, where it
// assembles this place.
void Compile_error_directive(Compiler& c) {
  auto& s = c.scan;
  if (Peek_nonblank_char(c) != '"') {
    Report_error(c, ecText, "Missing quotes");
    return;
  }
  ++s.line_pos;
  std::string text;
  while (s.line_pos < s.line_length && Char_at(s.line_original, s.line_pos) != '"') {
    if (text.size() < kMaxErrorDirectiveText) text += Char_at(s.line_original, s.line_pos);
    ++s.line_pos;
  }
  if (Char_at(s.line_original, s.line_pos) == '"') ++s.line_pos;
  Emit_asm_line(c, "\tError \"Line[" + std::to_string(c.driver.line_index + 1) + "] " + text + "\"");
}

namespace {

// #ENABLE names and the library request flags they set.
struct EnableRow {
  std::string_view name;
  std::uint8_t TLibraryRequests::*flag;
};

const EnableRow kEnableNames[] = {
    {"NEGATE", &TLibraryRequests::need_n_gt},       {"LEFTSHIFT", &TLibraryRequests::need_l_sh},
    {"RIGHTSHIFT", &TLibraryRequests::need_r_sh},   {"MULTIPLY", &TLibraryRequests::need_m_py},
    {"DIVIDE", &TLibraryRequests::need_d_vd},       {"TOGGLE", &TLibraryRequests::need_t_gl},
    {"BUTTON", &TLibraryRequests::need_but_n},      {"RSINTO", &TLibraryRequests::need_rsin2},
    {"RSIN", &TLibraryRequests::need_rsin},         {"RSOUT", &TLibraryRequests::need_rsout},
    {"LCD_CLS", &TLibraryRequests::need_lcd_cls},   {"LCD_CURSOR", &TLibraryRequests::need_lcd_cur},
    {"OUTDEC", &TLibraryRequests::need_out_dec},    {"OUTBIN", &TLibraryRequests::need_out_bin},
    {"OUTHEX", &TLibraryRequests::need_out_hex},    {"PRINT", &TLibraryRequests::need_print},
    {"BUSOUT", &TLibraryRequests::need_busout},     {"BUSOUTB", &TLibraryRequests::need_busoutb},
    {"BUSIN", &TLibraryRequests::need_busin},       {"BUSINB", &TLibraryRequests::need_businb},
    {"BSTART", &TLibraryRequests::need_bus_strt},   {"ADIN", &TLibraryRequests::need_rd_ad},
    {"SLEEP", &TLibraryRequests::need_dl_s},        {"SNOOZE", &TLibraryRequests::need_sn_ze},
    {"DELAYMS", &TLibraryRequests::need_dl_ms},     {"DELAYUS", &TLibraryRequests::need_dl_us},
    {"POT", &TLibraryRequests::need_potn},          {"PWM", &TLibraryRequests::need_pwm},
    {"PULSIN", &TLibraryRequests::need_p_inn},      {"PULSOUT", &TLibraryRequests::need_p_outn},
    {"COUNTER", &TLibraryRequests::need_c_ntn},     {"KEYPAD", &TLibraryRequests::need_inkey},
    {"SOUND", &TLibraryRequests::need_noise},       {"EREAD", &TLibraryRequests::need_ee_rd},
    {"EWRITE", &TLibraryRequests::need_ee_wr},      {"READIT", &TLibraryRequests::need_read_dat},
    {"CONV_BIT", &TLibraryRequests::need_c_bt},     {"LOOKUPL", &TLibraryRequests::need_l_kl},
    {"FIN", &TLibraryRequests::need_i_nt},
};

}  // namespace

// #ENABLE name [, name ...]: writes the named routines into the library file even when no
// statement requests them. Unknown names are ignored.
void Compile_enable_directive(Compiler& c) {
  auto& s = c.scan;
  for (;;) {
    Read_word(c);
    for (const auto& row : kEnableNames) {
      if (s.token == row.name) c.requests.*row.flag = 1;
    }
    const char ch = Peek_nonblank_char(c);
    ++s.line_pos;
    if (ch == ',' && s.line_pos < s.line_length) continue;
    if (ch != ',' && !Is_statement_end_char(ch) && s.line_pos <= s.line_length) {
      Report_error_code(c, ecCommaMissing);
      return;
    }
    break;
  }
  s.line_pos -= 1;
}

namespace {

struct DirectiveRow {
  std::string_view word;
  void (*compile)(Compiler&);
};

// The '#' directives, in the order the dispatcher tests them.
const DirectiveRow kHashDirectives[] = {
    {"#ENABLE", Compile_enable_directive}, {"#LOCAL", Compile_local_directive},
    {"#ERROR", Compile_error_directive},   {"#INCLUDE", Emit_include_directive},
    {"#IF", Emit_if_directive},            {"#ELSE", Emit_else_directive},
    {"#ENDIF", Emit_endif_directive},      {"#DEFINE", Emit_define_directive},
    {"#UNDEFINE", Emit_undefine_directive}, {"#IFDEF", Emit_ifdef_directive},
    {"#IFNDEF", Emit_ifndef_directive},    {"#WHILE", Emit_while_directive},
    {"#ENDW", Emit_endw_directive},
};

}  // namespace

bool Compile_hash_directive(Compiler& c) {
  for (const auto& row : kHashDirectives) {
    if (c.labels.command_word == row.word) {
      row.compile(c);
      return true;
    }
  }
  return false;
}
// ---------------------------------------------------------------------------------
// '@' lines and ASM blocks

// The '@' line: the raw line with its '@' (and whatever stands before it) blanked, so the
// text keeps the source's letter case and indentation. The inline text takes the rest of
// the line.
void Emit_inline_asm_line(Compiler& c) {
  Note_outside_call(c);
  auto& s = c.scan;
  std::string text = s.raw_line_text;
  const std::size_t at = Raw_position(c, s.line_pos - 1);
  if (at < text.size() && text[at] == '@') {
    for (std::size_t i = 0; i <= at; ++i) {
      if (text[i] != '\t') text[i] = ' ';
    }
  }
  text = Without_edge_page_breaks(text);
  Emit_inline_text(c, text, Is_skip_text(text));
  s.line_pos = s.line_length;
}

std::int32_t Line_control_code(const Compiler& c) {
  const auto& s = c.scan;
  if (s.control_char_code != '\f') return s.control_char_code;
  const std::size_t at_text = Inline_asm_statement_at(s.line_text);
  if (at_text == std::string::npos) return s.control_char_code;
  // The statements before the '@' take a form feed before their text only; the inline text
  // is copied with what stands before it blanked, and takes one as an ASM block's line does.
  const std::string& raw = s.raw_line_text;
  const std::size_t first = Text_span(raw).first;
  const std::size_t at = Raw_position(c, static_cast<std::int32_t>(at_text));
  for (std::size_t i = 0; i < at && i < raw.size(); ++i) {
    if (Is_control_char(raw[i]) && !(raw[i] == '\f' && i < first)) return static_cast<unsigned char>(raw[i]);
  }
  std::string text = raw;
  for (std::size_t i = 0; i <= at && i < text.size(); ++i) {
    if (text[i] != '\t') text[i] = ' ';
  }
  return Asm_line_control_code(text);
}

// ASM ... ENDASM (bank tracking reset to 0 at both ends) or ASM- ... ENDASM- (tracking left
// alone): the lines between are copied as the source has them. The block's own first line
// is the current one; line_index is left on the ENDASM line (or the last line).
void Compile_asm_block(Compiler& c) {
  Note_outside_call(c);
  auto& s = c.scan;
  auto& d = c.driver;
  auto& src = c.source;
  const bool remarks = d.source_remarks_enabled == 1;
  // The line that opens the block, for the report of a block that its file ends.
  const std::int32_t open_line = src.current_line_number;
  const std::string open_file = src.current_file_name;
  const std::uint8_t open_file_number = src.current_file_number;
  bool first_line = true;
  bool ended = false;
  bool include_met = false;
  for (;;) {
    // The statement that opened the block: ASM or ASM-, wherever it stands on its line.
    const bool opening = first_line;
    const bool no_reset_open = opening && Char_at(s.line_text, s.line_pos) == '-';
    first_line = false;
    const bool usable = Fetch_source_line(c);
    // The block's own lines are copied as they stand: a control character in them that the
    // assembler cannot read is reported here (the opening line's by its statements already).
    if (!opening && !src.line_is_marker) {
      if (s.control_char_code >= 0) s.control_char_code = Asm_line_control_code(s.raw_line_text);
      Report_control_character_apart(c);
    }
    if (usable) {
      // The marker line at the end of an include file (or before a file included inside
      // the block): the block ends with its file, and the line loop still meets the marker.
      if (!opening && src.line_is_marker) {
        include_met = s.line_text.compare(0, 10, "FILE_REF S") == 0;
        break;
      }
      s.line_pos = 0;
      Read_word(c);
      const std::string word = opening ? (no_reset_open ? "ASM-" : "ASM") : s.token;
      if (word == "ASM") {
        if (remarks) Emit_asm_line(c, "; Start of Inline Code.");
        Reset_ram_bank0(c);
      } else if (word == "ASM-") {
        if (remarks) Emit_asm_line(c, "; Start of Inline Code. No Bank Reset.");
      } else if (word == "ENDASM") {
        Reset_ram_bank0(c);
        if (remarks) Emit_asm_line(c, "; End of Inline Code.");
        ended = true;
      } else if (word == "ENDASM-") {
        if (remarks) Emit_asm_line(c, "; End of Inline Code. No Bank Reset.");
        ended = true;
      } else {
        const std::string text = Without_edge_page_breaks(s.raw_line_text);
        Emit_inline_text(c, text, Is_skip_text(text));
      }
    }
    d.line_index += 1;
    if (ended || d.line_index >= d.line_limit || d.line_index >= d.line_count) break;
  }
  d.line_index -= 1;
  if (ended || d.cancel_requested) {
    s.line_pos = std::min(s.line_pos, s.line_length);
    return;
  }
  // No ENDASM before the end of the file: reported at the ASM line. The report also ends
  // the line last fetched, so that no statement of it runs again.
  src.current_line_number = open_line;
  src.current_file_name = open_file;
  src.current_file_number = open_file_number;
  Report_error(c, ecText, include_met ? "ENDASM missing: an INCLUDE file cannot be merged into an ASM block"
                                      : "ENDASM missing: the ASM block reaches the end of its file");
  s.line_pos = s.line_length;
}

// ---------------------------------------------------------------------------------
// REM, INCLUDE, REMARKS

// The rest of the line is the comment.
void Compile_rem(Compiler& c) { c.scan.line_pos = c.scan.line_length; }

namespace {

// True when the statements of the line from `pos` are a comment at most: empty statements
// between ':', then the line end, a ' or ; comment, or REM (a comment written right behind
// the head word makes the statement a comment, as the head word reader takes it).
bool Only_comment_follows(const std::string& text, std::size_t pos) {
  while (pos < text.size() && (Is_blank_char(text[pos]) || text[pos] == ':')) ++pos;
  if (pos >= text.size() || text[pos] == '\'' || text[pos] == ';') return true;
  std::size_t end = pos;
  while (end < text.size() && (Is_name_char(text[end]) || text[end] == '.' || text[end] == '#')) ++end;
  const char stop = end < text.size() ? text[end] : '\0';
  return text.compare(pos, end - pos, "REM") == 0 || (end > pos && (stop == '\'' || stop == ';'));
}

}  // namespace

// The INCLUDE file was merged into the work file when the source was loaded. The loader
// takes an INCLUDE only where it begins its line; anywhere else (after a label, ':', THEN
// or ELSE) its file was never merged, which is an error. The statement is the quoted
// name, read as the loader read it. The file's lines follow the INCLUDE line, so a
// statement after the name would compile ahead of them: INCLUDE stands alone on its line,
// and only a comment may follow it (also after ':', as in ": REM text").
void Compile_include_statement(Compiler& c) {
  auto& s = c.scan;
  if (c.labels.command_word_pos != 0 || !Is_include_line(c, c.driver.line_index)) {
    Report_error(c, ecText, "INCLUDE must begin its line");
    s.line_pos = s.line_length;
    return;
  }
  if (s.line_pos < s.line_length) ++s.line_pos;   // the character that ended the word
  while (Is_blank_char(Char_at(s.line_text, s.line_pos))) ++s.line_pos;
  const std::size_t close = Char_at(s.line_text, s.line_pos) == '"'
                                ? s.line_text.find('"', static_cast<std::size_t>(s.line_pos) + 1)
                                : std::string::npos;
  s.line_pos = close == std::string::npos ? s.line_length : static_cast<std::int32_t>(close) + 1;
  const std::int32_t after = s.line_pos;
  if (Peek_nonblank_char(c) == ':' && !Only_comment_follows(s.line_text, static_cast<std::size_t>(s.line_pos))) {
    Report_error(c, ecText, "INCLUDE must stand alone on its line");
    s.line_pos = s.line_length;
    return;
  }
  s.line_pos = after;   // the comment, if any, compiles as one
}

// REMARKS [=] word stops copying source lines into the assembly for the rest of the pass;
// REMARKS ON (TRUE, 1) starts it again.
void Compile_remarks(Compiler& c) {
  if (Peek_nonblank_char(c) == '=') ++c.scan.line_pos;
  Read_word(c);
  const std::string& word = c.scan.token;
  c.driver.source_remarks_enabled = word == "ON" || word == "TRUE" || word == "1" ? 1 : 0;
  Check_end_of_command(c);
}
