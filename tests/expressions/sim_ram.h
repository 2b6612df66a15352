// The devices and RAM layouts of the expression tests that run on gpsim: which RAM of each
// bank a test program may place its own variables in, and an allocator over it.
#pragma once
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct Device {
  std::string name;                                  // DEVICE and gpasm
  std::string gpsim;                                 // gpsim processor
  std::vector<std::pair<int, int>> banks;            // RAM the program places its variables in
  std::size_t max_cases;                             // per program, to stay inside one code page
};

// Bank 0's first bytes are left to the compiler's own variables.
const Device k16F877A{"16F877A", "p16f877a", {{0x40, 0x6F}, {0xA0, 0xEF}, {0x110, 0x16F}, {0x190, 0x1EF}}, 150};
const Device k16F628A{"16F628A", "p16f628a", {{0x40, 0x6F}, {0xA0, 0xEF}, {0x120, 0x14F}}, 120};
const Device k16F505{"16F505", "p16f505", {{0x12, 0x1F}, {0x30, 0x3F}, {0x50, 0x5F}, {0x70, 0x7F}}, 40};
const Device k12F509{"12F509", "p12f509", {{0x12, 0x1F}, {0x30, 0x3F}}, 40};

// Hands out RAM addresses bank by bank.
class Ram {
 public:
  explicit Ram(const Device& d) : banks_(d.banks) {
    for (const auto& b : banks_) next_.push_back(b.first);
  }
  int Banks() const { return static_cast<int>(banks_.size()); }
  // `size` bytes in `bank`, or -1 when it is full.
  int Take(int bank, int size) {
    auto i = static_cast<std::size_t>(bank);
    if (next_[i] + size - 1 > banks_[i].second) return -1;
    int address = next_[i];
    next_[i] += size;
    return address;
  }
  // `size` bytes in the next bank that has room, going round the banks.
  int Take_round(int size) {
    for (int tries = 0; tries < Banks(); ++tries) {
      int bank = round_;
      round_ = (round_ + 1) % Banks();
      int address = Take(bank, size);
      if (address >= 0) return address;
    }
    return -1;
  }

 private:
  std::vector<std::pair<int, int>> banks_;
  std::vector<int> next_;
  int round_ = 0;
};

inline std::string Hex(int address) {
  std::ostringstream s;
  s << "$" << std::hex << std::uppercase << address;
  return s.str();
}

