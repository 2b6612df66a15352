// Writes realistic BASIC programs of a given size for the benchmark: declarations across
// banks, arithmetic, IF blocks, FOR loops, GOSUBs, LOOKUP, pins and delays.
//
//   benchgen DEVICE LINES fit|over OUT.bas
//
// "over" fills every line with code and begins with message lines (RSOUT of a long text)
// that by themselves run past the device's program memory, so that the program is too
// large at every size, the smallest included. A size below the declarations, subroutines
// and (for "over") those message lines gives a program of that many lines, more than asked.
// "fit" keeps the code within what the device holds and makes up the rest of the lines
// with comment blocks, half of them in an include file beside OUT.bas (OUT.inc).
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Plan {
  std::string device;
  bool twelve_bit = false;
  long code_budget = 0;   // code lines a program that fits may hold
  int variables = 0;      // byte and word variables declared
  long memory_words = 0;  // program memory of the device
};

Plan Plan_for(const std::string& device) {
  if (device == "16F877A") return {device, false, 900, 60, 8192};
  if (device == "16F628A") return {device, false, 220, 40, 2048};
  if (device == "16F57") return {device, true, 90, 24, 2048};
  if (device == "12F509") return {device, true, 70, 12, 1024};
  return {device, false, 900, 40, 8192};
}

// One block of statements using variables V<a>, V<b>, W<a> and labels numbered n.
void Code_block(std::vector<std::string>& out, const Plan& p, long n) {
  const int v = p.variables / 2;
  const std::string a = "V" + std::to_string(n % v);
  const std::string b = "V" + std::to_string((n * 7 + 3) % v);
  const std::string w = "W" + std::to_string(n % v);
  const std::string pin = "PORTB." + std::to_string(n % 8);
  const std::string id = std::to_string(n);
  switch (n % 8) {
    case 0: out.push_back(a + " = " + b + " + " + std::to_string(n % 200 + 1)); break;
    case 1: out.push_back(w + " = " + w + " + " + b + " * 3"); break;
    case 2:
      out.push_back("IF " + a + " > " + std::to_string(n % 250) + " THEN");
      out.push_back("  " + b + " = " + a + " - 1");
      out.push_back("ELSE");
      out.push_back("  HIGH " + pin);
      out.push_back("ENDIF");
      break;
    case 3:
      out.push_back("FOR " + a + " = 1 TO " + std::to_string(n % 20 + 2));
      out.push_back("  " + w + " = " + w + " + " + a);
      out.push_back("NEXT");
      break;
    case 4: out.push_back("GOSUB SUB" + std::to_string(n % 16)); break;
    case 5: out.push_back(a + " = LOOKUP " + b + ", [1, 2, 4, 8, 16, 32]"); break;
    case 6:
      // A label now and then: the label table holds 1000 names at most.
      if (n % 128 == 6) {
        out.push_back("L" + id + ":");
        out.push_back("TOGGLE " + pin);
        out.push_back("IF " + b + " = " + std::to_string(n % 100) + " THEN GOTO L" + id);
      } else {
        out.push_back("TOGGLE " + pin);
        out.push_back("IF " + b + " = " + std::to_string(n % 100) + " THEN " + a + " = 0");
      }
      break;
    default: out.push_back(p.twelve_bit ? "DELAYUS 50" : "DELAYMS 2"); break;
  }
}

std::vector<std::string> Comment_block(long count, long start) {
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) {
    out.push_back("' Note " + std::to_string(start + i) +
                  ": the pump runs while the level is below the mark; the valve closes after.");
  }
  return out;
}

// Message lines that together need more than the device's program memory: each character
// of a text takes at least two words (load it, call the sender), and no two neighbours are
// alike, so none is loaded once for two.
std::vector<std::string> Message_block(const Plan& p) {
  const std::string letters = "The pump runs while the level is below the mark, valve shut 0123456789";
  const long chars = 200;
  const long count = p.memory_words / (2 * chars) + 1;
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) {
    std::string text;
    for (long c = 0; c < chars; ++c) {
      char next = letters[static_cast<std::size_t>((i * 13 + c * 7) % static_cast<long>(letters.size()))];
      if (!text.empty() && next == text.back()) next = next == 'x' ? 'y' : 'x';
      text += next;
    }
    out.push_back("RSOUT \"" + text + "\"");
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: benchgen DEVICE LINES fit|over OUT.bas\n";
    return 2;
  }
  const Plan p = Plan_for(argv[1]);
  const long lines = std::atol(argv[2]);
  const bool fit = std::string(argv[3]) == "fit";
  const std::string out_path = argv[4];
  std::vector<std::string> head = {"DEVICE " + p.device, "XTAL = 4"};
  for (int i = 0; i < p.variables / 2; ++i) {
    head.push_back("DIM V" + std::to_string(i) + " AS BYTE");
    head.push_back("DIM W" + std::to_string(i) + " AS WORD");
  }
  std::vector<std::string> subs = {"GOTO MAIN_END"};
  for (int i = 0; i < 16; ++i) {
    subs.push_back("SUB" + std::to_string(i) + ":");
    subs.push_back("  V" + std::to_string(i % (p.variables / 2)) + " = V0 + " + std::to_string(i));
    subs.push_back("RETURN");
  }
  subs.push_back("MAIN_END:");
  subs.push_back("END");
  const long fixed = static_cast<long>(head.size() + subs.size()) + 1;
  long code_lines = lines - fixed;
  if (fit && code_lines > p.code_budget) code_lines = p.code_budget;
  std::vector<std::string> code;
  if (!fit) code = Message_block(p);
  for (long n = 0; static_cast<long>(code.size()) < code_lines; ++n) Code_block(code, p, n);
  const long comments = lines - fixed - static_cast<long>(code.size());
  std::vector<std::string> body = head;
  std::string include_path = out_path.substr(0, out_path.rfind('.')) + ".inc";
  const std::string include_name = include_path.substr(include_path.rfind('/') + 1);
  if (comments > 0) {
    std::ofstream inc(include_path, std::ios::binary);
    for (const auto& line : Comment_block(comments / 2, 0)) inc << line << "\r\n";
    body.push_back("INCLUDE \"" + include_name + "\"");
  } else {
    body.push_back("' no include");
  }
  for (const auto& line : Comment_block(comments - comments / 2, comments / 2)) body.push_back(line);
  body.insert(body.end(), code.begin(), code.end());
  body.insert(body.end(), subs.begin(), subs.end());
  std::ofstream out(out_path, std::ios::binary);
  for (const auto& line : body) out << line << "\r\n";
  return out ? 0 : 1;
}
