// RSOUT and RSIN on the simulated chip: a program prints many items, the pin's port writes
// are decoded as 8N1 frames at the declared baud and compared with the expected text as one
// string; the bit time is checked against the nominal one. RSIN reads frames that a pin
// stimulus plays, with WAIT, SKIP, numeric items and its time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "commands/program_sim.h"
#include "commands/serial_play.h"
#include "support/port_log.h"

namespace {

struct Decoded {
  std::string text;
  std::string error;
  double worst_bit_error = 1;
};

// Runs the program to Done with the pin's writes logged and decodes them.
Decoded Run_and_decode(const SimProgram& p, const std::string& port, const std::string& tris, int bit,
                       double bit_cycles, bool inverted, long max_cycles) {
  Decoded d;
  SimRequest r = p.Request_to("DONE", max_cycles);
  std::vector<PortWrite> writes;
  const SimResult s = Simulate_logged(r, tris.empty() ? std::vector<std::string>{port} : std::vector<std::string>{port, tris},
                                      writes);
  EXPECT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.stopped_at_address) << "Done not reached";
  // Before the first write the pin floats (an input): the line's idle level. The 12-bit
  // Tris instruction is not logged (tris ""): the latch alone is read, idle at first.
  const auto levels = tris.empty() ? Bit_levels(writes, port, bit, inverted ? 0 : 1)
                                   : Pin_levels(writes, port, tris, bit, 0, 1, inverted ? 0 : 1);
  const SerialFrames frames = Decode_serial(levels, bit_cycles, inverted);
  for (int b : frames.bytes) d.text += static_cast<char>(b);
  d.error = frames.error;
  d.worst_bit_error = frames.worst_bit_error;
  return d;
}

const char* kVariables =
    "DIM B AS BYTE\nDIM C AS BYTE\nDIM X AS BYTE\nDIM W AS WORD\nDIM V AS WORD\nDIM F AS BIT\n"
    "B = 200\nC = 251\nX = 64\nW = 1234\nV = 65526\nF = 1\n";

// Every output item of the 14-bit RSOUT: modifiers with and without counts on BYTE, WORD,
// BIT, constants and expressions; signed forms; prefixes; REP; strings and characters.
TEST(SerialSim, RsoutItemsOn14Bit) {
  const std::string source = std::string("DEVICE 16F877A\nXTAL = 4\nDECLARE SERIAL_BAUD 9600\nDECLARE RSOUT_MODE TRUE\n") +
                             kVariables +
                             "RSOUT \"Hi\", X, X + 1, \"it's\", \"aab\", \"|\"\n"
                             "RSOUT DEC B, \",\", DEC W, \",\", DEC 300, \",\", DEC 7, \",\", DEC F, \",\", DEC 0, \"|\"\n"
                             "DEBUG DEC2 B, \",\", DEC5 B, \",\", DEC3 W, \",\", DEC4 W, \",\", DEC -5, \",\", DEC W + 1, "
                             "\",\", DEC3 W + 1, \"|\"\n"
                             "RSOUT SDEC V, \",\", SDEC C, \",\", SDEC B, \",\", SDEC3 V, \",\", SDEC W, \",\", SDEC -300, \"|\"\n"
                             "RSOUT HEX W, \",\", HEX4 B, \",\", HEX 255, \",\", HEX1 W, \",\", SHEX V, \",\", SHEX C, \"|\"\n"
                             "RSOUT BIN B, \",\", BIN4 B, \",\", BIN16 W, \",\", BIN F, \",\", SBIN C, \",\", SBIN2 V, \"|\"\n"
                             "RSOUT @B, \",\", #W, \",\", IHEX B, \",\", IDEC W, \",\", IBIN F, \",\", ISDEC V, \",\", "
                             "ISHEX2 C, \"|\"\n"
                             "RSOUT REP \"*\"\\3, REP 65\\2, REP \"-\"\\0, REP X\\B - 198, (66), \"|\"\n"
                             "RSOUT (X), 1 - 1, 13\n"
                             "DONE:\nGOTO DONE\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  const Decoded d = Run_and_decode(p, "portb", "trisb", 0, 4000000.0 / 4 / 9600, false, 3000000);
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.text,
            std::string("Hi@Ait'saab|"
            "200,1234,300,7,1,0|"
            "00,00200,234,1234,251,1235,235|"
            "-10,-5,-56,-010,1234,-300|"
            "4D2,00C8,FF,2,-A,-5|"
            "11001000,1000,0000010011010010,1,-101,-10|"
            "200,1234,$C8,#1234,%1,#-10,$-05|"
            "***AA@@B|"
                        "@") +
                '\0' + "\r");
  EXPECT_LT(d.worst_bit_error, 0.02);
}

struct RateCase {
  int xtal;
  int baud;
  bool inverted;
};

// The bit time at the common rates and both crystals, true and inverted mode, within 2%.
TEST(SerialSim, RsoutBitTimeAtEachRate) {
  const RateCase cases[] = {{4, 2400, false}, {4, 9600, true}, {4, 19200, false},
                            {20, 2400, true}, {20, 9600, false}, {20, 19200, true}};
  double worst = 0;
  for (const RateCase& k : cases) {
    const std::string source = "DEVICE 16F877A\nXTAL = " + std::to_string(k.xtal) +
                               "\nDECLARE SERIAL_BAUD " + std::to_string(k.baud) + "\nDECLARE RSOUT_MODE " +
                               (k.inverted ? "INVERTED" : "TRUE") + "\nDIM W AS WORD\nW = 40961\n" +
                               "RSOUT \"U\", 0, 255, DEC W, HEX W\nDONE:\nGOTO DONE\n";
    SimProgram p = Build_program("p16f877a", source);
    ASSERT_TRUE(p.ok);
    const double bit = k.xtal * 1000000.0 / 4 / k.baud;
    const Decoded d = Run_and_decode(p, "portb", "trisb", 0, bit, k.inverted, 400000);
    const std::string expected = std::string("U") + '\0' + '\xff' + "40961A001";
    EXPECT_EQ(d.text, expected) << k.xtal << " MHz " << k.baud;
    EXPECT_EQ(d.error, "") << k.xtal << " MHz " << k.baud;
    EXPECT_LT(d.worst_bit_error, 0.02) << k.xtal << " MHz " << k.baud;
    std::printf("%d MHz %d baud: worst edge %.4f of a bit from nominal\n", k.xtal, k.baud, d.worst_bit_error);
    worst = std::max(worst, d.worst_bit_error);
  }
  std::printf("worst bit-time error over the rates: %.4f\n", worst);
}

// The 12-bit RSOUT: strings, characters, DEC, DEC3 and '@' through rsout and r@dec.
TEST(SerialSim, RsoutOn12Bit) {
  struct Device {
    std::string name, model, port, tris;
    int xtal;
    bool inverted;
  };
  const Device devices[] = {{"12F509", "p12f509", "gpio", "", 4, false}, {"16F505", "p16f505", "portb", "", 20, true}};
  for (const Device& dev : devices) {
    const std::string source = "DEVICE " + dev.name + "\nXTAL = " + std::to_string(dev.xtal) +
                               "\nDECLARE SERIAL_BAUD 9600\nDECLARE RSOUT_MODE " + (dev.inverted ? "INVERTED" : "TRUE") +
                               "\n" + kVariables +
                               "RSOUT \"N=\", DEC B, \",\", DEC W, \",\", DEC 0, \",\", DEC 65535, \",\", DEC3 B, \",\", "
                               "@W, \",\", DEC -5, \",\", DEC F, \",\", DEC3 W, \",\", DEC3 W + 1, \",\", DEC3 1005\n"
                               "RSOUT \",\", X, X + 1, -X, (X), \"aab\", DEC V\n"
                               "DONE:\nGOTO DONE\n";
    SimProgram p = Build_program(dev.model, source);
    ASSERT_TRUE(p.ok) << dev.name;
    const Decoded d =
        Run_and_decode(p, dev.port, dev.tris, 0, dev.xtal * 1000000.0 / 4 / 9600, dev.inverted, 3000000);
    EXPECT_EQ(d.error, "") << dev.name;
    EXPECT_EQ(d.text, std::string("N=200,1234,0,65535,200,1234,251,1,234,235,5,@A") + '\xc0' + "@aab65526") << dev.name;
    EXPECT_LT(d.worst_bit_error, 0.02) << dev.name;
  }
}

}  // namespace

namespace {

// Runs the program to DONE with the frames played on PORTB.1 (true mode, idle high); the
// named variables are read there.
SimResult Run_receiving(const SimProgram& p, const Played& played, const std::vector<std::string>& names) {
  const SimResult s = Simulate(Played_run(p, played, "portb1", 1, 20000, names));
  EXPECT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.stopped_at_address);
  return s;
}

struct RsinCase {
  std::string device, model, pin;
  int xtal;
  bool inverted;
  bool core12;
  int baud;
};

// RSIN with a variable, WAIT, SKIP, numeric items (14-bit), the time-out taken and not
// taken, and RSIN as a value. The sender runs 3% slow: only bits sampled mid-bit survive.
// At the fastest rates the wait with a time-out looks at the pin more often, in passes of
// their own length: its milliseconds are checked there too.
TEST(SerialSim, RsinItemsAndTimeOut) {
  const RsinCase cases[] = {{"16F877A", "p16f877a", "portb1", 4, false, false, 9600},
                            {"16F877A", "p16f877a", "portb1", 20, true, false, 9600},
                            {"12F509", "p12f509", "gpio1", 4, false, true, 9600},
                            {"16F877A", "p16f877a", "portb1", 20, false, false, 115200},
                            {"16F877A", "p16f877a", "portb1", 10, true, false, 57600},
                            {"12F509", "p12f509", "gpio1", 4, true, true, 19200}};
  for (const RsinCase& k : cases) {
    std::string source = "DEVICE " + k.device + "\nXTAL = " + std::to_string(k.xtal) + "\nDECLARE SERIAL_BAUD " +
                         std::to_string(k.baud) + "\nDECLARE RSIN_TIMEOUT 5\nDECLARE RSIN_MODE " +
                         (k.inverted ? "INVERTED" : "TRUE") +
                         "\nDIM B AS BYTE\nDIM C AS BYTE\nDIM D AS BYTE\nDIM M AS BYTE\nDIM N AS BYTE\nDIM H AS BYTE\n"
                         "DIM X AS BYTE\nDIM K AS BYTE\nDIM F AS BIT\nM = 0\nN = 0\nK = 1\n"
                         "RSIN B\nRSIN WAIT(\"OK\"), C\nDEBUGIN SKIP 2, D, WAIT(K), F\n";
    if (!k.core12) {
      source += "DIM W AS WORD\nDIM V AS WORD\nDIM E AS BYTE\nRSIN DEC W, HEX V, BIN E\n";
    }
    source += "RSIN {TMO}, H\nGOTO DONE\nTMO:\nM = 1\nRSIN {TMO2}, H\nGOTO OK2\nTMO2:\nN = 1\nOK2:\nX = RSIN\n"
              "DONE:\nGOTO DONE\n";
    SimProgram p = Build_program(k.model, source);
    ASSERT_TRUE(p.ok) << k.device;
    const double nominal = k.xtal * 1000000.0 / 4 / k.baud;
    const double bit = nominal * 1.03;
    const long ms = k.xtal * 250;
    Played played;
    std::string first = "AxOKZ12Q";
    first += '\x01';   // WAIT(K)
    first += '\x01';   // F
    if (!k.core12) first += "1234,-1F;101 ";
    const long gap = 40 * static_cast<long>(nominal);
    Play(played, first, bit, k.inverted, 2000, gap);
    // Nothing for the first time-out (5 ms), then 'T' inside the second one, then 'R'.
    Play(played, "T", bit, k.inverted, played.end - gap + 7 * ms, gap);
    Play(played, "R", bit, k.inverted, played.end + 2 * ms, gap);
    SimRequest r = Played_run(p, played, k.pin, k.inverted ? 0 : 1, 20 * ms, {"_B", "_C", "_D", "_M", "_N", "_H", "_X"});
    if (!k.core12) {
      for (const char* name : {"_W", "_WH", "_V", "_VH", "_E"}) r.ram.push_back(static_cast<int>(p.assembled.Symbol(name)));
    }
    const SimResult s = Simulate(r);
    ASSERT_TRUE(s.ok) << s.error << s.output;
    EXPECT_TRUE(s.stopped_at_address) << k.device << " " << k.xtal << " " << k.baud;
    ASSERT_GE(s.ram.size(), 7u);
    std::vector<int> expected = {'A', 'Z', 'Q', 1, 0, 'T', 'R'};
    std::vector<int> got(s.ram.begin(), s.ram.begin() + 7);
    EXPECT_EQ(got, expected) << k.device << " " << k.xtal << " " << k.baud;
    if (!k.core12) {
      ASSERT_EQ(s.ram.size(), 12u);
      EXPECT_EQ(s.ram[7] + 256 * s.ram[8], 1234);
      EXPECT_EQ(s.ram[9] + 256 * s.ram[10], 65536 - 31);
      EXPECT_EQ(s.ram[11], 5);
    }
  }
}

// Numeric items through RSIN with a time-out at 4 MHz's fastest rate, from a sender 2% fast
// and 2% slow with one idle bit between characters: every digit is sampled inside its bit.
TEST(SerialSim, RsinNumbersWithATimeOutAtTheFastestRate) {
  const std::string source =
      "DEVICE 16F877A\nXTAL = 4\nDECLARE SERIAL_BAUD 19200\nDECLARE RSIN_MODE TRUE\nDECLARE RSIN_TIMEOUT 100\n"
      "DIM W0 AS WORD\nDIM W1 AS WORD\nDIM B2 AS BYTE\nDIM B3 AS BYTE\nDIM W4 AS WORD\n"
      "RSIN {T1}, DEC W0, HEX W1, BIN B2, B3, DEC W4\nT1:\nDONE:\nGOTO DONE\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  for (double rate : {0.98, 1.02}) {
    const double bit = 4000000.0 / 4 / 19200 * rate;
    Played played;
    Play(played, "1234,BEEF;101 X5678,", bit, false, 2000, std::lround(bit));
    const SimResult s = Run_receiving(p, played, {"W0", "W0H", "W1", "W1H", "B2", "B3", "W4", "W4H"});
    EXPECT_EQ(s.ram, (std::vector<int>{1234 & 255, 1234 >> 8, 0xEF, 0xBE, 5, 'X', 5678 & 255, 5678 >> 8}))
        << "sender's bit " << rate << " of the rate's";
  }
}

// A count of 0 on a numeric input item takes as many digits as arrive, as no count does:
// six digits into HEX0 and seven into DEC0, where HEX4 or DEC5 would stop early.
TEST(SerialSim, InputCountZeroTakesAllDigits) {
  const std::string source =
      "DEVICE 16F877A\nXTAL = 4\nDECLARE SERIAL_BAUD 9600\nDECLARE RSIN_MODE TRUE\n"
      "DIM B AS BYTE\nDIM W AS WORD\n"
      "RSIN HEX0 B\nSERIN PORTB.1, 84, [DEC0 W]\n"
      "DONE:\nGOTO DONE\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  const double bit = 4000000.0 / 4 / 9600;
  Played played;
  Play(played, "00001F;0001234,", bit, false, 2000, 40 * static_cast<long>(bit));
  const SimResult s = Run_receiving(p, played, {"_B", "_W", "_WH"});
  EXPECT_EQ(s.ram, (std::vector<int>{0x1F, 1234 & 255, 1234 >> 8}));
}

// The idle time RSIN needs between characters, from a sender at the rate and 2% either
// way. A numeric item works on each character before it waits for the next: with 1 bit
// time idle after each character at 9600 baud (4 MHz) and 3 at the fastest rate of each
// crystal, every form reads right (DEC, HEX, BIN, counted, a '-' or a prefix in the text,
// a byte item after a number, with and without a time-out); the same characters back to
// back are lost at the fastest rates. Plain byte items read characters back to back on both
// cores; with a time-out label, with 1 bit time between them.
TEST(SerialSim, RsinIdleTimeBetweenCharacters) {
  struct Rate {
    std::string device, model, pin;
    bool core12;
    int xtal, baud;
    double numeric_idle;   // bit times after each character of a numeric statement
  };
  const Rate rates[] = {{"16F628A", "p16f628a", "portb1", false, 4, 9600, 1},
                        {"16F628A", "p16f628a", "portb1", false, 4, 19200, 3},
                        {"16F628A", "p16f628a", "portb1", false, 10, 57600, 3},
                        {"16F628A", "p16f628a", "portb1", false, 20, 115200, 3},
                        {"12F509", "p12f509", "gpio1", true, 4, 9600, 0},
                        {"12F509", "p12f509", "gpio1", true, 4, 19200, 0},
                        {"16F505", "p16f505", "portb1", true, 10, 57600, 0},
                        {"16F505", "p16f505", "portb1", true, 20, 115200, 0}};
  // The numeric statements' text and the values they store (words, then bytes).
  const std::string numbers = "65535,$BEEF;%1011001110001111;-1234,123BE1011-FACE;Z";
  const std::vector<std::pair<std::string, int>> numeric_values = {
      {"W0", 65535}, {"W1", 0xBEEF}, {"W2", 0xB38F}, {"W3", 65536 - 1234}, {"W4", 123},
      {"W5", 65536 - 0xFACE}, {"B0", 0xBE}, {"B1", 11}, {"B2", 'Z'}};
  std::vector<int> bytes;   // B3 to B15: four with a time-out, then nine back to back
  for (int i = 0; i < 13; ++i) bytes.push_back((i * 37 + 11) & 255);
  for (const Rate& k : rates) {
    const std::string where = k.device + " at " + std::to_string(k.xtal) + " MHz, " + std::to_string(k.baud) + " baud";
    std::string source = "DEVICE " + k.device + "\nXTAL = " + std::to_string(k.xtal) + "\nDECLARE SERIAL_BAUD " +
                         std::to_string(k.baud) + "\nDECLARE RSIN_MODE TRUE\nDECLARE RSIN_TIMEOUT 1000\n";
    for (int i = 0; i < 16; ++i) source += "DIM B" + std::to_string(i) + " AS BYTE\n";
    if (!k.core12) {
      for (int i = 0; i < 6; ++i) source += "DIM W" + std::to_string(i) + " AS WORD\n";
      source += "RSIN DEC W0, HEX W1, BIN W2, DEC W3\nRSIN {TMO}, DEC3 W4, HEX2 B0, BIN4 B1, HEX W5, B2\n";
    }
    source += "RSIN {TMO}, B3, B4, B5, B6\nRSIN B7, B8, B9, B10, B11, B12\nRSIN B13, B14, B15\n"
              "GOTO DONE\nTMO:\nB15 = 0\nDONE:\nGOTO DONE\n";
    SimProgram p = Build_program(k.model, source);
    ASSERT_TRUE(p.ok) << where;
    std::vector<std::pair<std::string, int>> expected = k.core12 ? std::vector<std::pair<std::string, int>>{} : numeric_values;
    for (std::size_t i = 0; i < bytes.size(); ++i) expected.emplace_back("B" + std::to_string(i + 3), bytes[i]);
    // The sender's bit: at the rate, 2% fast, 2% slow; the last run plays the numbers back
    // to back from a sender at the rate.
    const double bit = k.xtal * 1000000.0 / 4 / k.baud;
    struct Run {
      double bit, numeric_idle;
    };
    std::vector<Run> runs = {{bit, k.numeric_idle}, {bit / 1.02, k.numeric_idle}, {bit / 0.98, k.numeric_idle}};
    if (!k.core12 && k.numeric_idle > 1) runs.push_back({bit, 0});
    for (const Run& run : runs) {
      Played played;
      played.end = 20000;
      if (!k.core12) Play(played, numbers, run.bit, false, played.end, std::lround(run.numeric_idle * run.bit));
      Play(played, std::vector<int>(bytes.begin(), bytes.begin() + 4), run.bit, false, played.end, std::lround(run.bit));
      Play(played, std::vector<int>(bytes.begin() + 4, bytes.end()), run.bit, false, played.end, 0);
      SimRequest r = Played_run(p, played, k.pin, 1, std::lround(20 * bit) + 2000, {});
      for (const auto& [name, value] : expected) {
        r.ram.push_back(static_cast<int>(p.assembled.Symbol(name)));
        if (name[0] == 'W') r.ram.push_back(static_cast<int>(p.assembled.Symbol(name + "H")));
      }
      const SimResult s = Simulate(r);
      ASSERT_TRUE(s.ok) << where << ": " << s.error;
      std::string wrong;
      std::size_t at = 0;
      for (const auto& [name, value] : expected) {
        const bool word = name[0] == 'W';
        const int got = s.ram[at] + (word ? 256 * s.ram[at + 1] : 0);
        at += word ? 2 : 1;
        if (got != value) wrong += " " + name + "=" + std::to_string(got);
      }
      const std::string run_text = where + ", sender bit " + std::to_string(run.bit / bit) + " of the rate's, idle " +
                                   std::to_string(run.numeric_idle) + " bits after each numeric character";
      if (run.numeric_idle == 0 && !k.core12) {
        EXPECT_FALSE(s.stopped_at_address && wrong.empty()) << run_text << ": characters back to back all read";
      } else {
        EXPECT_TRUE(s.stopped_at_address) << run_text;
        EXPECT_EQ(wrong, "") << run_text;
      }
    }
  }
}

}  // namespace

namespace {

// SEROUT: items with the statement's own pin and mode, true and inverted; a pace between
// characters; a flow pin that holds the output back; a time-out taken on a held flow pin.
TEST(SerialSim, SeroutItemsPaceFlowAndTimeOut) {
  for (bool inverted : {false, true}) {
    const std::string mode = inverted ? "16468" : "84";
    const std::string source =
        "DEVICE 16F877A\nXTAL = 4\nDIM W AS WORD\nDIM M AS BYTE\nDIM P AS WORD\nW = 1234\nM = 0\nP = 1\n"
        "SEROUT PORTB.0, " + mode + ", [\"A=\", HEX4 W, \",\", DEC W, \",\", SDEC -5, REP \"*\"\\2, IDEC 7, 13]\n"
        "SEROUT PORTB.0, " + mode + ", P + 2, [\"pq\"]\n"
        "SEROUT PORTB.0\\PORTB.2, " + mode + ", [\"F\"]\n"
        "SEROUT PORTB.0\\PORTB.2, " + mode + ", 2, TMO, [\"G\"]\n"
        "GOTO DONE\nTMO:\nM = 1\nDONE:\nGOTO DONE\n";
    SimProgram p = Build_program("p16f877a", source);
    ASSERT_TRUE(p.ok);
    SimRequest r = p.Request_to("DONE", 200000);
    // The flow pin says stop (high in true mode) except from 40000 to 40400.
    const int stop = inverted ? 0 : 1;
    r.commands = Pin_stimulus("flow", "portb2", {{40000, 1 - stop}, {40400, stop}}, stop);
    r.ram = {static_cast<int>(p.assembled.Symbol("_M"))};
    std::vector<PortWrite> writes;
    const SimResult s = Simulate_logged(r, {"portb", "trisb"}, writes);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.stopped_at_address);
    const auto levels = Pin_levels(writes, "portb", "trisb", 0, 0, 1, inverted ? 0 : 1);
    const SerialFrames frames = Decode_serial(levels, 4000000.0 / 4 / 9600, inverted);
    std::string text;
    for (int b : frames.bytes) text += static_cast<char>(b);
    EXPECT_EQ(frames.error, "") << inverted;
    EXPECT_EQ(text, "A=04D2,1234,-5**#7\rpqF") << inverted;
    EXPECT_LT(frames.worst_bit_error, 0.02) << inverted;
    ASSERT_EQ(frames.starts.size(), text.size());
    const std::size_t q = text.find('q');
    EXPECT_GE(frames.starts[q] - frames.starts[q - 1], 1040 + 3000) << "pace";
    EXPECT_GE(frames.starts.back(), 40000) << "flow";
    EXPECT_EQ(s.ram[0], 1) << "time-out";
  }
}

// SERIN: a variable and a DEC item, a time-out taken, even parity passed and failed.
TEST(SerialSim, SerinItemsTimeOutAndParity) {
  const std::string source =
      "DEVICE 16F877A\nXTAL = 4\nDIM W AS WORD\nDIM B AS BYTE\nDIM C AS BYTE\nDIM D AS BYTE\nDIM E AS BYTE\n"
      "DIM N AS BYTE\nDIM P AS BYTE\nN = 0\nP = 0\nE = 0\n"
      "SERIN PORTB.1, 84, [B, DEC W]\n"
      "SERIN PORTB.1, 84, 2, TMO, [C]\nGOTO DONE\nTMO:\nN = 1\n"
      "SERIN PORTB.1, 8276, PBAD, [D]\nSERIN PORTB.1, 8276, PBAD, [E]\nGOTO DONE\nPBAD:\nP = 1\n"
      "DONE:\nGOTO DONE\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  const double nominal = 4000000.0 / 4 / 9600;
  const double bit = nominal * 1.02;
  const long gap = 40 * static_cast<long>(nominal);
  Played played;
  Play(played, "Q1234,", bit, false, 2000, gap);
  Play(played, "A\xC1", bit, false, played.end - gap + 4000, gap);
  const SimResult s = Run_receiving(p, played, {"_B", "_W", "_WH", "_N", "_D", "_E", "_P"});
  EXPECT_EQ(s.ram, (std::vector<int>{'Q', 1234 & 255, 1234 >> 8, 1, 'A', 0, 1}));
}

}  // namespace

namespace {

// WAIT with a BIT variable outside bank 0 tests the bit in its own bank: with F = 1 the
// byte 0 restarts the wait and the byte 1 passes it.
TEST(SerialSim, WaitForABitOutsideBankZero) {
  std::string source = "DEVICE 16F877A\nXTAL = 4\nDECLARE RSIN_MODE TRUE\n";
  for (int i = 0; i < 100; ++i) source += "DIM V" + std::to_string(i) + " AS BYTE\n";
  source += "DIM F AS BIT\nDIM K AS BYTE\nF = 1\nRSIN WAIT(F), K\nDONE:\nGOTO DONE\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  ASSERT_GE(p.assembled.Symbol("_B#VR1"), 0xA0) << "F is meant to lie in bank 1";
  const double bit = 4000000.0 / 4 / 9600;
  Played played;
  Play(played, std::string("\x00\x01K", 3), bit, false, 2000, 40 * static_cast<long>(bit));
  const SimResult s = Run_receiving(p, played, {"_K"});
  ASSERT_EQ(s.ram.size(), 1u);
  EXPECT_EQ(s.ram[0], 'K');
}

}  // namespace

namespace {

// The bit that makes the count of 1 bits even.
int Even_parity(int value) {
  int ones = 0;
  for (; value != 0; value >>= 1) ones += value & 1;
  return ones & 1;
}

// SERIAL_DATA 4 to 9 with and without parity (mode bit 13; even) at 9600 baud, and nine bits
// at the fastest mode: SEROUT's frames decoded with that many data bits, the parity bit the
// last of them; frames of that size played into SERIN, the last one with a wrong parity bit
// in parity mode. Nine data bits without parity: SEROUT sends the byte with a ninth data bit
// of 1, SERIN keeps the first eight. Eight bits with and without parity at short modes of 10
// and 20 MHz too (24 and 40 us), whose bit loops clear the parity count after the loop.
TEST(SerialSim, SerialDataBitsWithAndWithoutParity) {
  struct Case {
    int bits;
    bool parity;
    int bit_us;   // the mode's bit time, (mode & 8191) + 20
    int xtal = 4;
  };
  std::vector<Case> cases;
  for (int bits = 4; bits <= 9; ++bits) {
    for (bool parity : {false, true}) cases.push_back({bits, parity, 104});
  }
  cases.push_back({9, false, 56});
  for (int xtal : {10, 20}) {
    for (bool parity : {false, true}) cases.push_back({8, parity, xtal == 10 ? 24 : 40, xtal});
  }
  const std::vector<int> sent = {165, 90, 255, 129};
  const std::vector<int> patterns = {0x1A5, 0x0F0, 0x1FF, 0x13C};
  for (const Case& k : cases) {
    const std::string mode = std::to_string(k.bit_us - 20 + (k.parity ? 8192 : 0));
    const std::string where = std::to_string(k.xtal) + " MHz, " + std::to_string(k.bits) + " data bits, mode " + mode;
    const double bit = k.bit_us * k.xtal / 4.0;
    const std::string source =
        "DEVICE 16F877A\nXTAL = " + std::to_string(k.xtal) + "\nDECLARE SERIAL_DATA " + std::to_string(k.bits) +
        "\nDIM A AS BYTE\nDIM B AS BYTE\nDIM C AS BYTE\nDIM D AS BYTE\nDIM P AS BYTE\nD = 0\nP = 0\n"
        "SEROUT PORTB.0, " + mode + ", [165, 90, 255, 129]\n"
        "SERIN PORTB.1, " + mode + ", PBAD, [A, B, C]\nSERIN PORTB.1, " + mode + ", PBAD, [D]\n"
        "GOTO DONE\nPBAD:\nP = 1\nDONE:\nGOTO DONE\n";
    SimProgram p = Build_program("p16f877a", source);
    ASSERT_TRUE(p.ok) << where;
    const int data_bits = k.parity ? k.bits - 1 : std::min(k.bits, 8);
    const int mask = (1 << data_bits) - 1;
    // The bit after the data: the parity bit, or the ninth bit of a nine-bit frame (1).
    auto frame = [&](int data, bool wrong_parity) {
      if (k.parity) return data | ((Even_parity(data) ^ (wrong_parity ? 1 : 0)) << data_bits);
      return k.bits == 9 ? data | 256 : data;
    };
    std::vector<int> frames_out;
    for (int v : sent) frames_out.push_back(frame(v & mask, false));
    std::vector<int> frames_in, expected;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      const int data = patterns[i] & (k.parity ? mask : (1 << k.bits) - 1);
      frames_in.push_back(k.parity ? frame(data, i + 1 == patterns.size()) : data);
      expected.push_back(data & mask);
    }
    if (k.parity) expected.back() = 0;           // not stored: the parity label is taken
    expected.push_back(k.parity ? 1 : 0);        // P
    Played played;
    Play(played, frames_in, bit * 1.02, false, 20000, std::lround(20 * bit), k.bits);
    const SimRequest r = Played_run(p, played, "portb1", 1, 20000, {"_A", "_B", "_C", "_D", "_P"});
    std::vector<PortWrite> writes;
    const SimResult s = Simulate_logged(r, {"portb", "trisb"}, writes);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.stopped_at_address) << where;
    const SerialFrames out = Decode_serial(Pin_levels(writes, "portb", "trisb", 0, 0, 1, 1), bit, false, k.bits);
    EXPECT_EQ(out.error, "") << where;
    EXPECT_EQ(out.bytes, frames_out) << where;
    EXPECT_LT(out.worst_bit_error, 0.02) << where;
    EXPECT_EQ(s.ram, expected) << where;
  }
}

}  // namespace

namespace {

// The cycles from each edge to the next of a frame that sends $55 (an edge at every bit
// boundary: ten of them from the start edge at `start` to the stop bit's).
std::vector<long> Alternating_bit_widths(const std::vector<Edge>& levels, long start) {
  std::vector<long> widths;
  long last = -1;
  for (const Edge& e : levels) {
    if (e.cycle < start) continue;
    if (last >= 0) widths.push_back(e.cycle - last);
    last = e.cycle;
    if (widths.size() == 9) break;
  }
  return widths;
}

// The start edges (into the active level): the first edge, and each that follows at least
// `gap` cycles without an edge.
std::vector<long> Frame_starts(const std::vector<Edge>& levels, int idle, long gap) {
  std::vector<long> starts;
  for (std::size_t i = 1; i < levels.size(); ++i) {
    if (levels[i].level != idle && (i == 1 || levels[i].cycle - levels[i - 1].cycle > gap)) {
      starts.push_back(levels[i].cycle);
    }
  }
  return starts;
}

// Every SERIAL_BAUD from 110 to 115200 at every crystal of the serial routines, on both cores:
// up to the crystal's fastest rate RSOUT "U" sends every bit within 2% of the rate's bit time
// (edge to edge, in cycles), and RSIN takes a played byte whose eight samples (the reads of
// its pin, from gpsim's log) lie a bit time apart within 2%, the first 1.5 bits after the
// start edge within 2% of that and the 4-cycle pass of the wait that saw the edge. RSIN
// without and with a time-out, in one program and the time-out alone, then takes bytes at
// the exact rate whose samples all fall within 0.35-0.65 of their bits, whichever pass of the
// wait the start edge came in, and bytes from a sender 2% fast and 2% slow. A faster rate is
// refused, naming the fastest.
TEST(SerialSim, EveryRateWithinTwoPercentOnBothCores) {
  struct Device {
    std::string name, model, port, tris, rsin_pin;
    std::vector<int> crystals;
  };
  const Device devices[] = {{"16F628A", "p16f628a", "portb", "trisb", "portb1", {4, 10, 20}},
                            {"12F509", "p12f509", "gpio", "", "gpio1", {4}},
                            {"16F505", "p16f505", "portb", "", "portb1", {10, 20}}};
  const int rates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
  auto fastest = [](int xtal) { return xtal == 4 ? 19200 : xtal == 10 ? 57600 : 115200; };
  const int sent = 'K';
  double lowest[2] = {1, 1}, highest[2] = {0, 0};   // without and with a time-out
  for (const Device& dev : devices) {
    for (int xtal : dev.crystals) {
      // One rate; a failed assertion ends only this rate's checks. With `both`, RSIN with
      // and without a time-out take bytes in turn; else RSIN with a time-out alone.
      auto check = [&](int baud, bool both) {
        const std::string where = dev.name + " at " + std::to_string(xtal) + " MHz, " + std::to_string(baud) +
                                  " baud" + (both ? "" : ", the time-out alone");
        const std::string plain = both ? "RSIN B\nIF B <> 75 THEN E = E + 1\n" : "";
        // Per form, bytes at the exact rate (each start edge 3 cycles later in the wait than
        // the one before), then 2% fast and 2% slow; fewer at the slow rates.
        const int exact_bytes = baud >= 9600 ? 8 : 2;
        const int off_bytes = baud >= 9600 ? 2 : 1;
        const int per_form = exact_bytes + 2 * off_bytes;
        const std::string source = "DEVICE " + dev.name + "\nXTAL = " + std::to_string(xtal) +
                                   "\nDECLARE SERIAL_BAUD " + std::to_string(baud) +
                                   "\nDECLARE RSOUT_MODE TRUE\nDECLARE RSIN_MODE TRUE\nDECLARE RSIN_TIMEOUT 2000\n"
                                   "DIM B AS BYTE\nDIM E AS BYTE\nDIM N AS BYTE\nB = 0\nE = 0\n"
                                   "RSOUT \"U\"\n" + (both ? "RSIN B\n" : "RSIN {TMO}, B\n") +
                                   "FOR N = 1 TO " + std::to_string(per_form) + "\n" + plain +
                                   "RSIN {TMO}, B\nIF B <> 75 THEN E = E + 1\nNEXT N\nGOTO DONE\nTMO:\nE = 100\n"
                                   "DONE:\nGOTO DONE\n";
        if (baud > fastest(xtal)) {
          Expect_refused(source, "SERIAL_BAUD " + std::to_string(baud) + " cannot be served at XTAL = " +
                                     std::to_string(xtal) + " within 2%: the fastest rate at this crystal is " +
                                     std::to_string(fastest(xtal)) + " baud");
          return;
        }
        SimProgram p = Build_program(dev.model, source);
        ASSERT_TRUE(p.ok) << where;
        const double bit = xtal * 1000000.0 / 4 / baud;
        // The first byte is played once RSOUT is done and RSIN waits; the others 2 bits
        // (and 3 cycles more each time) after the stop bit of the one before.
        const long start = std::lround(12 * bit) + 500;
        Played played;
        struct Byte {
          long start;
          double bit;
        };
        std::vector<Byte> bytes;
        long next = start;
        const int forms = both ? 2 : 1;   // byte 0 and every odd one: RSIN B when both
        for (int i = 0; i < 1 + per_form * forms; ++i) {
          const int n = i == 0 ? 0 : (i - 1) / forms;
          const double rate = n < exact_bytes ? 1.0 : n < exact_bytes + off_bytes ? 0.98 : 1.02;
          Play(played, std::vector<int>{sent}, bit * rate, false, next, 0);
          bytes.push_back({next, bit * rate});
          next += std::lround(12 * bit) + 3 * i;
        }
        SimRequest r = Played_run(p, played, dev.rsin_pin, 1, 2000, {"_B", "_E"});
        std::vector<PortWrite> writes;
        std::vector<PortRead> reads;
        const std::vector<std::string> logged =
            dev.tris.empty() ? std::vector<std::string>{dev.port} : std::vector<std::string>{dev.port, dev.tris};
        const SimResult s = Simulate_logged(r, logged, writes, {dev.port}, reads);
        ASSERT_TRUE(s.ok) << where << ": " << s.error;
        EXPECT_TRUE(s.stopped_at_address) << where;
        ASSERT_EQ(s.ram.size(), 2u) << where;
        EXPECT_EQ(s.ram[0], sent) << where;
        EXPECT_EQ(s.ram[1], 0) << where << ": bytes misread (100: a time-out)";

        const auto levels = dev.tris.empty() ? Bit_levels(writes, dev.port, 0, 1)
                                             : Pin_levels(writes, dev.port, dev.tris, 0, 0, 1, 1);
        const SerialFrames frames = Decode_serial(levels, bit, false);
        EXPECT_EQ(frames.error, "") << where;
        ASSERT_EQ(frames.bytes, std::vector<int>{'U'}) << where;
        const std::vector<long> widths = Alternating_bit_widths(levels, frames.starts[0]);
        ASSERT_EQ(widths.size(), 9u) << where;
        for (long width : widths) EXPECT_LE(std::fabs(width - bit), 0.02 * bit) << where << ": RSOUT bit " << width;

        // The first read of the pin from the start edge on saw it; the next eight are the samples.
        std::vector<PortRead> after;
        for (const PortRead& read : reads) {
          if (read.cycle >= start) after.push_back(read);
        }
        ASSERT_GE(after.size(), 9u) << where;
        if (both) {
          EXPECT_LE(after[0].cycle - start, 3) << where << ": the start edge seen late";
          const double first = static_cast<double>(after[1].cycle - start);
          EXPECT_LE(std::fabs(first - 1.5 * bit), 0.02 * 1.5 * bit + 2) << where << ": first sample at " << first;
        }
        for (std::size_t k = 1; k < 8; ++k) {
          EXPECT_EQ(after[k + 1].address, after[1].address) << where;
          const long apart = after[k + 1].cycle - after[k].cycle;
          EXPECT_LE(std::fabs(apart - bit), 0.02 * bit) << where << ": RSIN samples " << apart << " apart";
        }
        // The samples of the bytes played at the exact rate.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          if (bytes[i].bit != bit) continue;
          const int timed = !both || (i > 0 && i % 2 == 0) ? 1 : 0;
          const std::string which = where + ", byte " + std::to_string(i) + (timed ? " (time-out)" : "");
          Expect_samples_in_the_middle(reads, bytes[i].start, bit, which, lowest[timed], highest[timed]);
        }
      };
      for (int baud : rates) check(baud, true);
      check(fastest(xtal), false);
    }
  }
  std::printf("RSIN samples from %.3f to %.3f of the bit, with a time-out from %.3f to %.3f\n", lowest[0], highest[0],
              lowest[1], highest[1]);
}

// SERIN at each crystal from the shortest mode it accepts up to 9600 baud and beyond, without
// and with a time-out in turn, some with a flow pin or the mode in a variable, and without a
// time-out alone, on both sides of the modes from which the waits keep their shorter forms,
// and the short even modes of 10 MHz: bytes at the mode's exact bit time ((mode & 8191) + 20
// us) whose eight samples (the reads of the pin) all fall within 0.35-0.65 of their bits,
// whichever pass of the wait the start edge came in and wherever in it, then bytes from a
// sender 2% fast and 2% slow.
TEST(SerialSim, SerinSamplesInTheMiddleAtEveryCrystal) {
  struct Case {
    int xtal;
    int mode;
    bool flow;      // with a flow pin, PORTB.2
    bool timeout;   // SERIN with a time-out too; without one the program's modes choose the wait
    bool variable = false;   // the mode in a WORD variable
  };
  const Case cases[] = {{4, 36, false, true},  {4, 45, false, true},  {4, 60, false, true},
                        {4, 84, false, true},  {4, 84, true, true},   {10, 3, false, true},
                        {10, 20, false, true}, {10, 84, false, true}, {20, 0, false, true},
                        {20, 16, true, true},  {20, 84, false, true}, {4, 36, false, false},
                        {4, 83, true, false},  {4, 84, false, false}, {10, 19, false, false},
                        {10, 20, false, false}, {20, 39, false, false}, {20, 40, true, false},
                        {4, 170, false, true}, {4, 174, false, true}, {10, 59, true, true},
                        {10, 60, false, true}, {20, 59, false, true}, {20, 60, false, true},
                        {10, 4, false, true},  {10, 6, false, true},  {10, 8, false, true},
                        {10, 10, false, true}, {10, 4, false, false}, {10, 4, false, false, true},
                        {4, 270, false, true}, {4, 279, false, true}};
  const int sent = 'K';
  const int exact_bytes = 24, off_bytes = 2;   // 24 start edges 3 cycles apart in the waits' passes
  const int per_form = exact_bytes + 2 * off_bytes;
  double lowest[2] = {1, 1}, highest[2] = {0, 0};   // without and with a time-out
  for (const Case& k : cases) {
    const std::string where = std::to_string(k.xtal) + " MHz, mode " + std::to_string(k.mode) +
                              (k.variable ? " in a variable" : "") + (k.flow ? ", a flow pin" : "") +
                              (k.timeout ? "" : ", no time-out");
    const std::string mode = (k.flow ? "\\PORTB.2, " : ", ") + (k.variable ? std::string("M") : std::to_string(k.mode));
    const std::string source = "DEVICE 16F877A\nXTAL = " + std::to_string(k.xtal) +
                               "\nDIM B AS BYTE\nDIM E AS BYTE\nDIM N AS BYTE\nE = 0\n" +
                               (k.variable ? "DIM M AS WORD\nM = " + std::to_string(k.mode) + "\n" : "") +
                               "FOR N = 1 TO " + std::to_string(per_form) + "\nSERIN PORTB.1" + mode +
                               ", [B]\nIF B <> 75 THEN E = E + 1\n" +
                               (k.timeout ? "SERIN PORTB.1" + mode + ", 2000, TMO, [B]\nIF B <> 75 THEN E = E + 1\n" : "") +
                               "NEXT N\nGOTO DONE\nTMO:\nE = 100\nDONE:\nGOTO DONE\n";
    SimProgram p = Build_program("p16f877a", source);
    ASSERT_TRUE(p.ok) << where;
    const double bit = (k.mode + 20) * k.xtal / 4.0;
    struct Byte {
      long start;
      double bit;
    };
    std::vector<Byte> bytes;
    Played played;
    long next = 2000;
    const int forms = k.timeout ? 2 : 1;
    for (int i = 0; i < forms * per_form; ++i) {
      const int n = i / forms;
      const double rate = n < exact_bytes ? 1.0 : n < exact_bytes + off_bytes ? 0.98 : 1.02;
      Play(played, std::vector<int>{sent}, bit * rate, false, next, 0);
      bytes.push_back({next, bit * rate});
      next += std::lround(12 * bit) + 100 + 3 * i;
    }
    std::vector<PortRead> reads;
    EXPECT_EQ(Run_counting_errors(p, played, 1, 2000, where, reads), 0)
        << where << ": bytes misread (100: a time-out)";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i].bit != bit) continue;
      const int timed = static_cast<int>(i % forms);
      const std::string which = where + ", byte " + std::to_string(i) + (timed ? " (time-out)" : "");
      Expect_samples_in_the_middle(reads, bytes[i].start, bit, which, lowest[timed], highest[timed]);
    }
  }
  std::printf("SERIN samples from %.3f to %.3f of the bit, with a time-out from %.3f to %.3f\n", lowest[0],
              highest[0], lowest[1], highest[1]);
}

// A SERIN/SEROUT mode held in a variable or an expression is not checked when it is
// compiled: one whose bit time is under the shortest the routines can time runs at that
// shortest (mode 36 at 4 MHz, 56 us; mode 3 at 10 MHz, 23 us) in place of a bit delay that
// wraps round to some 65 ms; a variable mode the routines can time keeps its bit time.
TEST(SerialSim, ModeInAVariableBelowTheShortestBit) {
  struct Case {
    int xtal;
    std::string mode;   // the mode operand, after "WV = value : BV = value"
    int value;
    double bit_us;
  };
  // 276 has a low byte under 36 and a long bit time.
  const Case cases[] = {{4, "WV", 0, 56},   {4, "BV", 6, 56},     {4, "WV", 10, 56},  {4, "WV - 1", 36, 56},
                        {4, "BV", 36, 56},  {4, "WV", 84, 104},   {4, "WV + 0", 84, 104}, {4, "WV", 276, 296},
                        {10, "WV", 0, 23},  {10, "BV", 2, 23},    {10, "WV", 84, 104}};
  for (int xtal : {4, 10}) {
    std::string source = "DEVICE 16F877A\nXTAL = " + std::to_string(xtal) + "\nDIM WV AS WORD\nDIM BV AS BYTE\n";
    std::vector<double> expected;
    for (const Case& k : cases) {
      if (k.xtal != xtal) continue;
      const std::string value = std::to_string(k.value);
      source += "WV = " + value + "\nBV = " + value + "\nSEROUT PORTB.0, " + k.mode + ", [$55]\nDELAYMS 2\n";
      expected.push_back(k.bit_us * xtal / 4);
    }
    source += "DONE:\nGOTO DONE\n";
    SimProgram p = Build_program("p16f877a", source);
    ASSERT_TRUE(p.ok) << xtal;
    std::vector<PortWrite> writes;
    const SimResult s = Simulate_logged(p.Request_to("DONE", 200000), {"portb", "trisb"}, writes);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.stopped_at_address) << xtal << " MHz: a bit delay wrapped";
    const auto levels = Pin_levels(writes, "portb", "trisb", 0, 0, 1, 1);
    const std::vector<long> starts = Frame_starts(levels, 1, 1000);
    ASSERT_EQ(starts.size(), expected.size()) << xtal;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::vector<long> widths = Alternating_bit_widths(levels, starts[i]);
      ASSERT_EQ(widths.size(), 9u) << xtal << " MHz, frame " << i;
      for (long width : widths) {
        EXPECT_LE(std::fabs(width - expected[i]), 0.02 * expected[i]) << xtal << " MHz, frame " << i << ": " << width;
      }
    }
  }
  // SERIN: two bytes at the shortest bit time with the mode 6 in a variable, then one at
  // 9600 baud with mode 84 in a variable.
  const std::string source =
      "DEVICE 16F877A\nXTAL = 4\nDIM WV AS WORD\nDIM BV AS BYTE\nDIM A AS BYTE\nDIM C AS BYTE\nDIM D AS BYTE\n"
      "BV = 6\nSERIN PORTB.1, BV, [A, C]\nWV = 84\nSERIN PORTB.1, WV, [D]\nDONE:\nGOTO DONE\n";
  SimProgram p = Build_program("p16f877a", source);
  ASSERT_TRUE(p.ok);
  Played played;
  Play(played, "AC", 56, false, 2000, 20 * 56);
  Play(played, "D", 104, false, played.end + 2000, 20 * 104);
  const SimResult s = Run_receiving(p, played, {"_A", "_C", "_D"});
  EXPECT_EQ(s.ram, (std::vector<int>{'A', 'C', 'D'}));
}

}  // namespace
