// IF on the chip: generated programs test every relation over every pair of operand kinds
// (BYTE, WORD, BIT, constant) at boundary values, each as a lone relation (a jump), under
// NOT (block form) and joined by AND (values in W); each IF sets a THEN flag or an ELSE
// flag, and the flags read back after gpsim has run must show exactly the branch the
// relation (unsigned) calls for. Further programs check combinations, nesting, expressions
// as operands and the compile-time errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "expressions/sim_ram.h"
#include "platform/file_names.h"
#include "support/compile.h"
#include "support/gpasm.h"
#include "support/gpsim.h"
#include "support/paths.h"

namespace {

// The enumerator values are used as array indexes in Describe, so its list of names must keep this
// order. A new kind also needs an entry in All_cases and a case in Of and in the operand helper of
// Build.
enum class Kind { kByte, kWord, kBit, kConst };

struct Relation {
  const char* written;
  // Computes the expected answer on the host from 32-bit unsigned values, so operands of different
  // widths compare by value: a BYTE 255 is less than a WORD 256, and nothing is negative.
  std::function<bool(std::uint32_t, std::uint32_t)> holds;
};

// A Case refers to an entry here by its index. The written text goes into the generated source and
// the lambda beside it decides which flag must be set, so the two halves of an entry must mean the
// same relation.
const std::vector<Relation> kRelations = {
    {"=", [](std::uint32_t a, std::uint32_t b) { return a == b; }},
    {"<>", [](std::uint32_t a, std::uint32_t b) { return a != b; }},
    {"<", [](std::uint32_t a, std::uint32_t b) { return a < b; }},
    {">", [](std::uint32_t a, std::uint32_t b) { return a > b; }},
    {"<=", [](std::uint32_t a, std::uint32_t b) { return a <= b; }},
    {">=", [](std::uint32_t a, std::uint32_t b) { return a >= b; }},
};

struct Case {
  std::size_t relation;
  Kind ka, kb;
  std::uint32_t a, b;
};

struct Values {
  std::vector<std::uint32_t> bytes, words, bits, constants;
};
// The lists are given by position: bytes, words, bits, constants. These 15 values form 225 ordered
// pairs, and with six relations 1350 cases, which takes at least 27 programs at 50 cases each.
const Values kFull{{0, 1, 128, 255}, {0, 255, 256, 65535}, {0, 1}, {0, 1, 255, 256, 65535}};
// Nine values give 81 ordered pairs and 486 cases, so at least 61 programs at eight cases each.
const Values kSmall{{0, 255}, {1, 256}, {0, 1}, {0, 255, 256}};

const std::vector<std::uint32_t>& Of(const Values& v, Kind k) {
  switch (k) {
    case Kind::kByte: return v.bytes;
    case Kind::kWord: return v.words;
    case Kind::kBit: return v.bits;
    case Kind::kConst: return v.constants;
  }
  // Every enumerator has returned by now; only a value outside the enum could get here.
  return v.bytes;
}

// Pairs are ordered, so BYTE against WORD and WORD against BYTE are separate cases, and constant
// against constant is included. The relation changes slowest and the right-hand value fastest;
// Build relies on this list staying the same between calls, as it takes consecutive slices of it.
std::vector<Case> All_cases(const Values& v) {
  const Kind kinds[] = {Kind::kByte, Kind::kWord, Kind::kBit, Kind::kConst};
  std::vector<Case> cases;
  for (std::size_t r = 0; r < kRelations.size(); ++r) {
    for (Kind ka : kinds) {
      for (Kind kb : kinds) {
        for (auto a : Of(v, ka)) {
          for (auto b : Of(v, kb)) cases.push_back({r, ka, kb, a, b});
        }
      }
    }
  }
  return cases;
}

std::string Describe(const Case& k) {
  const char* names[] = {"BYTE", "WORD", "BIT", "CONST"};
  // Gives text such as "BYTE(1) < WORD(255)", which names the flag in a failure message.
  return std::string(names[static_cast<int>(k.ka)]) + "(" + std::to_string(k.a) + ") " +
         kRelations[k.relation].written + " " + names[static_cast<int>(k.kb)] + "(" + std::to_string(k.b) + ")";
}

// What a program reads back: one flag bit per branch.
struct Flag {
  std::string what;
  int address = 0;
  // Position within the byte at the address, 0 to 7; up to eight flags share one address.
  int bit = 0;
  bool expected = false;
};

struct Program {
  std::string source;
  std::vector<Flag> flags;
  std::vector<int> own;
};

// Runs a program ending in "Done: @ goto Done" and returns its RAM at the given addresses.
SimResult Run_to_done(const Device& device, const std::string& source, const std::vector<int>& addresses) {
  // Handed back on the early exits. The function returns a value, so the fatal ASSERT macros of
  // GoogleTest can't be used in it; each EXPECT is followed by an explicit test and return
  // instead.
  SimResult failed;
  CompileRun run = Compile_text(source);
  EXPECT_EQ(run.exit_status, 0) << [&] {
    std::string text;
    for (const auto& line : run.result) text += line + "\n";
    return text + source;
  }();
  if (run.exit_status != 0) return failed;
  AssembleResult assembled;
  assembled.listing = Read_file(run.folder + "/prog.lst");
  assembled.hex_path = run.folder + "/prog.hex";
  // The sources write the label as "Done", but it is looked up in capitals. A negative result is
  // treated as a label that wasn't found, since there would be no address to stop at.
  const long done = assembled.Symbol("DONE");
  EXPECT_GE(done, 0);
  if (done < 0) return failed;
  SimResult sim = Run_and_read_ram(device.gpsim, assembled.hex_path, done, addresses, 20000000);
  EXPECT_TRUE(sim.ok) << sim.error;
  EXPECT_TRUE(sim.stopped_at_address) << "the program did not reach its end\n" << source;
  // A run that ended anywhere else may have left flags unwritten, so it is marked as failed;
  // callers check ok before they look at the RAM.
  if (!sim.stopped_at_address) sim.ok = false;
  return sim;
}

void Check_flags(const Device& device, const Program& p) {
  std::vector<int> addresses;
  // One address is pushed per flag, repeated when flags share a container, so that sim.ram[i]
  // belongs to p.flags[i] in the loop below.
  for (const auto& f : p.flags) addresses.push_back(f.address);
  SimResult sim = Run_to_done(device, p.source, addresses);
  ASSERT_TRUE(sim.ok);
  int wrong = 0;
  for (std::size_t i = 0; i < p.flags.size(); ++i) {
    const bool got = ((sim.ram[i] >> p.flags[i].bit) & 1) != 0;
    // The counter goes up only on a mismatch, because the left side is tested first. Past 20
    // mismatches the details stop but the counting goes on, and the final check reports the total
    // along with the source.
    if (got != p.flags[i].expected && ++wrong <= 20) {
      ADD_FAILURE() << p.flags[i].what << ": expected " << p.flags[i].expected << ", got " << got;
    }
  }
  EXPECT_EQ(wrong, 0) << p.source;
}

// Hands out flag bits in containers spread over the banks.
class Flags {
 public:
  // Keeps references, not copies: Take appends to the caller's dims and init while code is being
  // generated, so the caller must join these strings into the source only after the last Take.
  Flags(Ram& ram, Program& p, std::string& dims, std::string& init) : ram_(ram), p_(p), dims_(dims), init_(init) {}
  // A new flag; false when the RAM is full.
  bool Take(const std::string& what, bool expected, std::string& name) {
    // used_ starts at 8, so the very first call opens a container. The ninth flag, QF8, finds QC1
    // full and becomes bit 0 of QC2.
    if (used_ == 8) {
      container_ = ram_.Take_round(1);
      if (container_ < 0) return false;
      used_ = 0;
      const std::string c = "QC" + std::to_string(++containers_);
      dims_ += "DIM " + c + " AS BYTE AT " + Hex(container_) + "\r\n";
      // Clears the container at run time before any IF is reached, so a flag whose branch never
      // ran reads back as 0.
      init_ += c + " = 0\r\n";
      p_.own.push_back(container_);
    }
    name = "QF" + std::to_string(count_++);
    dims_ += "DIM " + name + " AS QC" + std::to_string(containers_) + "." + std::to_string(used_) + "\r\n";
    p_.flags.push_back({what, container_, used_, expected});
    used_ += 1;
    return true;
  }

 private:
  Ram& ram_;
  Program& p_;
  std::string& dims_;
  std::string& init_;
  int container_ = -1, used_ = 8, containers_ = 0, count_ = 0;
};

// Turns cases from index first onward into one program, at most per_program of them, and reports
// through next where the following program must begin. The program number picks banks and bit
// positions, so successive programs put the same operands in different places.
Program Build(const Device& device, int number, const std::vector<Case>& cases, std::size_t first,
              std::size_t per_program, std::size_t& next) {
  Ram ram(device);
  Program p;
  std::string dims, init, code;
  auto place = [&](const std::string& name, const char* type, int bank) {
    const bool word = std::string(type) == "WORD";
    const int address = ram.Take(bank % ram.Banks(), word ? 2 : 1);
    dims += "DIM " + name + " AS " + type + " AT " + Hex(address) + "\r\n";
    p.own.push_back(address);
    if (word) p.own.push_back(address + 1);
  };
  // With four banks, program 0 has its two BYTE operands in banks 0 and 1 and its two WORD
  // operands in banks 2 and 3; program 1 moves each one bank on, wrapping round.
  place("QA_BT", "BYTE", number);
  place("QB_BT", "BYTE", number + 1);
  place("QA_WD", "WORD", number + 2);
  place("QB_WD", "WORD", number + 3);
  place("QBITS", "BYTE", number + 1);
  place("QONE", "BYTE", number + 2);
  // The left bit stays within bits 0 to 3 and the right one within 4 to 7, so they never coincide:
  // program 5 uses bits 1 and 5.
  dims += "DIM QA_BI AS QBITS." + std::to_string(number % 4) + "\r\n";
  dims += "DIM QB_BI AS QBITS." + std::to_string(4 + number % 4) + "\r\n";
  init += "QONE = 1\r\n";
  Flags flags(ram, p, dims, init);
  // Besides returning the operand's text, this appends the assignment that loads its value, so it
  // must run before the IF is added to code. The second flag gives each side its own variable, as
  // in BYTE against BYTE. A constant needs no assignment and is written as a literal.
  auto operand = [&](Kind k, std::uint32_t v, bool second) {
    switch (k) {
      case Kind::kByte: code += (second ? "QB_BT = " : "QA_BT = ") + std::to_string(v) + "\r\n"; return std::string(second ? "QB_BT" : "QA_BT");
      case Kind::kWord: code += (second ? "QB_WD = " : "QA_WD = ") + std::to_string(v) + "\r\n"; return std::string(second ? "QB_WD" : "QA_WD");
      case Kind::kBit: code += (second ? "QB_BI = " : "QA_BI = ") + std::to_string(v) + "\r\n"; return std::string(second ? "QB_BI" : "QA_BI");
      case Kind::kConst: return std::to_string(v);
    }
    return std::string();
  };
  std::size_t i = first;
  for (; i < cases.size() && i - first < per_program; ++i) {
    const Case& k = cases[i];
    const bool holds = kRelations[k.relation].holds(k.a, k.b);
    std::string t1, f1, t2, f2, t3, f3;
    const std::string d = Describe(k);
    // THEN and ELSE get separate flags with opposite expectations, so running both branches or
    // neither is caught as well as running the wrong one. The NOT pair swaps the expectations. Six
    // flags per case means 50 cases need 300 flags, or 38 containers.
    if (!flags.Take(d + " THEN", holds, t1) || !flags.Take(d + " ELSE", !holds, f1) ||
        !flags.Take("NOT " + d + " THEN", !holds, t2) || !flags.Take("NOT " + d + " ELSE", holds, f2) ||
        !flags.Take(d + " AND 1 = 1 THEN", holds, t3) || !flags.Take(d + " AND 1 = 1 ELSE", !holds, f3)) {
      break;
    }
    const std::string a = operand(k.ka, k.a, false);
    const std::string b = operand(k.kb, k.b, true);
    const std::string relation = a + " " + kRelations[k.relation].written + " " + b;
    code += "IF " + relation + " THEN " + t1 + " = 1 : ELSE " + f1 + " = 1\r\n";
    code += "IF NOT " + relation + " THEN\r\n  " + t2 + " = 1\r\nELSE\r\n  " + f2 + " = 1\r\nENDIF\r\n";
    // QONE holds 1 throughout, so the added term is true and the result must equal that of the
    // relation alone.
    code += "IF " + relation + " AND QONE = 1 THEN " + t3 + " = 1 : ELSE " + f3 + " = 1\r\n";
  }
  next = i;
  // Declarations come first, then the clearing and setup, then the tests. The closing jump to
  // itself holds the chip at Done, the address where the simulation is told to stop.
  p.source = "DEVICE " + device.name + "\r\n" + dims + init + code + "Done:\r\n@ goto Done\r\n";
  return p;
}

void Run_relations(const Device& device, const Values& values, std::size_t per_program) {
  const std::vector<Case> cases = All_cases(values);
  std::size_t first = 0;
  int number = 0;
  while (first < cases.size()) {
    std::size_t next = first;
    Program p = Build(device, number, cases, first, per_program, next);
    // A program that took no case would leave first unchanged and this loop would never end.
    ASSERT_GT(next, first);
    SCOPED_TRACE(device.name + " program " + std::to_string(number));
    Check_flags(device, p);
    first = next;
    ++number;
  }
}

TEST(ConditionsOnChip, RelationsPic16F877A) { Run_relations(k16F877A, kFull, 50); }
TEST(ConditionsOnChip, RelationsPic12F509) { Run_relations(k12F509, kSmall, 8); }

// Hand-written conditions: each sets its flag in the THEN part only.
struct Written {
  const char* condition;
  // AND binds tighter than OR: "A = 5 OR B = 200 AND ONE = 0" is true, though left to right it
  // would be false. NOT covers just the relation after it. Negative constants wrap to the
  // operand's width, so -56 equals the BYTE 200 and -1 the WORD 65535, and W2 + 1 wraps to 0.
  bool holds;
};

// A = 5, B = 200, W1 = 1000, W2 = 65535, ONE = 1, Z0 = 0, F1 (a BIT) = 1, F0 = 0.
const Written kWritten[] = {
    {"A = 5 AND B = 200", true},        {"A = 5 AND B = 201", false},
    {"A = 4 OR B = 200", true},         {"A = 4 OR B = 201", false},
    {"A = 5 XOR B = 200", false},       {"A = 5 XOR B = 201", true},
    {"A = 4 OR B = 200 AND ONE = 1", true},   {"A = 5 OR B = 200 AND ONE = 0", true},
    {"A = 4 OR B = 200 AND ONE = 0", false},  {"A = 5 AND B = 200 OR Z0 = 1", true},
    {"A = 5 NAND B = 200", false},      {"A = 5 NAND B = 1", true},
    {"A = 4 NOR B = 1", true},          {"A = 5 NOR B = 1", false},
    {"NOT A = 5", false},               {"NOT A = 4", true},
    {"NOT A = 5 OR B = 200", true},     {"NOT A = 4 AND B = 200", true},
    {"NOT A = 4 AND NOT B = 200", false},
    {"A", true},                        {"Z0", false},
    {"NOT Z0", true},                   {"NOT A", false},
    {"F1", true},                       {"F0", false},
    {"F1 AND A = 5", true},             {"Z0 OR F0", false},
    {"A=5", true},                      {"A<>5", false},
    {"A<=5", true},                     {"A==5", true},
    {"A != 5", false},                  {"A ! 4", true},
    {"A <>= 4", true},                  {"a = 5 and b = 200", true},
    {"A + 1 = 6", true},                {"A + 195 = B", true},
    {"B = A + 195", true},              {"A + 1 < B + 1", true},
    {"W1 + 1 = 1001", true},            {"W2 + 1 = 0", true},
    {"W1 + A > W1", true},              {"W1 = 1000 AND A + 1 = 6", true},
    {"B = -56", true},                  {"W2 = -1", true},
    {"A <> -5", true},                  {"-56 = B", true},
    {"\"A\" = 65", true},               {"W2 >= 65535", true},
    {"W1 > 999 AND W1 < 1001", true},   {"A < 0", false},
    {"B >= 0", true},                   {"B > 0", true},
    {"0 < B", true},                    {"0 >= B", false},
    {"Z0 <= 0", true},                  {"A > 300", false},
    {"A < 300", true},                  {"W1 <> 70000", true},
};

// Builds one program from the conditions in the range first up to, but not including, last; by
// default that is the whole table. There is no ELSE part, so a false condition shows as a flag
// still 0 from the setup.
Program Written_program(const Device& device, bool block_form, std::size_t first = 0,
                        std::size_t last = std::size(kWritten)) {
  Ram ram(device);
  Program p;
  std::string dims, init, code;
  auto place = [&](const std::string& name, const char* type, int bank) {
    const bool word = std::string(type) == "WORD";
    const int address = ram.Take(bank % ram.Banks(), word ? 2 : 1);
    dims += "DIM " + name + " AS " + type + " AT " + Hex(address) + "\r\n";
  };
  place("A", "BYTE", 1);
  place("B", "BYTE", 2);
  place("W1", "WORD", 3);
  place("W2", "WORD", 0);
  place("ONE", "BYTE", 1);
  place("Z0", "BYTE", 2);
  place("FLAGS", "BYTE", 3);
  dims += "DIM F1 AS FLAGS.6\r\nDIM F0 AS FLAGS.1\r\n";
  // 64 sets bit 6 alone, which makes F1 one and F0, bit 1, zero.
  init += "A = 5\r\nB = 200\r\nW1 = 1000\r\nW2 = 65535\r\nONE = 1\r\nZ0 = 0\r\nFLAGS = 64\r\n";
  Flags flags(ram, p, dims, init);
  for (std::size_t i = first; i < last; ++i) {
    const Written& w = kWritten[i];
    std::string flag;
    if (!flags.Take(std::string(w.condition), w.holds, flag)) break;
    if (block_form) {
      // The remark after THEN must not count as a statement: the IF still has to open a block that
      // ends at ENDIF.
      code += "IF " + std::string(w.condition) + " THEN ' block\r\n  " + flag + " = 1\r\nENDIF\r\n";
    } else {
      code += "IF " + std::string(w.condition) + " THEN " + flag + " = 1\r\n";
    }
  }
  p.source = "DEVICE " + device.name + "\r\n" + dims + init + code + "Done:\r\n@ goto Done\r\n";
  return p;
}

TEST(ConditionsOnChip, CombinationsAndOperandsPic16F877A) {
  Check_flags(k16F877A, Written_program(k16F877A, false));
  Check_flags(k16F877A, Written_program(k16F877A, true));
}

TEST(ConditionsOnChip, CombinationsAndOperandsPic12F509) {
  const std::size_t count = std::size(kWritten);
  // The 59 conditions are split into four programs, the last with 14.
  for (std::size_t first = 0; first < count; first += 15) {
    Check_flags(k12F509, Written_program(k12F509, false, first, std::min(first + 15, count)));
  }
}

// Nested IF blocks with ELSE parts, IF THEN label, and one-line IFs inside blocks.
TEST(ConditionsOnChip, NestingAndLabels) {
  // The variables lie in different banks, so the nested tests keep crossing them. After the loops
  // R is 1, so the jump to Over must skip R = 99; there R isn't 2, and adding 100 gives 101. Had
  // the first jump failed, R would end as 199.
  const std::string source =
      "DEVICE 16F877A\r\n"
      "DIM A AS BYTE AT $A0\r\nDIM B AS BYTE AT $120\r\nDIM R AS BYTE AT $1A0\r\nDIM S AS BYTE AT $40\r\n"
      "DIM N AS BYTE AT $41\r\n"
      "R = 0\r\nS = 0\r\nN = 0\r\n"
      "FOR A = 0 TO 3\r\n"
      "  FOR B = 0 TO 3\r\n"
      "    IF A = 1 THEN\r\n"
      "      IF B = 2 THEN\r\n"
      "        R = R + 1\r\n"
      "      ELSE\r\n"
      "        IF B > 2 THEN S = S + 10 : ELSE S = S + 1\r\n"
      "      ENDIF\r\n"
      "    ELSE ' not one\r\n"
      "      IF A = B THEN N = N + 1\r\n"
      "    ENDIF\r\n"
      "  NEXT\r\n"
      "NEXT\r\n"
      "IF R = 1 THEN Over\r\n"
      "R = 99\r\n"
      "Over:\r\n"
      "IF R = 2 THEN Done\r\n"
      "R = R + 100\r\n"
      "Done:\r\n@ goto Done\r\n";
  // The results come back in the order of this list: R, S, N.
  SimResult sim = Run_to_done(k16F877A, source, {0x1A0, 0x40, 0x41});
  ASSERT_TRUE(sim.ok);
  EXPECT_EQ(sim.ram[0], 101);   // once B = 2 with A = 1, then not 2
  EXPECT_EQ(sim.ram[1], 12);    // B = 0, 1 (1 each) and B = 3 (10)
  EXPECT_EQ(sim.ram[2], 3);     // A = B for 0, 2, 3
}

// The texts a user sees for malformed IF statements.
TEST(Conditions, Errors) {
  struct Bad {
    const char* statement;
    // Looked for as a part of any result line, not as the whole line. A negative constant is
    // refused here with "<", while the table above accepts one with "=" and "<>". The ENDIF case
    // fails because nothing follows THEN on its line, which opens a block that the source never
    // closes.
    const char* message;
  };
  const Bad bad[] = {
      {"IF A = B X = 1", "'THEN' directive missing"},
      {"IF A = B THEN + 1", "Command or Assignment required after THEN directive"},
      {"IF A < -5 THEN X = 1", "SIGN comparison on an unsigned variable"},
      {"IF A = B THEN\r\nX = 1\r\n", "EXPECTED ENDIF"},
      {"IF A = NOSUCH THEN X = 1", "NOSUCH"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.statement);
    const std::string source = std::string("DEVICE 16F877A\r\nDIM A AS BYTE\r\nDIM B AS BYTE\r\nDIM X AS BYTE\r\n") +
                               b.statement + "\r\n";
    CompileRun run = Compile_text(source);
    EXPECT_NE(run.exit_status, 0);
    bool found = false;
    for (const auto& line : run.result) found = found || line.find(b.message) != std::string::npos;
    EXPECT_TRUE(found) << [&] {
      std::string text;
      for (const auto& line : run.result) text += line + "\n";
      return text;
    }();
  }
}

// The condition parser's own error line has its own separators.
TEST(Conditions, ErrorLineForm) {
  CompileRun run = Compile_text("DEVICE 16F877A\r\nDIM A AS BYTE\r\nIF A = 1 A = 2\r\n");
  // Must be fatal, as the next line reads the second entry and would run past the end of a shorter
  // result.
  ASSERT_EQ(run.result.size(), 2u);
  EXPECT_EQ(run.result[1], "Error at Line [3]\tIn file [prog.bas]\t*** 'THEN' directive missing ! ***");
}

}  // namespace
