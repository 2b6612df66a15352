// The configuration word of a program without CONFIG: the device include chooses the
// oscillator from the crystal setting, keeps the watchdog off unless the program needs it,
// and turns the power-up timer on and low-voltage programming and code protection off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

// The word at `word_address` in an INHX8M file (little-endian words), or -1.
long Hex_word(const std::string& hex_path, long word_address) {
  long base = 0;
  long low = -1, high = -1;
  for (const auto& line : Read_lines(hex_path)) {
    if (line.size() < 11 || line[0] != ':') continue;
    auto byte = [&](std::size_t i) { return std::stol(line.substr(1 + 2 * i, 2), nullptr, 16); };
    long count = byte(0), address = byte(1) * 256 + byte(2), type = byte(3);
    if (type == 4) base = (byte(4) * 256 + byte(5)) << 16;
    if (type != 0) continue;
    for (long i = 0; i < count; ++i) {
      long at = base + address + i;
      if (at == 2 * word_address) low = byte(4 + i);
      if (at == 2 * word_address + 1) high = byte(4 + i);
    }
  }
  return low < 0 || high < 0 ? -1 : high * 256 + low;
}

struct ConfigCase {
  const char* device;
  const char* lines;  // between DEVICE and the program's endless loop
  long word;          // the configuration word, from the gputils header's option values
  const char* what;
};

const ConfigCase kCases[] = {
    {"16F877A", "", 0x3F71, "XT at 4 MHz, watchdog off, power-up timer on, LVP off, brown-out on"},
    {"16F877A", "XTAL = 20\n", 0x3F72, "HS above 4 MHz"},
    {"16F877A", "DECLARE WATCHDOG ON\n", 0x3F75, "the watchdog when the program asks for it"},
    {"16F877A", "XTAL = 20\nCONFIG HS_OSC, WDT_OFF\n", 0x3FFA, "CONFIG's own word, nothing added"},
    {"16F84", "DIM B AS BYTE\nNAP 0\n", 0x3FF5, "NAP wakes through the watchdog"},
    {"16F628A", "", 0x3F50, "internal oscillator when the crystal setting is its 4 MHz"},
    {"16F628A", "XTAL = 8\n", 0x3F42, "HS for an 8 MHz crystal"},
    {"16F88", "XTAL = 8\n", 0x3F42, "HS: the internal oscillator starts at 31.25 kHz"},
    {"12F675", "", 0x3FC4, "internal oscillator, its pins and MCLR free"},
    {"12F509", "", 0xFEA, "12-bit internal oscillator, watchdog off"},
    {"16F505", "DECLARE WATCHDOG ON\n", 0xFDC, "12-bit internal oscillator with RB4 free, watchdog on"},
    {"16F54", "", 0xFF9, "12-bit XT"},
    {"16F54", "XTAL = 20\n", 0xFFA, "12-bit HS"},
};

TEST(DefaultConfiguration, WordPerDeviceAndSetting) {
  for (const auto& k : kCases) {
    const std::string source = std::string("DEVICE ") + k.device + "\n" + k.lines + "Idle:\nGOTO Idle\n";
    CompileRun run = Compile_text(source);
    ASSERT_EQ(run.exit_status, 0) << k.device << " " << k.what << "\n" << Result_text(run);
    const bool core12 = std::string(k.device) == "12F509" || std::string(k.device) == "16F505" ||
                        std::string(k.device) == "16F54";
    const long address = core12 ? 0xFFF : 0x2007;
    long word = Hex_word(run.folder + "/prog.hex", address);
    EXPECT_EQ(word, k.word) << k.device << ": " << k.what << std::hex << " (got 0x" << word << ")";
  }
}

// Blink with a counter of whole periods: 6 s of simulated time at 4 MHz (gpsim's watchdog
// period follows the clock frequency it is given). gpsim clears RAM on a watchdog reset, so a
// reset every 2.3 s keeps the counter below 3.
const char* const kBlink =
    "DIM PERIODS AS WORD\n"
    "PERIODS = 0\n"
    "Again:\n"
    "HIGH PORTB.0\n"
    "DELAYMS 500\n"
    "LOW PORTB.0\n"
    "DELAYMS 500\n"
    "PERIODS = PERIODS + 1\n"
    "GOTO Again\n";
constexpr long kSixSeconds = 6000000;

struct BlinkRun {
  long cycles = -1;    // where the run ended (gpsim stops at a watchdog reset)
  long count = -1;     // the periods counted
  long status = -1;    // STATUS after the run: bit 4 (TO) is 0 after a watchdog time-out
};

BlinkRun Run_blink(const char* processor, const std::string& source) {
  SimProgram p = Build_program(processor, source);
  BlinkRun b;
  if (!p.ok) return b;
  SimRequest r;
  r.processor = processor;
  r.hex_path = p.assembled.hex_path;
  r.max_cycles = kSixSeconds;
  r.commands = {std::string(processor) + ".frequency = 4000000"};
  const int c = static_cast<int>(p.assembled.Symbol("PERIODS"));
  EXPECT_GE(c, 0) << "no address for PERIODS";
  r.ram = {c, c + 1, 3};
  SimResult s = Simulate(r);
  EXPECT_TRUE(s.ok) << s.error << "\n" << s.output;
  if (!s.ok || s.ram.size() != 3) return b;
  b.cycles = s.cycles;
  b.count = s.ram[0] + 256 * s.ram[1];
  b.status = s.ram[2];
  return b;
}

TEST(DefaultConfiguration, BlinkRunsPastFiveSecondsWithoutAWatchdogReset) {
  BlinkRun b14 = Run_blink("p16f877a", std::string("DEVICE 16F877A\nXTAL = 4\n") + kBlink);
  EXPECT_GE(b14.cycles, kSixSeconds);
  EXPECT_GE(b14.count, 5) << "16F877A";
  EXPECT_NE(b14.status & 16, 0) << "16F877A: watchdog time-out";
  BlinkRun b12 = Run_blink("p12f509", std::string("DEVICE 12F509\n") + kBlink);
  EXPECT_GE(b12.cycles, kSixSeconds);
  EXPECT_GE(b12.count, 5) << "12F509";
}

// DECLARE WATCHDOG ON keeps the watchdog: the generated CLRWDTs hold it off in the blink, and a
// loop without them is reset.
TEST(DefaultConfiguration, DeclaredWatchdogStaysOn) {
  const std::string head = "DEVICE 16F877A\nDECLARE WATCHDOG ON\n";
  CompileRun run = Compile_text(head + kBlink);
  ASSERT_EQ(run.exit_status, 0) << Result_text(run);
  // The delay loops of the library clear the watchdog.
  bool clrwdt = false;
  for (const auto& line : Read_lines(run.folder + "/prog.KWX")) clrwdt = clrwdt || line == "\tclrwdt";
  EXPECT_TRUE(clrwdt) << "no clrwdt in the library's delay";
  BlinkRun kept = Run_blink("p16f877a", head + kBlink);
  EXPECT_GE(kept.cycles, kSixSeconds);
  EXPECT_GE(kept.count, 5);
  EXPECT_NE(kept.status & 16, 0) << "watchdog time-out despite the CLRWDTs";
  BlinkRun reset = Run_blink("p16f877a", head + "DIM PERIODS AS WORD\nPERIODS = PERIODS + 1\nHang:\n@ goto Hang\n");
  EXPECT_EQ(reset.status & 16, 0) << "no watchdog time-out: the watchdog is off";
  EXPECT_LT(reset.cycles, 3000000) << "the watchdog period at 4 MHz is 2.3 s";
}

}  // namespace
