// DECLARE, the setting words as statements, SET_DEFAULTS and the defaults files. Each case
// runs its lines in pass 3 (errors are written) and again in a fresh pass 4 (warnings and
// assembly lines are written), as the driver runs them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "core/declarations.h"
#include "core/symbol_fixture.h"
#include "platform/file_names.h"
#include "support/paths.h"
#include "support/statement.h"

namespace {

// A compiler for one device whose SET_DEFAULTS looks in the fixture folder. Compile handles a
// single line in the current pass; Run takes a whole program through passes 3 and 4.
struct SettingsContext : SymbolContext {
  explicit SettingsContext(const std::string& device = "16F84") : SymbolContext(device) {
    c.paths.defaults_folder = Fixture_path("defaults/");
  }
  void Compile(const std::string& text) {
    Line(Upper_case(text));
    // Stored after Line and before compiling, because words that DECLARE does not know go to the
    // assembler in the case they were written.
    c.scan.line_original = text;
    Compile_line_statements(c);
  }
  // Runs the lines in pass 3 and then in pass 4; the first error of pass 3 and the first
  // warning of pass 4.
  void Run(const std::vector<std::string>& lines, std::string& error, std::string& warning) {
    for (const auto& line : lines) Compile(line);
    auto errors = Errors();
    error = errors.empty() ? "" : errors[0];
    // Settings return to their defaults here, so the lines must be compiled again for pass 4 to
    // have them. The first error has to be taken before this, because the messages of pass 3 are
    // gone afterwards.
    Start(4);
    // Leaves the assembly list with what pass 4 writes, for tests that search it after Run.
    c.lists.asmlist.Clear();
    for (const auto& line : lines) Compile(line);
    auto warnings = Errors();
    warning = warnings.empty() ? "" : warnings[0];
  }
};

// One row of a table: the program lines, the first error of pass 3, the first warning of pass 4
// and a check on the compiler as pass 4 left it. An empty text means that no message may appear.
struct Case {
  std::vector<std::string> lines;
  std::string error;
  std::string warning;
  std::function<void(Compiler&)> check;
  std::string device = "16F84";
};

void Run_cases(const std::vector<Case>& cases) {
  for (const auto& k : cases) {
    // A new context per case, so that used flags, variables and settings of one row cannot reach
    // the next.
    SettingsContext s(k.device);
    std::string error, warning;
    s.Run(k.lines, error, warning);
    // The last line names the case in a failure, so a case needs at least one line; back() on an
    // empty vector is undefined.
    const std::string where = k.lines.back();
    EXPECT_EQ(error, k.error) << where;
    EXPECT_EQ(warning, k.warning) << where;
    // Rows that test the message alone pass nullptr, which makes an empty std::function; calling
    // that would throw.
    if (k.check) {
      // The expectations inside a check print no case of their own, so the trace adds it.
      SCOPED_TRACE(where);
      k.check(s.c);
    }
  }
}

const char* const kIgnored = "Declare 'XTAL' Has already been used in the program. This declaration will be ignored";

// A repeated DECLARE follows one of three rules. XTAL keeps the first value and warns, WATCHDOG
// takes the last and warns, BYTE_MATH takes the last silently. ADIN_TAD follows the third rule
// when given as a word and the first when given as a number: FRC then 32_FOSC ends at 2, while 1
// then 2 stays at 1.
TEST(Declare, RepeatRules) {
  Run_cases({
      {{"DECLARE XTAL 20", "DECLARE XTAL 4"}, "", kIgnored, [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 20); }},
      {{"DECLARE WATCHDOG ON", "DECLARE WATCHDOG OFF"}, "", "This DECLARE will overide the previous one",
       [](Compiler& c) { EXPECT_EQ(c.directives.watchdog_enabled, 0); }},
      {{"DECLARE BYTE_MATH ON", "DECLARE BYTE_MATH OFF"}, "", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.byte_math, 0); }},
      {{"DECLARE ADIN_TAD FRC", "DECLARE ADIN_TAD 32_FOSC"}, "", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.adin_tad, 2); }},
      {{"DECLARE ADIN_TAD 1", "DECLARE ADIN_TAD 2"}, "",
       "Declare 'ADIN_TAD' Has already been used in the program. This declaration will be ignored",
       [](Compiler& c) { EXPECT_EQ(c.settings.adin_tad, 1); }},
      // A refused pin still counts as given; a refused port does not.
      {{"DECLARE RSOUT_PIN 5", "DECLARE RSOUT_PIN PORTA.2"}, "Not a valid Port/Bit combination",
       "Declare 'RSOUT_PIN' Has already been used in the program. This declaration will be ignored",
       [](Compiler& c) { EXPECT_EQ(c.settings.rsout_pin, 0); }},
      {{"DECLARE LCD_DTPORT STATUS.1", "DECLARE LCD_DTPORT PORTA"}, "Not a valid Port declaration", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.lcd_dtport, "PORTA"); }},
      // An ignored repeat passes over its value, so the next statement of the line is compiled.
      {{"DECLARE XTAL 20", "DECLARE XTAL 4 : DIM AFTER"}, "", kIgnored,
       [](Compiler& c) { EXPECT_EQ(Find_variable(c, 0, "AFTER"), 1); }},
  });
}

// A refused value leaves the setting at its default: LCD_LINES 3 keeps 2, and SERIAL_DATA 3 and
// 10, just outside 4 to 9, keep 0. CORE 16 goes with a core_type of 18 on the 18F452, so the
// declared and the stored number differ. Rows ending in DIM AFTER show that the DECLARE consumed
// its value and stopped at the colon.
TEST(Declare, Values) {
  Run_cases({
      {{"DECLARE CORE 16"}, "", "", [](Compiler& c) { EXPECT_EQ(c.device.core_type, 18); }, "18F452"},
      {{"DECLARE CORE 13"}, "Invalid CORE type. 12, 14 or 16 only", "",
       [](Compiler& c) { EXPECT_EQ(c.device.core_type, 14); }},
      {{"DECLARE LCD_LINES 3"}, "Invalid number of Lines. 1, 2 or 4 only", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.lcd_lines, 2); }},
      {{"DECLARE LCD_LINES = 4"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.lcd_lines, 4); }},
      {{"DECLARE LCD_INTERFACE 6"}, "Invalid LCD interface type", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.lcd_interface, 4); }},
      {{"DECLARE SERIAL_DATA 10"}, "Invalid amount of SERIAL DATA bits (4 - 9) only", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.serial_data, 0); }},
      {{"DECLARE SERIAL_DATA 3"}, "Invalid amount of SERIAL DATA bits (4 - 9) only", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.serial_data, 0); }},
      {{"DECLARE SERIAL_DATA 7"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.serial_data, 7); }},
      {{"DECLARE SERIAL_DATA 9"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.serial_data, 9); }, "12F509"},
      {{"DECLARE RSOUT_PIN 5"}, "Not a valid Port/Bit combination", "", nullptr},
      {{"DECLARE RSOUT_PIN PORTB.9"}, "Bit value too large for variable PORTB.9", "", nullptr},
      {{"DIM FLAG AS BIT", "DECLARE RSOUT_PIN FLAG"}, "Not a valid Port/Bit combination", "", nullptr},
      {{"SYMBOL TX = PORTA.2", "DECLARE RSOUT_PIN TX"}, "", "", [](Compiler& c) {
         // One declaration fills two settings, the port name and the bit, here reached through the
         // symbol TX.
         EXPECT_EQ(c.settings.rsout_port, "PORTA");
         EXPECT_EQ(c.settings.rsout_pin, 2);
       }},
      {{"DECLARE LCD_DTPIN PORTA.0"}, "", "", [](Compiler& c) {
         // The port has to be checked too, because a bit of 0 looks the same as a pin that was
         // never set.
         EXPECT_EQ(c.settings.lcd_dtport, "PORTA");
         EXPECT_EQ(c.settings.lcd_dtpin, 0);
       }},
      {{"DECLARE INTERNAL_BUS OFF"}, "", "", [](Compiler& c) {
         // Turning the internal bus off also moves both I2C lines, to PORTB.6 and PORTB.7. SDA's
         // default port on this core is PORTA.
         EXPECT_EQ(c.settings.internal_bus, 0);
         EXPECT_EQ(c.settings.sda_port, "PORTB");
         EXPECT_EQ(c.settings.sda_pin, 6);
         EXPECT_EQ(c.settings.scl_port, "PORTB");
         EXPECT_EQ(c.settings.scl_pin, 7);
       }},
      {{"DECLARE RSOUT_MODE TRUE", "DECLARE RSIN_MODE 0"}, "", "", [](Compiler& c) {
         // The word TRUE selects mode 0, the same as the number 0 on the next line. The default is
         // 1, as the refused NORMAL in the next row shows.
         EXPECT_EQ(c.settings.rsout_mode, 0);
         EXPECT_EQ(c.settings.rsin_mode, 0);
       }},
      {{"DECLARE RSOUT_MODE NORMAL"}, "RSOUT_MODE Syntax Error", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.rsout_mode, 1); }},
      {{"DECLARE WATCHDOG MAYBE"}, "General Syntax Error", "",
       [](Compiler& c) { EXPECT_EQ(c.directives.watchdog_enabled, 0); }},
      {{"DECLARE BOOTLOADER OFF"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.bootloader_enabled, 0); }},
      {{"DECLARE BOOTLOADER HIGH"}, "", "", [](Compiler& c) {
         // HIGH counts as on. The variable BPF can then be found although no DIM in the program
         // names it.
         EXPECT_EQ(c.settings.bootloader_enabled, 1);
         EXPECT_EQ(Find_variable(c, 0, "BPF"), 1);
       }},
      {{"DECLARE ICD ON"}, "Invalid PIC type for ICD", "", [](Compiler& c) { EXPECT_EQ(c.directives.icd_enabled, 0); },
       "12F509"},
      {{"DECLARE ICD ON"}, "", "", [](Compiler& c) { EXPECT_EQ(c.directives.icd_enabled, 1); }},
      {{"DECLARE BANK1_END 191"}, "", "", [](Compiler& c) { EXPECT_EQ(c.device.bank_bounds[1][1], 191); },
       "16F877A"},
      {{"DECLARE BANK7_START 99 : DIM AFTER"}, "", "",
       [](Compiler& c) { EXPECT_EQ(Find_variable(c, 0, "AFTER"), 1); }},
      {{"DECLARE HSERIAL_BAUD 9600 : DIM AFTER"}, "", "",
       [](Compiler& c) { EXPECT_EQ(Find_variable(c, 0, "AFTER"), 1); }},
      {{"DECLARE LCD_LINES 4 EXTRA"}, "Unrecognised characters ' EXTRA '", "", nullptr},
      {{"DECLARE"}, "General Syntax Error", "", nullptr},
  });
}

// Device facts may be narrowed to what the program is to use, never claimed beyond the
// device, nor another core, other pages or banks: such a DECLARE is refused and changes nothing.
TEST(Declare, DeviceFactsStayWithinTheDevice) {
  // c.device holds the facts the program may narrow and c.device_file those it is measured
  // against, so equal core types mean that the DECLARE changed nothing. An accepted CORE 14 passes
  // the same check, since it repeats what the device already is.
  const auto unchanged = [](Compiler& c) { EXPECT_EQ(c.device.core_type, c.device_file.core_type); };
  // The ranges in the messages come from the device and from earlier declarations: after
  // BANK0_START 40 the end may run from 40 to 127, so 39 is refused. Narrowing is accepted, as
  // with EEPROM_SIZE 128 of 256 or ONBOARD_ADC OFF. AVAILABLE_RAM sets program_memory_words, with
  // 1024 as its upper limit on the 16F84. BANK0_START without DECLARE goes through the same range
  // check.
  Run_cases({
      {{"DECLARE CORE 12"}, "CORE 12 contradicts the 16F877A, a 14-bit core device", "", unchanged, "16F877A"},
      {{"DECLARE CORE 16"}, "CORE 16 contradicts the 16F84, a 14-bit core device", "", unchanged},
      {{"DECLARE CORE 14"}, "", "", unchanged, "16F877A"},
      {{"DECLARE PIC_PAGES 0"}, "PIC_PAGES 0 does not fit the 16F877A (it has 4)", "",
       [](Compiler& c) { EXPECT_EQ(c.device.pic_pages, 4); }, "16F877A"},
      {{"DECLARE RAM_BANKS 0"}, "RAM_BANKS 0 does not fit the 16F877A (it has 4)", "",
       [](Compiler& c) { EXPECT_EQ(c.device.ram_banks, 4); }, "16F877A"},
      {{"DECLARE ACTUAL_BANKS 3"}, "ACTUAL_BANKS 3 does not fit the 16F84 (it has 1)", "",
       [](Compiler& c) { EXPECT_EQ(c.device.actual_banks, 1); }},
      {{"DECLARE ADC_RESOLUTION 12"}, "ADC_RESOLUTION 12 does not fit the 16F877A (it has 10)", "", nullptr,
       "16F877A"},
      {{"DECLARE ONBOARD_ADC ON"}, "ONBOARD_ADC ON contradicts the 16F84, which has no ADC", "",
       [](Compiler& c) { EXPECT_EQ(c.device.onboard_adc, 0); }},
      {{"DECLARE ONBOARD_ADC OFF"}, "", "", [](Compiler& c) { EXPECT_EQ(c.device.onboard_adc, 0); }, "16F877A"},
      {{"DECLARE EEPROM_SIZE 99999"}, "EEPROM_SIZE 99999 does not fit the 16F877A (from 0 to 256)", "",
       [](Compiler& c) { EXPECT_EQ(c.device.eeprom_size, 256); }, "16F877A"},
      {{"DECLARE EEPROM_SIZE 128"}, "", "", [](Compiler& c) { EXPECT_EQ(c.device.eeprom_size, 128); }, "16F877A"},
      {{"DECLARE AVAILABLE_RAM 0"}, "AVAILABLE_RAM 0 does not fit the 16F84 (from 1 to 1024)", "", nullptr},
      {{"DECLARE AVAILABLE_RAM 768"}, "", "", [](Compiler& c) { EXPECT_EQ(c.device.program_memory_words, 768); }},
      {{"BANK0_START 500"}, "BANK0_START 500 does not fit the 16F877A (from 32 to 127)", "",
       [](Compiler& c) { EXPECT_EQ(c.device.bank_bounds[0][0], 32); }, "16F877A"},
      {{"DECLARE BANK0_START 40", "DECLARE BANK0_END 39"}, "BANK0_END 39 does not fit the 16F877A (from 40 to 127)",
       "", [](Compiler& c) { EXPECT_EQ(c.device.bank_bounds[0][1], 127); }, "16F877A"},
      {{"DECLARE BANK2_START 300"}, "BANK2_START: the 16F84 has no variable RAM in bank 2", "", nullptr},
  });
}

// The value may be an expression, so 4 * 5 gives 20. After a refusal the crystal stays at 4 and
// the rate at 9600. In the messages a leading minus is quoted with its operand, as -B or -K, while
// 0 - K with K = 4 is worked out first and named as -4.
TEST(Declare, CrystalAndBaudRate) {
  Run_cases({
      {{"XTAL = 8"}, "", "", [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 8); }},
      {{"DECLARE XTAL 4 * 5"}, "", "", [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 20); }},
      {{"DECLARE XTAL 20 : DIM AFTER"}, "", "", [](Compiler& c) {
         // The expression must end at the colon: reading on would spoil the 20 or lose the DIM.
         EXPECT_EQ(c.xtal_mhz, 20);
         EXPECT_EQ(Find_variable(c, 0, "AFTER"), 1);
       }},
      // The library divides by both.
      {{"DECLARE XTAL 0"}, "XTAL must be greater than 0", "", [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 4); }},
      // A negative crystal or rate is named as written, not as its 32-bit pattern.
      {{"DECLARE XTAL -4"}, "XTAL must be greater than 0, not -4", "", [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 4); }},
      {{"DIM B AS BYTE", "DECLARE XTAL -B"}, "XTAL must be greater than 0, not -B", "",
       [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 4); }},
      {{"SYMBOL K = 4", "XTAL = 0 - K"}, "XTAL must be greater than 0, not -4", "", nullptr},
      {{"DECLARE SERIAL_BAUD 0"}, "SERIAL_BAUD must be greater than 0", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.serial_baud, 9600); }},
      {{"DECLARE SERIAL_BAUD -9600"}, "SERIAL_BAUD must be greater than 0, not -9600", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.serial_baud, 9600); }},
      {{"SYMBOL K = 9600", "SERIAL_BAUD = -K"}, "SERIAL_BAUD must be greater than 0, not -K", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.serial_baud, 9600); }},
      {{"SYMBOL K = -2400", "SERIAL_BAUD = K"}, "SERIAL_BAUD must be greater than 0, not -2400", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.serial_baud, 9600); }},
      {{"SERIAL_BAUD = 2400"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.serial_baud, 2400); }},
      // A device without an HS oscillator mode runs a crystal in XT mode, up to 4 MHz.
      {{"XTAL = 20"}, "XTAL = 20 is faster than the 12F508 serves: its highest crystal is 4 MHz (XT mode)", "",
       [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 4); }, "12F508"},
      {{"DECLARE XTAL 8"}, "XTAL = 8 is faster than the 12C508 serves: its highest crystal is 4 MHz (XT mode)", "",
       nullptr, "12C508"},
      {{"XTAL = 4"}, "", "", [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 4); }, "12F509"},
      {{"XTAL = 20"}, "", "", [](Compiler& c) { EXPECT_EQ(c.xtal_mhz, 20); }, "16F628A"},
  });
}

// A setting is refused at its DECLARE when the code that holds it cannot: RSOUT_PACE and
// ADIN_STIME are 16-bit counts of microseconds, RSIN_TIMEOUT one of milliseconds,
// BUTTON_DELAY a byte of milliseconds, ADIN_TAD the converter's clock select (two bits in
// ADCON0, three in ADCON1 or ANSEL), ADIN_RES 8 bits or the converter's own width. A device
// without a converter takes what some converter serves (ADIN_RES 8 or 10).
TEST(Declare, ValuesWithinTheWidthThatHoldsThem) {
  // Each of these four takes the expected value and returns a check for the table. The value is
  // captured by copy, because the returned lambda runs after the outer call has ended.
  const auto pace = [](std::int32_t v) { return [v](Compiler& c) { EXPECT_EQ(c.settings.rsout_pace, v); }; };
  const auto timeout = [](std::int32_t v) { return [v](Compiler& c) { EXPECT_EQ(c.settings.rsin_timeout, v); }; };
  const auto tad = [](std::int32_t v) { return [v](Compiler& c) { EXPECT_EQ(c.settings.adin_tad, v); }; };
  const auto res = [](std::int32_t v) { return [v](Compiler& c) { EXPECT_EQ(c.settings.adin_res, v); }; };
  const char* const kPace = "RSOUT_PACE must be 0 to 65535 microseconds";
  const char* const kTimeout = "RSIN_TIMEOUT must be 0 to 65535 milliseconds";
  // The refused numbers would look harmless if cut to their width: 65836 is 65536 + 300 and would
  // become 300, and -1 would become 65535. The highest accepted values sit right at the limit, as
  // 65535 and 255. After a refusal the defaults stand: pace 0, timeout 10000, button delay 50,
  // sampling time 50, clock select 3 and resolution 0. The clock select message names the device
  // where its range is narrower than 0 to 7.
  Run_cases({
      {{"DECLARE RSOUT_PACE 65836"}, kPace, "", pace(0)},
      {{"RSOUT_PACE = -1"}, kPace, "", pace(0)},
      {{"DECLARE RSOUT_PACE 65535"}, "", "", pace(65535)},
      {{"DECLARE RSIN_TIMEOUT 70000"}, kTimeout, "", timeout(10000)},
      {{"RSIN_TIMEOUT = 65535"}, "", "", timeout(65535)},
      {{"DECLARE BUTTON_DELAY 256"}, "BUTTON_DELAY must be 0 to 255 milliseconds", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.button_delay, 50); }},
      {{"DECLARE BUTTON_DELAY 255"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.button_delay, 255); }},
      {{"DECLARE ADIN_STIME 65536"}, "ADIN_STIME must be 0 to 65535 microseconds", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.adin_stime, 50); }, "16F877A"},
      {{"DECLARE ADIN_TAD 4"}, "ADIN_TAD must be 0 to 3 on the 16F877A", "", tad(3), "16F877A"},
      {{"DECLARE ADIN_TAD 4"}, "ADIN_TAD must be 0 to 3 on the 16F88", "", tad(3), "16F88"},
      {{"DECLARE ADIN_TAD 6"}, "", "", tad(6), "16F690"},
      {{"DECLARE ADIN_TAD 8"}, "ADIN_TAD must be 0 to 7", "", tad(3), "12F675"},
      {{"DECLARE ADIN_RES 12"}, "ADIN_RES must be 8 or 10 on the 16F877A", "", res(0), "16F877A"},
      {{"DECLARE ADIN_RES 8"}, "", "", res(8), "16F877A"},
      {{"DECLARE ADIN_RES 10"}, "", "", res(10), "12F675"},
      {{"DECLARE ADIN_RES 10"}, "", "", res(10), "16F628A"},
      {{"ADIN_RES = 10"}, "", "", res(10), "16F84A"},
      {{"DECLARE ADIN_RES 10"}, "", "", res(10), "12F509"},
      {{"DECLARE ADIN_RES 12"}, "ADIN_RES must be 8 or 10", "", res(0), "16F84A"},
  });
}

// A declarations file shared by boards with and without a converter compiles for each; ADIN
// itself is refused where no converter is.
TEST(Declare, AdinSettingsOfASharedFileCompileWithoutAConverter) {
  // Three settings with values that a device with a converter accepts and one without has to
  // tolerate.
  const std::string shared = "DECLARE ADIN_RES 10\nDECLARE ADIN_TAD 2\nDECLARE ADIN_STIME 100\n";
  for (const char* device : {"16F84A", "16F628A", "12F509", "16F877A", "16F690", "12F675"}) {
    // A whole compile, not just the statement, because the settings must also cause no trouble in
    // the later passes. The program itself uses no ADIN.
    const CompileRun run = Compile_text("DEVICE " + std::string(device) + "\nDIM B AS BYTE\n" + shared + "B = 1\n");
    EXPECT_EQ(run.exit_status, 0) << device << "\n" << Result_text(run);
  }
  // The same declarations with an ADIN behind them: the refusal comes from the statement, not from
  // the settings above it.
  Expect_refused("DEVICE 16F84A\nDIM B AS BYTE\n" + shared + "B = ADIN 0", "No A/D Converter on this Device");
}

// The 16F84 has no PORTC, so that name fails as an undefined variable, while BV exists but is no
// port and gets the port message. INIT KEYPAD still sets the port when one follows, and warns in
// both forms; without a port the default PORTB stays.
TEST(Declare, Ports) {
  Run_cases({
      {{"DECLARE LCD_DTPORT PORTA"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.lcd_dtport, "PORTA"); }},
      {{"DECLARE LCD_DTPORT PORTC"}, " Variable ' PORTC ' not defined", "", nullptr},
      {{"DIM BV", "DECLARE KEYPAD_PORT BV"}, "Unknown port Definition", "",
       [](Compiler& c) { EXPECT_EQ(c.settings.keypad_port, "PORTB"); }},
      {{"DECLARE KEYPAD_PORT PORTA"}, "", "", [](Compiler& c) { EXPECT_EQ(c.settings.keypad_port, "PORTA"); }},
      {{"INIT KEYPAD PORTA"}, "", "INIT KEYPAD no longer required, or supported.",
       [](Compiler& c) { EXPECT_EQ(c.settings.keypad_port, "PORTA"); }},
      {{"INIT KEYPAD"}, "", "INIT KEYPAD no longer required, or supported.",
       [](Compiler& c) { EXPECT_EQ(c.settings.keypad_port, "PORTB"); }},
  });
}

TEST(Declare, OtherWordsBecomeAssemblerDefinitions) {
  SettingsContext s;
  std::string error, warning;
  // The first line ends in blanks and a comment, the second in another statement. Neither may get
  // into the definition, and the words keep their mixed case.
  s.Run({"DECLARE My_Option 1  ' a comment", "DECLARE Speed = 3 : DIM AFTER"}, error, warning);
  EXPECT_EQ(error, "");
  // Held in one local, because both iterators of a search must belong to the same container.
  const auto lines = s.c.lists.asmlist.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\t#Define My_Option 1"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\t#Define Speed = 3"), lines.end());
}

TEST(Declare, EveryPassStartsFromTheDefaults) {
  // Both cores are tried because their defaults differ, as the SDA port below shows.
  for (std::uint8_t core : {12, 14}) {
    SettingsContext s(core == 12 ? "12F509" : "16F84");
    s.Compile("DECLARE LCD_LINES 4");
    s.Compile("DECLARE SDA_PIN PORTB.5");
    // The new pass has to undo both declarations.
    s.Start(4);
    // The comparison covers the used flags as well. If they outlived the pass, the first DECLARE
    // XTAL of pass 4 would count as a repeat and be ignored with a warning.
    EXPECT_EQ(s.c.settings, Default_settings(core));
    // On the 14-bit core this differs from the declared PORTB. On the 12-bit core both are PORTB,
    // so there the comparison of the whole settings carries the test.
    EXPECT_EQ(s.c.settings.sda_port, core == 12 ? "PORTB" : "PORTA");
  }
}

TEST(SetDefaults, AFileWithMissingKeysGivesTheirDefaults) {
  SettingsContext s;
  std::string error, warning;
  // The two declarations before the file are there to be overwritten: the file gives neither key,
  // so both return to their defaults. The one after the file must survive.
  s.Run({"DECLARE SERIAL_BAUD 2400", "DECLARE WATCHDOG ON", "SET_DEFAULTS partial", "DECLARE LCD_INTERFACE 8"}, error,
        warning);
  EXPECT_EQ(error, "");
  EXPECT_EQ(warning, "");
  // Starts from the defaults of the 14-bit core, not from what the program declared, so the 2400
  // given before the file has to be gone.
  Settings expected = Default_settings(14);
  expected.lcd_dtport = "PORTA";
  expected.lcd_lines = 4;
  expected.lcd_columns = 16;
  expected.lcd_interface = 8;   // a DECLARE after the file still applies
  // The file resets values but not the record of used declarations, so SERIAL_BAUD and WATCHDOG
  // are still marked after it.
  expected.declare_used_flags = {"SERIAL_BAUD", "WATCHDOG", "LCD_INTERFACE"};
  EXPECT_EQ(s.c.settings, expected);
  // Crystal and watchdog are kept outside Settings, so the comparison above does not cover them.
  // The default crystal is 4, hence the 20 comes from the file.
  EXPECT_EQ(s.c.xtal_mhz, 20);
  EXPECT_EQ(s.c.directives.watchdog_enabled, 0);
}

TEST(SetDefaults, UnusableValuesAreReportedAndLeaveTheirDefaults) {
  SettingsContext s;
  std::string error, warning;
  s.Run({"DECLARE XTAL 20", "SET_DEFAULTS = BAD"}, error, warning);
  EXPECT_EQ(error, "DEFAULT file 'BAD': XTAL must be greater than 0");
  // The refused key falls back to the compiler's default of 4, not to the 20 declared on the line
  // before. The other checks follow the same rule for their own keys.
  EXPECT_EQ(s.c.xtal_mhz, 4);
  EXPECT_EQ(s.c.settings.serial_baud, 9600);
  EXPECT_EQ(s.c.settings.rsout_pin, 0);
  EXPECT_EQ(s.c.settings.lcd_dtport, "PORTB");
  EXPECT_EQ(s.c.settings.lcd_lines, 2);
  EXPECT_EQ(s.c.settings.lcd_columns, 20);
  EXPECT_EQ(s.c.directives.watchdog_enabled, 1);   // the usable values are taken
}

// A value the file gives that is no decimal number of 32 bits, or no switch value, is
// reported with the file and key; its default stands and the file's other values are taken.
TEST(SetDefaults, UnreadableValuesAreReportedWithTheirKey) {
  // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. Each row checks the
  // refused key at its default and another key whose value must still come from the file.
  Run_cases({
      {{"SET_DEFAULTS HEXXTAL"}, "DEFAULT file 'HEXXTAL': XTAL=0x14 is not a decimal number of 32 bits", "",
       [](Compiler& c) {
         // The hexadecimal 0x14 would be 20; the 4 shows that it was neither converted nor read up
         // to the x.
         EXPECT_EQ(c.xtal_mhz, 4);
         EXPECT_EQ(c.directives.watchdog_enabled, 1);
       }},
      {{"SET_DEFAULTS WIDE"}, "DEFAULT file 'WIDE': SERIAL_BAUD=4294967296 is not a decimal number of 32 bits", "",
       [](Compiler& c) {
         EXPECT_EQ(c.settings.serial_baud, 9600);
         // The default pin is 0, so this 3 was taken from the file after the refused rate.
         EXPECT_EQ(c.settings.rsout_pin, 3);
       }},
      {{"SET_DEFAULTS WORDFLAG"}, "DEFAULT file 'WORDFLAG': WATCHDOG=YES is not 1 or 0", "",
       [](Compiler& c) {
         EXPECT_EQ(c.directives.watchdog_enabled, 0);
         // Differs from the default of 4, so the file's crystal was taken despite the refused
         // switch.
         EXPECT_EQ(c.xtal_mhz, 20);
       }},
  });
}

// SET_DEFAULTS BOARD with a BOARD.INI of `text` on the device: the first error, the settings
// after it and the device's own defaults.
struct BoardFile {
  std::string error;
  Settings settings, defaults;
};

BoardFile Set_board_defaults(const std::string& device, const std::string& text) {
  SettingsContext s(device);
  // Replaces the fixture folder and has to happen before Run. The closing slash belongs to the
  // value, since the file name is appended directly.
  s.c.paths.defaults_folder = Make_temp_dir("defaults") + "/";
  Write_file(s.c.paths.defaults_folder + "BOARD.INI", text);
  BoardFile out;
  std::string warning;
  // The error is the first of pass 3, while the settings copied below are those pass 4 ended with.
  // The warning is not handed on.
  s.Run({"SET_DEFAULTS BOARD"}, out.error, warning);
  out.settings = s.c.settings;
  // The defaults depend on the core, so they are taken for this device and handed back for
  // comparison.
  out.defaults = Default_settings(s.c.device.core_type);
  return out;
}

// A port that a defaults file names must be one of the device's, as DECLARE takes it: a
// port the device lacks is an error naming the file and key, and the default stands.
TEST(SetDefaults, APortTheDeviceLacksIsRefused) {
  struct PortKey {
    std::string section, key;
    // A pointer to member lets one loop read whichever setting belongs to the key.
    std::string Settings::*setting;
  };
  // Eight keys in four sections; each is tried with each of the eight device and port pairs, which
  // makes 64 runs.
  const PortKey keys[] = {{"LCD", "LCD_DTPORT", &Settings::lcd_dtport},
                          {"LCD", "LCD_RSPORT", &Settings::lcd_rsport},
                          {"LCD", "LCD_ENPORT", &Settings::lcd_enport},
                          {"SERIAL", "RSOUT_PORT", &Settings::rsout_port},
                          {"SERIAL", "RSIN_PORT", &Settings::rsin_port},
                          {"KEYPAD", "KEYPAD_PORT", &Settings::keypad_port},
                          {"I2C", "SDA_PORT", &Settings::sda_port},
                          {"I2C", "SCL_PORT", &Settings::scl_port}};
  struct PortCase {
    std::string device, port, error;
  };
  // The two messages differ in what is known: PORTH is no port name at all, while GPIO is one that
  // the 16F877A lacks. On the 12F629 both GPIO and PORTB are accepted.
  const PortCase cases[] = {
      {"16F877A", "PORTH", "Unknown port Definition"},
      {"16F877A", "GPIO", "Invalid Port for this device"},
      {"16F84", "PORTC", "Invalid Port for this device"},
      {"16F505", "PORTA", "Invalid Port for this device"},   // PORTB and PORTC only
      {"12F629", "PORTA", "Invalid Port for this device"},
      {"16F877A", "PORTE", ""},
      {"12F629", "GPIO", ""},
      {"12F629", "PORTB", ""},   // GPIO's other name
  };
  for (const auto& k : cases) {
    for (const auto& [section, key, setting] : keys) {
      const BoardFile f = Set_board_defaults(k.device, "[" + section + "]\r\n" + key + "=" + k.port + "\r\n");
      const std::string where = k.device + " " + key + "=" + k.port;
      if (k.error.empty()) {
        EXPECT_EQ(f.error, "") << where;
        // The name is stored as the file writes it; PORTB on the 12F629 is not turned into GPIO.
        EXPECT_EQ(f.settings.*setting, k.port) << where;
        continue;
      }
      EXPECT_EQ(f.error, "DEFAULT file 'BOARD': " + key + "=" + k.port + ": " + k.error) << where;
      // Comparing the whole settings shows that the refused port changed nothing else either, and
      // that SET_DEFAULTS leaves no mark among the used declarations.
      EXPECT_EQ(f.settings, f.defaults) << where;
    }
  }
}

// In a whole compile the refusal stands at the SET_DEFAULTS line, and the assembler never
// sees the port the device lacks.
TEST(SetDefaults, APortTheDeviceLacksStopsTheCompileAtItsLine) {
  const std::string folder = Make_temp_dir("defaults") + "/";
  // Both ports are unusable on the 16F877A, but both belong to one source line, and a line reports
  // its first error alone. The result below therefore names LCD_DTPORT and not KEYPAD_PORT.
  Write_file(folder + "BOARD.INI", "[LCD]\r\nLCD_DTPORT=PORTH\r\n[KEYPAD]\r\nKEYPAD_PORT=GPIO\r\n");
  // PRINT and INKEY use the LCD and keypad ports, so a bad name that slipped through would reach
  // the assembler. SET_DEFAULTS stands on the third line, which the error has to name.
  const CompileRun run = Compile_text_with_defaults(
      "DEVICE 16F877A\r\nDIM K AS BYTE\r\nSET_DEFAULTS BOARD\r\nPRINT \"A\"\r\nK = INKEY\r\n", folder);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(Result_text(run), "ERROR\nError at Line [3]\tIn file [prog.bas]\t\t*** DEFAULT file 'BOARD': "
                              "LCD_DTPORT=PORTH: Unknown port Definition! ***\n");
}

// The file's RSOUT_PACE and RSIN_TIMEOUT are 16-bit counts, as DECLARE's.
TEST(SetDefaults, ValuesPastTheirWidthAreRefused) {
  // An empty message marks the accepted row, which puts both limits into one file: 65535 for the
  // pace and 0 for the timeout.
  const std::pair<std::string, std::string> cases[] = {
      {"RSOUT_PACE=65836", "RSOUT_PACE must be 0 to 65535 microseconds"},
      {"RSOUT_PACE=-1", "RSOUT_PACE must be 0 to 65535 microseconds"},
      {"RSIN_TIMEOUT=70000", "RSIN_TIMEOUT must be 0 to 65535 milliseconds"},
      {"RSOUT_PACE=65535\r\nRSIN_TIMEOUT=0", ""},
  };
  for (const auto& [lines, message] : cases) {
    const BoardFile f = Set_board_defaults("16F877A", "[SERIAL]\r\n" + lines + "\r\n");
    EXPECT_EQ(f.error, message.empty() ? "" : "DEFAULT file 'BOARD': " + message) << lines;
    // A refused pace falls back to 0 and the timeout to 10000. The accepted row uses values that
    // differ from both defaults, so they must have come from the file.
    EXPECT_EQ(f.settings.rsout_pace, message.empty() ? 65535 : 0) << lines;
    EXPECT_EQ(f.settings.rsin_timeout, message.empty() ? 0 : 10000) << lines;
  }
}

TEST(SetDefaults, AMissingFileIsAWarningAndChangesNothing) {
  SettingsContext s;
  std::string error, warning;
  s.Run({"DECLARE LCD_LINES 4", "SET_DEFAULTS NOPE"}, error, warning);
  EXPECT_EQ(error, "");
  EXPECT_EQ(warning, "Unrecognised DEFAULT file 'NOPE'. Using Compiler Defaults.");
  // A file that is found would have set the lines back to 2, so the declared 4 shows that the
  // missing one reset nothing.
  EXPECT_EQ(s.c.settings.lcd_lines, 4);
  // Without a name the statement is an error and not a warning. It runs in its own context, so
  // nothing is left from the lines above.
  SettingsContext bare;
  bare.Run({"SET_DEFAULTS"}, error, warning);
  EXPECT_EQ(error, "General Syntax Error");
}

// The file that ships in the include folder holds the compiler's own defaults, on both cores.
TEST(SetDefaults, TheShippedFileHoldsTheDefaults) {
  // One 14-bit and one 12-bit device, whose defaults are not the same.
  for (const char* device : {"16F84", "16F505"}) {
    SettingsContext s(device);
    s.c.paths.defaults_folder = Source_dir() + "/dx_inc/DEFAULTS/";
    std::string error, warning;
    // Two settings are moved off their defaults first, so that the file has something to restore:
    // the crystal to 4 and the LCD lines to 2.
    s.Run({"DECLARE XTAL 20", "DECLARE LCD_LINES 4", "SET_DEFAULTS STANDARD"}, error, warning);
    EXPECT_EQ(error, "") << device;
    EXPECT_EQ(warning, "") << device;
    Settings expected = Default_settings(s.c.device.core_type);
    // The two DECLAREs stay recorded as used even though the file has replaced their values, so
    // the expected settings have to carry the marks.
    expected.declare_used_flags = {"XTAL", "LCD_LINES"};
    EXPECT_EQ(s.c.settings, expected) << device;
    EXPECT_EQ(s.c.xtal_mhz, 4) << device;
    EXPECT_EQ(s.c.directives.watchdog_enabled, 0) << device;
  }
}

}  // namespace
