// SERIN with several items from frames sent back to back (a stop bit, then at once the next
// start bit), on the simulated chip: every byte read right from a sender at the mode's rate
// and 2% either way, and every sample of the bytes sent at the rate within 0.35-0.65 of its
// bit, at the modes on both sides of those from which the receiver's work between two items
// fits after the stop bit's middle, in every configuration (time-out, parity label, flow pin,
// inverted, the mode in a variable) and on several devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/program_sim.h"
#include "commands/serial_play.h"
#include "support/port_log.h"

namespace {

struct ItemsCase {
  int xtal;
  int mode;
  bool timeout, parity, flow;
  int items = 8;
  bool inverted = false;
  bool variable = false;     // the mode in a WORD variable
  double idle = 0;           // bit times of idle line between the frames of a statement
  std::string device = "16F877A", model = "p16f877a";
  int statements = 2;        // statements read per sender rate
};

std::string Where(const ItemsCase& k) {
  return k.device + " at " + std::to_string(k.xtal) + " MHz, mode " + std::to_string(k.mode) +
         (k.variable ? " in a variable" : "") + (k.timeout ? ", a time-out" : "") + (k.parity ? ", parity" : "") +
         (k.flow ? ", a flow pin" : "") + (k.inverted ? ", inverted" : "") + ", " + std::to_string(k.items) +
         " items" + (k.idle > 0 ? ", idle " + std::to_string(k.idle) + " bits between them" : "");
}

// The even parity bit of `value`.
int Parity_of(int value) {
  int ones = 0;
  for (; value != 0; value >>= 1) ones += value & 1;
  return ones & 1;
}

void Expect_items_read(const ItemsCase& k, double& lowest, double& highest) {
  const std::string where = Where(k);
  const int data_bits = k.parity ? 7 : 8;
  const int word = k.mode + (k.parity ? 8192 : 0) + (k.inverted ? 16384 : 0);
  // Values whose last data bit is 0 and 1 in turn: after a 0 the receiver must wait for the
  // stop level before it looks for the next start edge.
  std::vector<int> values, frames;
  for (int i = 0; i < k.items; ++i) {
    const int value = ((i * 77 + 29) ^ (i % 2 ? 0x80 : 0)) & ((1 << data_bits) - 1);
    values.push_back(value);
    frames.push_back(k.parity ? value | (Parity_of(value) << data_bits) : value);
  }
  const std::vector<double> rates = {1.0, 0.98, 1.02};
  std::string source = "DEVICE " + k.device + "\nXTAL = " + std::to_string(k.xtal) + "\n";
  std::string list;
  for (int i = 0; i < k.items; ++i) {
    source += "DIM B" + std::to_string(i) + " AS BYTE\n";
    list += (i ? ", B" : "B") + std::to_string(i);
  }
  source += "DIM E AS BYTE\nDIM N AS BYTE\nDIM M AS WORD\nE = 0\nM = " + std::to_string(word) + "\n";
  source += "FOR N = 1 TO " + std::to_string(k.statements * static_cast<int>(rates.size())) + "\n";
  source += std::string("SERIN PORTB.1") + (k.flow ? "\\PORTB.2" : "") + ", " +
            (k.variable ? std::string("M") : std::to_string(word)) + ", " + (k.parity ? "PBAD, " : "") +
            (k.timeout ? "1000, TMO, " : "") + "[" + list + "]\n";
  for (int i = 0; i < k.items; ++i) {
    source += "IF B" + std::to_string(i) + " <> " + std::to_string(values[i]) + " THEN E = E + 1\n";
  }
  source += "NEXT N\nGOTO DONE\nTMO:\nE = E + 100\nGOTO DONE\nPBAD:\nE = E + 200\nDONE:\nGOTO DONE\n";
  SimProgram p = Build_program(k.model, source);
  ASSERT_TRUE(p.ok) << where;

  // Each statement's frames from one sender, back to back (or `idle` bits apart); 40 bits
  // and a few cycles more each time between statements.
  const double bit = (k.mode + 20) * k.xtal / 4.0;
  Played played;
  std::vector<long> exact_starts;
  long next = 3000;
  int statement = 0;
  for (double rate : rates) {
    for (int s = 0; s < k.statements; ++s, ++statement) {
      for (int frame : frames) {
        if (rate == 1.0) exact_starts.push_back(next);
        Play(played, std::vector<int>{frame}, bit * rate, k.inverted, next, 0);
        next = played.end + std::lround(k.idle * bit * rate);
      }
      next = played.end + std::lround(40 * bit) + 300 + 7 * statement;
    }
  }
  std::vector<PortRead> reads;
  EXPECT_EQ(Run_counting_errors(p, played, k.inverted ? 0 : 1, 20000, where, reads), 0)
      << where << ": bytes misread (100: a time-out, 200: the parity label)";
  for (std::size_t i = 0; i < exact_starts.size(); ++i) {
    Expect_samples_in_the_middle(reads, exact_starts[i], bit, where + ", frame " + std::to_string(i), lowest, highest);
  }
}

// The modes named are on both sides of those from which srin@s's wait for the middle of the
// stop bit leaves time for the work between two items, per crystal and configuration; below
// them the receiver does that work after the last data bit and looks for the stop level.
TEST(SerialSim, SerinItemsBackToBack) {
  const ItemsCase cases[] = {
      // 4 MHz
      {4, 36, true, false, false, 3, false, false, 0, "16F877A", "p16f877a", 8},
      {4, 36, true, true, false, 8, true},
      {4, 42, true, true, false, 8, false, false, 0, "16F628A", "p16f628a"},
      {4, 40, false, true, false},
      {4, 43, false, true, false},
      {4, 44, false, true, false},
      {4, 45, true, false, false, 8, false, true, 0, "16F84A", "p16f84"},
      {4, 67, true, false, false},
      {4, 68, true, false, false},
      {4, 77, true, true, false, 8, true},
      {4, 78, true, true, false},
      {4, 84, false, false, false, 8, true, true},
      {4, 300, true, true, false, 4, false, true},
      // 10 MHz: the even short modes with a time-out, three items eight times
      {10, 4, true, false, false, 3, false, false, 0, "16F877A", "p16f877a", 8},
      {10, 3, true, true, false, 8, false, false, 0, "16F84A", "p16f84"},
      {10, 6, false, true, false},
      {10, 8, true, false, false, 8, false, false, 0, "16F628A", "p16f628a"},
      {10, 10, true, true, false, 8, true},
      {10, 13, true, false, false},
      {10, 14, true, false, false},
      {10, 15, true, true, false},
      {10, 16, true, true, false, 8, true},
      {10, 8, true, true, false, 8, false, true},
      {10, 84, false, false, false, 8, false, true},
      // 20 MHz
      {20, 0, true, true, false, 8, true},
      {20, 0, false, false, false, 8, false, true},
      // A flow pin: back to back from 4 MHz mode 39 (56 with a time-out and parity) and 10
      // MHz mode 12; below, half a bit of idle line between the frames.
      {4, 36, true, true, true, 8, false, false, 0.5},
      {4, 36, false, false, true, 8, true, true, 0.5},
      {4, 39, false, false, true},
      {4, 56, true, true, true},
      {4, 149, true, false, true},
      {4, 150, true, false, true},
      {10, 3, true, true, true, 8, true, false, 0.5},
      {10, 12, true, true, true},
      {10, 44, true, false, true},
      {10, 45, true, false, true},
      {20, 0, true, true, true},
      {20, 22, true, true, true},
  };
  double lowest = 1, highest = 0;
  for (const ItemsCase& k : cases) Expect_items_read(k, lowest, highest);
  std::printf("SERIN items back to back: samples from %.3f to %.3f of the bit\n", lowest, highest);
}

// Numeric items work on each character before they wait for the next: with 1 bit time of
// idle line after each character, DEC, HEX and BIN read right at the short modes and at 9600
// baud, with and without a time-out, from a sender at the rate and 2% either way.
TEST(SerialSim, SerinNumbersWithABitOfIdleLine) {
  struct Crystal {
    int xtal;
    std::vector<int> modes;
  };
  const Crystal crystals[] = {{4, {36, 84}}, {10, {3, 84}}, {20, {0, 84}}};
  const std::vector<double> rates = {1.0, 0.98, 1.02};
  const std::string text = "1234,BEEF;101 ";
  for (const Crystal& k : crystals) {
    std::string source = "DEVICE 16F877A\nXTAL = " + std::to_string(k.xtal) +
                         "\nDIM W AS WORD\nDIM V AS WORD\nDIM B AS BYTE\nDIM E AS BYTE\nDIM N AS BYTE\nE = 0\n"
                         "FOR N = 1 TO " + std::to_string(rates.size()) + "\n";
    Played played;
    played.end = 3000;
    for (std::size_t r = 0; r < rates.size(); ++r) {
      for (int mode : k.modes) {
        for (bool timeout : {false, true}) {
          if (r == 0) {
            source += "SERIN PORTB.1, " + std::to_string(mode) + (timeout ? ", 1000, TMO" : "") +
                      ", [DEC W, HEX V, BIN B]\nIF W <> 1234 THEN E = E + 1\nIF V <> $BEEF THEN E = E + 1\n"
                      "IF B <> 5 THEN E = E + 1\n";
          }
          const double bit = (mode + 20) * k.xtal / 4.0 * rates[r];
          Play(played, text, bit, false, played.end, std::lround(bit));
          played.end += std::lround(40 * bit) + 500;
        }
      }
    }
    source += "NEXT N\nGOTO DONE\nTMO:\nE = E + 100\nDONE:\nGOTO DONE\n";
    SimProgram p = Build_program("p16f877a", source);
    ASSERT_TRUE(p.ok) << k.xtal;
    const std::string where = std::to_string(k.xtal) + " MHz";
    std::vector<PortRead> reads;
    EXPECT_EQ(Run_counting_errors(p, played, 1, 20000, where, reads), 0)
        << where << ": numbers misread (100: a time-out)";
  }
}

// The wait for the stop level counts the time-out: a line that stays at the start level after
// a byte (its last data bit 0, no stop bit) ends SERIN at its time-out label after its
// milliseconds, true and inverted, at the modes that wait for it.
TEST(SerialSim, SerinTimesOutOnALineHeldAtTheStartLevel) {
  for (int mode : {36, 60}) {
    for (bool inverted : {false, true}) {
      const std::string where = "mode " + std::to_string(mode) + (inverted ? ", inverted" : "");
      const int word = mode + (inverted ? 16384 : 0);
      const std::string source = "DEVICE 16F877A\nXTAL = 4\nDIM B AS BYTE\nDIM C AS BYTE\nDIM T AS BYTE\nT = 0\n"
                                 "SERIN PORTB.1, " + std::to_string(word) + ", 3, TMO, [B, C]\nGOTO DONE\n"
                                 "TMO:\nT = 1\nDONE:\nGOTO DONE\n";
      SimProgram p = Build_program("p16f877a", source);
      ASSERT_TRUE(p.ok) << where;
      // 'A' (bit 7 clear) from cycle 3000, then the line at the start level for good.
      const double bit = mode + 20;
      const int active = inverted ? 1 : 0;
      std::vector<Edge> edges = Serial_edges({'A'}, bit, inverted, 3000, 0);
      edges.push_back({3000 + std::lround(9 * bit), active});
      SimRequest r = p.Request_to("DONE", 40000);
      r.commands = Pin_stimulus("rx", "portb1", edges, 1 - active);
      for (const char* name : {"_B", "_T"}) r.ram.push_back(static_cast<int>(p.assembled.Symbol(name)));
      const SimResult s = Simulate(r);
      ASSERT_TRUE(s.ok) << where << ": " << s.error;
      EXPECT_TRUE(s.stopped_at_address) << where << ": no time-out";
      EXPECT_EQ(s.ram, (std::vector<int>{'A', 1})) << where;
      EXPECT_GE(s.cycles, 3000 + 3 * 1000) << where;
    }
  }
}

}  // namespace
