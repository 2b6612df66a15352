// DECLARE, the setting words written as statements, SET_DEFAULTS and the defaults files.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string_view>

#include "core/declarations.h"
#include "core/device.h"
#include "core/operands.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "expressions/expressions.h"
#include "expressions/reader.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"

namespace {

bool Is_12bit(const Compiler& c) { return c.device.core_type == 12; }

// Nothing but blanks or a comment is left of the statement.
bool At_statement_end(Compiler& c) {
  char ch = Peek_nonblank_char(c);
  return ch == ' ' || Is_statement_end_char(ch);
}

bool Is_port_name(const std::string& name) {
  return name == "GPIO" || (name.size() == 5 && name.compare(0, 4, "PORT") == 0 && name[4] >= 'A' && name[4] <= 'H');
}

// ---- Value readers: each reports what it refuses and then returns false -------------

// A constant expression; the scan position ends on the character after it. `written`, when
// given, receives the expression as the source wrote it.
bool Read_constant(Compiler& c, std::int64_t& value, std::string* written = nullptr) {
  const std::int32_t start = c.scan.line_pos;
  value = Evaluate_constant_expression(c);
  if (c.scan.line_pos > 0) c.scan.line_pos -= 1;
  if (written != nullptr) *written = Written_span(c, start, c.scan.line_pos);
  return c.expr.expression_failed == 0;
}

// As above, a value of 32 bits: a negative one is its two's complement.
bool Read_constant(Compiler& c, std::uint32_t& value, std::string* written = nullptr) {
  std::int64_t exact = 0;
  const bool read = Read_constant(c, exact, written);
  value = static_cast<std::uint32_t>(exact);
  return read;
}

// A constant for a setting that the generated code divides by, or counts with: any value
// the source can write but 0 and a negative one, which is named as written.
bool Read_positive(Compiler& c, const std::string& key, std::uint32_t& value) {
  std::int64_t exact = 0;
  std::string written;
  if (!Read_constant(c, exact, &written)) return false;
  if (exact <= 0) {
    const std::string shown = exact == 0 ? "" : ", not " + Constant_shown(exact, written);
    Report_error(c, ecText, key + " must be greater than 0" + shown);
    return false;
  }
  value = static_cast<std::uint32_t>(exact);
  return true;
}

// The fastest crystal a device's oscillator modes serve, in MHz: with an HS mode 20 MHz
// (the 12-bit and 14-bit devices), 40 with the 16-bit core's PLL; without one a crystal runs
// in XT mode, up to 4 MHz.
struct CrystalLimit {
  std::uint32_t highest;
  const char* mode;
};

CrystalLimit Highest_crystal(const Compiler& c) {
  const auto has = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return c.device.include_names.count(n) != 0; });
  };
  if (has({"_HSPLL_OSC"})) return {40, "HS with PLL"};
  if (has({"_XT_OSC", "_FOSC_XT", "_OSC_XT"}) && !has({"_HS_OSC", "_FOSC_HS", "_OSC_HS"})) return {4, "XT"};
  return {20, "HS"};
}

// Empty when the device serves a crystal of `mhz`, else why not. Every timed routine
// computes with the crystal, so no value outside this range reaches the library.
std::string Crystal_refusal(const Compiler& c, std::uint32_t mhz) {
  if (mhz == 0) return "XTAL must be greater than 0";
  const CrystalLimit limit = Highest_crystal(c);
  if (mhz <= limit.highest) return "";
  return "XTAL = " + std::to_string(mhz) + " is faster than the " + c.device.device_name +
         " serves: its highest crystal is " + std::to_string(limit.highest) + " MHz (" + limit.mode + " mode)";
}

// The decimal fraction (digits '.' digits) at the scan position, or empty.
std::string Decimal_fraction_ahead(Compiler& c) {
  Peek_nonblank_char(c);
  const std::string& line = c.scan.line_text;
  auto digit = [&](std::int32_t at) { return Char_at(line, at) >= '0' && Char_at(line, at) <= '9'; };
  std::int32_t end = c.scan.line_pos;
  while (digit(end)) ++end;
  if (end == c.scan.line_pos || Char_at(line, end) != '.' || !digit(end + 1)) return "";
  ++end;
  while (digit(end)) ++end;
  return line.substr(static_cast<std::size_t>(c.scan.line_pos), static_cast<std::size_t>(end - c.scan.line_pos));
}

void Apply_xtal(Compiler& c, const std::string&) {
  const std::string fraction = Decimal_fraction_ahead(c);
  if (!fraction.empty()) {
    Report_error(c, ecText, "XTAL takes a whole number of MHz, not " + fraction);
    return;
  }
  std::int64_t exact = 0;
  std::string written;
  if (!Read_constant(c, exact, &written)) return;
  if (exact < 0) {
    Report_error(c, ecText, "XTAL must be greater than 0, not " + Constant_shown(exact, written));
    return;
  }
  const auto xtal = static_cast<std::uint32_t>(exact);
  const std::string refusal = Crystal_refusal(c, xtal);
  if (!refusal.empty()) {
    Report_error(c, ecText, refusal);
    return;
  }
  c.xtal_mhz = static_cast<std::int32_t>(xtal);
}

bool Read_int(Compiler& c, std::int32_t& target) {
  std::uint32_t v;
  if (!Read_constant(c, v)) return false;
  target = static_cast<std::int32_t>(v);
  return true;
}

// What the generated code holds a setting in: the largest value and its unit.
struct Width {
  std::uint32_t highest;
  const char* unit;
};
constexpr Width kByteMilliseconds{255, " milliseconds"};        // a dl@ms count in W
constexpr Width kWordMicroseconds{65535, " microseconds"};      // a dlus@w count in PP0H:W
constexpr Width kWordMilliseconds{65535, " milliseconds"};      // a 16-bit millisecond counter

std::string Width_rule(const std::string& key, Width width) {
  return key + " must be 0 to " + std::to_string(width.highest) + width.unit;
}

// A constant that fits `width` into `target`; a larger one (a negative one is a large one
// here) is refused and leaves the target.
bool Read_within(Compiler& c, const std::string& key, Width width, std::int32_t& target) {
  std::uint32_t v = 0;
  if (!Read_constant(c, v)) return false;
  if (v > width.highest) {
    Report_error(c, ecText, Width_rule(key, width));
    return false;
  }
  target = static_cast<std::int32_t>(v);
  return true;
}

// ON, TRUE, 1 / OFF, FALSE, 0; anything else is refused and leaves the target.
template <typename Flag>
bool Read_on_off(Compiler& c, Flag& target) {
  Read_word(c);
  const std::string word = c.scan.token;
  if (word == "ON" || word == "TRUE" || word == "1") {
    target = 1;
    return true;
  }
  if (word == "OFF" || word == "FALSE" || word == "0") {
    target = 0;
    return true;
  }
  Report_error_code(c, ecSyntax);
  return false;
}

bool Read_port_pin(Compiler& c, std::string& port, std::int32_t& pin) {
  if (!Check_port_bit(c)) return false;
  port = c.operand.operand_text;
  pin = c.operand.operand_bit;
  return true;
}

// One operand that names a port of the device.
bool Read_port(Compiler& c, std::string& port) {
  Read_operand(c);
  const std::string text = c.scan.token;
  if (text.empty()) {
    Report_error(c, ecText, "Not a valid Port declaration");
    return false;
  }
  if (!Runs_without_report(c, [&] { Resolve_operand(c, 1, text); })) return false;
  if (c.operand.operand_type != stByte) {
    Report_error(c, ecText, "Not a valid Port declaration");
    return false;
  }
  const std::string name = c.operand.operand_text;
  if (Check_port_for_device(c, name) == 0) return false;
  port = name;
  return true;
}

// ---- The keys ----------------------------------------------------------------------

// How a key given twice in one pass is treated.
enum class Repeat {
  kIgnore,     // a warning, and the new value is not read
  kOverride,   // a warning, and the new value applies
  kOwnFlag,    // as kIgnore, but the key marks itself used only when its value was taken
  kNone,       // no check, no flag
};

using KeyAction = void (*)(Compiler& c, const std::string& key);

struct DeclareKey {
  std::string_view key;
  Repeat repeat;
  KeyAction apply;
};

void Mark_used(Compiler& c, const std::string& key) { c.settings.declare_used_flags.insert(key); }

// Keys whose statements this compiler does not generate, and values that are accepted
// and have no effect: the rest of the statement is passed over.
void Ignore_value(Compiler& c, const std::string&) { Read_rest_of_statement(c); }

// ---- Device facts: a DECLARE may narrow what the device description gives (less
// program memory, EEPROM or RAM to use), never claim more or another core, pages or banks
// than the device has: the code would not run on it.

bool Device_file_read(const Compiler& c) { return c.device_file.core_type != 0; }

// True when low <= value <= high; otherwise the refusal names the key, the device and the range.
bool Fits_device(Compiler& c, const std::string& key, std::int64_t value, std::int64_t low, std::int64_t high) {
  if (!Device_file_read(c) || (value >= low && value <= high)) return true;
  const std::string range = low == high ? "it has " + std::to_string(low)
                                        : "from " + std::to_string(low) + " to " + std::to_string(high);
  Report_error(c, ecText, key + " " + std::to_string(value) + " does not fit the " + c.device_file.device_name +
                              " (" + range + ")");
  return false;
}

// A device value that only the device's own value fits.
void Apply_device_value(Compiler& c, const std::string& key, std::int32_t DeviceData::*field) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  const std::int32_t own = c.device_file.*field;
  if (Fits_device(c, key, v, own, own)) c.device.*field = v;
}

// A device value that may be narrowed: from `low` up to the device's own value.
void Apply_device_limit(Compiler& c, const std::string& key, std::int32_t DeviceData::*field, std::int32_t low) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  if (Fits_device(c, key, v, low, Device_file_read(c) ? c.device_file.*field : v)) c.device.*field = v;
}

std::int32_t Bank_number(const std::string& key) {   // BANKn_START / BANKn_END
  return key[4] - '0';
}

// A bank's variable RAM may shrink within the bounds the device gives it.
void Apply_bank_bound(Compiler& c, const std::string& key) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  const bool is_end = key.find("_END") != std::string::npos;
  const auto bank = static_cast<std::size_t>(Bank_number(key));
  if (Device_file_read(c)) {
    const auto& own = c.device_file.bank_bounds[bank];
    if (bank > 0 && own[1] == 0) {
      Report_error(c, ecText, key + ": the " + c.device_file.device_name + " has no variable RAM in bank " +
                                  std::to_string(bank));
      return;
    }
    const auto& now = c.device.bank_bounds[bank];
    const std::int32_t low = is_end ? std::max(own[0], now[0]) : own[0];
    const std::int32_t high = is_end ? own[1] : std::min(own[1], now[1]);
    if (!Fits_device(c, key, v, low, high)) return;
  }
  c.device.bank_bounds[bank][is_end ? 1 : 0] = v;
}

void Apply_core(Compiler& c, const std::string&) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  if (v != 12 && v != 14 && v != 16 && v != 18) {
    Report_error(c, ecText, "Invalid CORE type. 12, 14 or 16 only");
    return;
  }
  const auto core = static_cast<std::uint8_t>(v == 16 ? 18 : v);
  if (Device_file_read(c) && core != c.device_file.core_type) {
    const std::int32_t own = c.device_file.core_type == 18 ? 16 : c.device_file.core_type;
    Report_error(c, ecText, "CORE " + std::to_string(v) + " contradicts the " + c.device_file.device_name +
                                ", a " + std::to_string(own) + "-bit core device");
    return;
  }
  c.device.core_type = core;
}

void Apply_onboard_adc(Compiler& c, const std::string&) {
  std::int32_t on = 0;
  if (!Read_on_off(c, on)) return;
  if (on && Device_file_read(c) && c.device_file.onboard_adc == 0) {
    Report_error(c, ecText, "ONBOARD_ADC ON contradicts the " + c.device_file.device_name + ", which has no ADC");
    return;
  }
  c.device.onboard_adc = on;
}

void Apply_bootloader(Compiler& c, const std::string&) {
  Peek_operand(c);
  const std::string word = c.scan.token;
  if (word == "LOW_MEMORY" || word == "LOW_MEM" || word == "LOW") {
    Read_word(c);
    c.settings.bootloader_enabled = 1;
    return;
  }
  if (word == "HIGH_MEMORY" || word == "HIGH_MEM" || word == "HIGH") {
    Read_word(c);
    c.settings.bootloader_enabled = 1;
    Use_system_variable(c, "BPF");
    return;
  }
  std::uint8_t on = 0;
  if (!Read_on_off(c, on)) return;
  c.settings.bootloader_enabled = on;
  if (on) Use_system_variable(c, "BPF");
}

void Apply_icd(Compiler& c, const std::string&) {
  if (Is_12bit(c)) {
    Report_error(c, ecText, "Invalid PIC type for ICD");
    return;
  }
  Read_on_off(c, c.directives.icd_enabled);
}

void Apply_serial_mode(Compiler& c, const std::string& key) {
  Read_word(c);
  const std::string word = c.scan.token;
  std::int32_t& mode = key == "RSOUT_MODE" ? c.settings.rsout_mode : c.settings.rsin_mode;
  if (word == "TRUE" || word == "0") {
    mode = 0;
  } else if (word == "INVERTED" || word == "1") {
    mode = 1;
  } else {
    Report_error(c, ecSyntax, word.empty() ? "" : key);
  }
}

void Apply_serial_data(Compiler& c, const std::string&) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  if (v < 4 || v > 9) {
    Report_error(c, ecText, "Invalid amount of SERIAL DATA bits (4 - 9) only");
    return;
  }
  c.settings.serial_data = v;
}

void Apply_internal_bus(Compiler& c, const std::string&) {
  auto& s = c.settings;
  Read_on_off(c, s.internal_bus);
  s.sda_port = "PORTB";
  s.scl_port = "PORTB";
  s.sda_pin = 6;
  s.scl_pin = 7;
}

void Apply_lcd_interface(Compiler& c, const std::string&) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  if (v != 4 && v != 8) {
    Report_error(c, ecText, "Invalid LCD interface type");
    return;
  }
  c.settings.lcd_interface = v;
}

void Apply_lcd_lines(Compiler& c, const std::string&) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  if (v != 1 && v != 2 && v != 4) {
    Report_error(c, ecText, "Invalid number of Lines. 1, 2 or 4 only");
    return;
  }
  c.settings.lcd_lines = v;
}

void Apply_lcd_columns(Compiler& c, const std::string&) {
  std::int32_t v;
  if (!Read_int(c, v)) return;
  if (v != 16 && v != 20) {
    Report_error(c, ecText, "Invalid number of Columns. 16 or 20 only");
    return;
  }
  c.settings.lcd_columns = v;
}

void Apply_port_setting(Compiler& c, const std::string& key, std::string& target, std::uint8_t from_declare) {
  // INIT KEYPAD (and a bare KEYPAD_PORT statement) may name no port at all.
  if (from_declare == 0 && At_statement_end(c)) return;
  std::string port;
  if (!Read_port(c, port)) return;
  target = port;
  Mark_used(c, key);
}

// A device without an A/D converter uses no ADIN setting (ADIN itself is refused there), so
// it takes any value some converter serves: a declarations file shared by several boards
// compiles for it too.
bool Has_converter(const Compiler& c) { return c.device.adc_resolution != 0; }
// The widest converter of the devices the include folder describes.
constexpr std::int32_t kWidestConverter = 10;

void Apply_adin_tad(Compiler& c, const std::string& key) {
  Peek_operand(c);
  const std::string word = c.scan.token;
  static constexpr std::string_view kClocks[] = {"2_FOSC", "8_FOSC", "32_FOSC", "FRC"};
  for (std::size_t i = 0; i < std::size(kClocks); ++i) {
    if (word == kClocks[i]) {
      Read_word(c);
      c.settings.adin_tad = static_cast<std::int32_t>(i);
      return;
    }
  }
  if (word.empty() && At_statement_end(c)) {
    Report_error_code(c, ecSyntax);
    return;
  }
  // The clock select is two bits wide in ADCON0, three in ADCON1 or ANSEL (and at most
  // three where no converter is).
  const bool two_bits = Has_converter(c) && Adc_clock_select(c) == AdcClockSelect::kAdcon0;
  std::uint32_t v = 0;
  if (!Read_constant(c, v)) return;
  Mark_used(c, key);
  if (v > (two_bits ? 3u : 7u)) {
    Report_error(c, ecText, two_bits ? "ADIN_TAD must be 0 to 3 on the " + c.device.device_name
                                     : std::string("ADIN_TAD must be 0 to 7"));
    return;
  }
  c.settings.adin_tad = static_cast<std::int32_t>(v);
}

// 0 takes the converter's own width; 8 reads the high byte of a left-justified result.
void Apply_adin_res(Compiler& c, const std::string& key) {
  std::int32_t v = 0;
  if (!Read_int(c, v)) return;
  const std::int32_t own = Has_converter(c) ? c.device.adc_resolution : kWidestConverter;
  if (v != 0 && v != 8 && v != own) {
    const std::string device = Has_converter(c) ? " on the " + c.device.device_name : "";
    Report_error(c, ecText, own > 8 ? key + " must be 8 or " + std::to_string(own) + device : key + " must be 8");
    return;
  }
  c.settings.adin_res = v;
}

// The port-and-pin settings by key.
bool Port_pin_target(Compiler& c, const std::string& key, std::string*& port, std::int32_t*& pin) {
  auto& s = c.settings;
  struct Slot {
    std::string_view key;
    std::string Settings::*port;
    std::int32_t Settings::*pin;
  };
  static const Slot kSlots[] = {
      {"RSOUT_PIN", &Settings::rsout_port, &Settings::rsout_pin},
      {"RSIN_PIN", &Settings::rsin_port, &Settings::rsin_pin},
      {"SDA_PIN", &Settings::sda_port, &Settings::sda_pin},
      {"SCL_PIN", &Settings::scl_port, &Settings::scl_pin},
      {"LCD_DTPIN", &Settings::lcd_dtport, &Settings::lcd_dtpin},
      {"LCD_RSPIN", &Settings::lcd_rsport, &Settings::lcd_rspin},
      {"LCD_ENPIN", &Settings::lcd_enport, &Settings::lcd_enpin},
  };
  for (const auto& slot : kSlots) {
    if (key == slot.key) {
      port = &(s.*slot.port);
      pin = &(s.*slot.pin);
      return true;
    }
  }
  return false;
}

void Apply_port_pin(Compiler& c, const std::string& key) {
  std::string* port = nullptr;
  std::int32_t* pin = nullptr;
  if (!Port_pin_target(c, key, port, pin)) return;
  std::string p;
  std::int32_t n = 0;
  if (!Read_port_pin(c, p, n)) return;
  *port = p;
  *pin = n;
}

// The keys, in the order in which they are tested. The port keys LCD_DTPORT and
// KEYPAD_PORT are handled by Compile_declare itself (they need the caller's flag).
const DeclareKey kDeclareKeys[] = {
    {"BYTE_MATH", Repeat::kNone, [](Compiler& c, const std::string&) { Read_on_off(c, c.settings.byte_math); }},
    {"USB_DESCRIPTOR", Repeat::kNone, Ignore_value},
    {"USB_CLASS_FILE", Repeat::kNone, Ignore_value},
    {"USB_SHOW_ENUM", Repeat::kNone, Ignore_value},
    {"USB_COUNT_ERRORS", Repeat::kNone, Ignore_value},
    {"XIN_TRANSLATE", Repeat::kNone, Ignore_value},
    {"XOUT_TRANSLATE", Repeat::kNone, Ignore_value},
    {"BANK_SELECT_SWITCH", Repeat::kIgnore,
     [](Compiler& c, const std::string&) { Read_on_off(c, c.settings.bank_select_switch); }},
    {"BANK0_START", Repeat::kIgnore, Apply_bank_bound},
    {"BANK0_END", Repeat::kIgnore, Apply_bank_bound},
    {"BANK1_START", Repeat::kIgnore, Apply_bank_bound},
    {"BANK1_END", Repeat::kIgnore, Apply_bank_bound},
    {"BANK2_START", Repeat::kIgnore, Apply_bank_bound},
    {"BANK2_END", Repeat::kIgnore, Apply_bank_bound},
    {"BANK3_START", Repeat::kIgnore, Apply_bank_bound},
    {"BANK3_END", Repeat::kIgnore, Apply_bank_bound},
    {"PIC_PAGES", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Apply_device_value(c, key, &DeviceData::pic_pages); }},
    {"RAM_BANKS", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Apply_device_value(c, key, &DeviceData::ram_banks); }},
    {"AVAILABLE_RAM", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Apply_device_limit(c, key, &DeviceData::program_memory_words, 1); }},
    {"CORE", Repeat::kIgnore, Apply_core},
    {"ONBOARD_ADC", Repeat::kIgnore, Apply_onboard_adc},
    {"ADC_RESOLUTION", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Apply_device_value(c, key, &DeviceData::adc_resolution); }},
    {"EEPROM_SIZE", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Apply_device_limit(c, key, &DeviceData::eeprom_size, 0); }},
    {"ACTUAL_BANKS", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Apply_device_value(c, key, &DeviceData::actual_banks); }},
    {"ONBOARD_UART", Repeat::kNone, Ignore_value},
    {"ONBOARD_USB", Repeat::kNone, Ignore_value},
    {"FLASH_CAPABLE", Repeat::kNone, Ignore_value},
    {"MSSP_TYPE", Repeat::kNone, Ignore_value},
    {"WATCHDOG", Repeat::kOverride,
     [](Compiler& c, const std::string&) { Read_on_off(c, c.directives.watchdog_enabled); }},
    {"LIBRARY", Repeat::kIgnore, [](Compiler& c, const std::string&) { Read_on_off(c, c.settings.library_enabled); }},
    {"BOOTLOADER", Repeat::kOverride, Apply_bootloader},
    {"ICD", Repeat::kOverride, Apply_icd},
    {"XTAL", Repeat::kIgnore, Apply_xtal},
    {"RSOUT_PIN", Repeat::kIgnore, Apply_port_pin},
    {"RSIN_PIN", Repeat::kIgnore, Apply_port_pin},
    {"SERIAL_BAUD", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) {
       std::uint32_t baud = 0;
       if (Read_positive(c, key, baud)) c.settings.serial_baud = baud;
     }},
    {"RSOUT_MODE", Repeat::kIgnore, Apply_serial_mode},
    {"RSIN_MODE", Repeat::kIgnore, Apply_serial_mode},
    {"RSOUT_PACE", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Read_within(c, key, kWordMicroseconds, c.settings.rsout_pace); }},
    {"RSIN_TIMEOUT", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Read_within(c, key, kWordMilliseconds, c.settings.rsin_timeout); }},
    {"SERIAL_DATA", Repeat::kIgnore, Apply_serial_data},
    {"SDA_PIN", Repeat::kIgnore, Apply_port_pin},
    {"SCL_PIN", Repeat::kIgnore, Apply_port_pin},
    {"BUS_DELAYMS", Repeat::kIgnore, Ignore_value},
    {"SLOW_BUS", Repeat::kIgnore, [](Compiler& c, const std::string&) { Read_on_off(c, c.settings.slow_bus); }},
    {"INTERNAL_BUS", Repeat::kIgnore, Apply_internal_bus},
    {"BUS_SCL", Repeat::kIgnore, [](Compiler& c, const std::string&) { Read_on_off(c, c.settings.bus_scl); }},
    {"HBUS_BITRATE", Repeat::kNone, Ignore_value},
    {"LCD_DTPIN", Repeat::kIgnore, Apply_port_pin},
    {"LCD_RSPIN", Repeat::kIgnore, Apply_port_pin},
    {"LCD_ENPIN", Repeat::kIgnore, Apply_port_pin},
    {"LCD_RWPIN", Repeat::kNone, Ignore_value},
    {"LCD_CS1PIN", Repeat::kNone, Ignore_value},
    {"LCD_CS2PIN", Repeat::kNone, Ignore_value},
    {"LCD_INTERFACE", Repeat::kIgnore, Apply_lcd_interface},
    {"LCD_LINES", Repeat::kIgnore, Apply_lcd_lines},
    {"LCD_COLUMNS", Repeat::kIgnore, Apply_lcd_columns},
    {"LCD_TYPE", Repeat::kIgnore, [](Compiler& c, const std::string&) { Read_int(c, c.settings.lcd_type); }},
    {"INTERNAL_FONT", Repeat::kNone, Ignore_value},
    {"FONT_ADDR", Repeat::kNone, Ignore_value},
    {"GLCD_CS_INVERT", Repeat::kNone, Ignore_value},
    {"GLCD_FAST_STROBE", Repeat::kNone, Ignore_value},
    {"GLCD_STROBE_DELAY", Repeat::kNone, Ignore_value},
    {"GLCD_READ_DELAY", Repeat::kNone, Ignore_value},
    {"BUTTON_DELAY", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Read_within(c, key, kByteMilliseconds, c.settings.button_delay); }},
    {"SHIFT_DELAYUS", Repeat::kNone, Ignore_value},
    {"ADIN_TAD", Repeat::kOwnFlag, Apply_adin_tad},
    {"ADIN_STIME", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) { Read_within(c, key, kWordMicroseconds, c.settings.adin_stime); }},
    {"ADIN_RES", Repeat::kIgnore, Apply_adin_res},
    {"PULSIN_MAXIMUM", Repeat::kIgnore,
     [](Compiler& c, const std::string& key) {
       // PULSIN counts from 2; 0 means no limit but the counter's.
       std::int32_t v = 0;
       if (!Read_int(c, v)) return;
       if (v != 0 && (v < 2 || v > 65535)) {
         Report_error(c, ecText, key + " must be 0 (no limit) or 2 to 65535");
         return;
       }
       c.settings.pulsin_maximum = v;
     }},
    {"HSERIAL_PARITY", Repeat::kNone, Ignore_value},
    {"HSERIAL_SPBRG", Repeat::kNone, Ignore_value},
    {"HSERIAL_TXSTA", Repeat::kNone, Ignore_value},
    {"HSERIAL_RCSTA", Repeat::kNone, Ignore_value},
    {"HSERIAL_BAUD", Repeat::kNone, Ignore_value},
    {"HSERIAL_CLEAR", Repeat::kNone, Ignore_value},
    {"CCP1_PIN", Repeat::kNone, Ignore_value},
    {"CCP2_PIN", Repeat::kNone, Ignore_value},
};

// BANK4_START .. BANK15_END and BANKA_START, BANKA_END: accepted, their values ignored.
bool Is_ignored_bank_bound(const std::string& key) {
  if (key == "BANKA_START" || key == "BANKA_END") return true;
  for (int n = 4; n <= 15; ++n) {
    if (key == "BANK" + std::to_string(n) + "_START" || key == "BANK" + std::to_string(n) + "_END") return true;
  }
  return false;
}

std::string Repeat_warning(const std::string& key) {
  return "Declare '" + key + "' Has already been used in the program. This declaration will be ignored";
}

// ---- Defaults files ----------------------------------------------------------------

class DefaultsReader {
 public:
  DefaultsReader(Compiler& c, const std::string& path, const std::string& label)
      : c_(c), ini_(path), label_(label) {}

  // A value given that is no decimal number of 32 bits (0x14, 99999999999) is reported, and
  // the fallback stands.
  std::int32_t Integer(const char* section, const char* key, std::int32_t fallback) {
    const std::int32_t low = ini_.Read_integer(section, key, std::numeric_limits<std::int32_t>::min());
    const std::int32_t high = ini_.Read_integer(section, key, std::numeric_limits<std::int32_t>::max());
    if (low == high) return low;
    if (ini_.Has_key(section, key)) Refuse_unreadable(section, key, "is not a decimal number of 32 bits");
    return fallback;
  }
  // 1 or 0 (TRUE or FALSE); anything else given is reported, and the fallback stands.
  std::uint8_t Flag(const char* section, const char* key, bool fallback) {
    const bool on = ini_.Read_bool(section, key, true);
    if (on == ini_.Read_bool(section, key, false)) return on ? 1 : 0;
    if (ini_.Has_key(section, key)) Refuse_unreadable(section, key, "is not 1 or 0");
    return fallback ? 1 : 0;
  }
  // A value the checker refuses is reported and replaced by the fallback.
  template <typename Check>
  std::int32_t Checked(const char* section, const char* key, std::int32_t fallback, Check ok, const char* rule) {
    std::int32_t v = Integer(section, key, fallback);
    if (ok(v)) return v;
    Refuse(std::string(key) + " " + rule);
    return fallback;
  }
  std::int32_t Crystal(const char* section, const char* key, std::int32_t fallback) {
    const std::int32_t v = Integer(section, key, fallback);
    const std::string refusal = Crystal_refusal(c_, v > 0 ? static_cast<std::uint32_t>(v) : 0);
    if (refusal.empty()) return v;
    Refuse(refusal);
    return fallback;
  }
  std::int32_t Pin(const char* section, const char* key, std::int32_t fallback) {
    return Checked(section, key, fallback, [](std::int32_t v) { return v >= 0 && v <= 7; }, "must be a pin of 0 to 7");
  }
  // A value the code holds in `width`; a larger one is reported, and the fallback stands.
  std::int32_t Within(const char* section, const char* key, std::int32_t fallback, Width width) {
    const std::int32_t v = Integer(section, key, fallback);
    if (v >= 0 && static_cast<std::uint32_t>(v) <= width.highest) return v;
    Refuse(Width_rule(key, width));
    return fallback;
  }
  // A port the file names must be one of the device's, as DECLARE takes it; a port left
  // out keeps the compiler's default, which the statements that use it check.
  std::string Port(const char* section, const char* key, const std::string& fallback) {
    std::string text = ini_.Read_string(section, key, fallback);
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    text = Upper_case(text);
    if (!Is_port_name(text)) {
      Refuse(std::string(key) + " must name a port (GPIO, PORTA ... PORTG)");
      return fallback;
    }
    if (!ini_.Has_key(section, key)) return text;
    std::string refusal = Port_refusal_for_device(c_, text);
    if (refusal.empty() && !Is_device_register(text)) refusal = "Invalid Port for this device";
    if (refusal.empty()) return text;
    Refuse(std::string(key) + "=" + text + ": " + refusal);
    return fallback;
  }

 private:
  void Refuse(const std::string& message) {
    Report_error(c_, ecText, "DEFAULT file '" + label_ + "': " + message);
  }
  // The port counts of the device files do not say which ports a device lacks (the 16F505
  // has PORTB and PORTC): its registers do.
  bool Is_device_register(const std::string& name) {
    const std::optional<Operand> found = Look_up_variable(c_, name);
    return found && found->operand_type == stByte;
  }
  void Refuse_unreadable(const char* section, const char* key, const char* why) {
    Refuse(std::string(key) + "=" + ini_.Read_string(section, key, "") + " " + why);
  }
  Compiler& c_;
  IniFile ini_;
  std::string label_;
};

bool Positive(std::int32_t v) { return v > 0; }

}  // namespace

Settings Default_settings(std::uint8_t core_type) {
  Settings s;
  s.sda_port = core_type == 12 ? "PORTB" : "PORTA";
  s.scl_port = s.sda_port;
  return s;
}

bool Parse_on_off(Compiler& c, const std::string& word) {
  if (word == "ON" || word == "TRUE" || word == "1") return true;
  if (word != "OFF" && word != "FALSE" && word != "0") Report_error_code(c, ecSyntax);
  return false;
}

bool Check_port_bit(Compiler& c) {
  Read_operand(c);
  const std::string text = c.scan.token;
  if (!text.empty()) {
    if (!Runs_without_report(c, [&] { Resolve_operand(c, 1, text); })) return false;
    if (c.operand.operand_type == stBit && c.operand.operand_bit > 7) {
      Report_error(c, ecText, "Invalid bit number");
      return false;
    }
    if (c.operand.operand_type == stBit && Is_port_name(c.operand.operand_text)) return true;
  }
  Report_error(c, ecText, "Not a valid Port/Bit combination");
  return false;
}

void Compile_declare(Compiler& c, std::uint8_t from_declare) {
  auto& s = c.scan;
  std::string key;
  std::int32_t key_start = s.line_pos;
  if (from_declare == 1) {
    Peek_nonblank_char(c);
    key_start = s.line_pos;
    Read_word(c);
    key = s.token;
  } else {
    key = c.labels.command_word;
  }
  if (Peek_nonblank_char(c) == '=') s.line_pos += 1;

  if (key.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  auto& used = c.settings.declare_used_flags;
  const bool given = used.count(key) != 0;

  if (key == "LCD_DTPORT" || key == "KEYPAD_PORT") {
    if (given) {
      Report_warning(c, wkAtLine, Repeat_warning(key));
      Read_rest_of_statement(c);
      return;
    }
    Apply_port_setting(c, key, key == "LCD_DTPORT" ? c.settings.lcd_dtport : c.settings.keypad_port, from_declare);
    Check_end_of_command(c);
    return;
  }
  if (Is_ignored_bank_bound(key)) {
    Read_rest_of_statement(c);
    return;
  }
  const auto* entry = std::find_if(std::begin(kDeclareKeys), std::end(kDeclareKeys),
                                   [&](const DeclareKey& k) { return k.key == key; });
  if (entry == std::end(kDeclareKeys)) {
    // Not a setting: handed to the assembler as a definition, in the source's letter case.
    s.line_pos = key_start;
    Read_rest_of_statement(c);
    std::string text = s.token;
    text.erase(text.find_last_not_of(" \t") + 1);
    Emit_asm_line(c, "\t#Define " + text);
    return;
  }
  switch (entry->repeat) {
    case Repeat::kIgnore:
    case Repeat::kOwnFlag:
      if (given) {
        Report_warning(c, wkAtLine, Repeat_warning(key));
        Read_rest_of_statement(c);
        return;
      }
      break;
    case Repeat::kOverride:
      if (given) Report_warning(c, wkAtLine, "This DECLARE will overide the previous one");
      break;
    case Repeat::kNone:
      break;
  }
  entry->apply(c, key);
  if (entry->repeat == Repeat::kIgnore || entry->repeat == Repeat::kOverride) Mark_used(c, key);
  Check_end_of_command(c);
}

void Compile_set_defaults(Compiler& c) {
  auto& s = c.scan;
  if (Peek_nonblank_char(c) == '=') s.line_pos += 1;
  Read_word(c);
  const std::string name = s.token;
  if (name.empty()) {
    Report_error_code(c, ecSyntax);
    return;
  }
  const std::string path = Find_file_ignoring_case(c.paths.defaults_folder, name + ".INI");
  if (!path.empty()) {
    Load_defaults_file(c, path, name);
  } else {
    Report_warning(c, wkAtLine, "Unrecognised DEFAULT file '" + name + "'. Using Compiler Defaults.");
  }
  Check_end_of_command(c);
}

void Load_defaults_file(Compiler& c, const std::string& path, const std::string& file_label) {
  DefaultsReader f(c, path, file_label);
  auto& s = c.settings;
  const Settings d = Default_settings(c.device.core_type);
  c.xtal_mhz = f.Crystal("GENERAL", "XTAL", 4);
  s.bootloader_enabled = f.Flag("GENERAL", "BOOTLOADER_REQ", true);
  s.display_params = f.Flag("GENERAL", "DISPLAY_PARAMS", true);
  c.directives.watchdog_enabled = f.Flag("GENERAL", "WATCHDOG", false);
  s.sda_port = f.Port("I2C", "SDA_PORT", d.sda_port);
  s.sda_pin = f.Pin("I2C", "SDA_PIN", d.sda_pin);
  s.scl_port = f.Port("I2C", "SCL_PORT", d.scl_port);
  s.scl_pin = f.Pin("I2C", "SCL_PIN", d.scl_pin);
  s.lcd_dtport = f.Port("LCD", "LCD_DTPORT", d.lcd_dtport);
  s.lcd_dtpin = f.Pin("LCD", "LCD_DTPIN", d.lcd_dtpin);
  s.lcd_rsport = f.Port("LCD", "LCD_RSPORT", d.lcd_rsport);
  s.lcd_rspin = f.Pin("LCD", "LCD_RSPIN", d.lcd_rspin);
  s.lcd_enport = f.Port("LCD", "LCD_ENPORT", d.lcd_enport);
  s.lcd_enpin = f.Pin("LCD", "LCD_ENPIN", d.lcd_enpin);
  s.lcd_interface = f.Checked("LCD", "LCD_INTERFACE", d.lcd_interface,
                              [](std::int32_t v) { return v == 4 || v == 8; }, "must be 4 or 8");
  s.lcd_lines = f.Checked("LCD", "LCD_LINES", d.lcd_lines,
                          [](std::int32_t v) { return v == 1 || v == 2 || v == 4; }, "must be 1, 2 or 4");
  s.lcd_columns = f.Checked("LCD", "LCD_COLUMNS", d.lcd_columns,
                            [](std::int32_t v) { return v == 16 || v == 20; }, "must be 16 or 20");
  s.lcd_type = f.Integer("LCD", "LCD_TYPE", d.lcd_type);
  auto mode = [](std::int32_t v) { return v == 0 || v == 1; };
  s.rsout_mode = f.Checked("SERIAL", "RSOUT_MODE", d.rsout_mode, mode, "must be 0 or 1");
  s.rsin_mode = f.Checked("SERIAL", "RSIN_MODE", d.rsin_mode, mode, "must be 0 or 1");
  s.rsout_pace = f.Within("SERIAL", "RSOUT_PACE", d.rsout_pace, kWordMicroseconds);
  s.rsin_timeout = f.Within("SERIAL", "RSIN_TIMEOUT", d.rsin_timeout, kWordMilliseconds);
  s.serial_baud = f.Checked("SERIAL", "SERIAL_BAUD", static_cast<std::int32_t>(d.serial_baud), Positive,
                            "must be greater than 0");
  s.rsout_port = f.Port("SERIAL", "RSOUT_PORT", d.rsout_port);
  s.rsout_pin = f.Pin("SERIAL", "RSOUT_PIN", d.rsout_pin);
  s.rsin_port = f.Port("SERIAL", "RSIN_PORT", d.rsin_port);
  s.rsin_pin = f.Pin("SERIAL", "RSIN_PIN", d.rsin_pin);
  s.keypad_port = f.Port("KEYPAD", "KEYPAD_PORT", d.keypad_port);
}
