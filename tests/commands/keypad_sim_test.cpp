// INKEY on the chip: a keypad on PORTB of a 16F628A, its keys gpsim switches between a row
// pin (bits 0-3) and a column pin (bits 4-7), the columns held up by the port's pull-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

// A closed key between a row and a column pin.
std::vector<std::string> Key(const std::string& name, int row, int column) {
  const std::string r = "portb" + std::to_string(row), k = "portb" + std::to_string(column + 4);
  return {"module load switch " + name, name + ".state = true", "node n" + name + "r", "node n" + name + "c",
          "attach n" + name + "r " + r + " " + name + ".A", "attach n" + name + "c " + k + " " + name + ".B"};
}

// Column 2 pulled low from the start (seen in the first row scanned), up again at a cycle.
std::vector<std::string> Column_low_until(long cycle) {
  return {"stimulus asynchronous_stimulus", "initial_state 0", "start_cycle 0",
          "{ 10, 0, " + std::to_string(cycle) + ", 1 }", "name col", "end", "node ncol", "attach ncol col portb6"};
}

TEST(KeypadSim, ScansTheKeyHeld) {
  const std::string source =
      "DEVICE 16F628A\nDIM K1 AS BYTE\nDIM K2 AS WORD\nDIM K3 AS WORD\n"
      "K1 = INKEY\nK2 = 100 + INKEY\nK3 = (K1 * 3) + INKEY\n"
      "Done:\nGOTO Done\n";
  SimProgram p = Build_program("p16f628a", source);
  ASSERT_TRUE(p.ok);
  struct Case {
    std::vector<std::string> keys;
    int expected;
  };
  std::vector<std::string> two_keys = Key("s1", 2, 3);
  for (const auto& line : Key("s2", 1, 2)) two_keys.push_back(line);
  const Case cases[] = {
      {{}, 16},                   // no key
      {Key("s1", 1, 2), 6},       // row 1, column 2
      {Key("s1", 3, 0), 12},      // row 3, column 0
      {two_keys, 6},              // the earlier row wins
      {Column_low_until(1500000), 2},   // held through both scans
      {Column_low_until(4000), 16},     // gone before the second scan: a bounce
  };
  for (const auto& k : cases) {
    SimRequest q;
    q.processor = p.processor;
    q.hex_path = p.assembled.hex_path;
    q.commands = {"module library libgpsim_modules"};
    for (const auto& line : k.keys) q.commands.push_back(line);
    q.stop_address = p.Address("Done");
    q.max_cycles = 2000000;
    q.ram = {static_cast<int>(p.Address("K1")), static_cast<int>(p.Address("K2")),
             static_cast<int>(p.Address("K2H")), static_cast<int>(p.Address("K3"))};
    SimResult s = Simulate(q);
    ASSERT_TRUE(s.ok) << s.error << s.output;
    ASSERT_TRUE(s.stopped_at_address);
    EXPECT_EQ(s.ram[0], k.expected);
    EXPECT_EQ(s.ram[1] | (s.ram[2] << 8), k.expected + 100);
    // An intermediate result of the expression (PP7) survives the scan.
    EXPECT_EQ(s.ram[3], k.expected * 4);
  }
}

}  // namespace
