// BUTTON on the chip, 14-bit and 12-bit: one pin held down (low), one released (high) by
// stimuli. The jump taken and not taken by target state, the single report without a delay,
// the debounce and auto-repeat sequence recorded call by call, and the debounce wait in
// cycles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

std::vector<std::string> Held_pin(const std::string& name, const std::string& pin, int level) {
  const std::string v = std::to_string(level);
  return {"stimulus asynchronous_stimulus", "initial_state " + v, "start_cycle 0", "{ 10, " + v + " }",
          "name " + name, "end", "node n" + name, "attach n" + name + " " + name + " " + pin};
}

struct Target {
  std::string device, processor, down_pin, up_pin, down_node, up_node;
};

TEST(ButtonSim, ReportsDebouncesAndRepeats) {
  for (const Target& t : {Target{"16F628A", "p16f628a", "PORTB.0", "PORTB.1", "portb0", "portb1"},
                          Target{"12F509", "p12f509", "GPIO.0", "GPIO.1", "gpio0", "gpio1"}}) {
    const std::string source =
        "DEVICE " + t.device + "\nDECLARE BUTTON_DELAY 10\n"
        "DIM WK AS BYTE\nDIM R1 AS BYTE\nDIM R2 AS BYTE\nDIM R3 AS BYTE\nDIM R4 AS BYTE\nDIM MASK AS WORD\n"
        "DIM II AS BYTE\nDIM WK2 AS BYTE\nDIM PN AS BYTE\nDIM R5 AS BYTE\n"
        // Released pin: no jump for target 1, a jump for target 0.
        "WK = 0\nR1 = 0\nBUTTON " + t.up_pin + ", 0, 0, 0, WK, 1, Up1\nR1 = 1\n"
        "Up1:\nR2 = 0\nBUTTON " + t.up_pin + ", 0, 0, 0, WK, 0, Up2\nR2 = 1\n"
        // Held pin without a delay: reported once.
        "Up2:\nWK = 0\nR3 = 0\nBUTTON " + t.down_pin + ", 0, 0, 0, WK, 1, D1\nGOTO D2\nD1:\nR3 = R3 + 1\n"
        "D2:\nBUTTON " + t.down_pin + ", 0, 0, 0, WK, 1, D3\nGOTO D4\nD3:\nR3 = R3 + 2\n"
        // Delay 3, rate 2: a bit per call, first call in the highest bit.
        "D4:\nWK2 = 0\nMASK = 0\nFOR II = 1 TO 10\nMASK = MASK + MASK\n"
        "BUTTON " + t.down_pin + ", 0, 3, 2, WK2, 1, Hit\nGOTO Again\nHit:\nMASK = MASK + 1\nAgain:\nNEXT II\n"
        // One first detection with its debounce wait, timed.
        "WK = 0\nR4 = 0\nT1:\nBUTTON " + t.down_pin + ", 0, 5, 1, WK, 1, T2\nR4 = 1\nT2:\n"
        // The pins as numbers in a variable: 0 the held pin (a jump), 1 the released one.
        "R5 = 0\nPN = 0\nWK = 0\nBUTTON PN, 0, 0, 0, WK, 1, V1\nGOTO V2\nV1:\nR5 = R5 + 1\n"
        "V2:\nPN = 1\nWK = 0\nBUTTON PN, 0, 0, 0, WK, 1, V3\nGOTO Done\nV3:\nR5 = R5 + 2\n"
        "Done:\nGOTO Done\n";
    SimProgram p = Build_program(t.processor, source);
    ASSERT_TRUE(p.ok);
    std::vector<std::string> stimuli = Held_pin("pd", t.down_node, 0);
    for (const auto& line : Held_pin("pu", t.up_node, 1)) stimuli.push_back(line);
    SimRequest q;
    q.processor = p.processor;
    q.hex_path = p.assembled.hex_path;
    q.commands = stimuli;
    q.stop_address = p.Address("Done");
    q.max_cycles = 5000000;
    std::vector<int> ram;
    for (const char* name : {"R1", "R2", "R3", "MASK", "MASKH", "R4", "WK2", "R5"}) ram.push_back(static_cast<int>(p.Address(name)));
    q.ram = ram;
    SimResult s = Simulate(q);
    ASSERT_TRUE(s.ok) << s.error << s.output;
    ASSERT_TRUE(s.stopped_at_address) << t.device;
    EXPECT_EQ(s.ram[0], 1) << t.device;            // released, target 1: no jump
    EXPECT_EQ(s.ram[1], 0) << t.device;            // released, target 0: jump
    EXPECT_EQ(s.ram[2], 1) << t.device;            // held: first call only
    EXPECT_EQ(s.ram[3] | (s.ram[4] << 8), 0x255) << t.device;   // calls 1, 4, 6, 8, 10
    EXPECT_EQ(s.ram[5], 0) << t.device;            // the timed call jumped
    EXPECT_EQ(s.ram[6], 2) << t.device;            // the rate reloaded after call 10
    EXPECT_EQ(s.ram[7], 1) << t.device;            // pin 0 held, pin 1 released

    // The first detection waits BUTTON_DELAY (10 ms at 4 MHz: 10000 cycles) once.
    SimRequest timed = q;
    timed.ram.clear();
    timed.stop_address = p.Address("T1");
    const long start = Simulate(timed).cycles;
    timed.stop_address = p.Address("T2");
    const long end = Simulate(timed).cycles;
    EXPECT_GE(end - start, 10000) << t.device;
    EXPECT_LE(end - start, 10200) << t.device;
  }
}

}  // namespace
