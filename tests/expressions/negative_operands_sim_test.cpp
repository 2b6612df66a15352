// Negative operands on the chip: negated and complemented constants and negated BYTE and
// WORD variables through every operator, in expressions of two, three and four terms, into
// BYTE and WORD destinations. An operation computes in 16 bits (the intermediate results are
// WORD wide), so -5 is 65531 and -AB is 65536 - AB whatever the term count; a BYTE
// destination keeps the low byte. Under BYTE_MATH an expression into a BYTE computes in 8
// bits. gpsim runs a few generated programs and the RAM is compared with that model.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "expressions/family_sim.h"
#include "expressions/sim_ram.h"

namespace {

// The variables every program sets before its cases.
const std::map<std::string, std::uint32_t> kVariables = {
    {"AB", 200}, {"BB", 10}, {"CB", 3}, {"AW", 1000}, {"BW", 40000}};

bool Is_word_variable(const std::string& name) { return name == "AW" || name == "BW"; }

// ---- The reference model ---------------------------------------------------------------------

// The width the operations compute in: 16 bits, or 8 under DECLARE BYTE_MATH with a BYTE
// destination.
struct Width {
  std::uint32_t mask = 65535;
  std::uint32_t bits = 16;
};
constexpr Width kWordMath{65535, 16};
constexpr Width kByteMath{255, 8};

struct Value {
  std::uint32_t v = 0;      // in the operations' width
  bool constant = false;    // a shift takes a constant count as written, any other's low byte
};

// An operand as written: a variable, a number, or either behind '-' or '~'.
Value Operand_value(const std::string& text, Width w) {
  const char sign = text[0] == '-' || text[0] == '~' ? text[0] : ' ';
  const std::string body = sign == ' ' ? text : text.substr(1);
  const auto known = kVariables.find(body);
  const bool constant = known == kVariables.end();
  std::uint32_t v = constant ? static_cast<std::uint32_t>(std::stoul(body)) : known->second;
  // A constant beyond 8 bits keeps 16 of them under BYTE_MATH: cut to 8 it would stand for
  // another number. Only the operators whose result's low byte depends on more than the
  // operands' low bytes can tell.
  const std::uint32_t mask = constant && v > 255 ? 65535u : w.mask;
  if (sign == '-') v = 0u - v;
  if (sign == '~') v = ~v;
  return {v & mask, constant};
}

int Level(const std::string& op) {
  if (op == "<<" || op == ">>") return 0;
  if (op == "+" || op == "-" || op == "|" || op == "^") return 1;
  return 2;
}

Value Apply(const std::string& op, Value a, Value b, Width w) {
  const std::uint64_t x = a.v, y = b.v;
  const std::uint64_t count = b.constant ? y : y & 255;
  std::uint64_t r = 0;
  if (op == "+") r = x + y;
  if (op == "-") r = x - y;
  if (op == "*") r = x * y;
  if (op == "**") r = (x * y) >> 16;
  if (op == "*/") r = (x * y) >> 8;
  if (op == "/") r = x / y;
  if (op == "//") r = x % y;
  if (op == "&") r = x & y;
  if (op == "|") r = x | y;
  if (op == "^") r = x ^ y;
  if (op == "<<") r = count >= w.bits ? 0 : x << count;
  if (op == ">>") r = count >= w.bits ? 0 : x >> count;
  return {static_cast<std::uint32_t>(r & w.mask), false};
}

// Operands and operators alternating, evaluated with the dialect's precedence (each level
// left to right).
struct Expression {
  std::vector<std::string> operands;
  std::vector<std::string> operators;
};

Value Evaluate(const Expression& e, std::size_t& at, int level, Width w) {
  if (level > 2) return Operand_value(e.operands[at], w);
  Value left = Evaluate(e, at, level + 1, w);
  while (at < e.operators.size() && Level(e.operators[at]) == level) {
    const std::string& op = e.operators[at];
    ++at;
    left = Apply(op, left, Evaluate(e, at, level + 1, w), w);
  }
  return left;
}

std::uint32_t Expected(const Expression& e, bool word, bool byte_math) {
  std::size_t at = 0;
  return Evaluate(e, at, 0, byte_math && !word ? kByteMath : kWordMath).v & (word ? 65535u : 255u);
}

// ---- The cases ----------------------------------------------------------------------------------

struct Case {
  Expression e;
  bool word = false;        // into a WORD, else a BYTE
  bool byte_math = false;   // the program declares BYTE_MATH
};

std::string Text(const Expression& e) {
  std::string s = e.operands[0];
  for (std::size_t i = 0; i < e.operators.size(); ++i) s += " " + e.operators[i] + " " + e.operands[i + 1];
  return s;
}

// The forms, with "op" standing for the operator under test.
const std::vector<std::vector<std::string>> kFullForms = {
    // Two terms: a negative constant beside a BYTE or a WORD, a negated BYTE or WORD.
    {"AB", "op", "-5"},
    {"AB", "op", "-300"},
    {"AW", "op", "-5"},
    {"AW", "op", "-300"},
    {"-5", "op", "AB"},
    {"-300", "op", "AW"},
    {"-AB", "op", "BB"},
    {"-AB", "op", "BW"},
    {"-AW", "op", "BB"},
    {"AB", "op", "-BB"},
    {"AW", "op", "-AB"},
    {"~AB", "op", "BB"},
    {"AB", "op", "~5"},
    // Three terms: two negative constants meet each other, a negated BYTE feeds an
    // intermediate result.
    {"AB", "+", "-5", "op", "-3"},
    {"-AB", "op", "BB", "+", "CB"},
    {"AB", "op", "-CB", "^", "BW"},
    // Four terms: the same operands copied into intermediates.
    {"AB", "op", "-5", "+", "BB", "-", "BB"},
    {"-AB", "op", "BB", "+", "CB", "-", "CB"},
};

const std::vector<std::vector<std::string>> kSmallForms = {
    {"AB", "op", "-5"}, {"AW", "op", "-300"}, {"-AB", "op", "BB"}, {"AB", "+", "-5", "op", "-3"}};

std::vector<Case> Cases(const std::vector<std::string>& ops, const std::vector<std::vector<std::string>>& forms,
                        bool byte_math = false) {
  std::vector<Case> cases;
  for (const std::string& op : ops) {
    for (const auto& form : forms) {
      Expression e;
      for (std::size_t i = 0; i < form.size(); ++i) {
        if (i % 2 == 0) {
          e.operands.push_back(form[i]);
        } else {
          e.operators.push_back(form[i] == "op" ? op : form[i]);
        }
      }
      for (bool word : {false, true}) {
        if (!byte_math || !word) cases.push_back({e, word, byte_math});
      }
    }
  }
  return cases;
}

// ---- The programs -------------------------------------------------------------------------------

struct Result {
  Case k;
  int address = 0;
};

struct Program {
  std::string source;
  std::vector<Result> results;
  std::vector<int> own_addresses;
};

// One program from the cases starting at `first`, as many as the RAM and the device's case
// limit (one code page) hold; `next` receives
// the first case that did not fit.
Program Build_program(const Device& device, const std::vector<Case>& cases, std::size_t first, std::size_t& next) {
  Ram ram(device);
  Program p;
  std::string dims;
  std::string code;
  auto place = [&](const std::string& name, bool word, int address) {
    dims += "DIM " + name + (word ? " AS WORD AT " : " AS BYTE AT ") + Hex(address) + "\r\n";
    p.own_addresses.push_back(address);
    if (word) p.own_addresses.push_back(address + 1);
  };
  for (const auto& [name, value] : kVariables) {
    const bool word = Is_word_variable(name);
    place(name, word, ram.Take_round(word ? 2 : 1));
    code += name + " = " + std::to_string(value) + "\r\n";
  }
  std::size_t i = first;
  for (; i < cases.size() && p.results.size() < device.max_cases; ++i) {
    const Case& k = cases[i];
    const int address = ram.Take_round(k.word ? 2 : 1);
    if (address < 0) break;
    const std::string dest = "R" + std::to_string(p.results.size());
    place(dest, k.word, address);
    code += dest + " = " + Text(k.e) + "\r\n";
    p.results.push_back({k, address});
  }
  next = i;
  const bool byte_math = first < cases.size() && cases[first].byte_math;
  p.source = "DEVICE " + device.name + "\r\n" + (byte_math ? "DECLARE BYTE_MATH ON\r\n" : "") + dims + code +
             "Done:\r\n@ goto Done\r\n";
  return p;
}

void Run_cases(const Device& device, const std::vector<Case>& cases) {
  std::size_t first = 0;
  while (first < cases.size()) {
    std::size_t next = first;
    Program p = Build_program(device, cases, first, next);
    ASSERT_GT(next, first) << "no case fits a program";
    std::vector<int> addresses;
    for (const auto& r : p.results) {
      addresses.push_back(r.address);
      if (r.k.word) addresses.push_back(r.address + 1);
    }
    SimResult sim = family_sim::Run_program(device, p.source, addresses, p.own_addresses, {20000000, true});
    ASSERT_TRUE(sim.ok) << p.source;
    std::size_t at = 0;
    int wrong = 0;
    for (const auto& r : p.results) {
      auto got = static_cast<std::uint32_t>(sim.ram[at++]);
      if (r.k.word) got |= static_cast<std::uint32_t>(sim.ram[at++]) << 8;
      const std::uint32_t expected = Expected(r.k.e, r.k.word, r.k.byte_math);
      if (got != expected && ++wrong <= 30) {
        ADD_FAILURE() << device.name << (r.k.byte_math ? " BYTE_MATH" : "") << ": " << (r.k.word ? "WORD" : "BYTE")
                      << " = " << Text(r.k.e) << ": expected "
                      << expected << ", got " << got;
      }
    }
    EXPECT_EQ(wrong, 0);
    first = next;
  }
}

const std::vector<std::string> kEveryOperator = {"+", "-", "*", "**", "*/", "/", "//", "&", "|", "^", "<<", ">>"};

TEST(NegativeOperandsOnChip, EveryOperatorPic16F877A) {
  Device device = k16F877A;
  device.max_cases = 110;
  Run_cases(device, Cases(kEveryOperator, kFullForms));
}

// Under BYTE_MATH an expression into a BYTE computes in 8 bits: -5 is 251 and -AB is
// 256 - AB, with every operand a BYTE. A negated constant beyond 8 bits (-256, -300) keeps
// its 16-bit value, so that it never becomes a divisor of 0 the source does not write.
const std::vector<std::vector<std::string>> kByteForms = {
    {"AB", "op", "-5"},   {"-5", "op", "AB"},   {"-AB", "op", "BB"}, {"AB", "op", "-BB"},
    {"~AB", "op", "BB"},  {"AB", "op", "~5"},   {"AB", "+", "-5", "op", "-3"},
    {"-AB", "op", "BB", "+", "CB", "-", "CB"},
    {"AB", "op", "-256"}, {"AB", "op", "-300"}, {"AB", "op", "~300"}, {"BB", "+", "-2", "op", "-256"},
};

TEST(NegativeOperandsOnChip, ByteMathPic16F877A) {
  Device device = k16F877A;
  device.max_cases = 110;
  Run_cases(device, Cases(kEveryOperator, kByteForms, true));
}

// The 12-bit core forms its negations without Addlw. Bank 0 is left to the library
// routines' registers and the temporaries.
TEST(NegativeOperandsOnChip, Pic16F505) {
  Device device = k16F505;
  device.banks.erase(device.banks.begin());
  device.max_cases = 16;
  Run_cases(device, Cases({"+", "-", "*", "/", ">>"}, kSmallForms));
}

// The cases of the issue, word for word: A1 = 200, B1 = 10, into WORD destinations.
TEST(NegativeOperandsOnChip, TermCountDoesNotChangeTheValue) {
  const std::string source =
      "DEVICE 16F877A\r\nDIM A1 AS BYTE AT $A0\r\nDIM B1 AS BYTE AT $A1\r\nDIM Q1 AS WORD AT $A2\r\n"
      "DIM Q2 AS WORD AT $A4\r\nDIM Q3 AS WORD AT $A6\r\nDIM Q4 AS WORD AT $A8\r\n"
      "A1 = 200\r\nB1 = 10\r\nQ1 = A1 + -5\r\nQ2 = A1 + -5 * -3\r\nQ3 = -A1 + B1\r\nQ4 = -A1 + B1 + 0 + 0\r\n"
      "Done:\r\n@ goto Done\r\n";
  SimResult sim = family_sim::Run_program(k16F877A, source, {0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9},
                                          {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}, {});
  ASSERT_TRUE(sim.ok);
  EXPECT_EQ(sim.ram[0] | sim.ram[1] << 8, 195);
  EXPECT_EQ(sim.ram[2] | sim.ram[3] << 8, 215);
  EXPECT_EQ(sim.ram[4] | sim.ram[5] << 8, 65346);
  EXPECT_EQ(sim.ram[6] | sim.ram[7] << 8, 65346);
}

}  // namespace
