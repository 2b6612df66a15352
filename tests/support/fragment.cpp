/*
 * Builds a Compiler state directly, so that tests can emit code fragments without compiling a
 * program. The constructors either load a device header or set up a bare core, and both end in
 * pass 4. Tests then add variables, and collect the emitted text with Take_lines and the matching
 * declarations with Equates.
 */
#include "support/fragment.h"

#include <cctype>
#include <stdexcept>

#include "core/device.h"
#include "support/paths.h"

namespace {

void Add_entry(Compiler& c, const std::string& name, std::int32_t address, std::int32_t type, std::uint8_t kind) {
  TSymbolEntry entry;
  entry.name = name;
  entry.alias = name;
  entry.address = address;
  entry.type = static_cast<std::uint8_t>(type);
  entry.kind = kind;
  c.symbols.entries.push_back(entry);
}

// One port means port B alone; the second adds port A and the third port C.
void Set_port_flags(DeviceData& d) {
  d.porta_present = d.port_count >= 2;
  d.portb_present = d.port_count >= 1;
  d.portc_present = d.port_count >= 3;
}

}  // namespace

FragmentBench::FragmentBench(const std::string& device) {
  c.paths.include_folder = Source_dir() + "/dx_inc/";
  c.device.device_name = device;
  // Any result but 1 is a failure, and throwing keeps a test from going on with a device that was
  // not loaded.
  if (Load_device_header(c) != 1) throw std::runtime_error("no device file for " + device);
  Load_hardware_registers(c);
  Set_port_flags(c.device);
  c.driver.pass_number = 4;
}

FragmentBench::FragmentBench(std::uint8_t core, std::int32_t actual_banks, std::int32_t pic_pages) {
  c.device.core_type = core;
  c.device.actual_banks = actual_banks;
  c.device.pic_pages = pic_pages;
  // Each page has 512 words, so 2 pages give 1024; a page count of 0 or less still gets 512.
  c.device.program_memory_words = 512 * (pic_pages > 0 ? pic_pages : 1);
  for (auto [name, address] : {std::pair<const char*, int>{"INDF", 0}, {"PCL", 2}, {"STATUS", 3}, {"FSR", 4},
                               {"PCLATH", 10}, {"INTCON", 11}}) {
    Add_entry(c, name, address, stByte, skBuiltin);
  }
  c.driver.pass_number = 4;
}

void FragmentBench::Variable(const std::string& name, std::int32_t address, std::int32_t type) {
  // Lookups store and find one-letter names as "_X"; such an entry would never be found.
  if (name.size() < 2 || name[1] == '#') throw std::invalid_argument("use a longer name than " + name);
  bool moved = false;
  // An existing entry is changed in place, its kind included: a builtin such as STATUS becomes a
  // variable and from then on appears in Equates. Names are compared with letter case here.
  for (auto& entry : c.symbols.entries) {
    if (entry.name != name) continue;
    entry.address = address;
    entry.type = static_cast<std::uint8_t>(type);
    entry.kind = skVariable;
    moved = true;
  }
  if (!moved) Add_entry(c, name, address, type, skVariable);
}

std::vector<std::string> FragmentBench::Take_lines() {
  std::vector<std::string> lines = c.lists.asmlist.Lines();
  c.lists.asmlist.Clear();
  return lines;
}

std::vector<std::string> FragmentBench::Equates() const {
  std::vector<std::string> lines;
  for (const auto& entry : c.symbols.entries) {
    if (entry.kind == skVariable || entry.kind == skSystem) {
      lines.push_back(entry.name + " equ " + std::to_string(entry.address));
    }
  }
  return lines;
}

std::string FragmentBench::Gpsim_processor() const {
  std::string name = "p" + c.device.device_name;
  // The cast is needed because tolower is undefined for negative char values. "16F877A" gives
  // "p16f877a".
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}
