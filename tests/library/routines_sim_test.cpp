// The arithmetic, comparison, lookup and pin routines of the library run in gpsim: each
// probe loads inputs, calls a routine from test code after Start@, and the values it leaves
// are compared with a reference computed here. Both cores: 12F509 and 16F877A.
#include <gtest/gtest.h>

#include <functional>

#include "library/library_bench.h"

namespace {

using R = TLibraryRequests;

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

class Routines : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Cores, Routines, ::testing::Values("12F509", "16F877A"));

TEST_P(Routines, MultiplyGivesThe32BitProduct) {
  LibraryBench b(GetParam());
  b.r().need_m_py = 1;
  b.Write();
  const std::pair<unsigned, unsigned> cases[] = {{65535, 65535}, {0, 65535}, {65535, 0}, {1, 1},     {255, 257},
                                                 {256, 256},     {12345, 54321}, {40000, 3}, {2, 32768}, {65535, 1}};
  std::vector<Probe> probes;
  for (auto [x, y] : cases) {
    const std::uint32_t product = static_cast<std::uint32_t>(x) * y;
    Probe p;
    p.what = std::to_string(x) + " x " + std::to_string(y);
    p.code = Load_word(b, "PP1", static_cast<int>(x)) + Load_word(b, "PP3", static_cast<int>(y)) + Lines{"\tcall m@py"};
    if (!b.core12()) {
      p.outputs.push_back("W");
      p.expected.push_back(static_cast<int>(product & 255));
    }
    for (auto [reg, shift] : {std::pair<const char*, int>{"PP0", 16}, {"PP0H", 24}, {"PP2", 0}, {"PP2H", 8}}) {
      p.outputs.push_back(reg);
      p.expected.push_back(static_cast<int>((product >> shift) & 255));
    }
    probes.push_back(p);
  }
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

TEST_P(Routines, DivideGivesQuotientAndRemainder) {
  LibraryBench b(GetParam());
  b.r().need_d_vd = 1;
  b.Write();
  const std::pair<unsigned, unsigned> cases[] = {
      {1000, 7},      {0, 5},         {65535, 1},     {65535, 0},     {1234, 0},     {65535, 32768},
      {65535, 65535}, {65534, 65535}, {40000, 50000}, {60000, 30001}, {50000, 40000}, {32768, 32769},
      {65535, 255},   {65535, 256},   {12345, 123},   {7, 7}};
  std::vector<Probe> probes;
  for (auto [x, y] : cases) {
    // A divisor of 0 gives 65535 with the dividend as the remainder.
    const unsigned quotient = y == 0 ? 65535 : x / y;
    const unsigned remainder = y == 0 ? x : x % y;
    Probe p;
    p.what = std::to_string(x) + " / " + std::to_string(y);
    p.code = Load_word(b, "PP0", static_cast<int>(x)) + Load_word(b, "PP1", static_cast<int>(y)) + Lines{"\tcall d@vd"};
    if (!b.core12()) {
      p.outputs.push_back("W");
      p.expected.push_back(static_cast<int>(quotient & 255));
    }
    p.outputs.insert(p.outputs.end(), {"PP0", "PP0H", "PP2", "PP2H"});
    p.expected.insert(p.expected.end(), {static_cast<int>(quotient & 255), static_cast<int>(quotient >> 8),
                                         static_cast<int>(remainder & 255), static_cast<int>(remainder >> 8)});
    probes.push_back(p);
  }
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

// 14-bit: the 32-bit product of m@py divided by PP1 (dv@32 clears PP1H, dv@32w takes the
// divisor's low byte from W), for high words below the divisor: quotient and remainder.
// Divisors above 32767 carry the remainder past 16 bits during the division.
TEST(Routines14, ThirtyTwoBitDivision) {
  LibraryBench b("16F877A");
  b.r().need_dv_32 = 1;
  b.Write();
  struct Case {
    std::uint32_t dividend;
    unsigned divisor;
    bool byte_entry;
  };
  const Case cases[] = {{100000, 7, true},           {0xFFFEFFFFu, 0xFFFF, false}, {0x80000000u, 0xFFFF, false},
                        {0x7FFF0000u, 0x8000, false}, {123456789, 60000, false},   {0xFFFE0001u, 0xFFFF, false},
                        {65535, 255, true},           {0x00FF0000u, 256, false}};
  std::vector<Probe> probes;
  for (const auto& k : cases) {
    const std::uint32_t quotient = (k.dividend / k.divisor) & 0xFFFF;
    const std::uint32_t remainder = k.dividend % k.divisor;
    Probe p;
    p.what = std::to_string(k.dividend) + " / " + std::to_string(k.divisor);
    p.code = Load_word(b, "PP0", static_cast<int>(k.dividend >> 16)) + Load_word(b, "PP2", static_cast<int>(k.dividend & 0xFFFF));
    if (k.byte_entry) {
      p.code = p.code + Load(b, "PP1H", 0x5A) + Lines{"\tmovlw " + Dec(static_cast<int>(k.divisor)), "\tcall dv@32"};
    } else {
      p.code = p.code + Load(b, "PP1H", static_cast<int>(k.divisor >> 8)) +
               Lines{"\tmovlw " + Dec(static_cast<int>(k.divisor & 255)), "\tcall dv@32w"};
    }
    p.outputs = {"W", "PP0", "PP0H", "PP2", "PP2H"};
    p.expected = {static_cast<int>(quotient & 255), static_cast<int>(quotient & 255), static_cast<int>(quotient >> 8),
                  static_cast<int>(remainder & 255), static_cast<int>(remainder >> 8)};
    probes.push_back(p);
  }
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

// The loop runs every count from 0 to 255 against a reference that it shifts by one bit per
// count; the number of mismatches must be 0.
TEST_P(Routines, ShiftsForEveryCount) {
  LibraryBench b(GetParam());
  b.r().need_l_sh = 1;
  b.r().need_r_sh = 1;
  b.Write();
  const int base = b.Free_bank0();
  const std::string count = Dec(base), bad = Dec(base + 1), ref = Dec(base + 2), refh = Dec(base + 3);
  const std::string pp0 = Dec(b.Address("PP0")), pp0h = Dec(b.Address("PP0H"));
  ASSERT_LE(base + 3, b.c.device.bank_bounds[0][1]);
  Lines code = {"\tclrf " + bad};
  for (bool left : {true, false}) {
    const int value = left ? 0xB5C3 : 0xC35B;
    const std::string loop = left ? "sl@loop" : "sr@loop";
    code = code + Lines{"\tclrf " + count,
                        "\tmovlw " + Dec(value & 255),
                        "\tmovwf " + ref,
                        "\tmovlw " + Dec(value >> 8),
                        "\tmovwf " + refh,
                        loop,
                        "\tmovlw " + Dec(value & 255),
                        "\tmovwf " + pp0,
                        "\tmovlw " + Dec(value >> 8),
                        "\tmovwf " + pp0h,
                        "\tmovf " + count + ",w",
                        left ? "\tcall l@sh" : "\tcall r@sh",
                        "\tmovf " + ref + ",w",
                        "\txorwf " + pp0 + ",w",
                        "\tbtfss 3,2",
                        "\tincf " + bad + ",f",
                        "\tmovf " + refh + ",w",
                        "\txorwf " + pp0h + ",w",
                        "\tbtfss 3,2",
                        "\tincf " + bad + ",f",
                        "\tbcf 3,0"};
    code = code + (left ? Lines{"\trlf " + ref + ",f", "\trlf " + refh + ",f"}
                        : Lines{"\trrf " + refh + ",f", "\trrf " + ref + ",f"});
    code = code + Lines{"\tincfsz " + count + ",f", "\tgoto " + loop};
  }
  code = code + Lines{"t@done", "\tgoto $"};
  AssembleResult a = b.Assemble(code);
  ASSERT_TRUE(a.ok) << a.Diagnostics();
  SimResult sim = Run_and_read_ram(b.Gpsim_processor(), a.hex_path, a.Symbol("t@done"), {base, base + 1}, 20000000);
  ASSERT_TRUE(sim.ok && sim.stopped_at_address) << sim.error << sim.output;
  EXPECT_EQ(sim.ram[0], 0);   // the counter wrapped after 255
  EXPECT_EQ(sim.ram[1], 0) << "mismatching result bytes";
}

TEST_P(Routines, ShiftResultsAndTheWReturn) {
  LibraryBench b(GetParam());
  b.r().need_l_sh = 1;
  b.r().need_r_sh = 1;
  b.Write();
  std::vector<Probe> probes;
  for (int n : {0, 1, 7, 8, 15, 16, 17, 255}) {
    for (bool left : {true, false}) {
      const unsigned value = 0x8421;
      const unsigned result = n >= 16 ? 0 : (left ? (value << n) & 0xFFFF : value >> n);
      Probe p;
      p.what = std::string(left ? "l@sh " : "r@sh ") + std::to_string(n);
      p.code = Load_word(b, "PP0", static_cast<int>(value)) + Lines{"\tmovlw " + Dec(n), left ? "\tcall l@sh" : "\tcall r@sh"};
      if (!b.core12()) {
        p.outputs.push_back("W");
        p.expected.push_back(static_cast<int>(result & 255));
      }
      p.outputs.insert(p.outputs.end(), {"PP0", "PP0H"});
      p.expected.insert(p.expected.end(), {static_cast<int>(result & 255), static_cast<int>(result >> 8)});
      probes.push_back(p);
    }
  }
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

TEST_P(Routines, BitReversalNegationAndIncrement) {
  LibraryBench b(GetParam());
  b.r().need_r_bs = 1;
  b.r().need_n_gt = 1;
  b.r().need_i_pp0 = 1;
  b.Write();
  std::vector<Probe> probes;
  auto reverse = [](unsigned value, int n) {
    unsigned out = 0;
    for (int i = 0; i < n; ++i) out |= ((value >> i) & 1u) << (n - 1 - i);
    return out;
  };
  for (auto [n, value] : {std::pair<int, unsigned>{0, 0x1234}, {4, 1}, {1, 1}, {8, 0xABCD}, {16, 0x1234}, {16, 0x8001},
                          {12, 0x0F0F}}) {
    const unsigned result = reverse(value, n);
    Probe p;
    p.what = "r@bs " + std::to_string(n) + " of " + std::to_string(value);
    p.code = Load_word(b, "PP0", static_cast<int>(value)) + Lines{"\tmovlw " + Dec(n), "\tcall r@bs"};
    p.outputs = {"PP0", "PP0H"};
    p.expected = {static_cast<int>(result & 255), static_cast<int>(result >> 8)};
    probes.push_back(p);
  }
  for (unsigned value : {0u, 1u, 0x8000u, 0xFFFFu, 0x00FFu, 0x1234u}) {
    const unsigned negated = (0x10000u - value) & 0xFFFF;
    probes.push_back({"n@gt " + std::to_string(value), Load_word(b, "PP0", static_cast<int>(value)) + Lines{"\tcall n@gt"},
                      {"PP0", "PP0H"}, {static_cast<int>(negated & 255), static_cast<int>(negated >> 8)}});
    const unsigned next = (value + 1) & 0xFFFF;
    probes.push_back({"i@pp0 " + std::to_string(value), Load_word(b, "PP0", static_cast<int>(value)) + Lines{"\tcall i@pp0"},
                      {"PP0", "PP0H"}, {static_cast<int>(next & 255), static_cast<int>(next >> 8)}});
  }
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

// Every entry over boundary pairs: W is 1 when the relation holds, else 0, and Z is clear
// when it holds. The b entries must ignore PP0H and the w entries PP1H (filled with junk).
TEST_P(Routines, EveryComparisonEntry) {
  LibraryBench b(GetParam());
  struct Relation {
    const char* name;
    std::uint8_t R::*flag;
    std::function<bool(unsigned, unsigned)> holds;
  };
  const Relation relations[] = {
      {"t@e", &R::need_t_eb, [](unsigned l, unsigned r) { return l == r; }},
      {"t@ge", &R::need_t_geb, [](unsigned l, unsigned r) { return l >= r; }},
      {"t@gt", &R::need_t_gtb, [](unsigned l, unsigned r) { return l > r; }},
      {"t@le", &R::need_t_leb, [](unsigned l, unsigned r) { return l <= r; }},
      {"t@lt", &R::need_t_ltb, [](unsigned l, unsigned r) { return l < r; }},
      {"t@ne", &R::need_t_neb, [](unsigned l, unsigned r) { return l != r; }},
  };
  for (const auto& rel : relations) b.r().*(rel.flag) = 1;
  b.Write();
  const std::pair<unsigned, unsigned> byte_pairs[] = {{0, 0},     {0, 1},     {1, 0},     {255, 255},
                                                      {254, 255}, {255, 254}, {128, 127}, {127, 128}};
  const std::pair<unsigned, unsigned> word_byte_pairs[] = {{0, 0},     {0x100, 0},   {0xFF, 0xFF}, {0x100, 0xFF},
                                                           {0xFFFF, 0xFF}, {5, 6},   {6, 5},       {0x8000, 0x80}};
  const std::pair<unsigned, unsigned> word_pairs[] = {
      {0, 0},          {0, 65535},      {65535, 0},      {65535, 65535},  {0x0100, 0x00FF},
      {0x00FF, 0x0100}, {0x1234, 0x1235}, {0x1235, 0x1234}, {0x8000, 0x7FFF}, {0x7FFF, 0x8000}};
  std::vector<Probe> probes;
  auto add = [&](const Relation& rel, const char* suffix, unsigned left, unsigned right, const Lines& setup) {
    const bool holds = rel.holds(left, right);
    Probe p;
    p.what = std::string(rel.name) + suffix + " " + std::to_string(left) + "," + std::to_string(right);
    p.code = setup + Lines{"\tmovlw " + Dec(static_cast<int>(right & 255)), "\tcall " + std::string(rel.name) + suffix};
    p.outputs = {"W", "Z"};
    p.expected = {holds ? 1 : 0, holds ? 0 : 1};
    probes.push_back(p);
  };
  for (const auto& rel : relations) {
    for (auto [l, r] : byte_pairs) {
      add(rel, "b", l, r, Load(b, "PP0", static_cast<int>(l)) + Load(b, "PP0H", 0xA5) + Load(b, "PP1H", 0x5A));
    }
    for (auto [l, r] : word_byte_pairs) {
      add(rel, "w", l, r, Load_word(b, "PP0", static_cast<int>(l)) + Load(b, "PP1H", 0x5A));
    }
    for (auto [l, r] : word_pairs) {
      add(rel, "", l, r, Load_word(b, "PP0", static_cast<int>(l)) + Load(b, "PP1H", static_cast<int>(r >> 8)));
    }
  }
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

// The value of a BYTE, WORD or BIT variable by its address; mode 0 leaves PP0:PP0H alone.
TEST_P(Routines, LookupFetchesByteWordAndBit) {
  LibraryBench b(GetParam());
  b.r().need_l_kl = 1;
  b.Write();
  // Test variables: in bank 0 after the library's, and in a higher bank (14-bit: above
  // address 255, through IRP; 12-bit: bank 1 through FSR's bank bits).
  const int low = b.Free_bank0();
  const int high = b.core12() ? b.c.device.bank_bounds[1][1] - 1 : 0x160;
  const std::pair<int, int> data[] = {{low, 0x3C}, {low + 1, 0xA7}, {high, 0x96}, {high + 1, 0x5E}};
  Lines prologue;
  for (auto [address, value] : data) prologue = prologue + Load(b, "@" + Dec(address), value);
  std::vector<Probe> probes;
  auto add = [&](const std::string& what, int mode, int address, int result) {
    Probe p;
    p.what = what;
    p.code = Load(b, "PP0", address & 255) + Load(b, "PP0H", b.core12() ? 0x77 : (address >> 8)) +
             Lines{"\tmovlw " + Dec(mode), "\tcall l@kl"};
    p.outputs = {"PP0", "PP0H"};
    p.expected = {result & 255, result >> 8};
    probes.push_back(p);
  };
  for (auto [address, value] : {data[0], data[2]}) {
    const int next = address == low ? 0xA7 : 0x5E;
    add("byte at " + Dec(address), 1, address, value);
    add("word at " + Dec(address), 2, address, value | (next << 8));
    for (int bit = 0; bit < 8; ++bit) add("bit " + Dec(bit) + " at " + Dec(address), 128 + bit, address, (value >> bit) & 1);
  }
  // Nothing to fetch: the constant stays in PP0:PP0H.
  Probe constant;
  constant.what = "constant";
  constant.code = Load_word(b, "PP0", 0x1234) + Lines{"\tmovlw 0", "\tcall l@kl"};
  constant.outputs = {"PP0", "PP0H"};
  constant.expected = {0x34, 0x12};
  probes.push_back(constant);
  EXPECT_EQ(Join(Run_probes(b, probes, prologue)), "");
}

// c@pin decodes a pin code (bit 3: the high port, else PORTB) into FSR and the mask; HIGH, LOW and
// TOGGLE set the latch and make the pin an output, INPUT and OUTPUT set the direction.
TEST_P(Routines, PinRoutines) {
  LibraryBench b(GetParam());
  for (auto flag : {&R::need_high_n, &R::need_low_n, &R::need_t_gl, &R::need_input, &R::need_output, &R::need_p_gen,
                    &R::need_p_gen2}) {
    b.r().*flag = 1;
  }
  b.Write();
  const bool core12 = b.core12();
  const std::string port = "@" + Dec(b.Address("PORTB"));
  // 12-bit: the TRIS shadow in RAM; 14-bit: the TRIS register itself.
  const std::string tris = core12 ? "TRISB" : "@" + Dec(b.Address("TRISB"));
  // Each probe starts from all pins inputs and the latches clear.
  const Lines reset = core12 ? Lines{"\tmovlw 255", "\tmovwf " + Dec(b.Address("TRISB")), "\ttris 6", "\tclrf 6"}
                             : Lines{"\tclrf 6", "\tbsf 3,5", "\tmovlw 255", "\tmovwf 6", "\tbcf 3,5"};
  auto pin = [&](const char* routine, int code) { return Lines{"\tmovlw " + Dec(code), std::string("\tcall ") + routine}; };
  std::vector<Probe> probes;
  // Pins 0 and 1 carry the port checks (on the 12F509 GP2 is the timer input, GP3 input
  // only); only the bits of pins that are outputs are compared on the port.
  probes.push_back({"high 0", reset + pin("high@n", 0), {port, tris}, {1, 0xFE}, {3, 255}});
  probes.push_back({"high 1", reset + pin("high@n", 1), {port, tris}, {2, 0xFD}, {3, 255}});
  probes.push_back({"high then low 0", reset + pin("high@n", 0) + pin("low@n", 0), {port, tris}, {0, 0xFE}, {1, 255}});
  probes.push_back({"low 1", reset + pin("low@n", 1), {port, tris}, {0, 0xFD}, {2, 255}});
  probes.push_back({"toggle 1", reset + pin("t@gl", 1), {port, tris}, {2, 0xFD}, {2, 255}});
  probes.push_back({"toggle 0 twice", reset + pin("t@gl", 0) + pin("t@gl", 0), {port, tris}, {0, 0xFE}, {1, 255}});
  probes.push_back({"output 5", reset + pin("output", 5), {tris}, {0xDF}});
  probes.push_back({"output 0 and 4", reset + pin("output", 0) + pin("output", 4), {tris}, {0xEE}});
  probes.push_back({"output then input 4", reset + pin("output", 4) + pin("input", 4), {tris}, {0xFF}});
  probes.push_back({"output 7, input 0", reset + pin("output", 7) + pin("input", 0), {tris}, {0x7F}});
  // The decoded pin: 12-bit FSR reads its unused top bits as ones, so only the address
  // bits of GEN are compared.
  const int portb = b.Address("PORTB");
  // Pin codes 8 to 15 name the high port (PORTA with two ports, PORTC with more); a
  // device without one takes them as PORTB.
  const int porta = core12 ? portb : b.Address(b.c.device.porthi_name);
  const int address_mask = core12 ? 31 : 255;
  probes.push_back({"p@gen 2", pin("p@gen", 2), {"GENH", "GEN"}, {4, portb}, {255, address_mask}});
  probes.push_back({"p@gen 11", pin("p@gen", 11), {"GENH", "GEN"}, {8, porta}, {255, address_mask}});
  const char* gen2 = core12 ? "PP2" : "GEN2";
  probes.push_back({"p@gen2 15", pin("p@gen2", 15), {std::string(gen2) + "H", gen2}, {128, porta}, {255, address_mask}});
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

// The bit-mask table placed across a 256-word boundary: every entry still returns its mask.
TEST(RoutinesBoundary, BitMaskTableAcrossA256WordBoundary) {
  LibraryBench b("16F877A");
  b.r().need_c_bt = 1;
  b.Write();
  AssembleResult first = b.Assemble({"\tgoto $"});
  ASSERT_TRUE(first.ok) << first.Diagnostics();
  const long table = first.Symbol("c@tbl");
  ASSERT_GT(table, 0);
  ASSERT_LT(table, 0xFC);
  // Pad in front of c@bt so that the table starts at 0xFC: entries 4 to 7 lie past 0xFF.
  Lines kwx = b.Library_lines();
  Lines padded;
  for (const auto& line : kwx) {
    if (line.rfind("c@bt ", 0) == 0) {
      for (long i = table; i < 0xFC; ++i) padded.push_back("\tnop");
    }
    padded.push_back(line);
  }
  std::string text;
  for (const auto& line : padded) text += line + "\r\n";
  Write_file(b.c.paths.library_file_path, text);
  std::vector<Probe> probes;
  for (int n = 0; n < 8; ++n) {
    probes.push_back({"mask " + Dec(n), Load(b, "PP4", n) + Lines{"\tcall c@bt"}, {"W"}, {1 << n}});
  }
  b.word_count = static_cast<std::int32_t>(0xFC + 20);
  EXPECT_EQ(Join(Run_probes(b, probes)), "");
}

}  // namespace
