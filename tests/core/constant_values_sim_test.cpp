// What a constant written in decimal does on the chip, against values this file works out on
// its own from the dialect's rules: a byte stores the value modulo 256, a word modulo 65536, a
// bit or a pin whether the low byte is nonzero; a comparison for equality holds only for the
// pattern a byte or word gives the number (a negative one's by the sign rule), never past
// the variable; a FOR counts the passes its NEXT carry allows; LOOKUP picks its item; EWRITE
// and EDATA write the value's bytes, low first, one for a byte-size pattern, two for a word,
// four past it; POKE stores a byte operand's low byte and SEROUT sends it; RSOUT DEC prints
// the pattern; the delays take the cycles asked for. Each statement kind runs many values in
// one program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands/program_sim.h"
#include "support/port_log.h"

namespace {

constexpr std::int64_t kTwo32 = 4294967296LL;

// The values, with their negatives down to the lowest a number written takes (-2^31).
std::vector<std::int64_t> Values() {
  const std::int64_t magnitudes[] = {0,     1,     5,     40,    127,   128,        255,          256,
                                     300,   32767, 32768, 65535, 65536, 70000,      2147483647LL, 2147483648LL,
                                     kTwo32 - 1};
  std::vector<std::int64_t> out;
  for (std::int64_t m : magnitudes) {
    out.push_back(m);
    if (m != 0 && m <= kTwo32 / 2) out.push_back(-m);
  }
  return out;
}

std::int64_t Modulo(std::int64_t v, std::int64_t m) { return ((v % m) + m) % m; }

// The pattern a number written takes: itself when it is not negative; a negative one's
// complement in the smallest of a byte, a word and 32 bits that its magnitude fits.
std::int64_t Pattern(std::int64_t v) {
  if (v >= 0) return v;
  const std::int64_t m = -v;
  if (m < 256) return 256 - m;
  if (m < 65536) return 65536 - m;
  return kTwo32 - m;
}

// The value a variable of `bits` compares with the number, or -1 when none of its values equals
// it: a byte the number's pattern (-300 is 65236, past it; -65535 is 1), a word the word's
// complement of a negative one (-1 is 65535).
std::int64_t Compared_as(std::int64_t v, int bits) {
  const std::int64_t top = (std::int64_t{1} << bits) - 1;
  const std::int64_t p = bits == 8 ? Pattern(v) : v >= 0 ? v : -v <= top ? (top + 1) + v : top + 1;
  return p <= top ? p : -1;
}

// The EEPROM bytes of a constant: the pattern, low byte first, in one, two or four bytes.
std::vector<int> Image(std::int64_t v) {
  const std::int64_t p = Pattern(v);
  const int size = p < 256 ? 1 : p < 65536 ? 2 : 4;
  std::vector<int> out;
  for (int i = 0; i < size; ++i) out.push_back(static_cast<int>((p >> (8 * i)) & 255));
  return out;
}

struct Chip {
  std::string device, model, port;
  std::vector<std::pair<int, int>> ram;   // free RAM the program places its results in
  std::vector<std::string> commands;      // gpsim commands before the run
};

const Chip k14{"16F628A", "p16f628a", "PORTB", {{0x40, 0x6F}, {0xA0, 0xEF}, {0x120, 0x14F}}, {}};
const Chip k12{"12F509", "p12f509", "GPIO", {{0x12, 0x1F}, {0x30, 0x3F}}, {"status = 0x1c"}};

// A program being written: results placed in the chip's free RAM, code lines, and what each
// result byte must hold.
class Oracle {
 public:
  explicit Oracle(const Chip& chip) : chip_(chip) {}

  // A BYTE (or the low byte of a WORD, its high byte after) at the next free address; -1 when full.
  int Place(const std::string& name, bool word) {
    for (; bank_ < chip_.ram.size(); ++bank_) {
      if (next_ < chip_.ram[bank_].first) next_ = chip_.ram[bank_].first;
      if (next_ + (word ? 1 : 0) <= chip_.ram[bank_].second) {
        const int at = next_;
        next_ += word ? 2 : 1;
        dims_ += "DIM " + name + " AS " + (word ? "WORD" : "BYTE") + " AT " + std::to_string(at) + "\n";
        return at;
      }
    }
    return -1;
  }
  bool Room(int bytes) const {
    std::size_t bank = bank_;
    int next = next_;
    for (; bank < chip_.ram.size(); ++bank) {
      if (next < chip_.ram[bank].first) next = chip_.ram[bank].first;
      if (next + bytes - 1 <= chip_.ram[bank].second) return true;
    }
    return false;
  }
  void Line(const std::string& line, const std::string& what) {
    code_.push_back(line);
    what_.push_back(what);
  }
  // What the line written last must leave in a RAM byte.
  void Expect(int address, int value, const std::string& what) {
    expected_.push_back({address, value, what, code_.size() - 1});
  }
  // A statement the compiler must refuse with the message.
  void Refused(const std::string& statement, const std::string& message) { refusals_.push_back({statement, message}); }
  void Dim(const std::string& line) { dims_ += line + "\n"; }
  bool Empty() const { return expected_.empty() && refusals_.empty(); }

  // Compiles and runs the program; a statement the compiler refuses is reported and left
  // out, so that the others still run.
  void Run(const std::string& head = "") {
    for (const auto& [statement, message] : refusals_) {
      Expect_refused("DEVICE " + chip_.device + "\n" + head + dims_ + statement, message);
    }
    if (expected_.empty()) return;
    std::string source;
    std::vector<std::size_t> kept;
    for (int attempt = 0; attempt < 3; ++attempt) {
      source = "DEVICE " + chip_.device + "\n" + head + dims_;
      const int first = static_cast<int>(std::count(source.begin(), source.end(), '\n')) + 1;
      std::map<int, std::size_t> line_of;
      for (std::size_t i = 0; i < code_.size(); ++i) {
        if (refused_.count(i)) continue;
        line_of[first + static_cast<int>(line_of.size())] = i;
        source += code_[i] + "\n";
      }
      source += "Done:\n@ goto Done\n";
      run_ = Compile_text(source);
      if (run_.exit_status == 0) break;
      bool found = false;
      const std::string frame = "Error at Line [";
      for (const auto& line : run_.result) {
        if (line.rfind(frame, 0) != 0) continue;
        const auto at = line_of.find(std::stoi(line.substr(frame.size())));
        if (at == line_of.end()) continue;
        ADD_FAILURE() << chip_.device << ": refused: " << what_[at->second] << ": " << line;
        refused_.insert({at->second, true});
        found = true;
      }
      if (!found) break;
    }
    program_ = Build_compiled(chip_.model, run_, source);
    ASSERT_TRUE(program_.ok);
    SimRequest q = program_.Request_to("Done", 80000000);
    q.commands = chip_.commands;
    for (const auto& e : expected_) q.ram.push_back(e.address);
    const SimResult s = Simulate(q);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(s.stopped_at_address) << "Done not reached\n" << source;
    for (std::size_t i = 0; i < expected_.size(); ++i) {
      if (refused_.count(expected_[i].line)) continue;   // reported already
      EXPECT_EQ(s.ram[i], expected_[i].value) << chip_.device << ": " << expected_[i].what;
    }
  }

  const SimProgram& Program() const { return program_; }

 private:
  struct Expected {
    int address;
    int value;
    std::string what;
    std::size_t line;
  };
  std::vector<std::pair<std::string, std::string>> refusals_;
  const Chip& chip_;
  std::size_t bank_ = 0;
  int next_ = 0;
  std::string dims_;
  std::vector<std::string> code_, what_;
  std::vector<Expected> expected_;
  std::map<std::size_t, bool> refused_;
  CompileRun run_;
  SimProgram program_;
};

// Runs `add` for each value, in as many programs as the RAM needs (each value needs `bytes`).
void Batched(const Chip& chip, const std::vector<std::int64_t>& values, int bytes,
             const std::function<void(Oracle&, std::int64_t, int)>& add, const std::string& head = "") {
  std::size_t i = 0;
  while (i < values.size()) {
    Oracle o(chip);
    int n = 0;
    for (; i < values.size() && o.Room(bytes); ++i) add(o, values[i], n++);
    o.Run(head);
  }
}

class ConstantValues : public testing::TestWithParam<bool> {
 protected:
  const Chip& C() const { return GetParam() ? k12 : k14; }
};

std::string Chip_name(const testing::TestParamInfo<bool>& info) { return info.param ? "TwelveBit" : "FourteenBit"; }

// A byte, a word, a bit and a pin take the value written as the variable holds it.
TEST_P(ConstantValues, AssignmentsStoreTheValue) {
  const Chip& chip = C();
  Batched(chip, Values(), 5, [&](Oracle& o, std::int64_t v, int n) {
    const std::string k = std::to_string(n), text = std::to_string(v);
    const int b = o.Place("XB" + k, false);
    const int w = o.Place("XW" + k, true);
    const int bits = o.Place("XC" + k, false);
    const int pin = o.Place("XP" + k, false);
    o.Dim("DIM XT" + k + " AS XC" + k + "." + std::to_string(n % 8));
    const int low = static_cast<int>(Modulo(v, 256));
    const int truth = low != 0 ? 1 : 0;
    o.Line("XB" + k + " = " + text, "B = " + text);
    o.Expect(b, low, "B = " + text);
    o.Line("XW" + k + " = " + text, "W = " + text);
    o.Expect(w, low, "W = " + text + " (low byte)");
    o.Expect(w + 1, static_cast<int>(Modulo(v, 65536) >> 8), "W = " + text + " (high byte)");
    // The bit starts at the other level, among bits set the other way.
    const int before = truth ? 0 : 255;
    o.Line("XC" + k + " = " + std::to_string(before), "");
    o.Line("XT" + k + " = " + text, "BIT = " + text);
    o.Expect(bits, truth ? (1 << (n % 8)) : 255 - (1 << (n % 8)), "BIT = " + text);
    const std::string p = chip.port + ".1";
    o.Line(std::string(truth ? "LOW " : "HIGH ") + p, "");
    o.Line(p + " = " + text, "pin = " + text);
    o.Line("XP" + k + " = " + chip.port + " & 2", "");
    o.Expect(pin, truth ? 2 : 0, "pin = " + text);
  });
}

// IF compares with the number written: equal only to the pattern the variable holds for it.
TEST_P(ConstantValues, ConditionsCompareWithTheNumber) {
  const Chip& chip = C();
  Batched(chip, Values(), 4, [&](Oracle& o, std::int64_t v, int n) {
    const std::string k = std::to_string(n), text = std::to_string(v);
    for (int bits : {8, 16}) {
      const std::string var = bits == 8 ? "QB" : "QW";
      const std::int64_t same = Compared_as(v, bits);
      const std::int64_t held = same >= 0 ? same : Modulo(v, std::int64_t{1} << bits);
      const std::int64_t other = (held + 1) % (std::int64_t{1} << bits);
      for (const std::int64_t x : {held, other}) {
        const std::string r = "X" + var + k + (x == held ? "S" : "O");
        const int at = o.Place(r, false);
        const std::string set = var + " = " + std::to_string(x);
        o.Line(set + " : " + r + " = 0 : IF " + var + " = " + text + " THEN " + r + " = 1", "");
        o.Expect(at, x == same ? 1 : 0, set + " : IF " + var + " = " + text);
      }
    }
  }, "DIM QB AS BYTE\nDIM QW AS WORD\n");
}

// FOR counts the passes its test and its NEXT carry allow.
TEST_P(ConstantValues, LoopsCountThePasses) {
  const Chip& chip = C();
  struct Loop {
    int bits;
    std::int64_t start, limit, step;
  };
  std::vector<Loop> loops;
  for (std::int64_t v : Values()) {
    for (int bits : {8, 16}) {
      loops.push_back({bits, v, 10, 1});                // any start, stored as the assignment stores it
      if (v >= 0) loops.push_back({bits, 0, v, 1});     // a limit up to or past the variable's top
      const std::int64_t top = (std::int64_t{1} << bits) - 1;
      if (v > 0 && v <= top) loops.push_back({bits, 0, 300, v});
    }
  }
  std::size_t i = 0;
  while (i < loops.size()) {
    Oracle o(chip);
    for (int n = 0; i < loops.size() && o.Room(2) && n < 24; ++i, ++n) {
      const Loop& l = loops[i];
      const std::string k = std::to_string(n);
      const std::string var = l.bits == 8 ? "QB" : "QW";
      const std::string text = "FOR " + var + " = " + std::to_string(l.start) + " TO " + std::to_string(l.limit) +
                               (l.step != 1 ? " STEP " + std::to_string(l.step) : "");
      const int at = o.Place("XN" + k, true);
      o.Line("XN" + k + " = 0 : " + text + " : XN" + k + " = XN" + k + " + 1 : NEXT", text);
      // The passes: the start as stored; while the variable is not past the limit, a pass and
      // the step added, ending on the carry out of the variable.
      const std::int64_t size = std::int64_t{1} << l.bits;
      std::int64_t x = Modulo(l.start, size), passes = 0;
      while (x <= l.limit) {
        ++passes;
        x += l.step;
        if (x >= size) break;
      }
      o.Expect(at, static_cast<int>(passes & 255), text + " (passes, low byte)");
      o.Expect(at + 1, static_cast<int>((passes >> 8) & 255), text + " (passes, high byte)");
    }
    o.Run("DIM QB AS BYTE\nDIM QW AS WORD\n");
  }
}

// LOOKUP and LOOKUPL pick the item a number from 0 up names (one not below the count leaves the
// result as it was) and take an item's value as written: a byte's for LOOKUP, a word's for
// LOOKUPL, refusing one past that.
TEST_P(ConstantValues, TablesPickTheItem) {
  const Chip& chip = C();
  Batched(chip, Values(), 4, [&](Oracle& o, std::int64_t v, int n) {
    const std::string k = std::to_string(n), text = std::to_string(v);
    if (v >= 0) {
      const int pick = o.Place("XL" + k, false);
      o.Line("XL" + k + " = 99 : LOOKUP " + text + ", [10, 20, 30], XL" + k, "LOOKUP " + text);
      o.Expect(pick, v < 3 ? static_cast<int>(10 * (v + 1)) : 99, "LOOKUP " + text + ", [10, 20, 30]");
    }
    // A byte item from -255 to 255, the byte the sign rule gives a negative one; a word item
    // from -65535 to 65535, the word's complement for a negative one.
    const std::string item = "LOOKUP 1, [7, " + text + "], XI" + k;
    if (v > 255 || v < -65535) {
      o.Refused("LOOKUP 1, [7, " + text + "], XI", "Constant value too large for LOOKUP command");
    } else if (v >= -255) {
      const int at = o.Place("XI" + k, false);
      o.Line(item, item);
      o.Expect(at, static_cast<int>(Modulo(v, 256)), item);
    }
    if (chip.device == "12F509") return;
    const std::string word = "LOOKUPL 1, [7, " + text + "], XJ" + k;
    if (v > 65535 || v < -65535) {
      o.Refused("LOOKUPL 1, [7, " + text + "], XJ", "Value out of range for LOOKUPL");
    } else {
      const int at = o.Place("XJ" + k, true);
      o.Line(word, word);
      o.Expect(at, static_cast<int>(Modulo(v, 256)), word + " (low byte)");
      o.Expect(at + 1, static_cast<int>(Modulo(v, 65536) >> 8), word + " (high byte)");
    }
  }, "DIM XI AS BYTE\nDIM XJ AS WORD\n");
}

// EWRITE at run time and EDATA at programming time write the same bytes for a constant.
TEST(ConstantValuesSim, EepromTakesTheBytesOfTheNumber) {
  std::string edata = "EDATA ", ewrite;
  std::vector<int> image;
  for (std::int64_t v : Values()) {
    edata += (image.empty() ? "" : ", ") + std::to_string(v);
    ewrite += "EWRITE " + std::to_string(image.size()) + ", [" + std::to_string(v) + "]\n";
    for (int b : Image(v)) image.push_back(b);
  }
  ASSERT_LE(image.size(), 128u);
  for (const std::string& body : {edata + "\n", ewrite}) {
    const std::string source = "DEVICE 16F628A\n" + body + "Done:\n@ goto Done\n";
    SimProgram p = Build_program("p16f628a", source);
    ASSERT_TRUE(p.ok);
    SimRequest q = p.Request_to("Done", 20000000);
    q.dump_eeprom = true;
    const SimResult s = Simulate(q);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_TRUE(s.stopped_at_address);
    ASSERT_GE(s.eeprom.size(), image.size());
    std::size_t at = 0;
    for (std::int64_t v : Values()) {
      const std::vector<int> bytes = Image(v);
      const std::vector<int> got(s.eeprom.begin() + static_cast<long>(at),
                                 s.eeprom.begin() + static_cast<long>(at + bytes.size()));
      EXPECT_EQ(got, bytes) << body.substr(0, 6) << " " << v << " at EEPROM " << at;
      at += bytes.size();
    }
  }
}

// RSOUT DEC prints the number's pattern; one past a word is refused.
TEST_P(ConstantValues, RsoutDecPrintsTheNumber) {
  const Chip& chip = C();
  std::string lines, expected;
  int items = 0;
  for (std::int64_t v : Values()) {
    const std::int64_t p = Pattern(v);
    if (p > 65535) {
      // The 14-bit core refuses it; what the 12-bit one prints for it is left open.
      if (chip.device != "12F509") Expect_refused("DEVICE " + chip.device + "\nRSOUT DEC " + std::to_string(v), "Value too large");
      continue;
    }
    // A few items a statement, to keep the lines short.
    lines += std::string(items % 6 == 0 ? (items == 0 ? "RSOUT " : "\nRSOUT \",\", ") : ", \",\", ") + "DEC " + std::to_string(v);
    ++items;
    expected += (expected.empty() ? "" : ",") + std::to_string(p);
  }
  const std::string source = "DEVICE " + chip.device + "\nXTAL = 4\nDECLARE SERIAL_BAUD 9600\nDECLARE RSOUT_MODE TRUE\n" +
                             lines + "\nDone:\n@ goto Done\n";
  SimProgram p = Build_program(chip.model, source);
  ASSERT_TRUE(p.ok);
  SimRequest r = p.Request_to("Done", 5000000);
  r.commands = chip.commands;
  std::vector<PortWrite> writes;
  const bool twelve = chip.device == "12F509";
  const SimResult s = Simulate_logged(r, twelve ? std::vector<std::string>{"gpio"} : std::vector<std::string>{"portb", "trisb"},
                                      writes);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(s.stopped_at_address);
  const auto levels = twelve ? Bit_levels(writes, "gpio", 0, 1) : Pin_levels(writes, "portb", "trisb", 0, 0, 1, 1);
  const SerialFrames frames = Decode_serial(levels, 4000000.0 / 4 / 9600, false);
  EXPECT_EQ(frames.error, "");
  std::string text;
  for (int b : frames.bytes) text += static_cast<char>(b);
  EXPECT_EQ(text, expected);
}

// POKE stores a byte operand's low byte at the address; SEROUT sends it as one character.
TEST_P(ConstantValues, ByteOperandsTakeTheLowByte) {
  const Chip& chip = C();
  Batched(chip, Values(), 1, [&](Oracle& o, std::int64_t v, int n) {
    const std::string text = std::to_string(v);
    const int at = o.Place("XK" + std::to_string(n), false);
    o.Line("POKE " + std::to_string(at) + ", " + text, "POKE " + text);
    o.Expect(at, static_cast<int>(Modulo(v, 256)), "POKE " + text);
  });
  if (chip.device == "12F509") return;   // SEROUT is a 14-bit command
  std::string items, expected;
  for (std::int64_t v : Values()) {
    items += (items.empty() ? "" : ", ") + std::to_string(v);
    expected += static_cast<char>(Modulo(v, 256));
  }
  SimProgram p = Build_program(chip.model, "DEVICE " + chip.device + "\nXTAL = 4\nSEROUT PORTB.0, 84, [" + items +
                                               "]\nDone:\n@ goto Done\n");
  ASSERT_TRUE(p.ok);
  std::vector<PortWrite> writes;
  const SimResult s = Simulate_logged(p.Request_to("Done", 5000000), {"portb", "trisb"}, writes);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_TRUE(s.stopped_at_address);
  const SerialFrames frames = Decode_serial(Pin_levels(writes, "portb", "trisb", 0, 0, 1, 1), 4000000.0 / 4 / 9600, false);
  EXPECT_EQ(frames.error, "");
  std::string text;
  for (int b : frames.bytes) text += static_cast<char>(b);
  EXPECT_EQ(text, expected);
}

// The delays take the time written, in cycles at 4 MHz.
TEST_P(ConstantValues, DelaysTakeTheTimeWritten) {
  const Chip& chip = C();
  struct Delay {
    std::string statement;
    long min, max;
  };
  std::vector<Delay> delays;
  for (std::int64_t v : Values()) {
    if (v >= 5 && v <= 65535) {
      // The 12-bit core may take a cycle more to reach the delay.
      const long slack = (v > 255 ? 8 : 0) + (chip.device == "12F509" ? 1 : 0);
      delays.push_back({"DELAYUS " + std::to_string(v), static_cast<long>(v), static_cast<long>(v) + slack});
    }
    if (v >= 0 && v <= 300) delays.push_back({"DELAYMS " + std::to_string(v), static_cast<long>(v) * 1000, static_cast<long>(v) * 1000 + 30});
  }
  std::string source = "DEVICE " + chip.device + "\nXTAL = 4\n";
  for (std::size_t i = 0; i < delays.size(); ++i) {
    source += "S" + std::to_string(i) + ":\n" + delays[i].statement + "\nE" + std::to_string(i) + ":\n";
  }
  SimProgram p = Build_program(chip.model, source + "Done:\n@ goto Done\n");
  ASSERT_TRUE(p.ok);
  for (std::size_t i = 0; i < delays.size(); ++i) {
    const long took = p.Cycles_to("E" + std::to_string(i)) - p.Cycles_to("S" + std::to_string(i));
    EXPECT_GE(took, delays[i].min) << chip.device << ": " << delays[i].statement;
    EXPECT_LE(took, delays[i].max) << chip.device << ": " << delays[i].statement;
  }
}

INSTANTIATE_TEST_SUITE_P(Chips, ConstantValues, testing::Bool(), Chip_name);

}  // namespace
