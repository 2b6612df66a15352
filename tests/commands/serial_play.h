// Serial frames played into a pin of the simulated chip, and where a receiver sampled them:
// shared by the RSIN and SERIN tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "commands/program_sim.h"
#include "support/port_log.h"

// Frames played on a pin, with a gap after each.
struct Played {
  std::vector<Edge> edges;
  long end = 0;
};

// Frames of `data_bits` data bits, the low bits of each value.
inline void Play(Played& p, const std::vector<int>& values, double bit, bool inverted, long start, long gap,
                 int data_bits = 8) {
  const auto edges = Serial_edges(values, bit, inverted, start, gap, data_bits);
  p.edges.insert(p.edges.end(), edges.begin(), edges.end());
  p.end = start + static_cast<long>(values.size() * ((data_bits + 2) * bit + gap));
}

inline void Play(Played& p, const std::string& bytes, double bit, bool inverted, long start, long gap) {
  std::vector<int> values(bytes.begin(), bytes.end());
  for (int& v : values) v &= 255;
  Play(p, values, bit, inverted, start, gap);
}

// A run to DONE with the played frames on `pin` (idle level `idle`), at most `after` cycles
// past their end, that reads the variables `names` there.
inline SimRequest Played_run(const SimProgram& p, const Played& played, const std::string& pin, int idle,
                             long after, const std::vector<std::string>& names) {
  SimRequest r = p.Request_to("DONE", played.end + after);
  r.commands = Pin_stimulus("rx", pin, played.edges, idle);
  for (const auto& name : names) r.ram.push_back(static_cast<int>(p.assembled.Symbol(name)));
  return r;
}

// Runs the program to DONE with the played frames on PORTB.1 (idle level `idle`), at most
// `after` cycles past their end, with the pin's reads logged in `reads`: the variable E
// there (the program's count of misread bytes), or -1 after a failed run.
inline int Run_counting_errors(const SimProgram& p, const Played& played, int idle, long after,
                               const std::string& where, std::vector<PortRead>& reads) {
  std::vector<PortWrite> writes;
  const SimResult s =
      Simulate_logged(Played_run(p, played, "portb1", idle, after, {"_E"}), {"portb"}, writes, {"portb"}, reads);
  EXPECT_TRUE(s.ok) << where << ": " << s.error;
  EXPECT_TRUE(s.stopped_at_address) << where;
  EXPECT_EQ(s.ram.size(), 1u) << where;
  return s.ram.size() == 1 ? s.ram[0] : -1;
}

// The middle of a bit where every sample must fall, ends included.
constexpr double kMiddleFrom = 0.35 - 1e-9, kMiddleTo = 0.65 + 1e-9;

// Where each of a received byte's eight samples falls in its bit, as a share of the bit
// played at `bit` cycles from the start edge at `start`: the first read of the pin from the
// edge on is the wait that saw it, the next eight are the samples. Empty when fewer reads.
inline std::vector<double> Sample_positions(const std::vector<PortRead>& reads, long start, double bit) {
  std::vector<long> after;
  for (const PortRead& read : reads) {
    if (read.cycle >= start) after.push_back(read.cycle);
    if (after.size() == 9) break;
  }
  std::vector<double> positions;
  if (after.size() < 9) return positions;
  for (int k = 0; k < 8; ++k) positions.push_back(static_cast<double>(after[k + 1] - start) / bit - (1 + k));
  return positions;
}

// The eight samples of the byte whose start edge is at `start` each fall within the middle of
// their bits, for a start edge at any moment that the look of the wait which saw this one would
// have seen the same way: from the cycle after the read before that look (the look that missed
// it) to the look itself. `lowest` and `highest` gather the extremes seen.
inline void Expect_samples_in_the_middle(const std::vector<PortRead>& reads, long start, double bit,
                                         const std::string& which, double& lowest, double& highest) {
  const auto seen = std::find_if(reads.begin(), reads.end(), [&](const PortRead& r) { return r.cycle >= start; });
  ASSERT_TRUE(seen != reads.begin() && seen != reads.end()) << which;
  for (long edge : {std::prev(seen)->cycle + 1, seen->cycle}) {
    const std::vector<double> positions = Sample_positions(reads, edge, bit);
    ASSERT_EQ(positions.size(), 8u) << which;
    const auto [low, high] = std::minmax_element(positions.begin(), positions.end());
    EXPECT_GE(*low, kMiddleFrom) << which << ", start edge at " << edge;
    EXPECT_LE(*high, kMiddleTo) << which << ", start edge at " << edge;
    lowest = std::min(lowest, *low);
    highest = std::max(highest, *high);
  }
}
