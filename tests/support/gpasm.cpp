/*
 * Assembles code with gpasm in a child process and turns the files it leaves into an
 * AssembleResult. Wrap_fragment makes a whole program of loose lines, Assemble writes a program to
 * disk, and Assemble_file runs the tool and collects console text, error lines, listing and HEX
 * path. Symbol and Words_used search the stored listing text, so they need no files but depend on
 * the listing's layout.
 */
#include "support/gpasm.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "support/paths.h"
#include "support/process.h"

namespace {

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The path with the extension replaced; gpasm writes its outputs in lower case.
std::string Output_path(const std::string& asm_path, const std::string& extension) {
  return std::filesystem::path(asm_path).replace_extension(extension).string();
}

}  // namespace

long AssembleResult::Symbol(const std::string& name) const {
  // Symbol table lines: the name, blanks, eight hex digits.
  const std::string wanted = Lower(name);
  std::istringstream in(listing);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Source lines come before this heading and could hold the same name followed by a hex word,
    // so matching starts only here.
    if (line.rfind("SYMBOL TABLE", 0) == 0) in_table = true;
    if (!in_table) continue;
    std::istringstream fields(line);
    std::string symbol;
    std::string value;
    if (!(fields >> symbol >> value)) continue;
    if (Lower(symbol) != wanted || value.size() != 8) continue;
    // The value is checked in full before the conversion, since stol throws on text that does not
    // start with a number. "00000012" gives 18.
    if (!std::all_of(value.begin(), value.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); })) {
      continue;
    }
    return std::stol(value, nullptr, 16);
  }
  return -1;
}

long AssembleResult::Words_used() const {
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    // Upper keeps the length of the text, so a position found in the upper-case copy is also valid
    // in the line itself.
    auto at = Upper(line).find("MEMORY WORDS USED");
    if (at == std::string::npos) continue;
    auto colon = line.find(':', at);
    if (colon == std::string::npos) return -1;
    return std::strtol(line.c_str() + colon + 1, nullptr, 10);
  }
  return -1;
}

std::string AssembleResult::Diagnostics() const {
  std::string text;
  for (const auto& e : errors) text += e + "\n";
  return text + output;
}

AssembleResult Assemble_file(const std::string& asm_path) {
  AssembleResult result;
  // gpasm runs in the file's own folder and gets only the file name; a bare relative name would
  // have an empty parent path. It also keeps hex_path usable from another working folder.
  std::filesystem::path path = std::filesystem::absolute(asm_path);
  result.asm_path = path.string();
  const std::string hex = Output_path(result.asm_path, ".hex");
  const std::string err = Output_path(result.asm_path, ".err");
  const std::string lst = Output_path(result.asm_path, ".lst");
  // Outputs of an earlier run go first, or a failed run could report an old HEX file or listing as
  // its own.
  for (const auto& old : {hex, err, lst}) std::filesystem::remove(old);

  // Never -q: with -k it leaves the error file empty.
  ProcessResult run = Run_process({"gpasm", "-k", "-i", "-w", "2", "-e", "OFF", path.filename().string()},
                                  path.parent_path().string(), "", kHangGuardMs);
  result.output = run.output;
  if (!run.started) result.output += "\n(gpasm could not be started)";
  if (run.timed_out) result.output += "\n(gpasm timed out)";

  std::istringstream errors(Read_file(err));
  std::string line;
  while (std::getline(errors, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only lines that begin with "Er" are kept, so other messages in the error file do not affect
    // ok.
    if (line.rfind("Er", 0) == 0) result.errors.push_back(line);
  }
  result.listing = Read_file(lst);
  if (std::filesystem::exists(hex)) result.hex_path = hex;
  // Exit status, HEX file and error list must all agree before the result counts as good.
  result.ok = run.exit_status == 0 && !result.hex_path.empty() && result.errors.empty();
  return result;
}

AssembleResult Assemble(const std::string& asm_text, const std::string& folder) {
  std::string dir = folder.empty() ? Make_temp_dir("gpasm") : folder;
  // The name is fixed, so a second call with the same folder replaces the first program and its
  // outputs.
  std::string path = dir + "/prog.asm";
  Write_file(path, asm_text);
  return Assemble_file(path);
}

std::string Wrap_fragment(const std::string& processor, const std::vector<std::string>& lines,
                          const std::vector<std::string>& declarations) {
  std::string text;
  // Directives are passed with a leading tab because gpasm takes text in the first column for a
  // label; the end label therefore starts there.
  auto add = [&text](const std::string& line) { text += line + "\r\n"; };
  add("\tLIST P = " + processor + ", r = DEC");
  add("\t#include \"p" + Lower(processor) + ".inc\"");
  add("ram_bank = 0");
  for (const auto& line : declarations) add(line);
  add("\torg 0");
  for (const auto& line : lines) add(line);
  // Execution that runs off the end of the fragment arrives here. Symbol(kFragmentEndLabel) gives
  // the address to stop a simulation at; it has to be passed as a number, since Simulate refuses a
  // script with '@'.
  add(kFragmentEndLabel);
  add("\tgoto $");
  add("\tEND");
  return text;
}

AssembleResult Assemble_fragment(const std::string& processor, const std::vector<std::string>& lines,
                                 const std::vector<std::string>& declarations) {
  return Assemble(Wrap_fragment(processor, lines, declarations));
}
