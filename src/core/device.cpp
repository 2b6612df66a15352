#include "core/device.h"

#include <limits>

#include "core/scanner.h"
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
    if (digits.size() == 1 || digits.size() > 9) return 0;
    for (std::size_t i = 1; i < digits.size(); ++i) {
      char ch = digits[i];
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) return 0;
      value = value * 16 + d;
    }
  } else {
    auto parsed = Parse_int(digits);
    if (!parsed || *parsed < 0) return 0;
    value = *parsed;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

void Compile_device(Compiler& c) {
  c.driver.device_ready = 1;
  c.driver.device_defaulted = 0;
  if (Peek_nonblank_char(c) == '=') ++c.scan.line_pos;
  Read_word(c);
  c.device.device_name = c.scan.token;
}

std::string Device_file_path(const Compiler& c) {
  const std::string& name = c.device.device_name;
  std::string file = (name == "RF509AF" || name == "RF509AG") ? name + ".INF" : "P" + name + ".INF";
  return Find_file_ignoring_case(c.paths.include_folder, file);
}

void Fetch_device_file_line(Compiler& c, std::size_t n) {
  std::string line = Upper_case(c.lists.loadfile.Line(n));
  auto first = line.find_first_not_of(" \t");
  auto last = line.find_last_not_of(" \t\r\n");
  line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
  c.scan.line_text = line;
  c.scan.line_original = line;
  c.scan.line_length = static_cast<std::int32_t>(line.size());
}

std::int32_t Read_device_file_value(Compiler& c, std::size_t n) {
  Fetch_device_file_line(c, n);
  c.scan.line_pos = 0;
  Read_word(c);
  c.labels.command_word = c.scan.token;
  Peek_nonblank_char(c);
  if (c.scan.line_pos < c.scan.line_length) ++c.scan.line_pos;   // the separator
  Read_word(c);
  std::int32_t value = Device_value(c.scan.token);
  return value == 65535 ? -1 : value;
}

std::int32_t Load_device_header(Compiler& c) {
  std::string path = Device_file_path(c);
  c.lists.loadfile.Clear();
  if (path.empty() || !c.lists.loadfile.Load_from_file(path)) {
    c.driver.device_ready = 0;
    c.lists.loadfile.Clear();
    return 0;
  }
  auto& d = c.device;
  d.core_type = static_cast<std::uint8_t>(Read_device_file_value(c, 0));
  std::int32_t* fields[] = {&d.variable_ram_limit, &d.program_memory_words, &d.pic_pages,
                            &d.actual_banks,       &d.port_count,           &d.onboard_adc,
                            &d.adc_resolution,     &d.eeprom_size};
  std::size_t line = 1;
  for (auto* field : fields) *field = Read_device_file_value(c, line++);
  for (std::size_t bank = 0; bank < 4; ++bank) {
    d.bank_bounds[bank][0] = Read_device_file_value(c, line++);
    d.bank_bounds[bank][1] = Read_device_file_value(c, line++);
  }
  d.ram_banks = Read_device_file_value(c, line++);
  d.bootloader_capable = Read_device_file_value(c, line++);
  d.eeprom_data_origin = Read_device_file_value(c, line++);
  d.has_internal_oscillator = Read_device_file_value(c, line++);
  d.device_spare_value = Read_device_file_value(c, line++);
  c.lists.loadfile.Clear();
  return 1;
}
