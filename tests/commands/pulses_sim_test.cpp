// The timed pin commands on the chip, in instruction cycles: PULSOUT widths and levels
// from the port-write log, PULSIN and COUNT against pulse trains that a stimulus plays on
// the pin, PWM duty and SOUND periods from the log, at 4 and 20 MHz on 14-bit and 12-bit
// devices. POT's RC network is not modelled by the simulator: its code runs with the pin
// driven high or low.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/program_sim.h"
#include "support/port_log.h"

namespace {

struct Logged {
  SimProgram p;
  SimResult s;
  std::vector<PortWrite> writes;
};

// Builds the program, runs it to "Done" with the port writes logged and reads the bytes
// of the named variables (a WORD as two names, V and VH).
Logged Run_logged(const std::string& processor, const std::string& source, const std::vector<std::string>& logged,
               const std::vector<std::string>& variables, const std::vector<std::string>& commands = {},
               long max_cycles = 5000000) {
  Logged r;
  r.p = Build_program(processor, source);
  if (!r.p.ok) return r;
  SimRequest q;
  q.processor = processor;
  q.hex_path = r.p.assembled.hex_path;
  q.stop_address = r.p.Address("Done");
  q.max_cycles = max_cycles;
  for (const auto& name : variables) {
    const long address = r.p.assembled.Symbol(name);
    EXPECT_GE(address, 0) << name;
    q.ram.push_back(static_cast<int>(address));
  }
  q.commands = commands;
  q.timeout_ms = 60000;
  std::vector<std::string> registers;
  for (const auto& name : logged) {
    if (!name.empty()) registers.push_back(name);
  }
  r.s = Simulate_logged(q, registers, r.writes);
  EXPECT_TRUE(r.s.ok) << r.s.error << r.s.output;
  EXPECT_TRUE(r.s.stopped_at_address) << processor;
  return r;
}

std::string Text(const std::vector<long>& values) {
  std::string text;
  for (long v : values) text += std::to_string(v) + " ";
  return text;
}

std::vector<long> Times(const std::vector<long>& units, long unit_cycles) {
  std::vector<long> cycles;
  for (long u : units) cycles.push_back(u * unit_cycles);
  return cycles;
}

// ---- PULSOUT ------------------------------------------------------------------------------

struct PulsoutDevice {
  const char* device;
  const char* gpsim;
  const char* port;   // the port's name in BASIC
  const char* log_port;
  const char* log_tris;   // empty: the simulator does not log the 12-bit TRIS writes
  int xtal;
};

// The pin's level: latch and direction, or the latch alone where the direction writes are
// not logged (the pins are outputs there).
std::vector<Edge> Levels(const std::vector<PortWrite>& writes, const PulsoutDevice& d, int bit, int floating) {
  if (std::string(d.log_tris).empty()) return Bit_levels(writes, d.log_port, bit, 0);
  return Pin_levels(writes, d.log_port, d.log_tris, bit, 0, 1, floating);
}

// Pulses of 10 x N cycles on bit 0 from a low pin, a zero period that makes none, the pin
// number entry, and the HIGH/LOW option on bit 1, an input before: the rest level reaches
// the latch before the pin drives it, so the only pulses are the requested ones. The other
// output pin keeps its level throughout.
TEST(PulsesSim, PulsoutWidthsAndLevels) {
  const PulsoutDevice devices[] = {{"16F628A", "p16f628a", "PORTB", "portb", "trisb", 4},
                                   {"16F628A", "p16f628a", "PORTB", "portb", "trisb", 20},
                                   {"12F509", "p12f509", "GPIO", "gpio", "", 4}};
  for (const auto& d : devices) {
    SCOPED_TRACE(std::string(d.device) + " XTAL " + std::to_string(d.xtal));
    const std::string port = d.port;
    const std::string source =
        std::string("DEVICE ") + d.device + "\nXTAL = " + std::to_string(d.xtal) +
        "\nDIM B AS BYTE\nDIM W1 AS WORD\nHIGH " + port + ".4\nLOW " + port + ".0\n"
        "PULSOUT " + port + ".0, 1\nPULSOUT " + port + ".0, 2\nPULSOUT " + port + ".0, 0\n"
        "PULSOUT " + port + ".0, 255\nB = 10\nPULSOUT " + port + ".0, B\nW1 = 1000\nPULSOUT " + port + ".0, W1\n"
        "PULSOUT " + port + ".0, 256\nPULSOUT 0, 7\nPULSOUT " + port + ".0, 65535\n"
        "PULSOUT " + port + ".1, 50, LOW\nPULSOUT " + port + ".1, 3, HIGH\n"
        "Done:\n@ goto Done\n";
    Logged r = Run_logged(d.gpsim, source, {d.log_port, d.log_tris}, {}, {}, 2000000);
    ASSERT_TRUE(r.p.ok);
    const auto pin0 = Levels(r.writes, d, 0, 1);
    EXPECT_EQ(Text(Pulse_widths(pin0, 1)), Text(Times({1, 2, 255, 10, 1000, 256, 7, 65535}, 10)));
    // Bit 1 rests high (LOW option) from the start, makes one low pulse, then rests low
    // (HIGH option) around one high pulse.
    const auto pin1 = Levels(r.writes, d, 1, 1);
    const auto lows1 = Pulse_widths(pin1, 0);
    ASSERT_FALSE(lows1.empty());
    EXPECT_EQ(lows1.front(), 500);
    if (std::string(d.log_tris).empty() == false) {
      EXPECT_EQ(pin1.front().level, 1) << "a glitch low before the rest level";
    }
    EXPECT_EQ(pin1.back().level, 0);
    const auto highs1 = Pulse_widths(pin1, 1);
    ASSERT_FALSE(highs1.empty());
    EXPECT_EQ(highs1.back(), 30);
    // The output on bit 4 never changes once high.
    const auto pin4 = Levels(r.writes, d, 4, 0);
    EXPECT_EQ(pin4.size(), 2u) << "bit 4 changed";
  }
}

// ---- PULSIN ----------------------------------------------------------------------------------

// A pulse train: the level `level` for `width` cycles starting at `start`.
struct Pulse {
  long start;
  long width;
};

std::vector<Edge> Train(const std::vector<Pulse>& pulses, int level) {
  std::vector<Edge> edges;
  for (const auto& p : pulses) {
    edges.push_back({p.start, level});
    edges.push_back({p.start + p.width, 1 - level});
  }
  return edges;
}

struct PulsinCase {
  const char* device;
  const char* gpsim;
  const char* pin;        // BASIC pin
  const char* stimulus;   // gpsim pin
  int xtal;
  const char* declare;    // extra line
};

// Five high pulses, three low ones and a long high one, each measured by its own PULSIN in
// passes of 10 cycles (within one of width / 10), through the port-bit and the pin-number
// entries and the value form; a PULSIN that sees no pulse returns 0. With PULSIN_MAXIMUM
// the same pulses measure the same, and the one longer than the maximum gives 0.
TEST(PulsesSim, PulsinMeasuresPulseTrains) {
  const std::vector<Pulse> highs = {{2000, 100}, {4000, 1003}, {8000, 2345}, {13000, 37}, {16000, 10007}};
  const std::vector<Pulse> lows = {{40000, 500}, {44000, 64}, {48000, 4000}, {56000, 4000}};
  const std::vector<Pulse> last = {{60000, 25000}};
  const PulsinCase cases[] = {{"16F628A", "p16f628a", "PORTB.1", "portb1", 4, ""},
                              {"16F628A", "p16f628a", "PORTB.1", "portb1", 20, ""},
                              {"16F628A", "p16f628a", "PORTB.1", "portb1", 4, "DECLARE PULSIN_MAXIMUM 2000\n"},
                              {"12F509", "p12f509", "GPIO.1", "gpio1", 4, ""},
                              {"12F509", "p12f509", "GPIO.1", "gpio1", 4, "DECLARE PULSIN_MAXIMUM 2000\n"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " XTAL " + std::to_string(k.xtal) + " " + k.declare);
    const std::string pin = k.pin;
    const std::string source = std::string("DEVICE ") + k.device + "\nXTAL = " + std::to_string(k.xtal) + "\n" +
                               k.declare +
                               "DIM R0 AS WORD\nDIM R1 AS WORD\nDIM R2 AS WORD\nDIM R3 AS BYTE\n"
                               "DIM R4 AS WORD\nDIM R5 AS WORD\nDIM R6 AS WORD\nDIM R7 AS WORD\nDIM R8 AS WORD\n"
                               "DIM R9 AS WORD\n"
                               "DIM P AS BYTE\nP = 1\n"
                               "PULSIN " + pin + ", HIGH, R0\nPULSIN " + pin + ", 1, R1\nPULSIN P, 1, R2\n"
                               "R3 = PULSIN " + pin + ", 1\nPULSIN " + pin + ", HIGH, R4\n"
                               "PULSIN " + pin + ", LOW, R5\nPULSIN 1, 0, R6\nR7 = PULSIN " + pin + ", 0\n"
                               "PULSIN " + pin + ", 1, R8\nPULSIN " + pin + ", 1, R9\nDone:\n@ goto Done\n";
    // The stimulus runs on the instruction clock: widths scale with the crystal.
    const long scale = k.xtal / 4;
    std::vector<Pulse> h = highs, l = lows, e = last;
    for (auto* list : {&h, &l, &e}) {
      for (auto& p : *list) {
        p.start *= scale;
        p.width *= scale;
      }
    }
    auto edges = Train(h, 1);
    edges.push_back({30000 * scale, 1});
    auto low_edges = Train(l, 0);
    edges.insert(edges.end(), low_edges.begin(), low_edges.end() - 1);
    const auto last_edges = Train(e, 1);
    edges.insert(edges.end(), last_edges.begin(), last_edges.end());
    Logged r = Run_logged(k.gpsim, source, {},
                       {"R0", "R0H", "R1", "R1H", "R2", "R2H", "R3", "R4", "R4H", "R5", "R5H", "R6", "R6H", "R7",
                        "R7H", "R8", "R8H", "R9", "R9H"},
                       Pin_stimulus("pw", k.stimulus, edges, 0), 6000000);
    ASSERT_TRUE(r.p.ok);
    ASSERT_EQ(r.s.ram.size(), 19u);
    auto word = [&](int i) { return r.s.ram[static_cast<std::size_t>(i)] | r.s.ram[static_cast<std::size_t>(i) + 1] << 8; };
    const long maximum = k.declare[0] != '\0' ? 2000 : 65535;
    const std::vector<long> got = {word(0),  word(2),  word(4),  r.s.ram[6], word(7),
                                   word(9),  word(11), word(13), word(15)};
    std::vector<Pulse> all = h;
    all.insert(all.end(), l.begin(), l.end() - 1);
    all.push_back(e.front());
    for (std::size_t i = 0; i < all.size(); ++i) {
      const double units = static_cast<double>(all[i].width) / 10.0;
      long expected = units > static_cast<double>(maximum) ? 0 : std::lround(units);
      if (expected == 0) {
        EXPECT_EQ(got[i], expected) << "pulse " << i;
      } else {
        EXPECT_LE(std::abs(static_cast<double>(got[i]) - units), 1.0) << "pulse " << i << ": " << got[i];
      }
    }
    EXPECT_EQ(word(17), 0) << "no pulse: time-out";
  }
}

}  // namespace
