#include "core/assembler.h"

#include <fstream>

#include "platform/assembler_process.h"
#include "platform/file_names.h"
#include "platform/ui.h"

namespace {

void Show_message(Compiler& c, const std::string& text) {
  if (c.ui) c.ui->Report_line(text);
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

}  // namespace

std::string Listing_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".lst"); }
std::string Error_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".err"); }
std::string Assembler_hex_file_path(const Compiler& c) { return Change_file_ext(c.paths.asm_file_path, ".hex"); }

std::int32_t Run_assembler(Compiler& c) {
  const std::string program = Find_program_on_path(kAssemblerProgram);
  if (program.empty()) {
    Show_message(c, std::string("Unable to Find ") + kAssemblerProgram +
                        "\r\nMake sure gputils is installed and gpasm is on the PATH");
    return 0;
  }
  Delete_file(Error_file_path(c));
  Delete_file(Listing_file_path(c));
  Delete_file(Assembler_hex_file_path(c));
  // -k writes the error file, -i matches symbols without regard to case (generated code
  // calls labels in other letter cases), -w 2 reports errors only, -e OFF keeps macro
  // expansions out of the listing. Never -q: with -k it leaves the error file empty.
  const std::vector<std::string> arguments = {
      program, "-k", "-i", "-w", "2", "-e", "OFF", Extract_file_name(c.paths.asm_file_path)};
  std::string folder = Extract_file_folder(c.paths.asm_file_path);
  ProcessOutcome outcome = Run_program(arguments, folder, kAssemblerTimeLimitSeconds);
  if (!outcome.started) {
    Show_message(c, std::string("Unable to Run ") + program + "\r\nMake sure gputils is installed");
    return 0;
  }
  if (outcome.timed_out) {
    Show_message(c, std::string("The assembler ") + kAssemblerProgram + " did not finish within " +
                        std::to_string(kAssemblerTimeLimitSeconds) + " seconds and was stopped");
    return 0;
  }
  if (outcome.exit_status != 0 || !File_exists(Assembler_hex_file_path(c))) return 0;
  return 1;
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
