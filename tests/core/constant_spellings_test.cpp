// One value for a constant, however it is written: every statement that reads a constant
// operand compiles each spelling of a value (in another radix, a named constant, one declared
// negative, one from an expression, an alias of one, a '-' before a name) exactly as the
// decimal number written there: the same instructions, or a refusal at the same line with the
// same message.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/compile.h"
#include "support/lines.h"
#include "support/statement.h"

namespace {

// The statements, each on one line; {V} stands for the constant operand.
const char* const kStatements[] = {
    "B = {V}",
    "W1 = {V}",
    "W1 = W1 + {V}",
    "B = B - {V}",
    "W1 = W1 * {V}",
    "IF B = {V} THEN B = 1",
    "IF W1 < {V} THEN B = 1",
    "FOR B = {V} TO 10 : NEXT",
    "FOR W1 = 0 TO {V} : NEXT",
    "FOR B = 0 TO 10 STEP {V} : NEXT",
    "POKE {V}, 5",
    "POKE 40, {V}",
    "PEEK {V}, B",
    "LOOKUP {V}, [1, 2], B",
    "LOOKUP 0, [{V}, 2], B",
    "LOOKUPL 0, [{V}, 2], W1",
    "LOOKDOWN {V}, [1, 2], B",
    "EWRITE {V}, [5]",
    "EWRITE 0, [{V}]",
    "DELAYMS {V}",
    "DELAYUS {V}",
    "PAUSE {V}",
    "HIGH {V}",
    "TOGGLE {V}",
    "PULSOUT PORTB.0, {V}",
    "SOUND PORTB.0, [{V}, 10]",
    "PWM PORTB.0, {V}, 10",
    "BRANCH {V}, [L1]",
    "SEROUT {V}, 84, [\"A\"]",
    "SEROUT PORTB.0, {V}, [\"A\"]",
    "SEROUT PORTB.0, 84, [{V}]",
    "SERIN PORTB.1, 84, {V}, L1, [B]",
    "RSOUT {V}",
    "PRINT AT 1, {V}, \"A\"",
    "CURSOR 1, {V}",
    "BUTTON PORTB.0, 0, {V}, 10, B, 1, L1",
    "BUSOUT {V}, 5, [5]",
    "MOVLW {V}",
    "MOVWF {V}",
    "BSF PORTB, {V}",
    "TRIS {V}",
};

// The spellings of one value: the decimal number first, then the others, with the
// declarations they need.
struct Spelling {
  std::string text;
  std::string declarations;
};

std::string Hex(std::int64_t magnitude) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[magnitude % 16]);
    magnitude /= 16;
  } while (magnitude > 0);
  return out;
}

std::vector<Spelling> Spellings(std::int64_t v) {
  const std::string n = std::to_string(v);
  const std::string sign = v < 0 ? "-" : "";
  const std::int64_t magnitude = v < 0 ? -v : v;
  std::vector<Spelling> out = {
      {n, ""},
      {sign + "$" + Hex(magnitude), ""},
      {sign + "0X" + Hex(magnitude), ""},
      {"KV", "SYMBOL KV = " + n},
      {"KC", "KC CON (" + n + ")"},
      {"KE", "SYMBOL KE = " + std::to_string(v + 7) + " - 7"},
      {"KA", "SYMBOL KN = " + n + "\nSYMBOL KA = KN"},
      // A '-' before a constant declared as the value's negative.
      {"-KM", "SYMBOL KM = " + std::to_string(-v)},
  };
  // Two lines of declarations each, so that every statement stands on the same line.
  for (auto& s : out) {
    while (std::count(s.declarations.begin(), s.declarations.end(), '\n') < 1) s.declarations += "\n'";
  }
  return out;
}

const char* const kHead =
    "DIM B AS BYTE\nDIM W1 AS WORD\n";

struct Outcome {
  std::map<int, std::string> refused;   // line -> message
  std::vector<std::size_t> accepted;    // the statements compiled
  std::vector<Lines> blocks;            // the instructions of each, in order
  std::string report;
};

// The message of each "Error at Line [n]" line of the result.
std::map<int, std::string> Errors_by_line(const CompileRun& run) {
  std::map<int, std::string> errors;
  const std::string frame = "Error at Line [";
  for (const auto& line : run.result) {
    if (line.rfind(frame, 0) != 0) continue;
    const int number = std::stoi(line.substr(frame.size()));
    const auto open = line.find("*** ");
    errors[number] = open == std::string::npos ? line : line.substr(open + 4);
  }
  return errors;
}

std::vector<Lines> Statement_blocks(const CompileRun& run) {
  std::vector<Lines> blocks;
  bool in = false;
  for (const auto& line : run.assembly) {
    if (line.find(" equ $ ; in [") != std::string::npos) {
      in = line.find("] L1:") == std::string::npos;
      if (in) blocks.emplace_back();
      continue;
    }
    if (line == "\tEND" || line.rfind("\tinclude", 0) == 0) break;
    if (in) blocks.back().push_back(line);
  }
  return blocks;
}

std::string With_value(const std::string& statement, const std::string& value) {
  std::string out = statement;
  out.replace(out.find("{V}"), 3, value);
  return out;
}

// Compiles every statement with the spelling: first all of them, to find the refused lines
// (in groups under the report's cap), then the others alone, for their instructions.
Outcome Compile_spelling(const std::string& device, const Spelling& s) {
  const std::string head = "DEVICE " + device + "\n" + kHead + s.declarations + "\n";
  int head_lines = 0;
  for (char ch : head) head_lines += ch == '\n' ? 1 : 0;
  Outcome out;
  constexpr std::size_t kGroup = 15;
  std::vector<std::size_t>& accepted = out.accepted;
  for (std::size_t from = 0; from < std::size(kStatements); from += kGroup) {
    std::string body;
    const std::size_t to = std::min(from + kGroup, std::size(kStatements));
    for (std::size_t i = from; i < to; ++i) body += With_value(kStatements[i], s.text) + "\n";
    const CompileRun run = Compile_text(head + body + "L1:\n");
    const auto errors = Errors_by_line(run);
    out.report += Result_text(run);
    for (std::size_t i = from; i < to; ++i) {
      const auto found = errors.find(head_lines + 1 + static_cast<int>(i - from));
      if (found == errors.end()) {
        accepted.push_back(i);
      } else {
        out.refused[static_cast<int>(i)] = found->second;
      }
    }
  }
  std::string body;
  for (std::size_t i : accepted) body += With_value(kStatements[i], s.text) + "\n";
  const CompileRun run = Compile_text(head + body + "L1:\n");
  if (run.exit_status != 0) out.report += "the accepted statements together failed:\n" + Result_text(run);
  out.blocks = Statement_blocks(run);
  return out;
}

// A refusal names what is written: the spelling's text in it stands for the number's.
std::string Named_as_number(std::string message, const std::string& spelling, const std::string& number) {
  for (std::size_t at = message.find(spelling); at != std::string::npos; at = message.find(spelling, at + number.size())) {
    message.replace(at, spelling.size(), number);
  }
  // "$28 = 40" shows the value beside what is written.
  const std::string pair = number + " = " + number;
  for (std::size_t at = message.find(pair); at != std::string::npos; at = message.find(pair, at)) {
    message.replace(at, pair.size(), number);
  }
  return message;
}

TEST(ConstantSpellings, EveryStatementReadsEverySpellingAsTheNumber) {
  const std::int64_t values[] = {0, 5, 40, 255, 300, -1, -40, -300, 70000};
  for (const char* device : {"16F628A", "12F509"}) {
    for (std::int64_t v : values) {
      const std::vector<Spelling> spellings = Spellings(v);
      const Outcome number = Compile_spelling(device, spellings[0]);
      for (std::size_t k = 1; k < spellings.size(); ++k) {
        const Spelling& s = spellings[k];
        SCOPED_TRACE(std::string(device) + ": " + s.text + " for " + spellings[0].text);
        const Outcome other = Compile_spelling(device, s);
        for (std::size_t i = 0; i < std::size(kStatements); ++i) {
          const auto a = number.refused.find(static_cast<int>(i));
          const auto b = other.refused.find(static_cast<int>(i));
          const bool refused_a = a != number.refused.end();
          const bool refused_b = b != other.refused.end();
          EXPECT_EQ(refused_a, refused_b) << With_value(kStatements[i], s.text) << ": "
                                          << (refused_a ? a->second : b->second);
          if (refused_a && refused_b) {
            EXPECT_EQ(Named_as_number(b->second, s.text, spellings[0].text), a->second)
                << With_value(kStatements[i], s.text);
          }
        }
        if (other.accepted != number.accepted) continue;
        ASSERT_EQ(other.blocks.size(), number.blocks.size()) << other.report << number.report;
        for (std::size_t j = 0; j < number.blocks.size(); ++j) {
          SCOPED_TRACE(With_value(kStatements[number.accepted[j]], s.text));
          EXPECT_LINES(other.blocks[j], number.blocks[j]);
        }
      }
    }
  }
}

}  // namespace
