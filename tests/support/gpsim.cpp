/*
 * Runs a HEX file in gpsim through a generated command script and picks the answers out of its
 * console text. Script writes the breakpoints, the run and then the read commands between echoed
 * marks; Parse_answers walks the output between those marks and fills a SimResult. The two rely on
 * the same order of requests, so a change to the commands in one needs a matching change in the
 * other. Simulate ties them together and sets ok only when no error text was left.
 */
#include "support/gpsim.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "support/paths.h"
#include "support/process.h"

namespace {

constexpr const char* kResultMark = "==RESULT==";
constexpr const char* kEepromMark = "==EEPROM==";
constexpr const char* kEndMark = "==END==";

std::string Hex(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", value);
  return text;
}

std::string Script(const SimRequest& r, const std::string& hex_path) {
  std::string s;
  s += "load " + r.processor + " " + hex_path + "\n";
  // A stop address of 18 becomes "break e 0x12". With a negative one, the cycle break below is
  // what ends the run.
  if (r.stop_address >= 0) s += "break e " + Hex(r.stop_address) + "\n";
  s += "break c " + std::to_string(r.max_cycles) + "\n";
  // Extra commands follow the load, so the processor exists for them, and precede the run, so logs
  // and stimuli are in place when the program starts.
  for (const auto& command : r.commands) s += command + "\n";
  s += "run\n";
  s += std::string("echo ") + kResultMark + "\n";
  s += "cycles\n";
  for (int address : r.ram) s += "reg(" + Hex(address) + ")\n";
  for (const auto& name : r.registers) s += name + "\n";
  if (r.read_w) s += "W\n";
  if (r.dump_eeprom) s += std::string("echo ") + kEepromMark + "\ndump e\n";
  s += std::string("echo ") + kEndMark + "\n";
  s += "quit\n";
  return s;
}

void Parse_answers(const std::string& text, const SimRequest& r, SimResult& result) {
  // Matches a whole line such as "1234 = 0x4d2" and takes the decimal number.
  static const std::regex kCycles(R"(^\s*(\d+) = 0x[0-9A-Fa-f]+\s*$)");
  // Only the digits after "] = $" are taken. The address in the answer is not compared, so RAM
  // values belong to their requests by order alone.
  static const std::regex kRegister(R"(\] = \$([0-9A-Fa-f]+))");
  static const std::regex kNamed(R"(^(\w+) = 0x([0-9A-Fa-f]+)\s*$)");
  // Four hex digits, a colon and up to sixteen two-digit bytes; the group holds just the bytes,
  // without the row address.
  static const std::regex kEepromRow(R"(^[0-9a-fA-F]{4}:((?:\s+[0-9a-fA-F]{2}){1,16}))");
  std::istringstream in(text);
  std::string line;
  bool in_result = false;
  bool in_eeprom = false;
  bool ended = false;
  while (std::getline(in, line)) {
    if (line.find(kResultMark) != std::string::npos) {
      in_result = true;
      continue;
    }
    // Console text before the result mark, such as the answers to load or to extra commands, must
    // not be taken for a requested value.
    if (!in_result) continue;
    if (line.find(kEndMark) != std::string::npos) {
      ended = true;
      break;
    }
    if (line.find(kEepromMark) != std::string::npos) {
      in_eeprom = true;
      continue;
    }
    std::smatch m;
    // The dump is the last request, so after its mark no line is tried as a register answer.
    if (in_eeprom) {
      if (std::regex_search(line, m, kEepromRow)) {
        std::istringstream bytes(m[1].str());
        std::string b;
        while (bytes >> b) result.eeprom.push_back(std::stoi(b, nullptr, 16));
      }
    } else if (result.cycles < 0 && std::regex_match(line, m, kCycles)) {
      // Only the first match counts, since "cycles" is the first command after the mark.
      result.cycles = std::stol(m[1].str());
    } else if (std::regex_search(line, m, kRegister)) {
      result.ram.push_back(std::stoi(m[1].str(), nullptr, 16));
    } else if (std::regex_match(line, m, kNamed)) {
      const std::string name = m[1].str();
      const int value = std::stoi(m[2].str(), nullptr, 16);
      // Named answers are accepted only in the order asked and with the same letter case. The size
      // check keeps the index in range once all have arrived. A "W" listed among the registers
      // takes its answer here, ahead of the read_w branch.
      if (result.registers.size() < r.registers.size() && name == r.registers[result.registers.size()]) {
        result.registers.push_back(value);
      } else if (r.read_w && name == "W") {
        result.w = value;
      }
    }
  }
  // The first failure that holds is the one reported. The missing end mark comes first, because a
  // script that broke off would make the later counts short as well.
  if (!ended) {
    result.error = "gpsim did not finish the script";
  } else if (result.cycles < 0) {
    result.error = "no cycle count in gpsim's answer";
  } else if (result.ram.size() != r.ram.size()) {
    result.error = "gpsim answered " + std::to_string(result.ram.size()) + " of " +
                   std::to_string(r.ram.size()) + " register reads";
  } else if (result.registers.size() != r.registers.size()) {
    result.error = "gpsim answered " + std::to_string(result.registers.size()) + " of " +
                   std::to_string(r.registers.size()) + " named register reads";
  } else if (r.read_w && result.w < 0) {
    result.error = "gpsim gave no W";
  } else if (r.dump_eeprom && result.eeprom.empty()) {
    result.error = "gpsim gave no EEPROM dump";
  }
}

}  // namespace

SimResult Simulate(const SimRequest& request) {
  SimResult result;
  // gpsim runs in a temporary folder of its own, where a relative path would no longer lead to the
  // file.
  std::string hex_path = std::filesystem::absolute(request.hex_path).string();
  if (!std::filesystem::exists(hex_path)) {
    result.error = "no HEX file " + hex_path;
    return result;
  }
  const std::string script = Script(request, hex_path);
  // gpsim's parser hangs on '@'.
  if (script.find('@') != std::string::npos) {
    // The whole script was searched, so an '@' in the HEX path is refused too.
    result.error = "a gpsim command contains '@'";
    return result;
  }
  std::string dir = Make_temp_dir("gpsim");
  std::string script_path = dir + "/run.stc";
  Write_file(script_path, script);
  // The script ends with quit; stdin holds another quit in case the script stops early.
  ProcessResult run = Run_process({"gpsim", "-i", "-c", script_path}, dir, "quit\n", request.timeout_ms);
  result.output = run.output;
  // Removed before the checks below, so their early returns leave no folder behind; the console
  // text is already in the result.
  std::filesystem::remove_all(dir);
  if (!run.started) {
    result.error = "gpsim could not be started";
    return result;
  }
  // In both cases the text may break off anywhere, so it is kept for diagnostics but not parsed.
  if (run.timed_out || run.output_capped) {
    result.error = run.timed_out ? "gpsim timed out" : "gpsim wrote too much";
    return result;
  }
  // Without a stop address this stays false, whatever the console says.
  result.stopped_at_address = request.stop_address >= 0 && run.output.find("Hit a Breakpoint!") != std::string::npos;
  Parse_answers(run.output, request, result);
  result.ok = result.error.empty();
  return result;
}

SimResult Run_and_read_ram(const std::string& processor, const std::string& hex_path, long stop_address,
                           const std::vector<int>& addresses, long max_cycles) {
  SimRequest request;
  request.processor = processor;
  request.hex_path = hex_path;
  request.stop_address = stop_address;
  request.ram = addresses;
  request.max_cycles = max_cycles;
  return Simulate(request);
}
