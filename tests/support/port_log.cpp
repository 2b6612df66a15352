/*
 * Runs gpsim with register accesses logged, parses the log into writes and reads, and works out
 * from them what the pins did. Both Simulate_logged overloads put the log commands ahead of the
 * request's own, parse a temporary log and then delete it. Bit_levels and Pin_levels turn writes
 * into a list of level changes, which Decode_serial and Pulse_widths measure. Serial_edges and
 * Pin_stimulus go the other way, from bytes to gpsim commands that drive a pin. Replay_lcd takes
 * the writes directly, acting as the LCD controller and checking its timing.
 */
#include "support/port_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "support/paths.h"

// The cycle of the latest instruction line is carried to each write line after it, so one
// instruction can yield several writes with the same cycle. A write line ahead of the first
// instruction line gets cycle 0. The sample lines below give cycle 1000 (0x3E8), register portb,
// value 1.
std::vector<PortWrite> Parse_port_log(const std::string& text) {
  // An instruction line starts with its cycle: "0x00000000000003E8 p16f877a 0x0027 ...";
  // the writes it made follow: "  Wrote: 0x0001 to portb(0x0006) was 0x0000".
  static const std::regex kInstruction(R"(^0x([0-9A-Fa-f]+) )");
  static const std::regex kWrote(R"(Wrote: 0x([0-9A-Fa-f]+) to (\w+)\()");
  std::vector<PortWrite> writes;
  std::istringstream in(text);
  std::string line;
  long cycle = 0;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, kInstruction)) {
      cycle = std::stol(m[1].str(), nullptr, 16);
    } else if (std::regex_search(line, m, kWrote)) {
      std::string reg = m[2].str();
      // Bit_levels, Pin_levels and Replay_lcd compare register names exactly, so the case is
      // folded here.
      std::transform(reg.begin(), reg.end(), reg.begin(), [](unsigned char ch) { return std::tolower(ch); });
      writes.push_back({cycle, reg, std::stoi(m[1].str(), nullptr, 16)});
    }
  }
  return writes;
}

SimResult Simulate_logged(SimRequest request, const std::vector<std::string>& registers,
                          std::vector<PortWrite>& writes) {
  const std::string dir = Make_temp_dir("portlog");
  const std::string log_path = dir + "/writes.log";
  std::vector<std::string> commands = {"log on " + log_path};
  for (const auto& reg : registers) commands.push_back("log w " + reg);
  // The log commands go in front so that logging is already on when the request's own commands
  // run.
  request.commands.insert(request.commands.begin(), commands.begin(), commands.end());
  SimResult result = Simulate(request);
  writes.clear();
  // If the run left no log, writes stays empty instead of keeping what the caller passed in. The
  // log must be read before the directory is removed.
  if (std::filesystem::exists(log_path)) writes = Parse_port_log(Read_file(log_path));
  std::filesystem::remove_all(dir);
  return result;
}

// An instruction line opens a record, the access lines under it fill read and wrote, and the next
// instruction line or the end of the text closes it through finish. The decision has to wait for
// that close, because only then is it known whether access lines followed.
std::vector<PortRead> Parse_port_reads(const std::string& text, const std::vector<std::string>& registers) {
  // "0x0000000000000B97 p16f628a 0x0005 0x1886 btfsc\tportb,1", then on some models
  // "  Read: 0x0000 from gpio(0x0006)" or "  Wrote: ... to portb(0x0006) ...".
  static const std::regex kInstruction(R"(^0x([0-9A-Fa-f]+) \S+ 0x([0-9A-Fa-f]+) 0x[0-9A-Fa-f]+\s+(.*)$)");
  static const std::regex kAccess(R"(^\s+(Read|Wrote): 0x[0-9A-Fa-f]+ (?:from|to) (\w+)\()");
  static const std::regex kWord(R"(\w+)");
  std::vector<PortRead> reads;
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
  };
  auto logged = [&](const std::string& name) {
    return std::find(registers.begin(), registers.end(), name) != registers.end();
  };
  // The instruction being read: the logged register its text names, what it read and wrote.
  PortRead current;
  std::string named, read, wrote;
  bool open = false;
  auto finish = [&] {
    if (!open) return;
    // A read through INDF: gpsim logged the instruction for a logged register that FSR
    // pointed at, and names INDF; one that wrote a logged register is a write through it.
    if (read == "indf" && !wrote.empty()) read.clear();
    // A Read line decides first. Without one, the named register counts as read unless it is also
    // the one written: "btfsc portb,1" with no access line leaves wrote empty and gives a read of
    // portb, while "movwf portb" with its Wrote line has named equal to wrote and gives nothing.
    const std::string reg = !read.empty() ? read : named != wrote ? named : "";
    if (!reg.empty()) reads.push_back({current.cycle, current.address, reg});
    open = false;
  };
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, kInstruction)) {
      finish();
      current = {std::stol(m[1].str(), nullptr, 16), std::stol(m[2].str(), nullptr, 16), ""};
      named.clear();
      read.clear();
      wrote.clear();
      const std::string operands = lower(m[3].str());
      // Whole words are compared and the first logged one wins: "btfsc\tportb,1" splits into
      // btfsc, portb and 1.
      for (auto w = std::sregex_iterator(operands.begin(), operands.end(), kWord); w != std::sregex_iterator(); ++w) {
        if (logged(w->str())) {
          named = w->str();
          break;
        }
      }
      open = true;
    } else if (open && std::regex_search(line, m, kAccess)) {
      const std::string reg = lower(m[2].str());
      // The same log may hold registers logged just for their writes; they are dropped here. A
      // read of indf passes although it is not in the list, since finish needs it to judge an
      // indirect access.
      if (!logged(reg) && !(reg == "indf" && m[1].str() == "Read")) continue;
      (m[1].str() == "Read" ? read : wrote) = reg;
    }
  }
  // The last instruction has no later one to close it.
  finish();
  return reads;
}

SimResult Simulate_logged(SimRequest request, const std::vector<std::string>& registers,
                          std::vector<PortWrite>& writes, const std::vector<std::string>& read_registers,
                          std::vector<PortRead>& reads) {
  const std::string dir = Make_temp_dir("portlog");
  const std::string log_path = dir + "/access.log";
  std::vector<std::string> commands = {"log on " + log_path};
  for (const auto& reg : registers) commands.push_back("log w " + reg);
  for (const auto& reg : read_registers) commands.push_back("log r " + reg);
  request.commands.insert(request.commands.begin(), commands.begin(), commands.end());
  SimResult result = Simulate(request);
  writes.clear();
  reads.clear();
  if (std::filesystem::exists(log_path)) {
    // One log serves both parsers, so the cycles in writes and reads can be compared directly.
    const std::string text = Read_file(log_path);
    writes = Parse_port_log(text);
    reads = Parse_port_reads(text, read_registers);
  }
  std::filesystem::remove_all(dir);
  return result;
}

namespace {

// Appends a level change; nothing when the level is unchanged.
void Add_level(std::vector<Edge>& levels, long cycle, int level) {
  // The list must already hold its starting entry, as back() is read without a test for empty.
  if (levels.back().level == level) return;
  // Within one cycle the last level wins, and neighbouring entries are kept different. With
  // {0,0},{50,1}, a level 0 at cycle 50 turns the last entry into {50,0}, which repeats the one
  // before it and is removed, leaving {0,0}.
  if (levels.back().cycle == cycle) {
    levels.back().level = level;
    if (levels.size() > 1 && levels[levels.size() - 2].level == level) levels.pop_back();
    return;
  }
  levels.push_back({cycle, level});
}

}  // namespace

std::vector<Edge> Bit_levels(const std::vector<PortWrite>& writes, const std::string& reg, int bit, int initial) {
  std::vector<Edge> levels = {{0, initial}};
  for (const auto& w : writes) {
    if (w.reg == reg) Add_level(levels, w.cycle, (w.value >> bit) & 1);
  }
  return levels;
}

std::vector<Edge> Pin_levels(const std::vector<PortWrite>& writes, const std::string& port, const std::string& tris,
                             int bit, int latch_initial, int tris_initial, int floating) {
  // The initial values are those of the single bit, not whole register values, so they are not
  // shifted by `bit`.
  int latch = latch_initial & 1;
  int input = tris_initial & 1;
  std::vector<Edge> levels = {{0, input ? floating : latch}};
  for (const auto& w : writes) {
    if (w.reg == port) {
      // The latch is followed even while the pin is an input, so that the pin shows the latest
      // written value once tris makes it an output.
      latch = (w.value >> bit) & 1;
    } else if (w.reg == tris) {
      input = (w.value >> bit) & 1;
    } else {
      continue;
    }
    Add_level(levels, w.cycle, input ? floating : latch);
  }
  return levels;
}

namespace {

// The level at `cycle`.
int Level_at(const std::vector<Edge>& levels, double cycle) {
  // A time before the first entry gets that entry's level. The entries must be in cycle order,
  // since the scan stops at the first later one; an edge exactly at `cycle` already counts.
  int level = levels.front().level;
  for (const auto& e : levels) {
    if (e.cycle > cycle) break;
    level = e.level;
  }
  return level;
}

}  // namespace

// All sample times are counted from the frame's own start edge, so timing errors do not carry over
// to the next frame. With 104 cycles a bit, 8 data bits and a start edge at 1000, the data samples
// fall at 1156, 1260 and so on to 1884, and the stop bit is checked at 1988.
SerialFrames Decode_serial(const std::vector<Edge>& levels, double bit_cycles, bool inverted, int data_bits) {
  SerialFrames out;
  const int idle = inverted ? 0 : 1;
  const int active = 1 - idle;
  std::size_t i = 0;
  while (i < levels.size()) {
    // Entry 0 is the starting level, not an edge, so it cannot begin a frame even if it is active.
    if (levels[i].level != active || i == 0) {
      ++i;
      continue;
    }
    const long start = levels[i].cycle;
    const double stop = start + (data_bits + 1.5) * bit_cycles;   // the middle of the stop bit
    const double end = stop + 0.5 * bit_cycles;
    int byte = 0;
    for (int b = 0; b < data_bits; ++b) {
      const int level = Level_at(levels, start + (1.5 + b) * bit_cycles);
      // A 1 bit has the idle level in both polarities: high normally, low when inverted.
      if (level == idle) byte |= 1 << b;
    }
    // Only the first bad stop bit is reported. The byte is stored all the same, so the frame
    // number in the message is its index in bytes and starts.
    if (Level_at(levels, stop) != idle && out.error.empty()) {
      out.error = "bad stop bit in frame " + std::to_string(out.bytes.size()) + " at cycle " + std::to_string(start);
    }
    // Every edge inside the frame should sit on a bit boundary.
    std::size_t j = i + 1;
    for (; j < levels.size() && levels[j].cycle < stop; ++j) {
      const double offset = static_cast<double>(levels[j].cycle - start);
      const double bits = std::round(offset / bit_cycles);
      // An edge less than half a bit after the start rounds to 0 bits, which would be a division
      // by zero below.
      if (bits < 1) continue;
      // The distance is spread over the bits since the start edge. An edge at offset 318 with 104
      // cycles a bit is nearest to boundary 3, giving 106 cycles a bit and an error of 2/104,
      // about 0.019.
      out.worst_bit_error = std::max(out.worst_bit_error, std::fabs(offset / bits - bit_cycles) / bit_cycles);
    }
    out.bytes.push_back(byte);
    out.starts.push_back(start);
    // The next frame starts at the first edge into the active level after this stop bit.
    while (j < levels.size() && levels[j].cycle < end - 0.5 * bit_cycles) ++j;
    i = j;
  }
  return out;
}

std::string Bytes_text(const std::vector<int>& bytes) {
  std::string text;
  for (int b : bytes) {
    // Printable ASCII is kept and other values become their decimal number in angle brackets: 72,
    // 105, 13 gives "Hi<13>".
    if (b >= 32 && b < 127) {
      text += static_cast<char>(b);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "<%d>", b);
      text += code;
    }
  }
  return text;
}

std::vector<long> Pulse_widths(const std::vector<Edge>& levels, int level) {
  std::vector<long> widths;
  // The first entry has no edge into it and the last has no edge out, so neither has a width. For
  // {0,1},{100,0},{150,1} and level 0 the result is 50. Writing i + 1 < size() also keeps an empty
  // list from wrapping below zero.
  for (std::size_t i = 1; i + 1 < levels.size(); ++i) {
    if (levels[i].level == level) widths.push_back(levels[i + 1].cycle - levels[i].cycle);
  }
  return widths;
}

std::vector<std::string> Pin_stimulus(const std::string& name, const std::string& pin, const std::vector<Edge>& edges,
                                      int initial) {
  std::vector<std::string> commands = {"stimulus asynchronous_stimulus", "initial_state " + std::to_string(initial),
                                       "start_cycle 0"};
  std::string table = "{ ";
  for (std::size_t i = 0; i < edges.size(); ++i) {
    table += std::to_string(edges[i].cycle) + ", " + std::to_string(edges[i].level);
    table += i + 1 < edges.size() ? ",\n" : "";
  }
  // Without edges the table still gets one entry, which just repeats the initial level.
  if (edges.empty()) table += "1, " + std::to_string(initial);
  table += " }";
  commands.push_back(table);
  commands.push_back("name " + name);
  commands.push_back("end");
  commands.push_back("node " + name + "_node");
  commands.push_back("attach " + name + "_node " + pin + " " + name);
  return commands;
}

std::vector<Edge> Serial_edges(const std::vector<int>& bytes, double bit_cycles, bool inverted, long start_cycle,
                               long gap_cycles, int data_bits) {
  const int idle = inverted ? 0 : 1;
  std::vector<Edge> edges;
  // The time is kept as a fraction and rounded at each edge, so rounding does not add up. At
  // 208.33 cycles a bit the ninth boundary is 1875 cycles after the start, where nine rounded bits
  // would give 1872.
  double t = static_cast<double>(start_cycle);
  auto level_at = [&](int level) {
    const long cycle = std::lround(t);
    // Equal neighbouring bits make no edge. Byte 0xFF from cycle 1000 at 100 cycles a bit, not
    // inverted, gives just {1000,0} and {1100,1}.
    if (!edges.empty() && edges.back().level == level) return;
    if (edges.empty() && level == idle) return;
    edges.push_back({cycle, level});
  };
  for (int byte : bytes) {
    level_at(1 - idle);  // start bit
    t += bit_cycles;
    for (int b = 0; b < data_bits; ++b) {
      const int bit = (byte >> b) & 1;
      level_at(bit ? idle : 1 - idle);
      t += bit_cycles;
    }
    level_at(idle);  // stop bit
    t += bit_cycles + static_cast<double>(gap_cycles);
  }
  return edges;
}

namespace {

// The defaults are the state the replay starts from: a blank display, address 0, one line and the
// 8-bit interface. The memory has 128 cells because addresses are 7 bits wide.
struct LcdState {
  std::vector<char> ddram = std::vector<char>(128, ' ');
  int address = 0;
  bool two_line = false;
  bool four_bit = false;
  bool cgram = false;
};

void Execute(LcdState& s, const LcdByte& b, std::vector<std::string>& violations) {
  if (b.rs == 1) {
    if (s.cgram) {
      violations.push_back("character written to the character generator at cycle " + std::to_string(b.cycle));
      return;
    }
    s.ddram[static_cast<std::size_t>(s.address & 127)] = static_cast<char>(b.value);
    // The address counter: 2-line 0x00-0x27 then 0x40-0x67; 1-line 0x00-0x4F.
    if (s.two_line) {
      s.address = s.address == 0x27 ? 0x40 : s.address == 0x67 ? 0x00 : s.address + 1;
    } else {
      s.address = s.address == 0x4F ? 0 : s.address + 1;
    }
    return;
  }
  const int v = b.value;
  // Commands are told apart by their highest set bit, so each mask also tests that the bits above
  // it are 0. Values that match no branch, such as 0x0C, change nothing in this model.
  if (v == 1) {
    std::fill(s.ddram.begin(), s.ddram.end(), ' ');
    s.address = 0;
    s.cgram = false;
  } else if ((v & 0xFE) == 2) {
    s.address = 0;
    s.cgram = false;
  } else if ((v & 0xE0) == 0x20) {
    // For example, 0x28 selects 4-bit and two lines, while 0x38 selects 8-bit and two lines.
    s.four_bit = (v & 0x10) == 0;
    s.two_line = (v & 0x08) != 0;
  } else if ((v & 0xC0) == 0x40) {
    // Characters are refused from here on until a clear, a home or a display address command ends
    // this mode.
    s.cgram = true;
  } else if (v & 0x80) {
    s.address = v & 0x7F;
    s.cgram = false;
  } else if ((v & 0xFC) == 4 && v != 6) {
    violations.push_back("entry mode other than increment");
  }
}

}  // namespace

LcdReplay Replay_lcd(const std::vector<PortWrite>& writes, const LcdWiring& wiring, double cycles_per_us,
                     int columns, int rows) {
  LcdReplay out;
  std::map<std::string, int> latch;
  std::map<std::string, int> tris;
  auto bit_of = [&](const std::string& reg, int bit) { return (latch[reg] >> bit) & 1; };
  auto output = [&](const std::string& t, int mask) { return t.empty() || tris.count(t) == 0 ? true : (tris[t] & mask) == 0; };
  // Bits outside the mask, such as EN or RS on the same port, must not count as a data change.
  const int data_mask = wiring.eight_bit ? 255 : 15 << wiring.data_shift;
  LcdState state;
  long en_rise = -1;
  long data_change = -1, rs_change = -1;
  int pending_nibble = -1;
  long last_done = -1;
  double last_required_us = 15000;   // power-on
  int executed = 0;
  // At 5 cycles per microsecond a cycle is 200 ns, so EN must stay high for 3 cycles to reach 450
  // ns, and data must be steady for 1 cycle to reach 195 ns.
  auto ns = [&](long cycles) { return cycles * 1000.0 / cycles_per_us; };
  for (const PortWrite& w : writes) {
    // The old levels are taken before the write is applied, because one port write can change
    // data, RS and EN together.
    const int old_data = latch[wiring.data_port] & data_mask;
    const int old_rs = bit_of(wiring.rs_port, wiring.rs_bit);
    const int old_en = bit_of(wiring.en_port, wiring.en_bit);
    if (w.reg == wiring.data_tris || w.reg == wiring.rs_tris || w.reg == wiring.en_tris) tris[w.reg] = w.value;
    if (w.reg != wiring.data_port && w.reg != wiring.rs_port && w.reg != wiring.en_port) continue;
    latch[w.reg] = w.value;
    if ((latch[wiring.data_port] & data_mask) != old_data) data_change = w.cycle;
    if (bit_of(wiring.rs_port, wiring.rs_bit) != old_rs) {
      rs_change = w.cycle;
      if (old_en == 1 && bit_of(wiring.en_port, wiring.en_bit) == 1) {
        out.violations.push_back("RS changed while EN was high at cycle " + std::to_string(w.cycle));
      }
    }
    const int en = bit_of(wiring.en_port, wiring.en_bit);
    if (en == 1 && old_en == 0) {
      en_rise = w.cycle;
      // The wait the previous byte needs runs up to this rise.
      const double waited_us = (w.cycle - last_done) / cycles_per_us;
      // Only the first nibble's rise begins a new byte; the second nibble of a pair needs no wait.
      const bool new_byte = pending_nibble < 0;
      // Before the first byte there is no last_done, so the wait is counted from cycle 0.
      if (new_byte && (last_done < 0 ? w.cycle / cycles_per_us < last_required_us : waited_us < last_required_us)) {
        out.violations.push_back("only " + std::to_string(last_done < 0 ? w.cycle / cycles_per_us : waited_us) +
                                 " us before the write at cycle " + std::to_string(w.cycle) + ", " +
                                 std::to_string(last_required_us) + " needed");
      }
      // A limit below 100 leaves just the 37 us waits, so the long initial, clear and home waits
      // do not enter the minimum.
      if (last_done >= 0 && new_byte && last_required_us < 100) {
        out.shortest_wait_us = std::min(out.shortest_wait_us, waited_us);
      }
      if (rs_change >= 0 && rs_change == w.cycle) {
        out.violations.push_back("RS changed with EN's rise at cycle " + std::to_string(w.cycle));
      }
      continue;
    }
    if (!(en == 0 && old_en == 1)) continue;
    // EN fell: the controller reads the data lines.
    if (ns(w.cycle - en_rise) < 450) {
      out.violations.push_back("EN high only " + std::to_string(ns(w.cycle - en_rise)) + " ns at cycle " +
                               std::to_string(w.cycle));
    }
    // A write that changes the data and drops EN at once gives 0 ns and is reported here.
    if (ns(w.cycle - data_change) < 195) {
      out.violations.push_back("data changed " + std::to_string(ns(w.cycle - data_change)) +
                               " ns before EN fell at cycle " + std::to_string(w.cycle));
    }
    if (!output(wiring.data_tris, data_mask) || !output(wiring.rs_tris, 1 << wiring.rs_bit) ||
        !output(wiring.en_tris, 1 << wiring.en_bit)) {
      out.violations.push_back("an LCD pin is an input when EN falls at cycle " + std::to_string(w.cycle));
    }
    const int data = latch[wiring.data_port] & data_mask;
    const int rs = bit_of(wiring.rs_port, wiring.rs_bit);
    int value = 0;
    if (wiring.eight_bit) {
      value = data;
    } else {
      const int nibble = data >> wiring.data_shift;
      // Until the function set is seen, each EN pulse is a whole byte with only its high half
      // wired. Nibbles 3, 3, 3, 2 run as 0x30 three times and 0x20, which sets four_bit; the next
      // two, 2 and 8, then pair up as 0x28.
      if (!state.four_bit) {
        value = nibble << 4;
      } else if (pending_nibble < 0) {
        pending_nibble = nibble;
        continue;
      } else {
        value = (pending_nibble << 4) | nibble;
        pending_nibble = -1;
      }
    }
    const LcdByte b{w.cycle, rs, value};
    out.bytes.push_back(b);
    Execute(state, b, out.violations);
    if (rs == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", value);
      out.commands += (out.commands.empty() ? "" : " ") + std::string(hex);
    } else {
      out.text += static_cast<char>(value);
    }
    ++executed;
    last_done = w.cycle;
    // The first two bytes set their waits by position, whatever their value, so these tests must
    // come before the one for clear and home.
    if (executed == 1) {
      last_required_us = 4100;
    } else if (executed == 2) {
      last_required_us = 100;
    } else if (rs == 0 && (value == 1 || (value & 0xFE) == 2)) {
      last_required_us = 1520;
    } else {
      last_required_us = 37;
    }
  }
  // The screen: row r starts at 0x00, 0x40, then those plus the width.
  for (int r = 0; r < rows; ++r) {
    // With 20 columns the rows start at 0x00, 0x40, 0x14 and 0x54.
    int start = (r % 2 == 0) ? 0 : 0x40;
    if (r >= 2) start += columns;
    std::string line;
    for (int col = 0; col < columns; ++col) line += state.ddram[static_cast<std::size_t>((start + col) & 127)];
    out.screen.push_back(line);
  }
  return out;
}
