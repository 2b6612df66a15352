// What only the 12-bit library has, run in gpsim: the software GOSUB stack with nested
// calls, the computed jump v@g, the TRIS shadows of i@bi and o@bi on a device with PORTC,
// and the data-move macros on a device with a single port.
#include <gtest/gtest.h>

#include "library/library_bench.h"

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The return of a 12-bit subroutine: pop the site number into PP4 and enter the first
// return slot at the top of program memory.
Lines Return_sequence(const LibraryBench& b) {
  const std::string pointer = Dec(b.Address("S@STP"));
  const int p = b.c.device.program_memory_words;
  return {"\tdecf " + pointer + ",w", "\tdecf " + pointer + ",f", "\tmovwf 4", "\tmovf 0,w",
          "\tmovwf " + Dec(b.Address("PP4")), "\tclrf 4", "\tf@jump " + Dec(p - (p >> 10) - 4)};
}

TEST(Library12, NestedGosubsReturnBehindTheirCallSites) {
  LibraryBench b("12F509");
  b.r().need_go_sub = 1;
  b.Write();
  ASSERT_EQ(b.c.driver.error_count, 0);
  const int base = b.Free_bank0();
  const std::string count = Dec(base), t1 = Dec(base + 1), t2 = Dec(base + 2), t3 = Dec(base + 3);
  const std::string after_a = Dec(base + 4), after_b = Dec(base + 5), depth_sum = Dec(base + 6);
  const std::string pointer = Dec(b.Address("S@STP"));
  const Lines ret = Return_sequence(b);
  // main -> a -> b -> c -> d (four deep, the stack's size), then main -> d once more.
  Lines code = {"\tclrf " + count, "\tclrf " + depth_sum,  "\tmovlw 1", "\tmovwf " + t1,   "\tgosub sub@a",
                "\tmovf " + count + ",w", "\tmovwf " + t2,      "\tgosub sub@d", "\tmovlw 3",    "\tmovwf " + t3,
                "\tgoto t@done"};
  code = code + Lines{"sub@a", "\tincf " + count + ",f", "\tgosub sub@b", "\tmovf " + count + ",w", "\tmovwf " + after_a};
  code = code + ret;
  code = code + Lines{"sub@b", "\tincf " + count + ",f", "\tgosub sub@c", "\tmovf " + count + ",w", "\tmovwf " + after_b};
  code = code + ret;
  code = code + Lines{"sub@c", "\tincf " + count + ",f", "\tgosub sub@d"};
  code = code + ret;
  code = code + Lines{"sub@d", "\tincf " + count + ",f", "\tmovf " + pointer + ",w", "\taddwf " + depth_sum + ",f"};
  code = code + ret;
  code = code + Lines{"t@done", "\tgoto $"};
  AssembleResult a = b.Assemble(code);
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  std::vector<int> read;
  for (int i = 0; i < 7; ++i) read.push_back(base + i);
  read.push_back(b.Address("S@STP"));
  SimResult sim = Run_and_read_ram(b.Gpsim_processor(), a.hex_path, a.Symbol("t@done"), read, 200000);
  ASSERT_TRUE(sim.ok && sim.stopped_at_address) << sim.error << sim.output;
  const int stack = b.Address("S@ST");
  EXPECT_EQ(sim.ram[0], 5);   // a, b, c, d, d
  EXPECT_EQ(sim.ram[1], 1);
  EXPECT_EQ(sim.ram[2], 4);   // main continued after a's whole chain
  EXPECT_EQ(sim.ram[3], 3);
  EXPECT_EQ(sim.ram[4], 4);
  EXPECT_EQ(sim.ram[5], 4);
  // d ran with four entries on the stack, then with one.
  EXPECT_EQ(sim.ram[6], ((stack + 4) + (stack + 1)) & 255);
  EXPECT_EQ(sim.ram[7], stack);   // every entry popped again
}

TEST(Library12, ComputedJumpReturnsTheTableEntry) {
  LibraryBench b("12F509");
  b.r().need_v_g = 1;
  b.Write();
  const Lines table = {"\tgoto tb@end", "tb@l", "\tretlw 11", "\tretlw 22", "\tretlw 33", "tb@end"};
  std::vector<Probe> probes;
  for (int i = 0; i < 3; ++i) {
    probes.push_back({"entry " + Dec(i),
                      {"\tmovlw (tb@l + " + Dec(i) + ") & 255", "\tmovwf " + Dec(b.Address("PP4")),
                       "\tmovlw ((tb@l + " + Dec(i) + ") >> 4) & 96", "\tcall v@g"},
                      {"W"},
                      {11 * (i + 1)}});
  }
  EXPECT_EQ(Join(Run_probes(b, probes, table)), "");
}

// FSR bit 1 tells PORTB from PORTC; each updates its own shadow.
TEST(Library12, InputAndOutputBitsOfPortC) {
  LibraryBench b("16F505");
  b.r().need_i_bi = 1;
  b.r().need_o_bi = 1;
  b.Write();
  ASSERT_EQ(b.c.driver.error_count, 0);
  auto call = [&](int port, int w, const char* routine) {
    return Lines{"\tmovlw " + Dec(port), "\tmovwf 4", "\tmovlw " + Dec(w), std::string("\tcall ") + routine};
  };
  const int portb = b.Address("PORTB"), portc = b.Address("PORTC");
  // Each probe starts with every pin an input.
  const Lines reset = {"\tmovlw 255", "\tmovwf " + Dec(b.Address("TRISB")), "\tmovwf " + Dec(b.Address("TRISC"))};
  std::vector<Probe> probes;
  probes.push_back({"output C2", reset + call(portc, 0xFB, "o@bi"), {"TRISC", "TRISB"}, {0xFB, 0xFF}});
  probes.push_back({"output B0", reset + call(portb, 0xFE, "o@bi"), {"TRISC", "TRISB"}, {0xFF, 0xFE}});
  probes.push_back({"output then input C2", reset + call(portc, 0xFB, "o@bi") + call(portc, 4, "i@bi"), {"TRISC"}, {0xFF}});
  probes.push_back({"output C2, C5, input C2",
                    reset + call(portc, 0xFB, "o@bi") + call(portc, 0xDF, "o@bi") + call(portc, 4, "i@bi"),
                    {"TRISC", "TRISB"},
                    {0xDF, 0xFF}});
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

// On a device with GPIO alone the data-move macros name only its own shadows.
TEST(Library12, DataMoveMacrosOnASinglePortDevice) {
  LibraryBench b("12F509");
  b.Write();
  const int x = b.Free_bank0();
  const int y = b.c.device.bank_bounds[1][1] - 1;   // a bank 1 byte
  std::vector<Probe> probes;
  probes.push_back({"num_byte 0 into the TRIS shadow", {"\tnum_byte 0,TRISB"}, {"TRISB"}, {0}});
  probes.push_back({"num_byte 0 into OPTION", {"\tnum_byte 0,OPTION_REG"}, {"OPTION_REG"}, {0}});
  probes.push_back({"num_byte 200", {"\tnum_byte 200," + Dec(x)}, {"@" + Dec(x)}, {200}});
  probes.push_back({"num_byte into bank 1", {"\tnum_byte 77," + Dec(y)}, {"@" + Dec(y)}, {77}});
  probes.push_back({"num_word", {"\tnum_word 4660," + Dec(x)}, {"@" + Dec(x), "@" + Dec(x + 1)}, {0x34, 0x12}});
  probes.push_back({"num_bit into the shadow", {"\tnum_byte 255,TRISB", "\tnum_bit 0,TRISB,3"}, {"TRISB"}, {0xF7}});
  probes.push_back({"byte_byte across banks", {"\tnum_byte 99," + Dec(y), "\tbyte_byte " + Dec(y) + "," + Dec(x)},
                    {"@" + Dec(x)}, {99}});
  probes.push_back({"bit_bit across banks",
                    {"\tnum_byte 4," + Dec(y), "\tnum_byte 0," + Dec(x), "\tbit_bit " + Dec(y) + ",2," + Dec(x) + ",7"},
                    {"@" + Dec(x)}, {128}});
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

}  // namespace
