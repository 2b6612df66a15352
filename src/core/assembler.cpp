#include "core/assembler.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "core/driver.h"
#include "core/scanner.h"
#include "platform/assembler_process.h"
#include "platform/file_names.h"
#include "platform/line_list.h"
#include "platform/output_files.h"
#include "platform/ui.h"

namespace {

// What the original showed in a message box: on the screen at once, and in the result.
void Show_message(Compiler& c, const std::string& text, const std::string& result_line) {
  if (c.ui) c.ui->Report_line(text);
  c.lists.ErrorMemo.Append("\t" + result_line);
}

int Hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// The hexadecimal number at `pos` (at most 8 digits); -1 when there is none.
std::int64_t Hex_number_at(const std::string& text, std::size_t pos, std::size_t* end = nullptr) {
  std::int64_t value = 0;
  std::size_t i = pos;
  while (i < text.size() && i - pos < 8 && Hex_digit(text[i]) >= 0) {
    value = value * 16 + Hex_digit(text[i]);
    ++i;
  }
  if (end) *end = i;
  return i == pos ? -1 : value;
}

// The decimal number after the first ':' of the line (blanks skipped); -1 when none.
std::int64_t Number_after_colon(const std::string& line) {
  std::size_t pos = line.find(':');
  if (pos == std::string::npos) return -1;
  pos += 1;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::int64_t value = 0;
  std::size_t start = pos;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && value < (1LL << 40)) {
    value = value * 10 + (line[pos] - '0');
    ++pos;
  }
  return pos == start ? -1 : value;
}

// The system's description of a signal ("Segmentation fault").
std::string Signal_name(int signal_number) {
  const char* name = strsignal(signal_number);
  return name ? name : "unknown signal";
}

std::vector<std::string> Assembler_file_paths(const Compiler& c) {
  return {Error_file_path(c), Listing_file_path(c), Assembler_hex_file_path(c), Assembler_cod_file_path(c)};
}

// The files the assembler writes, of this run or an earlier one; never a folder of their
// names. The first that could not be removed, and why; "" when none is left.
std::string Delete_assembler_files(const Compiler& c, std::string* why = nullptr) {
  std::string kept;
  for (const std::string& path : Assembler_file_paths(c)) {
    if (!Remove_unless_folder(path, why) && kept.empty()) kept = path;
  }
  return kept;
}

// The assembler's file that is not a file of its own (a link, or a file with another name
// too), written through after it was removed; "" when there is none.
std::string Linked_assembler_file(const Compiler& c) {
  for (const std::string& path : Assembler_file_paths(c)) {
    std::error_code ec;
    if (Name_exists(path) && !std::filesystem::is_directory(std::filesystem::symlink_status(path, ec)) &&
        !Is_lone_regular_file(path)) {
      return path;
    }
  }
  return "";
}

// Why what the assembler wrote is cut short: it ends a run that reported success only
// when a write of it failed (no room on the disk, a file-size limit).
std::string Incomplete_assembler_output(const Compiler& c) {
  std::string fault = Hex_file_fault(Assembler_hex_file_path(c));
  if (fault.empty()) fault = Listing_fault(Listing_file_path(c));
  return fault;
}

// Two hexadecimal digits at `pos` as a byte; -1 when they are not.
int Hex_byte_at(const std::string& text, std::size_t pos) {
  if (pos + 1 >= text.size()) return -1;
  const int high = Hex_digit(text[pos]);
  const int low = Hex_digit(text[pos + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The type of a whole HEX record (0 data, 1 end ...); -1 when the line is not one.
int Hex_record_type(const std::string& line) {
  constexpr std::size_t kFrameBytes = 5;   // count, address (2), type, checksum
  constexpr int kLastType = 5;
  if (line.empty() || line[0] != ':' || line.size() % 2 != 1) return -1;
  const std::size_t bytes = (line.size() - 1) / 2;
  const int count = Hex_byte_at(line, 1);
  if (bytes < kFrameBytes || count < 0 || static_cast<std::size_t>(count) + kFrameBytes != bytes) return -1;
  unsigned sum = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const int byte = Hex_byte_at(line, 1 + 2 * i);
    if (byte < 0) return -1;
    sum += static_cast<unsigned>(byte);
  }
  const int type = Hex_byte_at(line, 7);
  if ((sum & 0xFF) != 0 || type > kLastType || (type == 1 && count != 0)) return -1;
  return type;
}

// The assembler's own lines (what it wrote on its output) into the result, each behind its
// name, control characters as '?', as many as the error lines a failed compile shows.
void Show_assembler_output(Compiler& c, const std::string& output) {
  constexpr std::size_t kLinesShown = 10;
  constexpr std::size_t kLineLength = 250;
  std::vector<std::string> lines;
  for (std::string line : Split_text_lines(output)) {
    line.resize(std::min(line.size(), kLineLength));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    for (char& ch : line) {
      if (Is_control_char(ch)) ch = '?';
    }
    if (!line.empty()) lines.push_back(line);
  }
  for (std::size_t i = 0; i < lines.size() && i < kLinesShown; ++i) {
    c.lists.ErrorMemo.Append(std::string("\t") + kAssemblerProgram + ": " + lines[i]);
  }
  if (lines.size() > kLinesShown) {
    c.lists.ErrorMemo.Append("\t*** " + std::to_string(lines.size() - kLinesShown) + " more " + kAssemblerProgram +
                             " lines not listed ***");
  }
}

}  // namespace

std::string Listing_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".lst"); }
std::string Error_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".err"); }
std::string Assembler_hex_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".hex"); }
std::string Assembler_cod_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".cod"); }
std::vector<std::string> Compile_output_paths(const Compiler& c) {
  const auto& p = c.paths;
  std::vector<std::string> paths;
  for (const std::string& path : {p.result_file_path, p.asm_file_path, p.library_file_path, p.hex_file_path}) {
    if (!path.empty()) paths.push_back(path);
  }
  if (p.asm_file_path.empty()) return paths;
  for (const std::string& path : {Assembler_hex_file_path(c), Listing_file_path(c), Error_file_path(c),
                                  Assembler_cod_file_path(c)}) {
    paths.push_back(path);
  }
  return paths;
}

std::string Output_lock_path(const Compiler& c) {
  return c.paths.result_file_path.empty() ? std::string() : c.paths.result_file_path + ".lock";
}

std::vector<std::string> Compile_written_paths(const Compiler& c) {
  std::vector<std::string> paths = Compile_output_paths(c);
  if (!c.paths.result_file_path.empty()) paths.push_back(Output_lock_path(c));
  return paths;
}

std::string Hex_file_fault(const std::string& path) {
  const std::string name = Extract_file_name(path);
  LineList hex;
  if (!hex.Load_from_file(path)) return name + " cannot be read";
  bool ended = false;
  for (std::size_t i = 0; i < hex.Count(); ++i) {
    const std::string& line = hex.Line(i);
    if (ended && line.empty()) continue;
    const int type = ended ? -1 : Hex_record_type(line);
    if (type < 0) return name + " line " + std::to_string(i + 1) + " is not a whole HEX record";
    ended = type == 1;
  }
  return ended ? "" : name + " ends without its end record";
}

std::string Listing_fault(const std::string& path) {
  bool used = false;
  bool words_free = false;
  std::string line;
  const bool read = Read_text_lines(path, [&](std::string_view text, bool ends) {
    line += text;
    if (!ends) return true;
    const std::string upper = Upper_case(std::exchange(line, {}));
    if (upper.find("MEMORY WORDS USED") != std::string::npos) used = true;
    if (used && upper.find("MEMORY WORDS FREE") != std::string::npos) words_free = true;
    return true;
  });
  if (read && used && words_free) return "";
  return "the listing " + Extract_file_name(path) + " ends before its memory summary";
}

std::string Assembler_source_argument(const Compiler& c) { return "./" + Extract_file_name(c.paths.asm_file_path); }

std::int32_t Run_assembler(Compiler& c) {
  // Whatever happens next, no file of an earlier run is read as this run's, and none is
  // written through.
  std::string why;
  const std::string stale = Delete_assembler_files(c, &why);
  if (!stale.empty()) {
    const std::string text = "The file " + stale + " cannot be removed (" + why + "); the assembler was not run";
    Show_message(c, text, text + ".");
    return 0;
  }
  const std::string program = Find_program_on_path(kAssemblerProgram);
  if (program.empty()) {
    Show_message(c,
                 std::string("Unable to Find ") + kAssemblerProgram +
                     "\r\nMake sure gputils is installed and gpasm is on the PATH",
                 std::string("Unable to Find ") + kAssemblerProgram +
                     ": the assembler was not found. Make sure gputils is installed and gpasm is on the PATH.");
    return 0;
  }
  // -k writes the error file, -i matches symbols without regard to case (generated code
  // calls labels in other letter cases), -w 2 reports errors only, -e OFF keeps macro
  // expansions out of the listing. Never -q: with -k it leaves the error file empty.
  const std::vector<std::string> arguments = {program, "-k", "-i", "-w", "2", "-e", "OFF",
                                              Assembler_source_argument(c)};
  std::string folder = Extract_file_folder(c.paths.asm_file_path);
  ProcessOutcome outcome = Run_program(arguments, folder, kAssemblerTimeLimitSeconds);
  if (outcome.stopped) {
    // The compiler was stopped: whatever the assembler had written is cut short.
    Delete_assembler_files(c);
    Cancel_compile(c);
    return 0;
  }
  if (!outcome.started) {
    Show_message(c, std::string("Unable to Run ") + program + "\r\nMake sure gputils is installed",
                 std::string("Unable to Run ") + program + ". Make sure gputils is installed.");
    return 0;
  }
  if (outcome.timed_out) {
    const std::string text = std::string("The assembler ") + kAssemblerProgram + " did not finish within " +
                             std::to_string(kAssemblerTimeLimitSeconds) + " seconds and was stopped";
    Show_message(c, text, text + ".");
    return 0;
  }
  if (outcome.signal_number != 0) {
    // Its own files, if any, are cut short: this line says what happened.
    const std::string text = std::string("The assembler ") + kAssemblerProgram + " crashed (signal " +
                             std::to_string(outcome.signal_number) + ", " + Signal_name(outcome.signal_number) +
                             ") while assembling " + Extract_file_name(c.paths.asm_file_path) +
                             "; no HEX file was created";
    Show_message(c, text, text + ".");
    return 0;
  }
  if (outcome.exit_status != 0 || !File_exists(Assembler_hex_file_path(c))) {
    // No error line says why (an output it could not write): its own words do.
    if (Count_assembler_errors(c) != 2) Show_assembler_output(c, outcome.output);
    c.lists.loadfile.Clear();
    return 0;
  }
  // Files the assembler left that are not this compile's own whole output fail it.
  std::string text;
  if (const std::string linked = Linked_assembler_file(c); !linked.empty()) {
    text = "The assembler's file " + linked + " is a link or has another name, not a file of this compile's own; it is not used";
  } else if (const std::string incomplete = Incomplete_assembler_output(c); !incomplete.empty()) {
    text = "The assembler's output is incomplete (" + incomplete +
           "): the disk may be full, or a file-size limit reached. No HEX file was kept";
  }
  if (text.empty()) return 1;
  Show_message(c, text, text + ".");
  return 0;
}

std::int32_t Count_assembler_errors(Compiler& c) {
  c.lists.loadfile.Clear();
  const std::string path = Error_file_path(c);
  if (!File_exists(path)) return 1;
  c.lists.loadfile.Load_from_file(path);
  bool found = false;
  for (const auto& line : c.lists.loadfile.Lines()) {
    if (line.size() >= 2 && line[0] == 'E' && line[1] == 'r') found = true;
  }
  return found ? 2 : 0;
}

std::int32_t Read_listing_words_used(Compiler& c) {
  const std::string path = Listing_file_path(c);
  std::ifstream in(path, std::ios::binary);
  if (!File_exists(path) || !in) {
    c.driver.words_used = 0;
    return 0;
  }
  // Every line is read, however long: macro-heavy listings have long lines before the
  // summary at the end.
  std::string line;
  while (std::getline(in, line)) {
    if (Upper_case(line).find("MEMORY WORDS USED") == std::string::npos) continue;
    std::int64_t words = Number_after_colon(line);
    if (words >= 0 && words <= INT32_MAX) c.driver.words_used = static_cast<std::int32_t>(words);
  }
  return 1;
}

bool Read_words_used(Compiler& c) {
  Read_listing_words_used(c);
  return true;
}

std::int64_t UsedWords::Count(std::uint32_t first, std::uint32_t last) const {
  std::int64_t count = 0;
  for (const auto& [a, b] : runs) {
    const std::uint32_t from = std::max(a, first);
    const std::uint32_t to = std::min(b, last);
    if (from <= to) count += static_cast<std::int64_t>(to) - from + 1;
  }
  return count;
}

// The map at the listing's end: rows "0040 : XXXX---- ---------------- ...", 64 words a row,
// 'X' for a used word.
UsedWords Read_listing_memory_map(const Compiler& c) {
  UsedWords used;
  std::ifstream in(Listing_file_path(c), std::ios::binary);
  if (!in) return used;
  std::string line;
  bool in_map = false;
  while (std::getline(in, line)) {
    if (!in_map) {
      in_map = line.find("MEMORY USAGE MAP") != std::string::npos;
      used.found = used.found || in_map;
      continue;
    }
    std::size_t pos = 0;
    const std::int64_t row = Hex_number_at(line, 0, &pos);
    if (row < 0 || line.compare(pos, 3, " : ") != 0) continue;
    auto address = static_cast<std::uint32_t>(row);
    for (std::size_t i = pos + 3; i < line.size(); ++i) {
      const char ch = line[i];
      if (ch != 'X' && ch != '-') continue;
      if (ch == 'X') {
        if (!used.runs.empty() && used.runs.back().second + 1 == address) {
          used.runs.back().second = address;
        } else {
          used.runs.emplace_back(address, address);
        }
      }
      ++address;
    }
  }
  return used;
}

std::vector<std::uint32_t> Read_overwritten_addresses(const Compiler& c) {
  std::set<std::uint32_t> addresses;
  std::ifstream in(Error_file_path(c), std::ios::binary);
  if (!in) return {};
  static const std::string kOverwrite = "Overwriting previous address contents";
  std::string line;
  while (std::getline(in, line)) {
    std::size_t pos = line.find(kOverwrite);
    if (pos == std::string::npos) continue;
    pos = line.find("0x", pos + kOverwrite.size());
    if (pos == std::string::npos) continue;
    const std::int64_t address = Hex_number_at(line, pos + 2);
    if (address >= 0) addresses.insert(static_cast<std::uint32_t>(address));
  }
  return {addresses.begin(), addresses.end()};
}
