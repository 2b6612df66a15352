// The software two-wire bus on the chip: gpsim's I2C EEPROM wired to the SDA and SCL pins
// with pull-ups; bytes written with BUSOUT are read back with BUSIN and BUSIN as a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

struct Cell {
  int address;
  int expected;
};

// The transfers of both cores' programs: writes through BUSOUT (with an address, a string
// and a WORD), then reads back from the address that a BUSOUT without data leaves in the
// EEPROM: through the BUSIN list, BUSIN as a value, and the single-byte forms between
// BSTART and BSTOP.
const std::string kTransfers =
    "ADDR = 5\nW2 = $1234\n"
    "BUSOUT $A0, ADDR, [11, 22, 33, \"Ab\", W2, ADDR * 100]\n"
    "DELAYMS 10\n"
    "BUSOUT $A0, [5]\n"
    "BUSIN $A0, [B1, B2, B3]\n"
    "W1 = BUSIN $A0\n"
    "BSTART\nBUSOUT $A1\nW2 = BUSIN\nBUSACK\nB5 = BUSIN\nBSTOP\n";

void Run_checked(const SimProgram& p, const std::vector<Cell>& cells, const std::vector<std::string>& commands) {
  SimRequest q;
  q.processor = p.processor;
  q.hex_path = p.assembled.hex_path;
  q.commands = commands;
  q.stop_address = p.Address("Done");
  q.max_cycles = 2000000;
  for (const auto& c : cells) q.ram.push_back(c.address);
  SimResult s = Simulate(q);
  ASSERT_TRUE(s.ok) << s.error << s.output;
  EXPECT_TRUE(s.stopped_at_address);
  for (std::size_t i = 0; i < cells.size() && i < s.ram.size(); ++i) {
    EXPECT_EQ(s.ram[i], cells[i].expected) << p.processor << " at address " << cells[i].address;
  }
}

// The transfers on the 14-bit core. The default pins (PORTA.0 and .1) are analog or
// comparator inputs after reset: the library makes them digital.
//
// gpsim's EEPROM takes a start only from an idle bus, so the reads here start afresh after
// a stop; the repeated start of BUSIN with an address is checked as text.
TEST(BusSim, WritesAndReadsAnI2cEeprom) {
  const std::string source =
      "DEVICE {DEVICE}\n"
      "DIM B1 AS BYTE AT $40\nDIM B2 AS BYTE AT $41\nDIM B3 AS BYTE AT $42\nDIM W1 AS WORD AT $43\n"
      "DIM B4 AS BYTE AT $45\nDIM ADDR AS BYTE AT $46\nDIM W2 AS WORD AT $47\nDIM B5 AS BYTE AT $49\n"
      + kTransfers +
      "Done:\n@ goto Done\n";
  for (const auto& [device, processor] : {std::pair<std::string, std::string>{"16F877A", "p16f877a"},
                                          {"16F628A", "p16f628a"}}) {
    std::string text = source;
    text.replace(text.find("{DEVICE}"), 8, device);
    SimProgram p = Build_program(processor, text);
    ASSERT_TRUE(p.ok);
    Run_checked(p,
                {{0x40, 11}, {0x41, 22}, {0x42, 33},   // the list from address 5
                 {0x43, 'b'}, {0x44, 'A'},             // the next two, high byte first
                 {0x47, 0x34}, {0x48, 0x12},           // the WORD written high byte first
                 {0x49, 1}},                           // the expression item: a WORD, 500 high byte first
                I2c_eeprom_on("porta0", "porta1"));
  }
}

// BUSIN alone, without a control byte, stands as a value wherever one can: before an operator,
// as the left and right operand of a relation and as a FOR limit (taken once). Each reads
// the next byte of a sequential read from the EEPROM.
TEST(BusSim, BusinAloneWhereAValueStands) {
  const std::string source =
      "DEVICE 16F877A\n"
      "DIM B1 AS BYTE AT $40\nDIM F1 AS BYTE AT $41\nDIM F2 AS BYTE AT $42\nDIM N AS BYTE AT $43\n"
      "DIM I AS BYTE\nDIM B AS BYTE\n"
      "F1 = 0\nF2 = 0\nN = 0\nB = 7\n"
      "BUSOUT $A0, 5, [10, 3, 7, 4]\n"
      "DELAYMS 10\n"
      "BUSOUT $A0, [5]\n"
      "BSTART\nBUSOUT $A1\n"
      "B1 = BUSIN + 1\nBUSACK\n"
      "IF BUSIN < 5 THEN F1 = 1\nBUSACK\n"
      "IF B = BUSIN THEN F2 = 1\nBUSACK\n"
      "FOR I = 0 TO BUSIN STEP 1\nN = N + 1\nNEXT\n"
      "BSTOP\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  Run_checked(p, {{0x40, 11}, {0x41, 1}, {0x42, 1}, {0x43, 5}}, I2c_eeprom_on("porta0", "porta1"));
}

}  // namespace

namespace {

// SCL held low by a device (a stimulus) until a cycle, or for good.
std::vector<std::string> Scl_low_until(long cycle) {
  std::vector<std::string> lines = {"stimulus asynchronous_stimulus", "initial_state 0", "start_cycle 0"};
  lines.push_back(cycle > 0 ? "{ 10, 0, " + std::to_string(cycle) + ", 1 }" : "{ 10, 0 }");
  for (const char* line : {"name scl", "end", "node nscl", "attach nscl scl porta1"}) lines.push_back(line);
  return lines;
}

// A device that stretches the clock holds the bus routine until SCL rises; one that never
// lets go holds it for a bounded time only.
TEST(BusSim, WaitsWhileTheClockIsStretched) {
  SimProgram p = Build_program("p16f628a", "DEVICE 16F628A\nBSTART\nDone:\nGOTO Done\n");
  ASSERT_TRUE(p.ok);
  SimRequest q;
  q.processor = p.processor;
  q.hex_path = p.assembled.hex_path;
  q.stop_address = p.Address("Done");
  q.commands = Scl_low_until(800);
  SimResult stretched = Simulate(q);
  ASSERT_TRUE(stretched.stopped_at_address);
  EXPECT_GE(stretched.cycles, 800);
  EXPECT_LE(stretched.cycles, 900);
  q.commands = Scl_low_until(0);
  SimResult stuck = Simulate(q);
  ASSERT_TRUE(stuck.stopped_at_address);
  EXPECT_GE(stuck.cycles, 1200);
  EXPECT_LE(stuck.cycles, 3000);
}

}  // namespace

namespace {

// The 12-bit bus, every line change inline, on GPIO.0 and GPIO.1 (the PORTB.0 and .1 of the
// defaults) of a 12F509, whose stack keeps two return addresses.
TEST(BusSim, TwelveBitCoreWritesAndReads) {
  const std::string source =
      "DEVICE 12F509\n"
      "DIM B1 AS BYTE\nDIM B2 AS BYTE\nDIM B3 AS BYTE\nDIM W1 AS WORD\nDIM W2 AS WORD\nDIM B5 AS BYTE\n"
      "DIM ADDR AS BYTE\n"
      + kTransfers +
      "Done:\nGOTO Done\n";
  SimProgram p = Build_program("p12f509", source);
  ASSERT_TRUE(p.ok);
  std::vector<Cell> cells;
  for (const auto& [name, value] : std::vector<std::pair<std::string, int>>{
           {"B1", 11}, {"B2", 22}, {"B3", 33}, {"W1H", 'A'}, {"W1", 'b'}, {"W2H", 0x12}, {"W2", 0x34}, {"B5", 1}}) {
    cells.push_back({static_cast<int>(p.Address(name)), value});
  }
  Run_checked(p, cells, I2c_eeprom_on("gpio0", "gpio1"));
}

}  // namespace
