// gpsim's cycle-stamped register-write log, turned into pin levels, serial bytes and
// pulse widths. Every I/O test reads what the chip did on its pins through this file.
#pragma once
#include <string>
#include <vector>

#include "support/gpsim.h"

// One logged write: the cycle of the instruction, the register's gpsim name (lower case)
// and the value written.
struct PortWrite {
  long cycle = 0;
  std::string reg;
  int value = 0;
};

// A pin's level from `cycle` on.
struct Edge {
  long cycle = 0;
  int level = 0;
};

// Parses a log written by "log on FILE" plus "log w REG" commands.
std::vector<PortWrite> Parse_port_log(const std::string& text);

// Runs the request with every write to `registers` logged ("portb", "trisb", "gpio" ...);
// the writes are left in `writes`, in cycle order.
SimResult Simulate_logged(SimRequest request, const std::vector<std::string>& registers,
                          std::vector<PortWrite>& writes);

// One logged read: the cycle and program address of the instruction that read the register,
// and the register's gpsim name (lower case).
struct PortRead {
  long cycle = 0;
  long address = 0;
  std::string reg;
};

// The reads in a log written with "log r REG" for each of `registers` (lower case). gpsim
// writes the line of each instruction that read one of them, some models with "Read:" lines
// after it; an instruction that names the register and wrote it, with no "Read:" line, is a
// write alone. A read through INDF (FSR on a logged register) is named "indf", unless the
// instruction wrote a logged register.
std::vector<PortRead> Parse_port_reads(const std::string& text, const std::vector<std::string>& registers);

// Simulate_logged with the reads of `read_registers` logged too, left in `reads`.
SimResult Simulate_logged(SimRequest request, const std::vector<std::string>& registers,
                          std::vector<PortWrite>& writes, const std::vector<std::string>& read_registers,
                          std::vector<PortRead>& reads);

// The level of bit `bit` of `reg` over time: the first entry is `initial` at cycle 0,
// then one entry per change.
std::vector<Edge> Bit_levels(const std::vector<PortWrite>& writes, const std::string& reg, int bit,
                             int initial = 0);

// The level seen on a pin whose output latch is `port` and direction register `tris`:
// the latch bit while the pin is an output (tris bit 0), `floating` while it is an input
// (1 with a pull-up, as on an open-collector line). Latch and tris start at the given values.
std::vector<Edge> Pin_levels(const std::vector<PortWrite>& writes, const std::string& port,
                             const std::string& tris, int bit, int latch_initial = 0, int tris_initial = 1,
                             int floating = 1);

// Decodes asynchronous frames of a start bit, `data_bits` data bits (LSB first; a parity bit
// is the last of them) and a stop bit from a pin's levels. `bit_cycles` is the nominal bit
// time in instruction cycles (crystal/4/baud); `inverted` means idle low with data inverted.
// Bits are sampled mid-bit from each start edge; a bad stop bit is an error.
struct SerialFrames {
  std::vector<int> bytes;
  std::string error;            // empty when every frame was good
  double worst_bit_error = 0;   // worst relative distance of an edge from its nominal bit boundary
  std::vector<long> starts;     // the cycle of each frame's start edge
};
SerialFrames Decode_serial(const std::vector<Edge>& levels, double bit_cycles, bool inverted, int data_bits = 8);

// The bytes as text, for readable comparisons.
std::string Bytes_text(const std::vector<int>& bytes);

// The widths in cycles of the pulses at `level` (from the edge into `level` to the edge out).
std::vector<long> Pulse_widths(const std::vector<Edge>& levels, int level);

// Builds gpsim commands that drive a pin with a level sequence: a stimulus that plays
// `edges` (cycle, level) on `pin` (e.g. "portb0"). `name` must be unique in the script.
std::vector<std::string> Pin_stimulus(const std::string& name, const std::string& pin,
                                      const std::vector<Edge>& edges, int initial);

// The edges of frames of `data_bits` data bits and one stop bit for `bytes` (the low
// `data_bits` bits of each) sent from `start_cycle` with `gap_cycles` between frames, for
// feeding a serial input with Pin_stimulus.
std::vector<Edge> Serial_edges(const std::vector<int>& bytes, double bit_cycles, bool inverted,
                               long start_cycle, long gap_cycles, int data_bits = 8);

// ---- Character LCD (HD44780) ---------------------------------------------------------------
// The LCD's wiring on the logged registers: data on `data_port` (8 bits, or 4 bits from
// `data_shift`), RS and EN on port bits. `tris_*` ("" on 12-bit cores, whose Tris is not
// logged) are checked: every pin must be an output when EN falls.
struct LcdWiring {
  std::string data_port = "portb", data_tris = "trisb";
  int data_shift = 4;            // 4-bit: the data bits start here (0 or 4)
  bool eight_bit = false;
  std::string rs_port = "portb", rs_tris = "trisb";
  int rs_bit = 3;
  std::string en_port = "portb", en_tris = "trisb";
  int en_bit = 2;
};

// One byte the controller executed: RS (0 command, 1 character), the value, and the cycle
// of the EN fall that completed it. In 4-bit wiring an 8-bit write (before the controller
// was switched to 4 bits) has its low nibble 0.
struct LcdByte {
  long cycle = 0;
  int rs = 0;
  int value = 0;
};

// The controller replayed: 8-bit at power-on, nibbles paired after a 4-bit function set,
// data and RS read at EN's falling edge. Each wait is checked against the controller's
// minimum times: 15 ms from power-on to the first write, 4.1 ms and 100 us after the
// first two writes, 1.52 ms after clear and home, 37 us after any other byte (measured to
// the next EN rise); EN high at least 450 ns, data steady 195 ns before EN falls, RS
// steady while EN is high. `violations` lists every breach, `screen` the display RAM as
// `rows` lines of `columns` characters (4-line layout: lines 3 and 4 continue lines 1
// and 2), `commands` every command byte in order as two hex digits each, space separated.
struct LcdReplay {
  std::vector<LcdByte> bytes;
  std::vector<std::string> violations;
  std::vector<std::string> screen;
  std::string commands;
  std::string text;              // the characters written, in order
  double shortest_wait_us = 1e9; // the smallest wait after a byte (37 us rule)
};
LcdReplay Replay_lcd(const std::vector<PortWrite>& writes, const LcdWiring& wiring, double cycles_per_us,
                     int columns, int rows);
