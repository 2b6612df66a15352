// The data EEPROM (EDATA, EWRITE, EREAD), DATA tables (DATA, READ, RESTORE) and ADIN run on
// the chip: RAM and the EEPROM read back after the program ran, the converter fed with
// known voltages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/program_sim.h"

namespace {

struct Cell {
  int address;
  int expected;
};

// A voltage on a pin, held from the start of the run.
std::vector<std::string> Analog_input(const std::string& name, const std::string& pin, const std::string& volts) {
  return {"stimulus asynchronous_stimulus", "initial_state " + volts, "analog", "start_cycle 0",
          "{ 10, " + volts + " }",          "name " + name,             "end",    "node n" + name,
          "attach n" + name + " " + name + " " + pin};
}

// Voltages on channels 0 (vin0) and 1 (vin1).
std::vector<std::string> Analog_inputs(const std::string& pin0, const std::string& volts0, const std::string& pin1,
                                       const std::string& volts1) {
  std::vector<std::string> inputs = Analog_input("vin0", pin0, volts0);
  for (const auto& line : Analog_input("vin1", pin1, volts1)) inputs.push_back(line);
  return inputs;
}

SimResult Run_checked(const SimProgram& p, const std::vector<Cell>& cells, const std::vector<std::string>& commands = {}) {
  SimRequest q;
  q.processor = p.processor;
  q.hex_path = p.assembled.hex_path;
  q.commands = commands;
  q.stop_address = p.Address("Done");
  q.dump_eeprom = true;
  for (const auto& c : cells) q.ram.push_back(c.address);
  SimResult s = Simulate(q);
  EXPECT_TRUE(s.ok) << s.error << s.output;
  EXPECT_TRUE(s.stopped_at_address) << s.output;
  for (std::size_t i = 0; i < cells.size() && i < s.ram.size(); ++i) {
    EXPECT_EQ(s.ram[i], cells[i].expected) << p.processor << " at address " << cells[i].address;
  }
  return s;
}

void Expect_eeprom(const SimResult& s, int from, const std::vector<int>& bytes) {
  ASSERT_GE(s.eeprom.size(), static_cast<std::size_t>(from) + bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(s.eeprom[static_cast<std::size_t>(from) + i], bytes[i]) << "EEPROM cell " << from + i;
  }
}

TEST(EepromDataSim, EepromTablesAndConverterOn16F877A) {
  const std::string source =
      "DEVICE 16F877A\n"
      "DIM B1 AS BYTE AT $40\nDIM W1 AS WORD AT $41\nDIM R1 AS BYTE AT $43\nDIM R2 AS WORD AT $A0\n"
      "DIM R3 AS BYTE AT $44\nDIM F1 AS R3.2\nDIM R4 AS BYTE AT $45\nDIM R5 AS BYTE AT $46\n"
      "DIM D1 AS BYTE AT $47\nDIM D2 AS BYTE AT $48\nDIM D3 AS WORD AT $49\nDIM D4 AS BYTE AT $4B\n"
      "DIM D5 AS BYTE AT $4C\nDIM D6 AS BYTE AT $4D\nDIM A1 AS WORD AT $4E\nDIM A2 AS WORD AT $50\n"
      "DIM A3 AS BYTE AT $52\nDIM G1 AS BYTE AT $53\nDIM ADDR AS BYTE AT $54\nDIM D7 AS WORD AT $120\n"
      "DIM D8 AS BYTE AT $55\nDIM D9 AS BYTE AT $56\nDIM D10 AS BYTE AT $57\nDIM A4 AS WORD AT $58\n"
      "DIM D11 AS BYTE AT $5A\n"
      "EDATA 1, 1000, \"Hi\", 2 * 3\n"
      "INTCON = 128\n"
      "B1 = 7\nW1 = $1234\nADDR = 21\n"
      "EWRITE 10, [B1, W1, 300, \"ab\", B1 + 1, W1 + 1]\n"
      "EWRITE ADDR, [$ABCDEF01]\n"
      "G1 = INTCON\nINTCON = 0\n"
      "R1 = EREAD 10\nR2 = EREAD 11\nR3 = 0\nF1 = EREAD 10\n"
      "R4 = 1 + EREAD 0\nR5 = EREAD ADDR + 1\n"
      "DATA 10, 20, 300, \"xyz\"\n"
      "  ' a comment inside the table leaves it open\n"
      "REM and so does a REM line\n"
      "DATA $10000, 7\n"
      "D1 = READ\nD2 = READ\nD3 = READ\nD4 = READ\n"
      "RESTORE 3\nREAD D5\nD6 = READ 5\nRESTORE\nD7 = READ\n"
      "D9 = 99\nD10 = 99\nRESTORE 11\nD8 = READ\nD9 = READ\nD10 = READ\n"
      "RESTORE 1\nD11 = READ + 1\n"
      "ADIN 0, A1\nA2 = ADIN 1\nA3 = 1 + ADIN 0\nA4 = (B1 * 3) + ADIN 0\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  const std::vector<std::string> inputs = Analog_inputs("porta0", "2.0", "porta1", "4.0");
  SimResult s = Run_checked(p,
                    {{0x43, 7},   {0xA0, 0x34}, {0xA1, 0x12},                 // EREAD byte and word
                     {0x44, 4},   {0x45, 2},    {0x46, 0xEF},                 // bit, in an expression, address expression
                     {0x53, 128},                                             // interrupts still enabled
                     {0x47, 10},  {0x48, 20},   {0x49, 44}, {0x4A, 1}, {0x4B, 'x'},
                     {0x4C, 1},   {0x4D, 'y'},  {0x120, 10}, {0x121, 20},      // RESTORE and READ n
                     {0x55, 7},   {0x56, 0},    {0x57, 0},                    // the last entry, then past the end
                     {0x5A, 21},                                              // READ alone before an operator
                     {0x4E, 409 & 255}, {0x4F, 409 >> 8},                     // 2.0 V at 10 bits
                     {0x50, 818 & 255}, {0x51, 818 >> 8}, {0x52, (1 + 409) & 255},
                     {0x58, (21 + 409) & 255}, {0x59, (21 + 409) >> 8}},   // an intermediate kept
                    inputs);
  Expect_eeprom(s, 0, {1, 232, 3, 'H', 'i', 6});
  Expect_eeprom(s, 10, {7, 0x34, 0x12, 44, 1, 'a', 'b', 8, 0, 0x35, 0x12});   // an expression: a WORD
  Expect_eeprom(s, 21, {0x01, 0xEF, 0xCD, 0xAB});
}

TEST(EepromDataSim, EightBitConversionsReadTheHighByte) {
  const std::string source =
      "DEVICE 16F877A\nDECLARE ADIN_RES 8\n"
      "DIM A1 AS WORD AT $40\nDIM A2 AS BYTE AT $42\n"
      "A1 = $FFFF\nADIN 0, A1\nA2 = ADIN 1\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  const std::vector<std::string> inputs = Analog_inputs("porta0", "2.0", "porta1", "4.0");
  Run_checked(p, {{0x40, 409 >> 2}, {0x41, 0}, {0x42, 818 >> 2}}, inputs);
}

// The EEPROM registers in bank 0 (16F84), bank 1 (16F628A) and banks 2 and 3 (16F88). An
// expression item is written as a WORD, even when its value fits a byte.
TEST(EepromDataSim, EepromInEachRegisterBank) {
  for (const auto& [device, processor] : {std::pair<std::string, std::string>{"16F84", "p16f84"},
                                          {"16F628A", "p16f628a"}, {"16F88", "p16f88"}}) {
    const std::string source =
        "DEVICE " + device + "\n"
        "DIM W1 AS WORD AT $20\nDIM R1 AS BYTE AT $22\nDIM R2 AS WORD AT $23\nDIM X AS BYTE AT $25\n"
        "EDATA 5, \"ok\"\n"
        "W1 = 513\nX = 60\nEWRITE 40, [W1, 9, X * 4 + 1, \"ab\"]\n"
        "R1 = EREAD 42\nR2 = EREAD 40\n"
        "Done:\n@ goto Done\n";
    SimProgram p = Build_program(processor, source);
    ASSERT_TRUE(p.ok);
    SimResult s = Run_checked(p, {{0x22, 9}, {0x23, 1}, {0x24, 2}});
    Expect_eeprom(s, 0, {5, 'o', 'k'});
    Expect_eeprom(s, 40, {1, 2, 9, 241, 0, 'a', 'b'});
  }
}

}  // namespace

// The other converter layouts, at 10 and 8 bits: the format bit and channel in ADCON0 (16F690
// with its clock in ADCON1, 12F675 with its clock in ANSEL), and the older layout beside an
// ANSEL register (16F88).
TEST(EepromDataSim, ConverterLayouts) {
  struct Layout {
    std::string device, processor, pin0, pin1;
    int channel1;
    std::string setup;
  };
  // gpsim's 16F690 and 16F88 take ANSEL's analog pins only from a write, not from its reset
  // value.
  for (const Layout& d : {Layout{"16F690", "p16f690", "porta0", "porta2", 2, "ANSEL = 255\n"},
                          Layout{"16F88", "p16f88", "porta0", "porta2", 2, "ANSEL = 127\n"},
                          Layout{"12F675", "p12f675", "gpio0", "gpio2", 2, ""}}) {
    for (const int bits : {10, 8}) {
      const std::string source =
          "DEVICE " + d.device + "\nDECLARE ADIN_RES " + std::to_string(bits) + "\n"
          "DIM A1 AS WORD AT $40\nDIM A2 AS WORD AT $42\n" + d.setup +
          "ADIN 0, A1\nA2 = ADIN " + std::to_string(d.channel1) + "\n"
          "Done:\n@ goto Done\n";
      SimProgram p = Build_program(d.processor, source);
      ASSERT_TRUE(p.ok);
      const std::vector<std::string> inputs = Analog_inputs(d.pin0, "1.0", d.pin1, "3.0");
      const int v0 = bits == 10 ? 205 : 205 >> 2, v1 = bits == 10 ? 614 : 614 >> 2;
      Run_checked(p, {{0x40, v0 & 255}, {0x41, v0 >> 8}, {0x42, v1 & 255}, {0x43, v1 >> 8}}, inputs);
    }
  }
}
