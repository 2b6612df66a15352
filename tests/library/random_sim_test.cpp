// The pseudo-random step rn@dm of SOUND's noise, run in gpsim on both cores: from the state
// 0 it first makes 1 and steps to 2, and from there it comes back to 2 after exactly 65535
// steps: the full period of a 16-bit sequence, never stuck at 0.
#include <gtest/gtest.h>

#include "library/library_bench.h"

namespace {

class Random : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Cores, Random, ::testing::Values("12F509", "16F628A"));

TEST_P(Random, FullPeriodFromTheZeroState) {
  LibraryBench b(GetParam());
  b.r().need_rn_dm = 1;
  b.Write();
  ASSERT_EQ(b.c.driver.error_count, 0);
  const bool core12 = b.core12();
  const std::string low = Dec(b.Address(core12 ? "PP0" : "KWX@RND"));
  const std::string high = Dec(b.Address(core12 ? "PP0H" : "KWX@RNDH"));
  const int base = b.Free_bank0();
  const std::string count = Dec(base), count_high = Dec(base + 1), first = Dec(base + 2), first_high = Dec(base + 3);
  const Lines code = {"\tclrf " + low,       "\tclrf " + high,        "\tcall rn@dm",         "\tmovf " + low + ",w",
                      "\tmovwf " + first,     "\tmovf " + high + ",w", "\tmovwf " + first_high, "\tclrf " + count,
                      "\tclrf " + count_high, "t@step",                "\tcall rn@dm",          "\tincf " + count + ",f",
                      "\tskpnz",              "\tincf " + count_high + ",f", "\tmovf " + low + ",w", "\txorlw 2",
                      "\tiorwf " + high + ",w", "\tskpz",              "\tgoto t@step",         "t@done",
                      "\tgoto $"};
  AssembleResult a = b.Assemble(code);
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  SimResult sim = Run_and_read_ram(b.Gpsim_processor(), a.hex_path, a.Symbol("t@done"),
                                   {base, base + 1, base + 2, base + 3}, 10000000);
  ASSERT_TRUE(sim.ok && sim.stopped_at_address) << sim.error << sim.output;
  EXPECT_EQ(sim.ram[2] | sim.ram[3] << 8, 2);
  EXPECT_EQ(sim.ram[0] | sim.ram[1] << 8, 65535);
}

}  // namespace
