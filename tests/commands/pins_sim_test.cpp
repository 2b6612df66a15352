// Pin commands on the chip: HIGH, LOW, TOGGLE, INPUT and OUTPUT with port bits, constant
// pin numbers, BYTE and WORD variables and expressions, whole ports; the port latches and
// direction registers are read at the end (12-bit: GPIO and the tris latch, which only the
// Tris instruction writes). SET and CLEAR on variables, and CLEAR of all RAM.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

int Reg_value(const SimResult& s, std::size_t i) { return i < s.registers.size() ? s.registers[i] : -1; }

TEST(PinsSim, FourteenBitPortBitsNumbersAndVariables) {
  // Pins 0-7 are PORTB, 8-15 PORTA (two-port device).
  const std::string source =
      "DEVICE 16F628A\nDIM B AS BYTE\nDIM W AS WORD\n"
      "LOW PORTB\n"          // all of PORTB: outputs at 0
      "HIGH PORTB.0\nHIGH 2\nB = 3\nHIGH B\nW = 4\nHIGH W\n"
      "TOGGLE 2\nB = 5\nTOGGLE B\nTOGGLE PORTB.6\n"
      "INPUT 7\nB = 1\nINPUT B\nLOW 3\n"
      "HIGH 8\nB = 9\nOUTPUT B\nW = 10\nOUTPUT W\nOUTPUT 11\nINPUT 11\nHIGH B + 3\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f628a", source);
  ASSERT_TRUE(p.ok);
  SimResult s = p.Run_to("Done", {}, {"portb", "trisb", "trisa"});
  ASSERT_TRUE(s.ok);
  const int trisb = Reg_value(s, 1);
  EXPECT_EQ(trisb, 0x82);
  // Output pins show their latches: 0, 4, 5 and 6 high; 2 toggled back, 3 low again.
  EXPECT_EQ(Reg_value(s, 0) & ~trisb & 0xFF, 0x71);
  EXPECT_EQ(Reg_value(s, 2), 0xE8);
}

TEST(PinsSim, FourteenBitOtherPortsAndWholePorts) {
  const std::string source =
      "DEVICE 16F877A\nDIM B AS BYTE\n"
      "HIGH PORTD\nLOW PORTD.1\nTOGGLE PORTD.2\n"   // PORTD: outputs, 0xF9
      "OUTPUT PORTC\nINPUT PORTC.7\nHIGH PORTC.0\n"
      "LOW PORTB\nB = 6\nHIGH B\nINPUT PORTB\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  SimResult s = p.Run_to("Done", {}, {"portd", "trisd", "trisc", "portc", "trisb"});
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(Reg_value(s, 0), 0xF9);
  EXPECT_EQ(Reg_value(s, 1), 0x00);
  EXPECT_EQ(Reg_value(s, 2), 0x80);
  EXPECT_EQ(Reg_value(s, 3) & 1, 1);
  EXPECT_EQ(Reg_value(s, 4), 0xFF);
}

// On a device with three or more ports, pins 8 to 15 are PORTC whether the pin number is
// a constant or comes in a variable.
TEST(PinsSim, HighPinNumbersNameTheSamePortAsConstantsAndVariables) {
  const std::string source =
      "DEVICE 16F877A\nDIM B AS BYTE\n"
      "LOW PORTA\nLOW PORTC\n"
      "HIGH 9\nB = 10\nHIGH B\nB = 12\nOUTPUT B\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  SimResult s = p.Run_to("Done", {}, {"portc", "trisc", "porta", "trisa"});
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(Reg_value(s, 0) & 0x06, 0x06);
  EXPECT_EQ(Reg_value(s, 1), 0x00);
  EXPECT_EQ(Reg_value(s, 2) & 0x06, 0x00);
  EXPECT_EQ(Reg_value(s, 3) & 0x3F, 0x00);
}

// 12-bit: the direction latch follows the RAM copy TRISB through Tris; variable pins go
// through the library routines, which keep the copy too.
TEST(PinsSim, TwelveBitGpio) {
  const std::string source =
      "DEVICE 12F509\nDIM B AS BYTE\nDIM W AS WORD\n"
      "LOW GPIO\n"             // all outputs at 0 (GP3 stays an input)
      "HIGH GPIO.0\nHIGH 1\nTOGGLE 1\nTOGGLE GPIO.1\n"
      "B = 4\nHIGH B\nW = 5\nINPUT W\nB = 0\nTOGGLE B\nINPUT 0\nOUTPUT 0\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p12f509", source);
  ASSERT_TRUE(p.ok);
  const int tris_copy = p.System_address("TRISB");
  ASSERT_GE(tris_copy, 0);
  SimRequest q;
  q.processor = "p12f509";
  q.hex_path = p.assembled.hex_path;
  q.commands = {"status = 0x1c"};
  q.stop_address = p.Address("Done");
  q.ram = {tris_copy};
  q.registers = {"gpio", "tris"};
  SimResult s = Simulate(q);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(s.stopped_at_address);
  const int tris = Reg_value(s, 1);
  EXPECT_EQ(tris & 0x3F, 0x20);
  EXPECT_EQ(s.ram[0] & 0x3F, 0x20);
  // GP0 toggled back to 0, GP1 high after two toggles, GP4 high.
  EXPECT_EQ(Reg_value(s, 0) & 0x13, 0x12);
}

TEST(PinsSim, SetAndClear) {
  const std::string source =
      "DEVICE 16F877A\nDIM BA AS BYTE AT $A0\nDIM WA AS WORD AT $110\nDIM BB AS BYTE AT $40\n"
      "DIM FLAGS AS BYTE AT $1A0\nDIM F AS FLAGS.5\nDIM KEEP AS BYTE AT $41\n"
      "BA = 7\nSET BA\nSET WA\nBB = 9\nCLEAR BB\nFLAGS = 0\nSET F\nSET $42\nKEEP = 0\n"
      "Mid:\n"
      "CLEAR\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  SimResult mid = p.Run_to("Mid", {0xA0, 0x110, 0x111, 0x40, 0x1A0, 0x42});
  ASSERT_TRUE(mid.ok);
  EXPECT_EQ(mid.ram, (std::vector<int>{255, 255, 255, 0, 0x20, 255}));
  SimResult end = p.Run_to("Done", {0xA0, 0x110, 0x111, 0x1A0, 0x42, 0x20, 0x7F, 0xEF, 0x16F, 0x1EF});
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(end.ram, std::vector<int>(10, 0));
}

// CLEAR on a 12-bit device clears every general-purpose byte of both banks, the RAM common
// to all banks (7-15) included; it keeps the TRIS and OPTION copies and the GOSUB stack, so
// that CLEAR in a subroutine returns.
TEST(PinsSim, ClearAllRamTwelveBit) {
  const std::vector<int> kept = {7, 9, 10, 11, 12, 13, 14};   // TRISB, OPTION_REG, S@ST .. S@STP
  std::vector<int> all;
  for (int a = 7; a <= 31; ++a) {
    if (a != 8) all.push_back(a);   // PP4, the work register of GOSUB and RETURN
  }
  for (int a = 48; a <= 63; ++a) all.push_back(a);
  auto is_kept = [&](int a) { return std::find(kept.begin(), kept.end(), a) != kept.end(); };
  std::string source = "DEVICE 12F509\nOUTPUT 0\nINPUT 1\n";
  for (int a : all) {
    if (!is_kept(a)) source += "POKE " + std::to_string(a) + ", 170\n";
  }
  source += "GOSUB Wipe\nDone:\n@ goto Done\nWipe:\nMid:\nCLEAR\nRETURN\n";
  SimProgram p = Build_program("p12f509", source);
  ASSERT_TRUE(p.ok);
  const char* names[] = {"TRISB", "OPTION_REG", "S@ST", "S@ST1", "S@ST2", "S@ST3", "S@STP"};
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(p.System_address(names[i]), kept[i]) << names[i];
  SimResult mid = p.Run_to("Mid", all);
  SimResult end = p.Run_to("Done", all);
  ASSERT_EQ(mid.ram.size(), all.size());
  ASSERT_EQ(end.ram.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == 14) {
      EXPECT_EQ(end.ram[i], 10) << "the GOSUB stack is empty again after RETURN";
    } else if (is_kept(all[i])) {
      EXPECT_EQ(end.ram[i], mid.ram[i]) << "kept byte " << all[i];
    } else {
      EXPECT_EQ(mid.ram[i], 170) << "byte " << all[i];
      EXPECT_EQ(end.ram[i], 0) << "byte " << all[i];
    }
  }
  EXPECT_EQ(end.ram[0] & 3, 2) << "TRISB copy: GP0 output, GP1 input";
}

}  // namespace

namespace {

// The blink example: PORTB.0 high for the first 500 ms, low for the next 500 ms, high again.
TEST(PinsSim, BlinkExampleBlinks) {
  SimProgram p = Build_program("p16f877a", Read_file(Source_dir() + "/examples/blink.bas"));
  ASSERT_TRUE(p.ok);
  const std::pair<long, int> samples[] = {{250000, 1}, {750000, 0}, {1250000, 1}, {1750000, 0}};
  for (const auto& [cycles, level] : samples) {
    SimRequest q;
    q.processor = "p16f877a";
    q.hex_path = p.assembled.hex_path;
    q.max_cycles = cycles;
    q.registers = {"portb", "trisb"};
    SimResult s = Simulate(q);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(Reg_value(s, 0) & 1, level) << "at cycle " << cycles;
    EXPECT_EQ(Reg_value(s, 1) & 1, 0) << "at cycle " << cycles;
  }
}

}  // namespace

namespace {

TEST(PinsSim, OutbOutcWriteWholePorts) {
  const std::string source =
      "DEVICE 16F877A\nDIM X AS BYTE\nDIM W AS WORD\nDIM F AS BIT\n"
      "OUTPUT PORTB\nOUTPUT PORTC\nX = 5\nW = $1234\n"
      "OUTB X + 1\nOUTC W\nMid:\n"
      "F = 1\nOUTB (F)\nOUTC 200\n"
      "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  SimResult mid = p.Run_to("Mid", {}, {"portb", "portc"});
  EXPECT_EQ(mid.registers, (std::vector<int>{6, 0x34}));
  SimResult done = p.Run_to("Done", {}, {"portb", "portc"});
  EXPECT_EQ(done.registers, (std::vector<int>{1, 200}));
}

}  // namespace
