// The device description file, the register symbols, DEVICE and the port functions.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/register_space.h"
#include "core/symbol_fixture.h"
#include "support/compile.h"

namespace {

using Strings = std::vector<std::string>;

// Loads the fixture PODD1.INF, found by putting P before the device name and .INF after it, then
// carries its values on through the register symbols to the first variable's address.
TEST(Device, OddlySpacedFileWithBlankLines) {
  SymbolContext s("16F84A", 2);
  s.c.paths.include_folder = Fixture_path("device") + "/";
  s.c.device.device_name = "ODD1";
  ASSERT_EQ(Load_device_header(s.c), 1);
  const auto& d = s.c.device;
  EXPECT_EQ(d.core_type, 14);
  EXPECT_EQ(d.variable_ram_limit, 68);
  EXPECT_EQ(d.program_memory_words, 1024);
  EXPECT_EQ(d.port_count, 2);
  EXPECT_EQ(d.adc_resolution, 10);
  EXPECT_EQ(d.eeprom_size, 64);
  EXPECT_EQ(d.bank_bounds[0][0], 12);
  EXPECT_EQ(d.bank_bounds[0][1], 79);
  EXPECT_EQ(d.bank_bounds[1][1], 0);   // not a number
  EXPECT_EQ(d.ram_banks, -1);          // 65535
  EXPECT_EQ(d.bootloader_capable, -5);
  EXPECT_EQ(d.eeprom_data_origin, 8448);
  EXPECT_EQ(d.has_internal_oscillator, 1);
  EXPECT_EQ(d.device_spare_value, 7);
  // No LAST_REGISTER line: the register space ends with the last bank.
  EXPECT_EQ(d.last_register, 0);
  // With last_register at 0 the limit comes from the banks instead: 255 is the top of the second
  // 128-byte bank, 2 * 128 - 1.
  EXPECT_EQ(Last_ram_address(s.c), 255);

  s.Start(3);
  // The context was built for the 16F84A, so its symbols have to go first; otherwise the count of
  // 30 below would include names of another device.
  Clear_symbol_table(s.c);
  Load_hardware_registers(s.c);
  EXPECT_EQ(s.Errors(), Strings{});
  // The aliases follow the two ports of the fixture: PORTLO is PORTB at 6 and PORTHI is PORTA at
  // 5. The direction registers lie 128 higher, so TRISLO is 6 + 128 = 134.
  const std::pair<const char*, std::int32_t> registers[] = {
      {"INDF", 0},   {"STATUS", 3}, {"PORTA", 5},  {"PORTB", 6},  {"TRISA", 133},
      {"TRISB", 134}, {"PORTLO", 6}, {"PORTHI", 5}, {"TRISLO", 134}, {"TRISHI", 133}};
  for (const auto& [name, address] : registers) {
    ASSERT_NE(s.Entry(name), nullptr) << name;
    EXPECT_EQ(s.Entry(name)->address, address) << name;
    EXPECT_EQ(s.Entry(name)->kind, skBuiltin) << name;
  }
  // Six registers, four port aliases, XTAL and 19 reserved names; none without a name.
  EXPECT_EQ(s.c.symbols.entries.size(), 30u);
  for (const auto& e : s.c.symbols.entries) EXPECT_FALSE(e.name.empty());
  // So the equates of the program's variables are all written.
  s.Line("");
  std::string v = "VAR1";
  Declare_byte_variable(s.c, v);
  // The equates are checked in pass 4. VAR1 lands on 12, the lower bound of bank 0 read from the
  // file above.
  s.Start(4);
  Arrange_variables(s.c);
  Emit_variable_equates(s.c);
  EXPECT_EQ(s.c.lists.asmlist.Lines(), Strings{"VAR1 Equ 12"});
}

TEST(Device, BuiltInNames) {
  SymbolContext s("16F84A");
  // XTAL is a constant whose address field holds its value, 4, and whose alias is the same value
  // as text.
  const TSymbolEntry* xtal = s.Entry("XTAL");
  ASSERT_NE(xtal, nullptr);
  EXPECT_EQ(xtal->type, stConstant);
  EXPECT_EQ(xtal->address, 4);
  EXPECT_EQ(xtal->alias, "4");
  // A sample of the reserved names: byte entries at address 0 that are not marked as listed.
  for (const char* name : {"PIXEL", "RSIN", "SQR", "READ"}) {
    const TSymbolEntry* e = s.Entry(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->type, stByte) << name;
    EXPECT_EQ(e->kind, skBuiltin) << name;
    EXPECT_EQ(e->address, 0) << name;
    EXPECT_EQ(e->listed, 0) << name;
  }
  EXPECT_EQ(s.Entry("EEDAT")->address, 8);
}

TEST(Device, PortAliasesFollowThePortCount) {
  struct Case {
    const char* device;
    std::int32_t portlo, porthi, trislo, trishi;
  };
  const Case cases[] = {
      {"12F675", 5, 5, 133, 133},    // GPIO and TRISIO
      {"16F84A", 6, 5, 134, 133},    // PORTB/PORTA
      {"16F877A", 6, 7, 134, 135},   // PORTB/PORTC
      {"12F508", 6, 6, 7, 7},        // 12-bit: the direction register is the TRISB copy in RAM
      {"16F57", 6, 7, 8, 11},        // 12-bit: TRISB at 8, TRISC after PP4 and TRISA
  };
  // A fresh context per device, since the aliases are made from that device's own ports. On the
  // 14-bit parts TRISLO is PORTLO + 128, as in 6 + 128 = 134 for the 16F84A.
  for (const auto& k : cases) {
    SymbolContext s(k.device);
    EXPECT_EQ(s.Entry("PORTLO")->address, k.portlo) << k.device;
    EXPECT_EQ(s.Entry("PORTHI")->address, k.porthi) << k.device;
    EXPECT_EQ(s.Entry("TRISLO")->address, k.trislo) << k.device;
    EXPECT_EQ(s.Entry("TRISHI")->address, k.trishi) << k.device;
    EXPECT_EQ(s.Entry("TRISLO")->alias, std::to_string(k.trislo)) << k.device;
  }
}

// On 12-bit cores the direction registers are RAM copies declared after the registers:
// declaring the registers must not report them as undefined in pass 3, and the first
// user variable follows the copies (TRISB, PP4, TRISA and TRISC as the ports exist,
// OPTION_REG).
TEST(Device, TwelveBitCompileReportsNothingSpurious) {
  // The expected address is the start of RAM plus the copies. On the 16F57 TRISB is at 8, PP4 at
  // 9, TRISA at 10, TRISC at 11 and OPTION_REG at 12, which leaves 13 for X. The 12F508 starts at
  // 7 and has only TRISB, PP4 and OPTION_REG, hence 10.
  const std::pair<const char*, const char*> cases[] = {
      {"12F508", "_X Equ 10"}, {"12C508", "_X Equ 10"}, {"16F54", "_X Equ 11"},
      {"16F57", "_X Equ 13"},  {"16F505", "_X Equ 13"}};
  for (const auto& [device, equate] : cases) {
    CompileRun run = Compile_text(std::string("DEVICE ") + device + "\r\nDIM X AS BYTE\r\nX = 5\r\n");
    for (const auto& line : run.result) {
      EXPECT_EQ(line.find("Error at Line"), std::string::npos) << device << ": " << line;
      EXPECT_EQ(line.find("not defined"), std::string::npos) << device << ": " << line;
    }
    EXPECT_EQ(run.ui.device, device);
    bool found = false;
    for (const auto& line : run.assembly) found = found || line == equate;
    EXPECT_TRUE(found) << device << " has no line " << equate;
  }
}

TEST(Device, DeviceStatementForms) {
  SymbolContext s("16F84A", 1);
  for (const char* line : {"16F877", "= 16F877", "  =16F877 ' remark"}) {
    s.Line(line);
    // Cleared on each round so that a name left by the previous form cannot pass for the result of
    // this one.
    s.c.device.device_name.clear();
    Compile_device(s.c);
    EXPECT_EQ(s.c.device.device_name, "16F877") << line;
    EXPECT_EQ(s.c.driver.device_ready, 1);
    EXPECT_EQ(s.c.driver.device_defaulted, 0);
    EXPECT_TRUE(Device_file_path(s.c).ends_with("/P16F877.INF")) << line << ": " << Device_file_path(s.c);
  }
}

TEST(Device, FileNamesAndMissingFiles) {
  std::string folder = Make_temp_dir("device");
  // The fixture is stored without the leading P, so the load below succeeds only if the name is
  // used as it stands.
  Write_file(folder + "/RF509AF.INF", Read_file(Fixture_path("device/PODD1.INF")));
  Compiler c;
  c.paths.include_folder = folder + "/";
  c.device.device_name = "RF509AF";
  c.driver.device_ready = 1;
  EXPECT_EQ(Load_device_header(c), 1);   // no "P" in front for this device
  EXPECT_EQ(c.device.variable_ram_limit, 68);
  c.device.device_name = "16F84A";
  // The folder holds no file for the 16F84A. A failed load returns 0 and also takes back
  // device_ready, which was set to 1 above.
  EXPECT_EQ(Load_device_header(c), 0);
  EXPECT_EQ(c.driver.device_ready, 0);
  // Set again so that the 0 expected below can come only from Load_hardware_registers, which meets
  // the same absent file.
  c.driver.device_ready = 1;
  Load_hardware_registers(c);
  EXPECT_EQ(c.driver.device_ready, 0);
  std::filesystem::remove_all(folder);
}

TEST(Device, CheckPortForDevice) {
  struct Case {
    const char* device;
    const char* port;
    std::int32_t result;
    const char* error;
  };
  // Two refusals are kept apart: a known port that the device does not have, and a name that is no
  // port at all. The comparison is case-sensitive, so portb counts as unknown, while PORTB is
  // accepted on the 12F675 beside GPIO.
  const Case cases[] = {
      {"12F675", "GPIO", 1, ""},
      {"12F675", "PORTB", 1, ""},
      {"12F675", "PORTA", 0, "Invalid Port for this device"},
      {"16F84A", "GPIO", 0, "Invalid Port for this device"},
      {"16F84A", "PORTA", 1, ""},
      {"16F84A", "PORTC", 0, "Invalid Port for this device"},
      {"16F876A", "PORTC", 1, ""},
      {"16F876A", "PORTD", 0, "Invalid Port for this device"},
      {"16F877A", "PORTE", 1, ""},
      {"16F877A", "PORTX", 0, "Unknown port Definition"},
      {"16F877A", "portb", 0, "Unknown port Definition"},
  };
  for (const auto& k : cases) {
    SymbolContext s(k.device);
    EXPECT_EQ(Check_port_for_device(s.c, k.port), k.result) << k.device << " " << k.port;
    EXPECT_EQ(s.Errors(), Expected_errors(k.error)) << k.device << " " << k.port;
  }
}

TEST(Device, TrisNameOfPort) {
  SymbolContext s("16F877A");
  const std::pair<const char*, const char*> cases[] = {
      {"GPIO", "TRISB"},  {"PORTA", "TRISA"}, {"PORTB", "TRISB"}, {"PORTC", "TRISC"},
      {"PORTD", "TRISD"}, {"PORTE", "TRISE"}, {"PORTF", "TRISF"}, {"PORTG", "TRISG"}};
  // The name is translated without asking whether the device has the port: PORTF gives TRISF on a
  // 16F877A, with no error.
  for (const auto& [port, tris] : cases) EXPECT_EQ(Tris_name_of_port(s.c, port), tris) << port;
  EXPECT_EQ(s.Errors(), Strings{});
  // An unknown port still yields a usable name, TRISB, and reports the error. The empty error list
  // checked just before ties the message to this call.
  EXPECT_EQ(Tris_name_of_port(s.c, "PORTH"), "TRISB");
  EXPECT_EQ(s.Errors(), Strings{"Unknown PORT"});
}

}  // namespace
