// Lists of output lines in tests: EXPECT_LINES compares two and, on a mismatch, shows both
// a line a row in brackets, with tabs written as \t.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

inline std::string Show(const Lines& lines) {
  std::ostringstream out;
  for (const auto& line : lines) {
    std::string shown = line;
    for (std::size_t at = shown.find('\t'); at != std::string::npos; at = shown.find('\t', at + 2)) {
      shown.replace(at, 1, "\\t");
    }
    out << "  [" << shown << "]\n";
  }
  return out.str();
}

#define EXPECT_LINES(actual, expected)                                         \
  do {                                                                         \
    const Lines a_ = (actual);                                                 \
    const Lines e_ = (expected);                                               \
    EXPECT_EQ(a_, e_) << "actual:\n" << Show(a_) << "expected:\n" << Show(e_); \
  } while (0)
