#include "core/variables.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/device.h"
#include "core/reports.h"
#include "core/symbols.h"

namespace {

constexpr std::size_t kMaxSortedSystemVariables = 256;

// The SYSTEM variables declared before passes 2 and 3, per core.
constexpr const char* kSystemVariables12[] = {"S@ST", "S@ST1", "S@ST2", "S@ST3", "S@STP", "GEN",  "GENH", "PP0", "PP0H",
                                              "PP1",  "PP1H",  "PP2",   "PP2H",  "PP3",   "PP3H", "GPR",  "BPF", "BPFH"};
constexpr const char* kSystemVariables14[] = {
    "GEN", "GENH", "GEN2", "GEN2H", "GEN3", "GEN3H", "GEN4", "GEN4H", "PP0",   "PP0H",   "PP1", "PP1H", "PP2", "PP2H", "PP3",
    "PP3H", "PP4", "PP4H", "PP5",   "PP5H", "PP6",   "PP6H", "PP7",   "PP7H",  "PP7HH", "PP7HHH", "GPR", "BPF", "BPFH", "RPFH"};

// The assembler variables and equates that the library file writes itself (device facts,
// configuration requests, the settings of its routines), besides the SYSTEM variables.
constexpr const char* kLibraryFileNames[] = {
    "CONFIG_REQ", "WATCHDOG_REQ", "XTAL",        "_CORE",       "_MAXMEM",     "_ADC",        "_ADC_RES",
    "_EEPROM",    "_PAGES",       "_BANKS",      "RAM_BANKS",   "RAM_BANK",    "BANK0_START", "BANK0_END",
    "BANK1_START", "BANK1_END",   "BANK2_START", "BANK2_END",   "BANK3_START", "BANK3_END",   "RSIN_PORT",
    "RSIN_PIN",   "RSIN_MODE",    "RSOUT_PORT",  "RSOUT_PIN",   "RSOUT_MODE",  "ADIN_STIME",  "ADIN_TAD",
    "ADIN_RES",   "SDA_PORT",     "SDA_PIN",     "SCL_PORT",    "SCL_PIN",     "SERIAL_BAUD"};
// A 12-bit core's RAM shadows of its TRIS and OPTION registers, and the name TRISIO stands for.
constexpr const char* kShadowNames12[] = {"TRISA", "TRISB", "TRISC", "TRISIO", "OPTION_REG", "PP4"};

bool Is_library_file_name(const Compiler& c, const std::string& name) {
  std::string upper = name;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const auto listed = [&](const auto& names) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return upper == n; });
  };
  if (listed(kLibraryFileNames)) return true;
  if (c.device.core_type == 12) return listed(kSystemVariables12) || listed(kShadowNames12);
  return listed(kSystemVariables14);
}

// Declares `name` as a SYSTEM variable of the current operand type at next_ram_address
// unless it exists; the current operand's address and name may be left at a found entry.
void Declare_system_if_missing(Compiler& c, const std::string& name) {
  std::string lookup = name;
  if (Find_variable(c, 0, lookup) == 1) return;
  c.operand.operand_text = name;
  std::string entry = name;
  Add_symbol(c, 1, entry, skSystem, 0);
  c.symbols.next_ram_address += 1;
}

void Add_raw_list(Compiler& c, std::span<const char* const> names) {
  for (const char* name : names) {
    Add_symbol_raw(c, name, skSystem);
    c.symbols.next_ram_address += 1;
  }
}
void Add_raw_list(Compiler& c, std::initializer_list<const char*> names) {
  Add_raw_list(c, std::span<const char* const>(names.begin(), names.size()));
}

// A 12-bit core's RAM copies of its TRIS and OPTION registers, with PP4 among them. Passes
// 2 and 3 both place them first in bank 0, in this order, so that they keep their addresses.
void Add_12bit_shadows(Compiler& c) {
  Add_raw_list(c, {"TRISB", "PP4"});
  if (c.device.porta_present) Add_raw_list(c, {"TRISA"});
  if (c.device.portc_present) Add_raw_list(c, {"TRISC"});
  Add_raw_list(c, {"OPTION_REG"});
}

// Declares the temporary `name` of the given type with the bytes above its low byte; the
// current operand's type, bit and text are kept.
void Declare_temp(Compiler& c, const std::string& name, std::int32_t type) {
  auto& op = c.operand;
  const std::int32_t saved_type = op.operand_type;
  const std::int32_t saved_bit = op.operand_bit & 0xFF;
  const std::string saved_text = op.operand_text;
  op.operand_type = type;
  Declare_system_if_missing(c, name);
  if (type == stWord) {
    op.operand_type = stByte;
    Declare_system_if_missing(c, name + "H");
  } else if (type == stDword) {
    op.operand_type = stByte;
    Declare_system_if_missing(c, name + "H");
    op.operand_type = stWord;
    Declare_system_if_missing(c, name + "HH");
    op.operand_type = stByte;
    Declare_system_if_missing(c, name + "HHH");
  }
  op.operand_type = saved_type;
  op.operand_bit = saved_bit;
  op.operand_text = saved_text;
}

}  // namespace

void Use_system_variable(Compiler& c, const std::string& name) {
  const Operand saved = c.operand;
  c.operand.operand_type = stByte;
  Declare_system_if_missing(c, name);
  c.operand = saved;
}

std::string Push_temp_variable(Compiler& c, std::int32_t type) {
  auto& sym = c.symbols;
  sym.temp_var_name = "KWX@VAR" + std::to_string(sym.temp_var_counter);
  const std::string name = sym.temp_var_name;
  Declare_temp(c, name, type);
  sym.temp_var_counter += 1;
  return name;
}

std::string Use_held_variable(Compiler& c, const std::string& owner, std::int32_t type) {
  const std::string name = "KWX@" + owner;
  Declare_temp(c, name, type);
  return name;
}

void Pop_temp_variable(Compiler& c) {
  if (c.symbols.temp_var_counter > 0) {
    c.symbols.temp_var_counter -= 1;
    return;
  }
  Report_error(c, ecText, "Compiler internal STACK underflow. Please contact the compiler's maintainers");
}

void Allocate_system_variables_pass2(Compiler& c) {
  auto& sym = c.symbols;
  auto& dev = c.device;
  auto& bank0 = dev.bank_bounds[0];
  c.operand.operand_type = stByte;
  c.operand.operand_bit = 0;
  sym.next_ram_address = bank0[0];
  if (c.directives.hardware_interrupt_declared) {
    // Provisional places at the top of bank 0; pass 3 gives the final ones.
    sym.next_ram_address = bank0[1];
    for (const char* name : {"WSAVE", "SSAVE", "PSAVE", "FSRSAVE"}) {
      Add_symbol_raw(c, name, skContextSave);
      sym.next_ram_address -= 1;
    }
    bank0[1] -= 4;
    c.driver.ram_declared_count += 4;
    sym.next_ram_address = bank0[0];
  }
  if (dev.core_type == 12) {
    Add_12bit_shadows(c);
    Add_raw_list(c, kSystemVariables12);
  } else if (dev.core_type == 14) {
    Add_raw_list(c, kSystemVariables14);
  }
  sym.next_ram_address += 1;
}

void Allocate_system_variables_pass3(Compiler& c) {
  auto& sym = c.symbols;
  auto& dev = c.device;
  const auto& bank0 = dev.bank_bounds[0];
  c.operand.operand_type = stConstant;
  c.operand.operand_bit = 0;
  const std::int32_t saved_next = sym.next_ram_address;
  sym.next_ram_address = c.xtal_mhz;
  Add_symbol_raw(c, "XTAL", skBuiltin);
  if (!sym.entries.empty() && sym.entries.back().name == "XTAL") {
    sym.entries.back().alias = std::to_string(c.xtal_mhz);
  }
  sym.next_ram_address = saved_next;

  c.driver.ram_arranged_count = 0;
  c.operand.operand_type = stByte;
  sym.next_ram_address = bank0[0];
  if (dev.core_type == 12) Add_12bit_shadows(c);
  if (c.directives.hardware_interrupt_declared && dev.core_type != 18) {
    const std::int32_t saved = sym.next_ram_address;
    const std::int32_t top = bank0[1];   // already lowered by 4 before pass 2
    const char* names[] = {"FSRSAVE", "PSAVE", "SSAVE", "WSAVE"};
    for (std::int32_t i = 0; i < 4; ++i) {
      sym.next_ram_address = top + 1 + i;
      Add_symbol_raw(c, names[i], skContextSave);
    }
    sym.next_ram_address = saved;
  }
}

std::int32_t Arrange_variables(Compiler& c) {
  auto& sym = c.symbols;
  auto& dev = c.device;
  auto& d = c.driver;
  const bool core16 = dev.core_type == 18;
  const std::int32_t start = dev.bank_bounds[0][0];   // the access bank's bounds are not known for 16-bit cores
  sym.next_ram_address = start;
  d.ram_arranged_count = 0;
  std::int32_t result = 1;

  const std::vector<TSymbolEntry> old = std::move(sym.entries);
  std::vector<TSymbolEntry> table;
  table.reserve(old.size());
  // Bytes that declarations AT an address and the interrupt's save bytes hold: automatic
  // placement steps over them.
  std::unordered_set<std::int32_t> held;
  for (const auto& e : old) {
    if (e.kind == skAtAddress || e.kind == skContextSave) held.insert(e.address);
  }
  // The 12-bit GOSUB stack S@ST .. S@ST3 is addressed as one block of four bytes.
  auto free_run = [&](std::int32_t length) {
    for (std::int32_t k = 0; k < length; ++k) {
      if (held.count(sym.next_ram_address + k) != 0) return false;
    }
    return true;
  };
  auto place = [&](TSymbolEntry entry) {
    const std::int32_t length = entry.name == "S@ST" ? 4 : 1;
    Skip_bank_gap(c);
    while (!free_run(length)) {
      sym.next_ram_address += 1;
      Skip_bank_gap(c);
    }
    entry.address = sym.next_ram_address;
    d.ram_arranged_count += 1;
    sym.next_ram_address += 1;
    table.push_back(std::move(entry));
  };

  for (const auto& e : old) {
    if (e.kind == skBuiltin) table.push_back(e);
  }
  std::vector<TSymbolEntry> system;
  for (const auto& e : old) {
    if (e.kind == skSystem) system.push_back(e);
  }
  if (dev.core_type != 12) {
    // By name in ascending byte order; the order of equal names is kept.
    std::stable_sort(system.begin(), system.end(),
                     [](const TSymbolEntry& a, const TSymbolEntry& b) { return a.name < b.name; });
    if (system.size() > kMaxSortedSystemVariables) {
      // More than the arranger can sort: their number alone already overflows bank 0.
      d.system_ram_overflow = static_cast<std::int32_t>(system.size());
      result = 0;
    }
  }
  for (auto& e : system) place(std::move(e));
  sym.system_ram_capacity = dev.bank_bounds[0][1] - dev.bank_bounds[0][0] + 1;
  const bool past_bank0 = !table.empty() && table.back().kind == skSystem && table.back().address > dev.bank_bounds[0][1];
  if (d.ram_arranged_count > sym.system_ram_capacity || past_bank0) {
    d.system_ram_overflow = d.ram_arranged_count;
    result = 0;
  }
  for (const auto& e : old) {
    if (e.kind != skVariable && e.kind != skUnlisted) continue;
    place(e);
    if (core16 && e.type == stWord) {
      const auto& last = table.back();
      for (std::size_t n = 0; n + 1 < DeviceData::kBankBoundSlots; ++n) {
        if (dev.bank_bounds[n][1] != 0 && last.address == dev.bank_bounds[n][1]) {
          Report_warning(c, wkNoLine,
                         "WORD Variable '" + last.alias + "' Crossing Bank boundary " + std::to_string(n) + "-" +
                             std::to_string(n + 1));
        }
      }
    }
  }
  for (const auto& e : old) {
    if (e.kind == skAtAddress) {
      table.push_back(e);
      d.ram_arranged_count += 1;
    }
  }
  for (const auto& e : old) {
    if (e.kind == skContextSave) {
      table.push_back(e);
      d.ram_arranged_count += 1;
    }
  }
  for (const auto& e : old) {
    if (e.kind == skConstant || e.kind == skUnlistedConstant || e.kind == skAlias) table.push_back(e);
  }
  // Entries of any other kind keep their place at the end, so none is lost.
  for (const auto& e : old) {
    switch (e.kind) {
      case skBuiltin: case skSystem: case skVariable: case skUnlisted: case skAtAddress:
      case skContextSave: case skConstant: case skUnlistedConstant: case skAlias: break;
      default: table.push_back(e);
    }
  }
  sym.entries = std::move(table);
  sym.next_ram_address = start;
  return result;
}

void Emit_variable_equates(Compiler& c) {
  for (const auto& e : c.symbols.entries) {
    if (e.name.empty()) break;
    const std::string bit_define = "\t#Define " + e.name + " " + e.alias + "," + std::to_string(static_cast<std::int16_t>(e.bit));
    switch (e.kind) {
      case skVariable:
      case skAtAddress:
        if (e.type == stBit) {
          Emit_asm_line(c, bit_define);
        } else {
          Emit_asm_line(c, e.name + " Equ " + std::to_string(e.address));
        }
        break;
      case skAlias:
        Emit_asm_line(c, e.type == stBit ? bit_define : "\t#Define " + e.name + " " + e.alias);
        break;
      case skConstant:
        // Constants hold unsigned 32-bit values (2^31 and above keep their value).
        Emit_asm_line(c, "\t#Define " + e.name + " " + std::to_string(static_cast<std::uint32_t>(e.address)));
        break;
      default: break;
    }
  }
}

bool Refuse_library_file_name(Compiler& c, const std::string& name, const std::string& what) {
  if (!Is_library_file_name(c, name)) return false;
  Report_error(c, ecText, "Name '" + name + "'" + what + " is defined by the library file: choose another name");
  return true;
}

bool Refuse_generated_name(Compiler& c, const std::string& name, const std::string& what) {
  return Refuse_device_include_name(c, name, what) || Refuse_library_file_name(c, name, what);
}
