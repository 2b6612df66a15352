/*
 * Turns a device's text description into the facts and symbols that compilation uses. The DEVICE
 * statement stores only the name; Load_device_header reads the numeric lines by position, and
 * Load_hardware_registers reads the same file again for the sections after them, relying on the
 * port count and bank bounds that the header gave. Both borrow the statement scanner and leave a
 * line's key in command_word, so they overwrite the state of any statement being scanned. The
 * remaining functions answer questions about ports, names and the A/D layout from the loaded data.
 */
#include "core/device.h"

#include <limits>

#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "platform/convert.h"
#include "platform/file_names.h"

namespace {

// Decimal, or hexadecimal after '$', with an optional '-'; anything else is 0.
std::int32_t Device_value(const std::string& text) {
  std::string digits = text;
  bool negative = false;
  if (!digits.empty() && digits[0] == '-') {
    negative = true;
    digits.erase(0, 1);
  }
  std::int64_t value = 0;
  if (!digits.empty() && digits[0] == '$') {
    // A lone '$' gives 0, and the limit of eight digits keeps the 64-bit sum from overflowing. For
    // "$1F" the loop makes 1, then 1 * 16 + 15 = 31. Lower-case digits are refused, which is why
    // lines are upper-cased when fetched.
    if (digits.size() == 1 || digits.size() > 9) return 0;
    for (std::size_t i = 1; i < digits.size(); ++i) {
      char ch = digits[i];
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) return 0;
      value = value * 16 + d;
    }
  } else {
    auto parsed = Parse_int(digits);
    // The sign is already stripped, so a negative result could only come from a second '-', and
    // that counts as malformed.
    if (!parsed || *parsed < 0) return 0;
    value = *parsed;
  }
  if (negative) value = -value;
  // Eight hexadecimal digits can exceed the signed range: "$FFFFFFFF" is 4294967295 here and gives
  // 0, not -1.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

// Loads the device file into loadfile without its blank lines (so that a blank line
// anywhere neither shifts the value lines nor becomes a nameless register) and without
// trailing blanks.
bool Load_device_file(Compiler& c) {
  std::string path = Device_file_path(c);
  // Cleared before the file is tried, so a failed load leaves no lines of an earlier device
  // behind.
  c.lists.loadfile.Clear();
  LineList file;
  if (path.empty() || !file.Load_from_file(path)) return false;
  for (const auto& line : file.Lines()) {
    auto last = line.find_last_not_of(" \t\r\n");
    if (last != std::string::npos) c.lists.loadfile.Append(line.substr(0, last + 1));
  }
  return true;
}

// The address of the register an alias buffer names. On the 12-bit core the direction
// registers are RAM copies (SYSTEM variables declared after the registers, in the order
// TRISB, PP4, TRISA, TRISC from the start of bank 0, which the arrangement keeps), so
// their address is taken from that layout instead of being looked up.
std::uint32_t Port_alias_address(Compiler& c, const std::string& reg) {
  const auto& dev = c.device;
  // Used only when the register file has no such name. With bank 0 starting at 7, TRISB is 7, PP4
  // 8, TRISA 9 and TRISC 10; on a device without PORTA, TRISC moves down to 9.
  if (dev.core_type == 12 && Find_variable(c, 0, reg) == 0) {
    std::int32_t start = dev.bank_bounds[0][0];
    if (reg == "TRISB" || reg == "TRISIO") return static_cast<std::uint32_t>(start);
    if (reg == "TRISA" && dev.porta_present) return static_cast<std::uint32_t>(start + 2);
    if (reg == "TRISC" && dev.portc_present) return static_cast<std::uint32_t>(start + 2 + (dev.porta_present ? 1 : 0));
  }
  return Variable_address(c, reg);
}

}  // namespace

void Compile_device(Compiler& c) {
  // Set before any file is looked for; the two load functions set it back to 0 when the file
  // cannot be read.
  c.driver.device_ready = 1;
  c.driver.device_defaulted = 0;
  if (Peek_nonblank_char(c) == '=') ++c.scan.line_pos;
  Read_word(c);
  c.device.device_name = c.scan.token;
}

std::string Device_file_path(const Compiler& c) {
  const std::string& name = c.device.device_name;
  // The two RF names are file names as they stand; other names get a leading P, so 16F84 becomes
  // P16F84.INF.
  std::string file = (name == "RF509AF" || name == "RF509AG") ? name + ".INF" : "P" + name + ".INF";
  return Find_file_ignoring_case(c.paths.include_folder, file);
}

void Fetch_device_file_line(Compiler& c, std::size_t n) {
  std::string line = Upper_case(c.lists.loadfile.Line(n));
  auto first = line.find_first_not_of(" \t");
  auto last = line.find_last_not_of(" \t\r\n");
  line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
  // The line is handed to the scanner as if it were source text. The scan position is not reset
  // here, so a caller that goes on to read words must set it to 0, as Read_device_file_value does.
  c.scan.line_text = line;
  c.scan.line_original = line;
  c.scan.line_length = static_cast<std::int32_t>(line.size());
}

std::int32_t Read_device_file_value(Compiler& c, std::size_t n) {
  Fetch_device_file_line(c, n);
  c.scan.line_pos = 0;
  Read_word(c);
  // The key outlives the call: Load_hardware_registers takes it as the register's name, and
  // Load_device_header checks it on the optional last line.
  c.labels.command_word = c.scan.token;
  Peek_nonblank_char(c);
  if (c.scan.line_pos < c.scan.line_length) ++c.scan.line_pos;   // the separator
  Read_word(c);
  std::int32_t value = Device_value(c.scan.token);
  // 65535, also written $FFFF, stands for -1 in the file, so no caller ever sees 65535 itself.
  return value == 65535 ? -1 : value;
}

std::int32_t Load_device_header(Compiler& c) {
  if (!Load_device_file(c)) {
    c.driver.device_ready = 0;
    c.lists.loadfile.Clear();
    return 0;
  }
  auto& d = c.device;
  d.core_type = static_cast<std::uint8_t>(Read_device_file_value(c, 0));
  // The order of this array is the order of the lines in the file. Keys are not checked, so
  // swapping two entries would silently load the wrong facts.
  std::int32_t* fields[] = {&d.variable_ram_limit, &d.program_memory_words, &d.pic_pages,
                            &d.actual_banks,       &d.port_count,           &d.onboard_adc,
                            &d.adc_resolution,     &d.eeprom_size};
  std::size_t line = 1;
  for (auto* field : fields) *field = Read_device_file_value(c, line++);
  // Each of the four banks takes two lines, its first and then its last address; with the lines
  // before and after them this makes 22.
  for (std::size_t bank = 0; bank < 4; ++bank) {
    d.bank_bounds[bank][0] = Read_device_file_value(c, line++);
    d.bank_bounds[bank][1] = Read_device_file_value(c, line++);
  }
  d.ram_banks = Read_device_file_value(c, line++);
  d.bootloader_capable = Read_device_file_value(c, line++);
  d.eeprom_data_origin = Read_device_file_value(c, line++);
  d.has_internal_oscillator = Read_device_file_value(c, line++);
  d.device_spare_value = Read_device_file_value(c, line++);
  // The line after them, when it is there, gives the last register address.
  d.last_register = 0;
  if (line < c.lists.loadfile.Count()) {
    const std::int32_t last = Read_device_file_value(c, line);
    // The key is checked because the line in this place may be a section heading instead. A value
    // of 0 or below leaves last_register at 0.
    if (c.labels.command_word == kDeviceLastRegisterKey && last > 0) d.last_register = last;
  }
  c.lists.loadfile.Clear();
  c.device_file = d;   // DECLARE may change the device facts, never beyond these
  return 1;
}

void Load_hardware_registers(Compiler& c) {
  auto& dev = c.device;
  auto& op = c.operand;
  auto& sym = c.symbols;
  if (!Load_device_file(c)) {
    c.driver.device_ready = 0;
    c.lists.loadfile.Clear();
    return;
  }
  const auto& lines = c.lists.loadfile;
  // Without the register heading this ends at the line count, and the register loop below then has
  // nothing to read.
  std::size_t header = 0;
  while (header < lines.Count() && lines.Line(header) != kDeviceRegisterHeader) ++header;

  dev.include_names.clear();
  for (std::size_t n = 0; n < header; ++n) {
    if (lines.Line(n) != kDeviceIncludeNamesHeader) continue;
    // The inner loop advances the same counter up to the register heading, so the outer loop ends
    // with it and just one names section is read.
    for (++n; n < header; ++n) {
      Fetch_device_file_line(c, n);
      if (!c.scan.line_text.empty()) dev.include_names.insert(c.scan.line_text);
    }
  }

  // The symbol table starts afresh here, so the program's own symbols must be declared after this
  // call.
  sym.entries.clear();
  op.operand_type = stByte;
  op.operand_bit = 0;
  // The variable allocator's address is lent to carry each register's address into Add_symbol_raw,
  // and is put back afterwards so that variables still start where they should.
  const std::int32_t saved_next = sym.next_ram_address;
  for (std::size_t n = header + 1; n < lines.Count(); ++n) {
    sym.next_ram_address = Read_device_file_value(c, n);
    Add_symbol_raw(c, c.labels.command_word, skBuiltin);
  }
  sym.next_ram_address = saved_next;
  c.lists.loadfile.Clear();

  switch (dev.port_count) {
    case 0: break;
    case 1:
      dev.portlo_name = "GPIO";
      dev.porthi_name = "GPIO";
      dev.trislo_name = "TRISIO";
      dev.trishi_name = "TRISIO";
      break;
    case 2:
      dev.portlo_name = "PORTB";
      dev.porthi_name = "PORTA";
      dev.trislo_name = "TRISB";
      dev.trishi_name = "TRISA";
      break;
    default:
      dev.portlo_name = "PORTB";
      dev.porthi_name = "PORTC";
      dev.trislo_name = "TRISB";
      dev.trishi_name = "TRISC";
      break;
  }
  const std::pair<const char*, const std::string*> aliases[] = {{"PORTLO", &dev.portlo_name},
                                                                {"PORTHI", &dev.porthi_name},
                                                                {"TRISLO", &dev.trislo_name},
                                                                {"TRISHI", &dev.trishi_name}};
  for (const auto& [alias, reg] : aliases) {
    // Looked up before the operand fields are filled, because Find_variable writes its result into
    // the same operand.
    std::uint32_t address = Port_alias_address(c, *reg);
    op.operand_type = stByte;
    op.operand_bit = 0;
    op.operand_text = std::to_string(address);
    op.fixed_address = static_cast<std::int32_t>(address);
    std::string name = alias;
    Add_symbol(c, 0, name, skBuiltin, 0);
  }
  // XTAL becomes a constant holding the clock in MHz, so xtal_mhz must have its value before this
  // runs.
  op.operand_type = stConstant;
  op.operand_bit = 0;
  op.fixed_address = c.xtal_mhz;
  op.operand_text = std::to_string(c.xtal_mhz);
  std::string xtal = "XTAL";
  Add_symbol(c, 0, xtal, skBuiltin, 0);
  op.operand_type = stByte;
  op.fixed_address = 0;
  for (const char* reserved : {"PIXEL", "LCDREAD", "RSIN", "HRSIN", "PULSIN", "RCIN", "POT", "DIG", "SIN", "COS",
                               "RANDOM", "NCD", "DCD", "ABS", "SQR", "CREAD", "EREAD", "ADIN", "READ"}) {
    std::string name = reserved;
    Add_symbol(c, 0, name, skBuiltin, 0);
  }
}

bool Refuse_device_include_name(Compiler& c, const std::string& name, const std::string& what) {
  // The comparison is exact and the stored names are upper case, so the name must come in upper
  // case too.
  if (c.device.include_names.count(name) == 0) return false;
  Report_error(c, ecText, "Name '" + name + "'" + what + " is defined by the " + c.device.device_name +
                              "'s device include: choose another name");
  return true;
}

std::string Port_refusal_for_device(const Compiler& c, const std::string& port) {
  const std::int32_t count = c.device.port_count;
  if (port != "PORTA" && port != "PORTB" && port != "PORTC" && port != "PORTD" && port != "PORTE" && port != "GPIO") {
    return "Unknown port Definition";
  }
  // A device with 3 ports takes PORTA, PORTB and PORTC but refuses GPIO, PORTD and PORTE. PORTB
  // passes for any count.
  if ((port == "GPIO" && count > 1) || (port == "PORTA" && count < 2) || (port == "PORTC" && count < 3) ||
      (port == "PORTD" && count < 4) || (port == "PORTE" && count < 5)) {
    return "Invalid Port for this device";
  }
  return "";
}

std::int32_t Check_port_for_device(Compiler& c, const std::string& port) {
  const std::string refusal = Port_refusal_for_device(c, port);
  if (refusal.empty()) return 1;
  Report_error(c, ecText, refusal);
  return 0;
}

AdcClockSelect Adc_clock_select(Compiler& c) {
  const bool has_adcon1 = Look_up_variable(c, "ADCON1").has_value();
  const std::optional<Operand> ansel = Look_up_variable(c, "ANSEL");
  const bool ansel_at_145 = ansel && ansel->operand_address == 145;
  const bool has_anselh = Look_up_variable(c, "ANSELH").has_value();
  // The missing ADCON1 decides first, whatever ANSEL or ANSELH say. With ADCON1 present, an ANSEL
  // at another address and no ANSELH gives kAdcon0.
  if (!has_adcon1) return AdcClockSelect::kAnsel;
  return ansel_at_145 || has_anselh ? AdcClockSelect::kAdcon1 : AdcClockSelect::kAdcon0;
}

std::string Tris_name_of_port(Compiler& c, const std::string& port) {
  if (port == "GPIO") return "TRISB";
  static const char* const kPorts[] = {"PORTA", "PORTB", "PORTC", "PORTD", "PORTE", "PORTF", "PORTG"};
  for (const char* p : kPorts) {
    // The port's last letter is carried over, so PORTC gives TRISC.
    if (port == p) return std::string("TRIS") + port.back();
  }
  Report_error(c, ecText, "Unknown PORT");
  return "TRISB";
}
