// Every routine block that a device's library file can hold assembles on that device: for
// each 12-bit and 14-bit device of dx_inc and a few sets of settings, the blocks that the
// writer writes alone without a report are written together (in groups that fit the
// library's room) and the file is assembled. An assembler error in a library line is a
// fault of the writer or of the device file, since the writer accepted the request.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <tuple>

#include "core/declarations.h"
#include "library/library_bench.h"
#include "library/writer.h"

namespace {

// The devices of dx_inc whose core has a library file.
std::vector<std::string> Library_devices() {
  std::vector<std::string> devices;
  for (const auto& entry : std::filesystem::directory_iterator(Source_dir() + "/dx_inc")) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= 5 || name[0] != 'P' || !name.ends_with(".INF")) continue;
    const std::string text = Read_file(entry.path().string());
    if (text.find("CORE = 12") != std::string::npos || text.find("CORE = 14") != std::string::npos) {
      devices.push_back(name.substr(1, name.size() - 5));
    }
  }
  std::sort(devices.begin(), devices.end());
  return devices;
}

// Settings that change the text of the blocks, applied over the defaults of the core.
struct SettingsVariant {
  const char* name;
  void (*apply)(Compiler&);
};

const SettingsVariant kVariants[] = {
    {"Defaults", [](Compiler&) {}},
    {"Xtal20Watchdog",
     [](Compiler& c) {
       c.xtal_mhz = 20;
       c.directives.watchdog_enabled = 1;
       Settings& s = c.settings;
       s.internal_bus = 1;   // as DECLARE INTERNAL_BUS ON sets it
       s.sda_port = s.scl_port = "PORTB";
       s.sda_pin = 6;
       s.scl_pin = 7;
       s.lcd_lines = 4;
       s.pulsin_maximum = 1000;
       s.rsout_pace = 300;
       s.rsout_mode = s.rsin_mode = 0;
       s.serial_data = 7;
       // An 8-bit LCD on the low port, RS and EN on the other port.
       if (c.device.porthi_name != c.device.portlo_name) {
         s.lcd_interface = 8;
         s.lcd_dtport = c.device.portlo_name;
         s.lcd_dtpin = 0;
         s.lcd_rsport = s.lcd_enport = c.device.porthi_name;
         s.lcd_rspin = 0;
         s.lcd_enpin = 1;
       }
     }},
    {"Xtal10HeldClock",
     [](Compiler& c) {
       c.xtal_mhz = 10;
       Settings& s = c.settings;
       s.bus_scl = 1;
       s.slow_bus = 1;
       s.sda_port = s.scl_port = c.device.portlo_name;
       s.lcd_lines = 1;
       s.lcd_dtpin = 0;
       s.lcd_rspin = 4;
       s.lcd_enpin = 5;
       s.serial_baud = 2400;
       s.serial_data = 9;   // nine data bits, where SERIN and SEROUT serve them
     }},
};

void Apply_settings(LibraryBench& b, const SettingsVariant& variant) {
  b.c.settings = Default_settings(b.c.device.core_type);
  variant.apply(b.c);
}

// The words that a library may take on the device: the driver's limit of the core, and at
// most half the program memory, which leaves room for the program itself.
std::int32_t Library_room(const Compiler& c) {
  const std::int32_t limit = c.device.core_type == 12 ? 256 : 2048;
  return std::min<std::int32_t>(limit, static_cast<std::int32_t>(c.device.program_memory_words / 2));
}

// "Error[181]   /x/prog.KWX 646 : Unknown opcode" with the text of line 646 of the library.
std::string With_library_line(const std::string& error, const Lines& library) {
  std::istringstream in(error);
  std::string code, path;
  std::size_t line = 0;
  in >> code >> path >> line;
  if (!path.ends_with(".KWX") || line == 0 || line > library.size()) return error;
  return error + "  [" + library[line - 1] + "]";
}

struct HeldBlock {
  const LibraryBlock* block;
  std::int32_t words;   // the library's words with this block alone
};

class EveryBlock : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(EveryBlock, AssemblesOnTheDevice) {
  const std::string device = std::get<0>(GetParam());
  const SettingsVariant& variant = kVariants[std::get<1>(GetParam())];
  bool core12 = false;
  std::int32_t room = 0;
  {
    LibraryBench probe(device);
    core12 = probe.core12();
    room = Library_room(probe.c);
  }
  // The blocks the device can hold: written alone without a report, within the room.
  std::vector<HeldBlock> held;
  for (const LibraryBlock& block : Library_blocks(core12)) {
    if (block.write == nullptr) continue;
    LibraryBench b(device);
    Apply_settings(b, variant);
    b.r().*(block.flag) = 1;
    const std::int32_t words = b.Write();
    if (b.c.driver.error_count == 0 && words <= room) held.push_back({&block, words});
  }
  ASSERT_FALSE(held.empty()) << device;
  // Groups in the file's order whose words, counted block by block, stay within the room.
  std::vector<std::vector<const LibraryBlock*>> groups(1);
  std::int32_t group_words = 0;
  for (const HeldBlock& h : held) {
    if (!groups.back().empty() && group_words + h.words > room) {
      groups.emplace_back();
      group_words = 0;
    }
    groups.back().push_back(h.block);
    group_words += h.words;
  }
  for (const auto& group : groups) {
    LibraryBench b(device);
    Apply_settings(b, variant);
    std::string labels;
    for (const LibraryBlock* block : group) {
      b.r().*(block->flag) = 1;
      labels += std::string(" ") + block->label;
    }
    b.Write();
    EXPECT_EQ(b.c.driver.error_count, 0) << device << " " << variant.name << ":" << labels;
    AssembleResult a = b.Assemble({"\tgoto $"});
    const Lines library = b.Library_lines();
    std::string errors;
    for (const auto& e : a.errors) errors += With_library_line(e, library) + "\n";
    EXPECT_TRUE(a.ok) << device << " " << variant.name << " with" << labels << ":\n" << (errors.empty() ? a.Diagnostics() : errors);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, EveryBlock,
                         ::testing::Combine(::testing::ValuesIn(Library_devices()),
                                            ::testing::Range(0, static_cast<int>(std::size(kVariants)))),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, int>>& info) {
                           return "P" + std::get<0>(info.param) + "_" + kVariants[std::get<1>(info.param)].name;
                         });

}  // namespace
