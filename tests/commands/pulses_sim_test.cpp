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
                                   {"16F877A", "p16f877a", "PORTB", "portb", "trisb", 20},   // paged calls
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

namespace {

// ---- Segments between marker writes ----------------------------------------------------------

// The cycles at which the marker bit's latch changes.
std::vector<long> Marker_times(const std::vector<PortWrite>& writes, const std::string& port, int bit) {
  std::vector<long> times;
  const auto levels = Bit_levels(writes, port, bit, 0);
  for (std::size_t i = 1; i < levels.size(); ++i) times.push_back(levels[i].cycle);
  return times;
}

// The edges of `levels` inside [from, to).
std::vector<long> Edges_between(const std::vector<Edge>& levels, long from, long to) {
  std::vector<long> edges;
  for (std::size_t i = 1; i < levels.size(); ++i) {
    if (levels[i].cycle >= from && levels[i].cycle < to) edges.push_back(levels[i].cycle);
  }
  return edges;
}

// The cycles in [from, to) at which `levels` is 1.
long High_time(const std::vector<Edge>& levels, long from, long to) {
  long total = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const long start = std::max(levels[i].cycle, from);
    const long end = std::min(i + 1 < levels.size() ? levels[i + 1].cycle : to, to);
    if (levels[i].level == 1 && end > start) total += end - start;
  }
  return total;
}

struct Chip {
  const char* device;
  const char* gpsim;
  const char* port;       // BASIC port
  const char* log_port;
  int xtal;
  int marker;             // the marker pin's bit
};

const Chip kChips[] = {{"16F628A", "p16f628a", "PORTB", "portb", 4, 7},
                       {"16F628A", "p16f628a", "PORTB", "portb", 20, 7},
                       {"12F509", "p12f509", "GPIO", "gpio", 4, 1},
                       {"16F505", "p16f505", "PORTB", "portb", 20, 1}};   // 12-bit with an HS mode
// SOUND also at the other even crystals: its pass is padded to 50 microseconds at each.
const Chip kSoundChips[] = {{"16F628A", "p16f628a", "PORTB", "portb", 6, 7},
                            {"16F628A", "p16f628a", "PORTB", "portb", 8, 7},
                            {"16F628A", "p16f628a", "PORTB", "portb", 12, 7},
                            {"16F505", "p16f505", "PORTB", "portb", 16, 1}};

// The statements, each between two changes of the marker pin (HIGH, then LOW, HIGH ...).
std::string Marked(const Chip& chip, const std::string& head, const std::vector<std::string>& statements) {
  const std::string marker = std::string(chip.port) + "." + std::to_string(chip.marker);
  std::string s = std::string("DEVICE ") + chip.device + "\nXTAL = " + std::to_string(chip.xtal) + "\n" + head +
                  "HIGH " + marker + "\n";
  bool high = false;
  for (const auto& statement : statements) {
    s += statement + "\n" + (high ? "HIGH " : "LOW ") + marker + "\n";
    high = !high;
  }
  return s + "Done:\n@ goto Done\n";
}

// ---- COUNT ---------------------------------------------------------------------------------

// Rising edges every 100 cycles (x XTAL / 4) counted over 10, 0, 128 and 3 milliseconds: the
// counts within one of the edges in the window, and each window exactly period x 1000 cycles
// (x XTAL / 4) long plus the statement's fixed cycles (period 0 counts nothing at once;
// 128 ms is 6400 passes at 4 MHz, whose low byte is 0).
TEST(PulsesSim, CountCountsRisingEdgesForThePeriod) {
  for (const auto& chip : kChips) {
    SCOPED_TRACE(std::string(chip.device) + " XTAL " + std::to_string(chip.xtal));
    const std::string pin = std::string(chip.port) + (chip.marker == 7 ? ".5" : ".0");
    const std::string number = chip.marker == 7 ? "5" : "0";
    const std::string source = Marked(chip, "DIM N0 AS WORD\nDIM N1 AS WORD\nDIM N2 AS WORD\nDIM N3 AS BYTE\n",
                                      {"COUNT " + pin + ", 10, N0", "COUNT " + pin + ", 0, N1",
                                       "COUNT " + pin + ", 128, N2", "N3 = COUNT " + number + ", 3"});
    const long scale = chip.xtal / 4;
    const long period = 100 * scale;
    std::vector<Edge> edges;
    for (long t = 50; t < 160000 * scale; t += period) {
      edges.push_back({t, 1});
      edges.push_back({t + period / 2, 0});
    }
    const std::string stimulus_pin = std::string(chip.log_port) + (chip.marker == 7 ? "5" : "0");
    Logged r = Run_logged(chip.gpsim, source, {chip.log_port}, {"N0", "N0H", "N1", "N1H", "N2", "N2H", "N3"},
                          Pin_stimulus("cn", stimulus_pin, edges, 0), 200000 * scale);
    ASSERT_TRUE(r.p.ok);
    ASSERT_EQ(r.s.ram.size(), 7u);
    const auto marks = Marker_times(r.writes, chip.log_port, chip.marker);
    ASSERT_EQ(marks.size(), 5u);
    const long ms = 1000 * scale;
    const long periods[] = {10, 0, 128, 3};
    const long counts[] = {r.s.ram[0] | r.s.ram[1] << 8, r.s.ram[2] | r.s.ram[3] << 8, r.s.ram[4] | r.s.ram[5] << 8,
                           r.s.ram[6]};
    for (int i = 0; i < 4; ++i) {
      const long took = marks[static_cast<std::size_t>(i) + 1] - marks[static_cast<std::size_t>(i)];
      const long window = periods[i] * ms;
      EXPECT_GE(took, window) << "COUNT " << periods[i];
      EXPECT_LE(took, window + 400) << "COUNT " << periods[i];
      EXPECT_LE(std::abs(counts[i] - window / period), 1) << "COUNT " << periods[i] << ": " << counts[i];
    }
    EXPECT_EQ(counts[1], 0);
  }
}

// ---- SOUND ---------------------------------------------------------------------------------

// Tones toggle the pin every 128 - note passes of 50 microseconds (12.5 x XTAL cycles)
// exactly (the worst error is 0); a note lasts duration x 240 passes; a rest keeps the pin still; noise toggles
// only at whole multiples of its half period; a duration of 0 plays nothing.
TEST(PulsesSim, SoundPeriodsAndDurations) {
  std::vector<Chip> chips(std::begin(kChips), std::end(kChips));
  chips.insert(chips.end(), std::begin(kSoundChips), std::end(kSoundChips));
  for (const auto& chip : chips) {
    SCOPED_TRACE(std::string(chip.device) + " XTAL " + std::to_string(chip.xtal));
    const std::string pin = std::string(chip.port) + ".0";
    struct Note {
      int note, duration;
    };
    // Note 10 takes its pin as a number, note 90 as a number in a variable.
    const Note notes[] = {{100, 2}, {120, 1}, {0, 1}, {127, 1}, {1, 2}, {200, 3}, {10, 10}, {90, 2}, {100, 0}};
    std::vector<std::string> statements;
    for (const auto& n : notes) {
      if (n.note == 10) {
        statements.push_back("B = 10\nSOUND 0, [B, B]");
      } else if (n.note == 90) {
        statements.push_back("P = 0\nSOUND P, [90, 2]");
      } else {
        statements.push_back("SOUND " + pin + ", [" + std::to_string(n.note) + ", " + std::to_string(n.duration) + "]");
      }
    }
    Logged r = Run_logged(chip.gpsim, Marked(chip, "DIM B AS BYTE\nDIM P AS BYTE\n", statements), {chip.log_port}, {}, {}, 3000000);
    ASSERT_TRUE(r.p.ok);
    const auto marks = Marker_times(r.writes, chip.log_port, chip.marker);
    ASSERT_EQ(marks.size(), std::size(notes) + 1);
    const auto pin_levels = Bit_levels(r.writes, chip.log_port, 0, 0);
    const long pass = 25 * chip.xtal / 2;
    double worst = 0;
    for (std::size_t i = 0; i < std::size(notes); ++i) {
      const Note& n = notes[i];
      SCOPED_TRACE("note " + std::to_string(n.note) + ", " + std::to_string(n.duration));
      const long took = marks[i + 1] - marks[i];
      const long length = 240L * n.duration * pass;
      // The last pass ends at its duration test.
      EXPECT_GE(took, length - pass);
      EXPECT_LE(took, length + 120);
      const auto edges = Edges_between(pin_levels, marks[i], marks[i + 1]);
      if (n.note == 0 || n.duration == 0) {
        EXPECT_TRUE(edges.empty());
        continue;
      }
      const long half = (128 - (n.note & 127)) * pass;
      ASSERT_GE(edges.size(), 2u);
      for (std::size_t e = 1; e < edges.size(); ++e) {
        const long gap = edges[e] - edges[e - 1];
        if (n.note >= 128) {
          EXPECT_EQ(gap % half, 0) << gap;
        } else {
          worst = std::max(worst, std::abs(static_cast<double>(gap - half)) / static_cast<double>(half));
          EXPECT_EQ(gap, half);
        }
      }
      if (n.note < 128) {
        EXPECT_LE(std::abs(static_cast<long>(edges.size()) - 240L * n.duration / (128 - n.note)), 1);
      }
    }
    EXPECT_EQ(worst, 0.0);
  }
}

// ---- PWM -----------------------------------------------------------------------------------

// Each pass of 18 cycles writes the pin once; over the burst of cycles x 256 passes the pin
// is high for exactly duty x cycles passes. Zero cycles write nothing; the pin is an input
// at the end, and another output pin of the port keeps its level.
TEST(PulsesSim, PwmDuty) {
  for (const auto& chip : kChips) {
    SCOPED_TRACE(std::string(chip.device) + " XTAL " + std::to_string(chip.xtal));
    const std::string pin = std::string(chip.port) + ".0";
    struct Burst {
      int duty, cycles;
    };
    const Burst bursts[] = {{127, 4}, {0, 2}, {255, 2}, {64, 1}, {10, 0}};
    std::vector<std::string> statements;
    for (const auto& b : bursts) {
      statements.push_back(b.duty == 64 ? "B = 64\nPWM 0, B, 1"
                                        : "PWM " + pin + ", " + std::to_string(b.duty) + ", " + std::to_string(b.cycles));
    }
    std::vector<std::string> logged = {chip.log_port};
    if (chip.marker == 7) logged.push_back("trisb");
    const std::string other = std::string(chip.port) + ".4";
    Logged r = Run_logged(chip.gpsim, Marked(chip, "DIM B AS BYTE\nHIGH " + other + "\n", statements), logged, {}, {},
                          3000000);
    ASSERT_TRUE(r.p.ok);
    const auto marks = Marker_times(r.writes, chip.log_port, chip.marker);
    ASSERT_EQ(marks.size(), std::size(bursts) + 1);
    const auto latch = Bit_levels(r.writes, chip.log_port, 0, 0);
    for (std::size_t i = 0; i < std::size(bursts); ++i) {
      const Burst& b = bursts[i];
      SCOPED_TRACE("duty " + std::to_string(b.duty) + ", cycles " + std::to_string(b.cycles));
      std::vector<long> pass_writes;
      for (const auto& w : r.writes) {
        if (w.reg == chip.log_port && w.cycle > marks[i] && w.cycle < marks[i + 1]) pass_writes.push_back(w.cycle);
      }
      ASSERT_EQ(pass_writes.size(), 256u * static_cast<std::size_t>(b.cycles));
      if (b.cycles == 0) continue;
      for (std::size_t p = 1; p < pass_writes.size(); ++p) ASSERT_EQ(pass_writes[p] - pass_writes[p - 1], 18);
      const long start = pass_writes.front();
      EXPECT_EQ(High_time(latch, start, start + 256L * b.cycles * 18), 18L * b.duty * b.cycles);
    }
    EXPECT_EQ(Bit_levels(r.writes, chip.log_port, 4, 0).size(), 2u) << "another output pin changed";
    if (chip.marker == 7) {
      const auto tris = Bit_levels(r.writes, "trisb", 0, 1);
      EXPECT_EQ(tris.back().level, 1) << "the pin is an input again";
    }
  }
}

// ---- POT -----------------------------------------------------------------------------------

// The simulator has no RC network: the pin is driven. Driven low, the first read ends the
// count (0); driven high, the sum of the scale overflows (255). On the 14-bit core each
// pass makes the pin an output for exactly 2 microseconds (XTAL / 2 cycles).
TEST(PulsesSim, PotWithTheDrivenPin) {
  struct Case {
    const char* device;
    const char* gpsim;
    const char* pin;
    const char* stimulus;
    int xtal;
    const char* tris;   // logged direction register, or empty
  };
  const Case cases[] = {{"16F628A", "p16f628a", "PORTB.0", "portb0", 4, "trisb"},
                        {"16F628A", "p16f628a", "PORTB.0", "portb0", 20, "trisb"},
                        {"12F509", "p12f509", "GPIO.0", "gpio0", 4, ""}};
  for (const auto& k : cases) {
    for (int level : {0, 1}) {
      SCOPED_TRACE(std::string(k.device) + " XTAL " + std::to_string(k.xtal) + " driven " + std::to_string(level));
      const std::string source = std::string("DEVICE ") + k.device + "\nXTAL = " + std::to_string(k.xtal) +
                                 "\nDIM B AS BYTE\nDIM VAL AS WORD\nDIM S AS BYTE\nS = 100\nPOT " + k.pin +
                                 ", 255, B\nVAL = POT 0, S\nDone:\n@ goto Done\n";
      Logged r = Run_logged(k.gpsim, source, {k.tris}, {"_B", "VAL", "VALH"},
                            Pin_stimulus("pt", k.stimulus, {{10, level}}, level), 2000000);
      ASSERT_TRUE(r.p.ok);
      ASSERT_EQ(r.s.ram.size(), 3u);
      EXPECT_EQ(r.s.ram[0], level ? 255 : 0);
      EXPECT_EQ(r.s.ram[1] | r.s.ram[2] << 8, level ? 255 : 0);
      if (std::string(k.tris).empty()) continue;
      const auto direction = Bit_levels(r.writes, k.tris, 0, 1);
      const auto outputs = Pulse_widths(direction, 0);
      // Driven high: 257 and 656 passes (scales 255 and 100) after the charging output.
      if (level == 1) {
        EXPECT_GE(outputs.size(), 257u + 656u);
      }
      for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] < 1000) {
          EXPECT_EQ(outputs[i], k.xtal / 2) << "pass " << i;
        }
      }
    }
  }
}

}  // namespace
