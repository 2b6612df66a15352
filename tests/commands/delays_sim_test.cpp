// Delays measured on the chip: each statement stands between two labels, and the cycles
// gpsim counts from reset to each label give the statement's own time, which must match the
// requested delay at the program's crystal (one instruction cycle is four oscillator
// periods). NAP and SLEEP must reach the sleep instruction, and a program goes on after NAP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/program_sim.h"

namespace {

struct DelayCase {
  std::string statement;
  long min_cycles;   // the statement's time in instruction cycles, within [min, max]
  long max_cycles;
};

struct DelayProgram {
  std::string device;   // DEVICE
  std::string gpsim;    // gpsim model (one code page: calls take no paging code)
  int xtal;
  std::vector<DelayCase> cases;
};

// A word B = 100, W = 300 for the variable operands.
std::string Source(const DelayProgram& p) {
  std::string s = "DEVICE " + p.device + "\nXTAL = " + std::to_string(p.xtal) +
                  "\nDIM B AS BYTE\nDIM W AS WORD\nDIM F AS BIT\nB = 100\nW = 300\nF = 1\n";
  for (std::size_t i = 0; i < p.cases.size(); ++i) {
    const std::string n = std::to_string(i);
    s += "S" + n + ":\n" + p.cases[i].statement + "\nE" + n + ":\n";
  }
  return s + "Done:\n@ goto Done\n";
}

void Measure(const DelayProgram& p) {
  SimProgram program = Build_program(p.gpsim, Source(p));
  ASSERT_TRUE(program.ok);
  for (std::size_t i = 0; i < p.cases.size(); ++i) {
    const DelayCase& k = p.cases[i];
    const std::string n = std::to_string(i);
    const long start = program.Cycles_to("S" + n);
    const long end = program.Cycles_to("E" + n);
    const long took = end - start;
    EXPECT_GE(took, k.min_cycles) << p.device << " XTAL " << p.xtal << ": " << k.statement;
    EXPECT_LE(took, k.max_cycles) << p.device << " XTAL " << p.xtal << ": " << k.statement;
  }
}

// Microsecond delays: exact where the routine promises it (from the count's load to the
// return), dlus@w within its few extra microseconds; millisecond delays within the entry
// and exit of the routine.
const DelayProgram kPrograms[] = {
    {"16F628A", "p16f628a", 4,
     {{"DELAYUS 0", 0, 0},        {"DELAYUS 5", 5, 5},          {"DELAYUS 7", 7, 7},
      {"DELAYUS 23", 23, 23},     {"DELAYUS 24", 24, 24},       {"DELAYUS 25", 25, 25},
      {"DELAYUS 26", 26, 26},     {"DELAYUS 27", 27, 27},       {"DELAYUS 100", 100, 100},
      {"DELAYUS 255", 255, 255},  {"DELAYUS B", 100, 100},      {"DELAYUS 300", 300, 306},
      {"DELAYUS 770", 770, 776},  {"DELAYUS 1000", 1000, 1006}, {"DELAYUS W", 300, 306},
      {"PAUSEUS (B)", 100, 100},  {"DELAYUS B + 1", 101, 115},  {"DELAYMS 0", 0, 30},
      {"DELAYMS 1", 1000, 1030},  {"DELAYMS 5", 5000, 5030},    {"PAUSE (B)", 100000, 100030},
      {"DELAYMS W", 300000, 300030}, {"DELAYMS 1000", 1000000, 1000030}, {"DELAYMS F", 1000, 1030},
      // A '~' before a named constant is minus it less one, as before the number: ~-101 is 100.
      {"SYMBOL KU = -101 : DELAYUS ~KU", 100, 100}, {"SYMBOL KM = -6 : DELAYMS ~KM", 5000, 5030},
      // A '-' before a constant declared negative makes it positive: -(-2) is 2.
      {"SYMBOL KN = -2 : DELAYMS -KN", 2000, 2030}}},
    {"16F628A", "p16f628a", 20,
     {{"DELAYUS 1", 5, 5}, {"DELAYUS 2", 10, 10}, {"DELAYUS 3", 15, 15}, {"DELAYUS 100", 500, 500},
      {"DELAYUS 1000", 5000, 5007}, {"DELAYMS 2", 10000, 10060}}},
    {"16F628A", "p16f628a", 10,
     {{"DELAYUS 7", 17, 17}, {"DELAYUS 100", 250, 250}, {"DELAYUS 101", 252, 253}, {"DELAYMS 3", 7500, 7540}}},
    {"16F628A", "p16f628a", 8, {{"DELAYUS 11", 22, 22}, {"DELAYUS 1", 2, 2}}},
    {"16F628A", "p16f628a", 12, {{"DELAYUS 1", 3, 3}, {"DELAYUS 2", 6, 6}, {"DELAYUS 6", 18, 18}}},
    {"16F628A", "p16f628a", 16, {{"DELAYUS 4", 16, 16}}},
    {"12F508", "p12f508", 4,
     {{"DELAYUS 24", 25, 25}, {"DELAYUS 25", 25, 25}, {"DELAYUS 26", 26, 26}, {"DELAYUS 27", 27, 27},
      {"DELAYUS 28", 28, 28}, {"DELAYUS 200", 200, 200}, {"DELAYUS 600", 600, 606}, {"DELAYMS 2", 2000, 2030}}},
    // Faster crystals on a 12-bit device with an HS mode (two pages: the call selects its page).
    {"16F505", "p16f505", 20, {{"DELAYUS 100", 501, 502}, {"DELAYMS 1", 5000, 5060}}},
    {"16F505", "p16f505", 10, {{"DELAYUS 100", 250, 251}, {"DELAYUS 51", 127, 128}}},
    // Millisecond delays of 10 ms and up within 0.5%, on a four-page device at the three
    // usual crystals; inline microsecond delays exact, the routine's within the one cycle
    // that selects its page.
    {"16F877A", "p16f877a", 4,
     {{"DELAYUS 5", 5, 5}, {"DELAYUS 100", 100, 101}, {"DELAYMS 10", 10000, 10050}, {"DELAYMS 250", 250000, 251250}}},
    {"16F877A", "p16f877a", 10,
     {{"DELAYUS 100", 250, 251}, {"DELAYMS 10", 25000, 25125}, {"DELAYMS 250", 625000, 628125}}},
    {"16F877A", "p16f877a", 20,
     {{"DELAYUS 100", 500, 501}, {"DELAYMS 10", 50000, 50250}, {"DELAYMS 250", 1250000, 1256250}}},
};

TEST(DelaysSim, StatementsTakeTheirTime) {
  for (const auto& p : kPrograms) Measure(p);
}

TEST(DelaysSim, CrystalWithoutMicrosecondRoutineIsReported) {
  CompileRun run = Compile_text("DEVICE 16F628A\nXTAL = 8\nDELAYUS 100\n");
  EXPECT_NE(run.exit_status, 0);
  EXPECT_NE(Result_text(run).find("XTAL = 8"), std::string::npos) << Result_text(run);
}

// NAP goes on after the watchdog wakes the device; SLEEP n reaches the sleep instruction.
// gpsim starts a 12-bit device with the power-down and time-out flags clear, which the
// start-up code would take for a wake-up: the run starts them as a power-on sets them.
TEST(DelaysSim, NapWakesAndGoesOn) {
  struct Run {
    std::string device, gpsim;
    std::vector<std::string> commands;
    long nap_cycles;   // 18 ms at the model's clock
  };
  const Run runs[] = {{"12F509", "p12f509", {"status = 0x1c"}, 18000},
                      {"16F628A", "p16f628a", {}, 90000}};
  for (const auto& r : runs) {
    SimProgram p = Build_program(r.gpsim, "DEVICE " + r.device +
                                              "\nDIM B AS BYTE\nB = 1\nNAP 18MS\nAfter:\nB = 2\nSLEEP 3\nDone:\n@ goto Done\n");
    ASSERT_TRUE(p.ok);
    SimRequest q;
    q.processor = r.gpsim;
    q.hex_path = p.assembled.hex_path;
    q.commands = r.commands;
    q.stop_address = p.Address("After");
    q.max_cycles = 2000000;
    SimResult s = Simulate(q);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.stopped_at_address) << r.device;
    EXPECT_NEAR(static_cast<double>(s.cycles), static_cast<double>(r.nap_cycles), r.nap_cycles * 0.05) << r.device;
    // SLEEP 3 reaches its sleep instruction.
    const long sleep_at = p.Address("dl@s");
    ASSERT_GE(sleep_at, 0);
    q.stop_address = sleep_at;
    s = Simulate(q);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.stopped_at_address) << r.device;
  }
}

// Each NAP period takes the watchdog period its name says, as near as the prescaler's
// doublings of the nominal 18 ms allow (1S: 1.152 s, 2S: 2.304 s); constants 0 to 7 take
// the prescaler setting itself. One instruction cycle is 1 us at 4 MHz.
TEST(DelaysSim, NapPeriodsInCycles) {
  struct NapCase {
    const char* operand;
    long nominal_ms;
  };
  const NapCase cases[] = {{"18MS", 18},   {"36MS", 36}, {"72MS", 72},  {"144MS", 144}, {"288MS", 288},
                           {"1S", 1152},   {"2S", 2304}, {"5", 576},    {"0", 18}};
  std::string source = "DEVICE 16F877A\nCONFIG XT_OSC, WDT_ON, PWRTE_OFF, LVP_OFF\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    source += "S" + n + ":\nNAP " + cases[i].operand + "\nE" + n + ":\n";
  }
  source += "Done:\n@ goto Done\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  auto cycles_to = [&](const std::string& label) {
    SimRequest q;
    q.processor = "p16f877a";
    q.hex_path = p.assembled.hex_path;
    q.commands = {"frequency 4000000"};   // the watchdog runs on its own clock
    q.stop_address = p.Address(label);
    q.max_cycles = 20000000;
    SimResult s = Simulate(q);
    EXPECT_TRUE(s.ok && s.stopped_at_address) << label << "\n" << s.error;
    return s.cycles;
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    const long took = cycles_to("E" + n) - cycles_to("S" + n);
    EXPECT_NEAR(static_cast<double>(took), cases[i].nominal_ms * 1000.0, 100.0) << "NAP " << cases[i].operand;
  }
}

}  // namespace
