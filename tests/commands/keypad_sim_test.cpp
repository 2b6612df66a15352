// INKEY on the chip: a keypad on PORTB, its keys gpsim switches between a row pin (bits 0-3)
// and a column pin (bits 4-7). On the 16F628A the port's pull-ups hold the columns up; the
// 12-bit 16F54 (run on gpsim's 16C54) has none, so each column gets a pull-up of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

// The node of column pin `column`, each with a pull-up (Pulled_up_columns).
std::string Column_node(int column) { return "ncol" + std::to_string(column + 4); }

std::vector<std::string> Pulled_up_columns() {
  std::vector<std::string> lines;
  for (int column = 0; column < 4; ++column) {
    const std::string pullup = "pu" + std::to_string(column);
    lines.push_back("module load pullup " + pullup);
    lines.push_back("node " + Column_node(column));
    lines.push_back("attach " + Column_node(column) + " portb" + std::to_string(column + 4) + " " + pullup + ".pin");
  }
  return lines;
}

// A closed key between a row and a column pin; with `pulled_up` the column's node of
// Pulled_up_columns takes the switch.
std::vector<std::string> Key(const std::string& name, int row, int column, bool pulled_up = false) {
  const std::string r = "portb" + std::to_string(row), k = "portb" + std::to_string(column + 4);
  std::vector<std::string> lines = {"module load switch " + name, name + ".state = true", "node n" + name + "r",
                                    "attach n" + name + "r " + r + " " + name + ".A"};
  if (pulled_up) {
    lines.push_back("attach " + Column_node(column) + " " + name + ".B");
  } else {
    lines.push_back("node n" + name + "c");
    lines.push_back("attach n" + name + "c " + k + " " + name + ".B");
  }
  return lines;
}

// Column 2 pulled low from the start (seen in the first row scanned), up again at a cycle.
std::vector<std::string> Column_low_until(long cycle, bool pulled_up = false) {
  std::vector<std::string> lines = {"stimulus asynchronous_stimulus", "initial_state 0", "start_cycle 0",
                                    "{ 10, 0, " + std::to_string(cycle) + ", 1 }", "name col", "end"};
  if (pulled_up) {
    lines.push_back("attach " + Column_node(2) + " col");
  } else {
    lines.push_back("node ncol");
    lines.push_back("attach ncol col portb6");
  }
  return lines;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  std::vector<std::string> keys;
  int expected;
};

// The keypads of both tests; `pulled_up`: the columns' own pull-ups take the keys.
std::vector<Case> Cases(bool pulled_up, long held_until) {
  return {
      {{}, 16},                                                            // no key
      {Key("s1", 1, 2, pulled_up), 6},                                     // row 1, column 2
      {Key("s1", 3, 0, pulled_up), 12},                                    // row 3, column 0
      {Joined(Key("s1", 2, 3, pulled_up), Key("s2", 1, 2, pulled_up)), 6},   // the earlier row wins
      {Column_low_until(held_until, pulled_up), 2},                        // held through both scans
      {Column_low_until(4000, pulled_up), 16},   // gone before the second scan: a bounce
  };
}

// Runs the program to Done with the keypad's gpsim lines; the variables read there.
SimResult Run_keypad(const SimProgram& p, const std::vector<std::string>& keypad, const std::vector<std::string>& names) {
  SimRequest q;
  q.processor = p.processor;
  q.hex_path = p.assembled.hex_path;
  q.commands = Joined({"module library libgpsim_modules"}, keypad);
  q.stop_address = p.Address("Done");
  q.max_cycles = 2000000;
  for (const auto& name : names) q.ram.push_back(static_cast<int>(p.Address(name)));
  return Simulate(q);
}

TEST(KeypadSim, ScansTheKeyHeld) {
  const std::string source =
      "DEVICE 16F628A\nDIM K1 AS BYTE\nDIM K2 AS WORD\nDIM K3 AS WORD\n"
      "K1 = INKEY\nK2 = 100 + INKEY\nK3 = (K1 * 3) + INKEY\n"
      "Done:\nGOTO Done\n";
  SimProgram p = Build_program("p16f628a", source);
  ASSERT_TRUE(p.ok);
  for (const auto& k : Cases(false, 1500000)) {
    SimResult s = Run_keypad(p, k.keys, {"K1", "K2", "K2H", "K3"});
    ASSERT_TRUE(s.ok) << s.error << s.output;
    ASSERT_TRUE(s.stopped_at_address);
    EXPECT_EQ(s.ram[0], k.expected);
    EXPECT_EQ(s.ram[1] | (s.ram[2] << 8), k.expected + 100);
    // An intermediate result of the expression (PP7) survives the scan.
    EXPECT_EQ(s.ram[3], k.expected * 4);
  }
}

// The 12-bit routine as a value, in an expression, in an IF condition and as a FOR limit,
// the last two inside a GOSUB: its returns must come back through the two-level stack.
TEST(KeypadSim, ScansTheKeyHeldOn12Bit) {
  const std::string source =
      "DEVICE 16F54\nDIM K1 AS BYTE\nDIM K2 AS WORD\nDIM K3 AS BYTE\nDIM K4 AS BYTE\nDIM I AS BYTE\n"
      "K1 = INKEY\nK2 = 100 + INKEY\nGOSUB Scan\n"
      "Done:\nGOTO Done\n"
      "Scan:\nK3 = 0\nIF INKEY = 6 THEN K3 = 1\n"
      "K4 = 0\nFOR I = 0 TO INKEY\nK4 = K4 + 1\nNEXT\nRETURN\n";
  SimProgram p = Build_program("p16c54", source);
  ASSERT_TRUE(p.ok);
  for (const auto& k : Cases(true, 1000000)) {
    SimResult s = Run_keypad(p, Joined(Pulled_up_columns(), k.keys), {"K1", "K2", "K2H", "K3", "K4"});
    ASSERT_TRUE(s.ok) << s.error << s.output;
    ASSERT_TRUE(s.stopped_at_address);
    EXPECT_EQ(s.ram[0], k.expected);
    EXPECT_EQ(s.ram[1] | (s.ram[2] << 8), k.expected + 100);
    EXPECT_EQ(s.ram[3], k.expected == 6 ? 1 : 0);
    EXPECT_EQ(s.ram[4], k.expected + 1);
  }
}

}  // namespace
