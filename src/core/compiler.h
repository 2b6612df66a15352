// The state of one compile. A fresh Compiler is a fresh compile, so a process (a test)
// can run many compiles one after another.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/line_list.h"

class Ui;

// The compile driver's state: passes, line loop, error counting and the per-line flags
// that the reports read.
struct DriverState {
  std::int32_t pass_number = 0;
  std::int32_t line_index = 0;
  std::int32_t line_limit = 0;
  std::int32_t error_count = 0;
  std::uint8_t line_error_reported = 0;
  std::uint8_t warnings_issued = 0;
  std::uint8_t source_remarks_enabled = 1;
  std::uint8_t line_remark_pending = 0;
  std::uint8_t cancel_requested = 0;
};

// Paths derived from the command line.
struct PathState {
  std::string source_argument;
  std::string source_file_path;
  std::string program_folder;    // with its trailing separator
  std::string include_folder;    // program_folder + "dx_inc/"
  std::string defaults_folder;   // include_folder + "DEFAULTS/"
  std::string result_file_path;
  std::string asm_file_path;
  std::string hex_file_path;
  std::string library_file_path;
};

// The four line lists of the original main window.
struct LineLists {
  LineList loadfile;
  LineList workfile;
  LineList asmlist;
  LineList ErrorMemo;
};

// Source loading and the current line's origin.
struct SourceState {
  static constexpr std::size_t kMaxSourceFiles = 20;   // entry 0 unused: 19 include files
  static constexpr std::size_t kMaxIncludePath = 99;
  std::uint8_t source_file_count = 0;
  std::vector<std::string> source_file_names = std::vector<std::string>(kMaxSourceFiles);
  std::string load_error_text;
  std::uint8_t current_file_number = 0;
  std::string current_file_name;
  std::int32_t current_line_number = 0;
};

// The current line and the scan position. Reading at or past the end of a line yields NUL.
struct Scanner {
  static constexpr std::int32_t kMaxLineLength = 250;
  static constexpr std::size_t kMaxTokenLength = 249;
  std::string line_text;       // upper case
  std::string line_original;   // original case, same positions
  std::string raw_line_text;   // leading blanks removed, trailing kept, not cut
  std::int32_t line_length = 0;
  std::int32_t line_pos = 0;
  std::string token;
  std::uint16_t separator_count = 0;
  std::int32_t token_class = -1;   // class of the word last looked up
};

// Statement heads and labels.
struct Labels {
  static constexpr std::size_t kMaxLabels = 1000;
  static constexpr std::size_t kMaxLabelLength = 32;
  static constexpr std::size_t kMaxDuplicateLines = 200;
  std::vector<std::string> label_table;   // upper case, filled in pass 1
  std::vector<std::int32_t> duplicate_label_lines;
  std::int32_t duplicate_label_count = 0;
  std::string command_word;
  std::uint8_t line_has_label = 0;
  std::uint8_t no_statement_flag = 0;
  std::string quoted_char_text;
  std::string mnemonic_operand_text;
  std::string interrupt_label;
};

struct Compiler {
  DriverState driver;
  PathState paths;
  LineLists lists;
  SourceState source;
  Scanner scan;
  Labels labels;
  Ui* ui = nullptr;   // not owned; may be null (no windows)
};

// The character of `text` at `pos`, or NUL outside it.
inline char Char_at(const std::string& text, std::int32_t pos) {
  return pos >= 0 && static_cast<std::size_t>(pos) < text.size() ? text[static_cast<std::size_t>(pos)]
                                                                   : '\0';
}
