// FOR/NEXT on the chip: loops up and down with BYTE and WORD variables, constant and
// variable steps and limits at the edges of their ranges; each loop counts its passes (and
// keeps its variable) in RAM, which gpsim's run must show. Loops whose bodies call or jump
// to code elsewhere. Also the example program and the errors of FOR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expressions/sim_ram.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"
#include "support/statement.h"

namespace {

struct LoopCase {
  const char* loop;       // the FOR line; the body counts into the WORD counter
  const char* variable;   // "I" (BYTE) or "W" (WORD)
  std::uint32_t passes;
  std::uint32_t final_value;   // the variable after the loop
};

// BB = 3, BW = 20000 (WORD), LB = 7 (BYTE limit), LW = 600 (WORD limit). WH is the high
// byte of W; the WORDs WS and WV overlap in one byte, WS's high and WV's low.
const LoopCase kLoops[] = {
    {"FOR I = 1 TO 10", "I", 10, 11},
    {"FOR I = 0 TO 255", "I", 256, 0},
    {"FOR I = 255 TO 0 STEP -1", "I", 256, 255},
    {"FOR I = 10 TO 1 STEP -3", "I", 4, 254},
    {"FOR I = 5 TO 4", "I", 0, 5},
    {"FOR I = 200 TO 0", "I", 0, 200},
    {"FOR I = 0 TO 0", "I", 1, 1},
    {"FOR I = 250 TO 255 STEP 2", "I", 3, 0},
    {"FOR I = 1 TO 20 STEP BB", "I", 7, 22},
    {"FOR I = 20 TO 1 STEP -BB", "I", 7, 255},
    {"FOR I = 1 TO LB", "I", 7, 8},
    {"FOR I = BB TO LB + 1", "I", 6, 9},
    {"FOR I = 1 TO 5 STEP BW", "I", 1, 33},
    {"FOR I = 200 TO 0 STEP -BW", "I", 1, 168},
    {"FOR W = 0 TO 1000 STEP 300", "W", 4, 1200},
    {"FOR W = 0 TO 65535 STEP 4096", "W", 16, 0},
    {"FOR W = 65535 TO 0 STEP -4096", "W", 16, 65535},
    {"FOR W = 65530 TO 65535", "W", 6, 0},
    {"FOR W = 250 TO 260", "W", 11, 261},
    {"FOR W = 0 TO 65535 STEP BW", "W", 4, 14464},
    {"FOR W = 60000 TO 0 STEP -BW", "W", 4, 45536},
    {"FOR W = 1000 TO 0 STEP -BB", "W", 334, 65534},
    {"FOR W = 0 TO 600 STEP BB", "W", 201, 603},
    {"FOR W = 256 TO 0 STEP -1", "W", 257, 65535},
    {"FOR W = 0 TO LW", "W", 601, 601},
    {"FOR W = LB TO LW STEP 256", "W", 3, 775},
    {"FOR W = 300 TO 0 STEP -256", "W", 2, 65324},
    {"FOR W = 0 TO 65535 STEP 65535", "W", 2, 65534},
    // A computed step keeps its own width: 300 ends a BYTE loop as a WORD step does.
    {"FOR I = 250 TO 0 STEP -(BB * 100)", "I", 1, 206},
    {"FOR I = 10 TO 250 STEP BB * 100", "I", 1, 54},
    {"FOR I = 1 TO 20 STEP BB * 2", "I", 4, 25},
    {"FOR I = 20 TO 1 STEP -(BB * 2)", "I", 4, 252},
    // A plain start is stored after the limit (and step) are taken, so they see the
    // variable as it was; a computed start (an expression, a function) goes into the
    // variable first, so they see it. Also when the start and the limit both need
    // temporaries.
    {"I = 7 : FOR I = BB TO I + 4", "I", 9, 12},
    {"I = 7 : FOR I = LB - 5 TO I + 4", "I", 5, 7},
    {"I = 7 : FOR I = 11 + -LB - 2 TO -BB + I + 7", "I", 5, 7},
    {"W = 7 : FOR W = 11 + -LB - 2 TO -BB + W + 7 STEP 5 + -BB", "W", 3, 8},
    {"W = 0 : FOR W = BW - 19998 TO W + 1", "W", 2, 4},
    {"I = 7 : FOR I = LOOKUP 1, [5, 2, 9] TO I + 4", "I", 5, 7},
    // The loop variable as its own step adds its value from before the NEXT; so does a
    // step that shares a byte with it (WH is W's high byte; WS's high byte is WV's low).
    {"FOR W = 300 TO 60000 STEP W", "W", 8, 11264},
    {"FOR W = 128 TO 300 STEP W", "W", 2, 512},
    {"FOR W = 1000 TO 1 STEP -W", "W", 1, 0},
    {"W = 3 : FOR WH = 0 TO 10 STEP W", "WH", 2, 6},
    {"W = 1285 : FOR WH = 5 TO 0 STEP -W", "WH", 1, 0},
    {"WS = 2 : FOR WV = 1 TO 2000 STEP WS", "WV", 3, 2311},
    {"WS = 1 : FOR WV = 2000 TO 0 STEP -WS", "WV", 1, 14287},
    // A WORD step's high byte with and without the low bytes' carry: 0 and 255.
    {"FOR W = 250 TO 270 STEP BB * 2", "W", 4, 274},
    {"FOR W = 0 TO 65535 STEP BW * 3 + 5535", "W", 2, 65534},
};

// A limit past the variable is never passed: the carry out of the NEXT add ends the loop at
// the variable's top. A start past it is stored as the assignment stores it, its low byte or
// word (-300 is 212 in a byte).
const LoopCase kLoopsPastTheVariable[] = {
    {"FOR I = 250 TO 300", "I", 6, 0},
    {"FOR I = 250 TO 300 STEP 3", "I", 2, 0},
    {"FOR I = 300 TO 310", "I", 212, 0},
    {"FOR I = -300 TO 215", "I", 4, 216},
    {"FOR I = 10 TO 300 STEP -1", "I", 0, 10},
    {"FOR W = 65530 TO 70000", "W", 6, 0},
    {"FOR W = 65530 TO 70000 STEP 4", "W", 2, 2},
    {"FOR W = 65000 TO 4294967295 STEP 300", "W", 2, 64},
    {"FOR W = 70000 TO 70010", "W", 61072, 0},
};

struct LoopRun {
  SimResult sim;
  bool ok = false;
};

// The address that the assembly's equate gives a variable, or -1. A one-letter name is
// written there with '_' in front.
int Equate_address(const CompileRun& run, const std::string& name) {
  const std::string head = (name.size() == 1 ? "_" + name : name) + " Equ ";
  for (const auto& line : run.assembly) {
    if (line.rfind(head, 0) == 0) return std::stoi(line.substr(head.size()));
  }
  return -1;
}

// Runs a compiled program up to its label DONE and reads the RAM at `addresses`.
LoopRun Run_to_done(const Device& device, const CompileRun& run, const std::vector<int>& addresses) {
  LoopRun r;
  AssembleResult assembled;
  assembled.listing = Read_file(run.folder + "/prog.lst");
  assembled.hex_path = run.folder + "/prog.hex";
  const long done = assembled.Symbol("DONE");
  EXPECT_GE(done, 0);
  if (done < 0) return r;
  r.sim = Run_and_read_ram(device.gpsim, assembled.hex_path, done, addresses, 20000000);
  EXPECT_TRUE(r.sim.ok) << r.sim.error;
  EXPECT_TRUE(r.sim.stopped_at_address) << "the program did not reach its end";
  r.ok = r.sim.ok && r.sim.stopped_at_address;
  return r;
}

LoopRun Compile_and_run(const Device& device, const std::string& source, const std::vector<int>& addresses) {
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 0) << Result_text(run) + source;
  if (run.exit_status != 0) return {};
  return Run_to_done(device, run, addresses);
}

// Compiles a program whose variables the compiler places, and reads them by name.
LoopRun Compile_and_run_named(const Device& device, const std::string& source, const std::vector<std::string>& names) {
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 0) << Result_text(run) + source;
  if (run.exit_status != 0) return {};
  std::vector<int> addresses;
  for (const auto& name : names) {
    addresses.push_back(Equate_address(run, name));
    EXPECT_GE(addresses.back(), 0) << "no equate for " << name;
    if (addresses.back() < 0) return {};
  }
  return Run_to_done(device, run, addresses);
}

// Every loop of a table, each with its own counter and copy of its variable; one body on the
// FOR's line, the next on the following lines, by turns.
template <std::size_t N>
void Run_loops(const Device& device, std::size_t per_program, const LoopCase (&loops)[N]) {
  for (std::size_t first = 0; first < N; first += per_program) {
    Ram ram(device);
    std::string dims, code;
    std::vector<int> addresses;
    auto place = [&](const std::string& name, const char* type, int bank) {
      const bool word = std::string(type) == "WORD";
      const int address = ram.Take(bank % ram.Banks(), word ? 2 : 1);
      dims += "DIM " + name + " AS " + type + " AT " + Hex(address) + "\r\n";
      return address;
    };
    place("I", "BYTE", 1);
    place("W", "WORD", 2);
    place("BB", "BYTE", 3);
    place("BW", "WORD", 0);
    place("LB", "BYTE", 1);
    place("LW", "WORD", 2);
    dims += "DIM WH AS W.HIGHBYTE\r\n";
    const int overlap = ram.Take(1 % ram.Banks(), 3);
    dims += "DIM WS AS WORD AT " + Hex(overlap) + "\r\nDIM WV AS WORD AT " + Hex(overlap + 1) + "\r\n";
    code += "BB = 3\r\nBW = 20000\r\nLB = 7\r\nLW = 600\r\n";
    std::vector<std::size_t> which;
    for (std::size_t i = first; i < std::min(first + per_program, N); ++i) {
      const auto& l = loops[i];
      const std::string n = std::to_string(i);
      const int counter = place("QN" + n, "WORD", static_cast<int>(i));
      const int copy = place("QV" + n, "WORD", static_cast<int>(i) + 1);
      if (counter < 0 || copy < 0) break;
      addresses.insert(addresses.end(), {counter, counter + 1, copy, copy + 1});
      which.push_back(i);
      code += "QN" + n + " = 0\r\n";
      if (i % 2 == 0) {
        code += std::string(l.loop) + " : QN" + n + " = QN" + n + " + 1 : NEXT\r\n";
      } else {
        code += std::string(l.loop) + "\r\n  QN" + n + " = QN" + n + " + 1\r\nNEXT " + l.variable + "\r\n";
      }
      code += "QV" + n + " = " + l.variable + "\r\n";
    }
    const std::string source = "DEVICE " + device.name + "\r\n" + dims + code + "Done:\r\n@ goto Done\r\n";
    SCOPED_TRACE(device.name + ", loops from " + std::to_string(first));
    LoopRun r = Compile_and_run(device, source, addresses);
    ASSERT_TRUE(r.ok) << source;
    for (std::size_t k = 0; k < which.size(); ++k) {
      const auto& l = loops[which[k]];
      const int passes = r.sim.ram[4 * k] | (r.sim.ram[4 * k + 1] << 8);
      const int final_value = r.sim.ram[4 * k + 2] | (r.sim.ram[4 * k + 3] << 8);
      EXPECT_EQ(passes, static_cast<int>(l.passes)) << l.loop;
      EXPECT_EQ(final_value, static_cast<int>(l.final_value)) << l.loop;
    }
  }
}

const Device k16F88{"16F88", "p16f88", {{0x40, 0x6F}, {0xA0, 0xEF}, {0x110, 0x16F}, {0x190, 0x1EF}}, 150};

TEST(ForNextOnChip, Pic16F877A) { Run_loops(k16F877A, 10, kLoops); }
TEST(ForNextOnChip, Pic16F628A) { Run_loops(k16F628A, 10, kLoops); }
TEST(ForNextOnChip, Pic16F88) { Run_loops(k16F88, 10, kLoops); }
TEST(ForNextOnChip, Pic12F509) { Run_loops(k12F509, 3, kLoops); }
TEST(ForNextOnChip, LimitsAndStartsPastTheVariable) {
  Run_loops(k16F877A, 10, kLoopsPastTheVariable);
  Run_loops(k12F509, 3, kLoopsPastTheVariable);
}

// Loops inside loops and IF blocks inside loops, a statement after NEXT on its line.
TEST(ForNextOnChip, Nesting) {
  const std::string source =
      "DEVICE 16F877A\r\n"
      "DIM I AS BYTE AT $A0\r\nDIM J AS WORD AT $110\r\nDIM C AS WORD AT $190\r\nDIM E AS BYTE AT $40\r\n"
      "DIM T AS BYTE AT $41\r\n"
      "C = 0\r\nE = 0\r\nT = 0\r\n"
      "FOR I = 1 TO 3\r\n"
      "  FOR J = 1 TO 4 : C = C + 1 : NEXT : T = T + 1\r\n"
      "  IF I = 2 THEN\r\n"
      "    FOR J = 1 TO 10\r\n"
      "      E = E + 1\r\n"
      "    NEXT\r\n"
      "  ENDIF\r\n"
      "NEXT I\r\n"
      "Done:\r\n@ goto Done\r\n";
  LoopRun r = Compile_and_run(k16F877A, source, {0x190, 0x191, 0x40, 0x41});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.sim.ram[0] | (r.sim.ram[1] << 8), 12);
  EXPECT_EQ(r.sim.ram[2], 10);
  EXPECT_EQ(r.sim.ram[3], 3);
}

// A limit and a step computed from expressions keep their values while the body runs a
// subroutine whose own FOR limit and IF operand are expressions too.
void Run_limit_across_subroutine(const Device& device) {
  Ram ram(device);
  std::string dims;
  std::vector<int> addresses;
  for (const char* name : {"N", "I", "C", "J", "K", "H"}) {
    const int address = ram.Take_round(1);
    dims += std::string("DIM ") + name + " AS BYTE AT " + Hex(address) + "\r\n";
    addresses.push_back(address);
  }
  const std::string source = "DEVICE " + device.name + "\r\n" + dims +
                             "N = 3 : C = 0 : K = 0 : H = 0\r\n"
                             "FOR I = 1 TO N + 1 STEP N - 2\r\n"
                             "  GOSUB Inner\r\n"
                             "  C = C + 1\r\n"
                             "NEXT\r\n"
                             "Done:\r\n@ goto Done\r\n"
                             "Inner:\r\n"
                             "  FOR J = 0 TO N - 2 : K = K + 1 : NEXT\r\n"
                             "  IF K + 1 > 3 THEN H = H + 1\r\n"
                             "  RETURN\r\n";
  SCOPED_TRACE(device.name);
  LoopRun r = Compile_and_run(device, source, addresses);
  ASSERT_TRUE(r.ok) << source;
  EXPECT_EQ(r.sim.ram[2], 4) << "outer passes";
  EXPECT_EQ(r.sim.ram[4], 8) << "inner passes";
  EXPECT_EQ(r.sim.ram[5], 3) << "IF taken";
}

TEST(ForNextOnChip, LimitSurvivesSubroutine) {
  Run_limit_across_subroutine(k16F877A);
  Run_limit_across_subroutine(k12F509);
}

// A loop whose body leaves for code elsewhere, which runs a loop of its own with a computed
// limit, and comes back: the outer loop's limit is kept apart from that loop's temporary.
void Run_leave_and_return(const Device& device, const std::string& leave) {
  const std::string source = "DEVICE " + device.name +
                             "\r\n"
                             "DIM N AS BYTE\r\nDIM I AS BYTE\r\nDIM K AS BYTE\r\nDIM C AS BYTE\r\nDIM H AS BYTE\r\n"
                             "DIM Z AS BYTE\r\n"
                             "N = 3 : C = 0 : H = 0 : Z = 0\r\n"
                             "FOR I = 1 TO N + 1\r\n"
                             "  C = C + 1\r\n"
                             "  " +
                             leave +
                             "\r\n"
                             "Back:\r\n"
                             "NEXT\r\n"
                             "Done:\r\n@ goto Done\r\n"
                             "Away:\r\n"
                             "  FOR K = 0 TO N + 5 : H = H + 1 : NEXT : GOTO Back\r\n";
  SCOPED_TRACE(device.name + ", " + leave);
  LoopRun r = Compile_and_run_named(device, source, {"C", "H"});
  ASSERT_TRUE(r.ok) << source;
  EXPECT_EQ(r.sim.ram[0], 4) << "outer passes";
  EXPECT_EQ(r.sim.ram[1], 36) << "passes of the loop away";
}

TEST(ForNextOnChip, LimitSurvivesJumpOut) {
  for (const char* leave : {"GOTO Away", "IF I > 0 THEN Away", "BRANCH Z, [Away]", "BRANCHL Z, [Away]"}) {
    Run_leave_and_return(k16F877A, leave);
    Run_leave_and_return(k12F509, leave);
  }
}

// Sequential loops whose limits are expressions share their temporary: twelve of them fit
// the 25 bytes of a 12F508 beside the program's variables, also when their bodies jump to
// labels of their own.
TEST(ForNextOnChip, SequentialLimitsShareRam) {
  const Device k12F508{"12F508", "p12f508", {{0x07, 0x1F}}, 40};
  std::string source = "DEVICE 12F508\r\nDIM B AS BYTE\r\nDIM I AS BYTE\r\nDIM C AS BYTE\r\nB = 2 : C = 0\r\n";
  int passes = 0;
  for (int k = 1; k <= 12; ++k) {
    const std::string n = std::to_string(k);
    const std::string head = "FOR I = 0 TO B + " + n;
    const std::string jump = k % 4 == 1 ? "IF C = 250 THEN Skip" : "IF C = 250 THEN GOTO Skip";
    source += k % 2 == 0 ? head + " : C = C + 1 : NEXT\r\n"
                         : head + "\r\n  C = C + 1\r\n  " + jump + n + "\r\nSkip" + n + ": NEXT\r\n";
    passes += k + 3;
  }
  source += "Done:\r\n@ goto Done\r\n";
  LoopRun r = Compile_and_run_named(k12F508, source, {"C"});
  ASSERT_TRUE(r.ok) << source;
  EXPECT_EQ(r.sim.ram[0], passes);
}

// Nested loops with computed limits and steps: loops that call nothing keep them in
// temporaries, one above the other; loops whose inner block calls a subroutine (whose own
// nested loops take the first temporaries) keep theirs apart.
void Run_nested_limits(const Device& device, const std::string& call) {
  const std::string source = "DEVICE " + device.name +
                             "\r\n"
                             "DIM N AS BYTE\r\nDIM I AS BYTE\r\nDIM J AS BYTE\r\nDIM K AS BYTE\r\nDIM M AS BYTE\r\n"
                             "DIM A AS BYTE\r\nDIM E AS BYTE\r\nDIM B AS BYTE\r\nDIM S AS BYTE\r\n"
                             "N = 3 : A = 0 : E = 0 : B = 0 : S = 0\r\n"
                             "FOR I = 1 TO N + 1\r\n"
                             "  FOR J = 1 TO N - 1 STEP N - 2\r\n"
                             "    A = A + 1\r\n"
                             "    IF I + J > N THEN E = E + 1\r\n"
                             "  NEXT\r\n"
                             "NEXT\r\n"
                             "FOR I = 1 TO N + 1\r\n"
                             "  FOR J = 0 TO N - 1 STEP N - 2\r\n"
                             "    IF J = 1 THEN\r\n"
                             "      " +
                             call +
                             " Inner\r\n"
                             "    ENDIF\r\n"
                             "    B = B + 1\r\n"
                             "  NEXT\r\n"
                             "NEXT\r\n"
                             "Done:\r\n@ goto Done\r\n"
                             "Inner:\r\n"
                             "  FOR K = 0 TO N + 2\r\n"
                             "    FOR M = 0 TO N - 3 : S = S + 1 : NEXT\r\n"
                             "  NEXT\r\n"
                             "  RETURN\r\n";
  SCOPED_TRACE(device.name + ", " + call);
  LoopRun r = Compile_and_run_named(device, source, {"A", "E", "B", "S"});
  ASSERT_TRUE(r.ok) << source;
  EXPECT_EQ(r.sim.ram[0], 8) << "inner passes without a call";
  EXPECT_EQ(r.sim.ram[1], 5) << "IF taken without a call";
  EXPECT_EQ(r.sim.ram[2], 12) << "inner passes with a call";
  EXPECT_EQ(r.sim.ram[3], 24) << "subroutine passes";
}

TEST(ForNextOnChip, NestedLimits) {
  Run_nested_limits(k16F877A, "GOSUB");
  Run_nested_limits(k16F877A, "CALL");
  Run_nested_limits(k16F877A, "@ call");
  Run_nested_limits(k12F509, "GOSUB");
}

// An interrupt handler runs loops of its own while the main program's loop runs: the main
// loop's computed limit is kept apart from the temporaries that the handler takes.
TEST(ForNextOnChip, LimitSurvivesInterruptHandler) {
  const std::string source =
      "DEVICE 16F877A\r\n"
      "DIM N AS BYTE\r\nDIM I AS BYTE\r\nDIM K AS BYTE\r\nDIM C AS BYTE\r\nDIM H AS BYTE\r\n"
      "ON_INTERRUPT GOTO Isr\r\n"
      "GOTO Main\r\n"
      "Isr:\r\n"
      "  FOR K = 0 TO N + 5 : H = H + 1 : NEXT\r\n"
      "  INTCON = 0\r\n"
      "  CONTEXT RESTORE\r\n"
      "Main:\r\n"
      "N = 3 : C = 0 : H = 0\r\n"
      "FOR I = 1 TO N + 1\r\n"
      "  INTCON = $A4\r\n"
      "  C = C + 1\r\n"
      "NEXT\r\n"
      "Done:\r\n@ goto Done\r\n";
  LoopRun r = Compile_and_run_named(k16F877A, source, {"C", "H"});
  ASSERT_TRUE(r.ok) << source;
  EXPECT_EQ(r.sim.ram[0], 4) << "main loop passes";
  EXPECT_EQ(r.sim.ram[1], 36) << "handler loop passes";
}

TEST(ForNextOnChip, CountExample) {
  const std::string source = Read_file(Source_dir() + "/examples/count.bas");
  ASSERT_FALSE(source.empty());
  // TOTAL's address comes from its equate in the assembly.
  CompileRun run = Compile_text(source);
  ASSERT_EQ(run.exit_status, 0) << Result_text(run);
  const int total = Equate_address(run, "TOTAL");
  ASSERT_GE(total, 0) << "no equate for TOTAL";
  AssembleResult assembled;
  assembled.listing = Read_file(run.folder + "/prog.lst");
  assembled.hex_path = run.folder + "/prog.hex";
  SimResult sim = Run_and_read_ram("p16f628a", assembled.hex_path, -1, {total, total + 1}, 20000);
  ASSERT_TRUE(sim.ok) << sim.error;
  EXPECT_EQ(sim.ram[0] | (sim.ram[1] << 8), 55);
}

// A FOR whose limit, step or start the device refuses reports that error alone, whether
// its NEXT stands on its line or below.
TEST(ForNext, RefusedOperandReportsOnce) {
  struct Refused {
    const char* device;
    const char* loop;
    const char* message;
  };
  const Refused refused[] = {
      {"16F84A", "FOR I = 0 TO ADIN 0 : NEXT", "No A/D Converter"},
      {"16F84A", "FOR I = 0 TO ADIN 0\r\nX = 1\r\nNEXT", "No A/D Converter"},
      {"16F84A", "FOR I = 0 TO 5 STEP ADIN 0 : NEXT", "No A/D Converter"},
      {"16F84A", "FOR I = ADIN 0 TO 5 : NEXT", "No A/D Converter"},
      {"12F509", "FOR I = 0 TO EREAD 0 : NEXT", "No Eeprom Memory"},
      {"12F509", "FOR I = 0 TO READ 0 : NEXT", "READ is not supported"},
      // A function as the start is compiled before the limit: its error is the one.
      {"12F509", "FOR I = EREAD 0 TO READ 0 : NEXT", "No Eeprom Memory"},
  };
  for (const auto& r : refused) {
    const std::string source = std::string("DEVICE ") + r.device + "\r\nDIM I AS BYTE\r\nDIM X AS BYTE\r\n" + r.loop +
                               "\r\nX = 2\r\n";
    SCOPED_TRACE(source);
    CompileRun run = Compile_text(source);
    EXPECT_NE(run.exit_status, 0);
    std::vector<std::string> errors;
    for (const auto& line : run.result) {
      if (line.find("Error at Line") != std::string::npos) errors.push_back(line);
    }
    EXPECT_EQ(errors.size(), 1u) << Result_text(run);
    if (errors.empty()) continue;
    EXPECT_NE(errors[0].find(r.message), std::string::npos) << errors[0];
  }
}

TEST(ForNext, Errors) {
  struct Bad {
    const char* program;
    const char* message;
  };
  const Bad bad[] = {
      {"FOR I = 1 TO 3\r\nX = 1\r\n", "[6] FOR without NEXT]"},
      {"FOR I = 1 3\r\nNEXT\r\n", "FOR statement's 'TO' operand missing"},
      {"FOR FL = 0 TO 1\r\nNEXT\r\n", "BYTE, WORD,or DWORD type variable Required"},
      {"FOR I = 0 TO FL\r\nNEXT\r\n", "BIT type variables are not valid in FOR-NEXT"},
      {"FOR I = 0 TO 9 STEP FL\r\nNEXT\r\n", "BIT type variables are not valid for STEP"},
      {"FOR 5 = 0 TO 9\r\nNEXT\r\n", "General Syntax Error"},
      {"FOR I 0 TO 9\r\nNEXT\r\n", "General Syntax Error"},
      {"FOR PRINT = 0 TO 9\r\nNEXT\r\n", "PROTECTED"},
      // The start is read before the limit and the step: its error comes first.
      {"FOR I = FL TO 5 STEP FL\r\nNEXT\r\n", "BIT type variables are not valid in FOR-NEXT"},
      {"FOR I = X + NOPE TO FL\r\nNEXT\r\n", "Variable ' NOPE ' not defined"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.program);
    const std::string source = std::string(
                                   "DEVICE 16F877A\r\nDIM I AS BYTE\r\nDIM X AS BYTE\r\nDIM R AS BYTE\r\n"
                                   "DIM FL AS R.1\r\n") +
                               b.program;
    CompileRun run = Compile_text(source);
    EXPECT_NE(run.exit_status, 0);
    bool found = false;
    for (const auto& line : run.result) found = found || line.find(b.message) != std::string::npos;
    EXPECT_TRUE(found) << Result_text(run);
  }
}

}  // namespace
