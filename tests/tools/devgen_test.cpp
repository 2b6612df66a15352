// The device files of dx_inc: regenerating them from gputils gives the committed files, their
// values are the datasheets', and every device include assembles.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDevices = {
    "16F84",   "12C508",  "12F508",  "12F509",  "12F629",  "12F675",  "16F54",
    "16F57",   "16F505",  "16F84A",  "16F627A", "16F628A", "16F648A", "16F870",
    "16F871",  "16F872",  "16F873",  "16F874",  "16F876",  "16F877",  "16F873A",
    "16F874A", "16F876A", "16F877A", "16F88",   "16F690",  "18F452"};

std::string Include_dir() { return Source_dir() + "/dx_inc"; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool Gputils_present() {
  return std::system("command -v gpasm >/dev/null 2>&1") == 0 && fs::is_directory("/usr/share/gputils/header");
}

struct Inf {
  std::vector<long> values;           // the 23 value lines
  std::set<std::string> include_names;   // the lines after "** INCLUDE NAMES **"
  std::map<std::string, long> names;  // everything after "** HARDWARE REGISTERS **"
  std::vector<std::string> problems;  // malformed or repeated lines
};

Inf Read_inf(const std::string& device) {
  Inf inf;
  std::istringstream in(Read_file(Include_dir() + "/P" + device + ".INF"));
  std::string line;
  bool registers = false;
  bool include_names = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "** HARDWARE REGISTERS **") {
      registers = true;
      include_names = false;
      continue;
    }
    if (line == "** INCLUDE NAMES **") {
      include_names = true;
      continue;
    }
    if (include_names) {
      if (line.empty() || line.find(' ') != std::string::npos || !inf.include_names.insert(line).second) {
        inf.problems.push_back("include name " + line);
      }
      continue;
    }
    auto equals = line.find(" = ");
    if (equals == std::string::npos) {
      inf.problems.push_back(line);
      continue;
    }
    std::string name = line.substr(0, equals);
    long value = std::stol(line.substr(equals + 3));
    if (!registers) {
      inf.values.push_back(value);
    } else if (!inf.names.emplace(name, value).second) {
      inf.problems.push_back("repeated " + name);
    }
  }
  return inf;
}

// Datasheet facts, in the order of the value lines: core, variable RAM bytes, program words,
// pages, highest bank, ports, ADC channels, ADC bits, EEPROM bytes, bank 0-3 first/last
// variable address, RAM banks, boot loader, EEPROM image origin, calibrated internal
// oscillator, spare, last register.
struct Device_facts {
  std::string device;
  std::vector<long> values;
};

const std::vector<Device_facts> kFacts = {
    {"16F84", {14, 68, 1024, 1, 1, 2, 0, 0, 64, 12, 79, 0, 0, 0, 0, 0, 0, 1, 0, 8448, 0, 0, 207}},
    {"16F84A", {14, 68, 1024, 1, 1, 2, 0, 0, 64, 12, 79, 0, 0, 0, 0, 0, 0, 1, 0, 8448, 0, 0, 207}},
    {"16F877A", {14, 368, 8192, 4, 3, 5, 8, 10, 256, 32, 127, 160, 239, 272, 367, 400, 495, 4, 1, 8448, 0, 0, 511}},
    {"16F628A", {14, 224, 2048, 1, 3, 2, 0, 0, 128, 32, 127, 160, 239, 288, 335, 0, 0, 3, 0, 8448, 0, 0, 511}},
    {"16F870", {14, 128, 2048, 1, 3, 3, 5, 10, 64, 32, 127, 160, 191, 0, 0, 0, 0, 2, 1, 8448, 0, 0, 511}},
    // 192 bytes, no RAM common to all banks: 0xFF stays free as the bank-1 twin of the W save byte.
    {"16F873A", {14, 191, 4096, 2, 3, 3, 5, 10, 128, 32, 127, 160, 254, 0, 0, 0, 0, 2, 1, 8448, 0, 0, 511}},
    {"16F88", {14, 368, 4096, 2, 3, 2, 7, 10, 256, 32, 127, 160, 239, 272, 367, 400, 495, 4, 1, 8448, 0, 0, 511}},
    {"16F690", {14, 256, 4096, 2, 3, 3, 12, 10, 256, 32, 127, 160, 239, 288, 367, 0, 0, 3, 1, 8448, 0, 0, 511}},
    {"12F675", {14, 64, 1024, 1, 1, 1, 4, 10, 128, 32, 95, 0, 0, 0, 0, 0, 0, 1, 0, 8448, 1, 0, 223}},
    {"12C508", {12, 25, 512, 1, 0, 1, 0, 0, 0, 7, 31, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 31}},
    {"12F509", {12, 41, 1024, 2, 1, 1, 0, 0, 0, 7, 31, 48, 63, 0, 0, 0, 0, 2, 0, 0, 1, 0, 63}},
    {"16F505", {12, 72, 1024, 2, 3, 3, 0, 0, 0, 8, 31, 48, 63, 80, 95, 112, 127, 4, 0, 0, 1, 0, 127}},
    {"16F57", {12, 72, 2048, 4, 3, 3, 0, 0, 0, 8, 31, 48, 63, 80, 95, 112, 127, 4, 0, 0, 0, 0, 127}},
    {"18F452",
     {18, 1536, 16384, 1, 15, 5, 8, 10, 256, 0, 255, 256, 511, 512, 767, 768, 1023, 6, 1, 15728640, 0, 0, 4095}},
};

struct Name_fact {
  std::string device;
  std::string name;
  long value;  // -1: the name must be absent
};

const std::vector<Name_fact> kNames = {
    {"16F84A", "PCLATH", 10},      {"16F84A", "INTCON", 11},       {"16F84A", "TRISA", 133},
    {"16F84A", "OPTION_REG", 129}, {"16F84A", "EEDATA", 8},        {"16F84A", "EEDAT", 8},
    {"16F84A", "HS_OSC", 0x3FFE},  {"16F84A", "WDT_OFF", 0x3FFB},  {"16F84A", "W", -1},
    {"16F877A", "ADRESH", 30},     {"16F877A", "ADRESL", 158},     {"16F877A", "ADCON1", 159},
    {"16F877A", "EEDAT", 268},     {"16F877A", "EECON1", 396},     {"16F877A", "CMCON", 156},
    {"16F877A", "TRISE", 137},     {"16F877A", "LVP_OFF", 0x3F7F}, {"16F628A", "CMCON", 31},
    {"12F675", "PORTB", 5},        {"12F675", "TRISB", 133},       {"12F675", "EEDAT", 154},
    {"12F675", "ANSEL", 159},      {"12F675", "OSCCAL", 144},      {"12F675", "INTRC_OSC_NOCLKOUT", 0x3FFC},
    {"12F509", "GPIO", 6},         {"12F509", "PORTB", 6},         {"12F509", "OSCCAL", 5},
    {"12F509", "MCLRE_OFF", 0xFEF}, {"12F509", "TRISB", -1},       {"12F509", "TRISIO", -1},
    {"12F509", "TRISGPIO", -1},    {"12F509", "OPTION_REG", -1},   {"12F509", "PCLATH", -1},
    {"16F505", "PORTC", 7},        {"16F505", "PORTA", -1},        {"16F505", "TRISC", -1},
    {"16F57", "PORTA", 5},         {"16F57", "TRISA", -1},         {"12C508", "INTRC_OSC", 0xFFE},
    {"16F88", "ANSEL", 155},       {"16F88", "HS_OSC", 0x3FEE},    {"16F88", "FCMEN_OFF", -1},
    {"18F452", "EEDAT", 4008},     {"18F452", "TRISB", 3987},
};

// The further names each device include defines, which programs may not declare: bit names
// and option values, but neither registers nor the names listed after them.
TEST(Devgen, IncludeNamesAreTheHeadersOtherNames) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> present = {
      {"16F877A", {"RD", "WR", "GIE", "TXIF", "RP0", "BRGH"}}, {"12F509", {"GPWUF", "PA0", "T0CS"}}};
  for (const auto& [device, names] : present) {
    Inf inf = Read_inf(device);
    for (const auto& name : names) EXPECT_TRUE(inf.include_names.count(name)) << device << " lacks " << name;
    for (const auto& [name, value] : inf.names) EXPECT_FALSE(inf.include_names.count(name)) << device << " " << name;
  }
}

TEST(Devgen, RegenerateAsCommitted) {
  if (!Gputils_present()) GTEST_SKIP() << "gpasm or gputils' device data not installed";
  std::string out = Make_temp_dir("devgen");
  ASSERT_EQ(std::system((Quoted(DORVEX_DEVGEN) + " " + Quoted(out) + " >/dev/null").c_str()), 0);
  std::set<std::string> generated;
  for (const auto& entry : fs::directory_iterator(out)) {
    std::string file = entry.path().filename().string();
    generated.insert(file);
    EXPECT_EQ(Read_file(entry.path().string()), Read_file(Include_dir() + "/" + file))
        << file << " differs from the committed one: run devgen dx_inc";
  }
  EXPECT_EQ(generated.size(), 2 * kDevices.size());
  for (const auto& entry : fs::directory_iterator(Include_dir())) {
    std::string file = entry.path().filename().string();
    std::string ext = entry.path().extension().string();
    if (ext == ".INF" || ext == ".lkw") {
      EXPECT_TRUE(generated.count(file)) << file << " is not generated";
    }
  }
  fs::remove_all(out);
}

TEST(Devgen, ValuesAreTheDatasheets) {
  for (const auto& facts : kFacts) {
    Inf inf = Read_inf(facts.device);
    EXPECT_EQ(inf.values, facts.values) << facts.device;
  }
}

// The last register is the one gputils' own header gives (__MAXRAM), for every device: inside
// the last bank on the 16F84 and 12F629/675, whose bank 1 ends with the mirror of bank 0's RAM.
TEST(Devgen, LastRegisterIsTheHeadersMaxram) {
  if (!Gputils_present()) GTEST_SKIP() << "gputils' device headers not installed";
  for (const auto& device : kDevices) {
    std::string header = "/usr/share/gputils/header/p" + device + ".inc";
    for (char& ch : header) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::istringstream in(Read_file(header));
    std::string line;
    long max_ram = -1;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string word, value;
      if (words >> word >> value && word == "__MAXRAM" && value.size() > 3 && value[0] == 'H') {
        max_ram = std::stol(value.substr(2, value.size() - 3), nullptr, 16);
      }
    }
    ASSERT_GT(max_ram, 0) << header << " gives no __MAXRAM";
    Inf inf = Read_inf(device);
    ASSERT_EQ(inf.values.size(), 23u) << device;
    EXPECT_EQ(inf.values[22], max_ram) << device;
  }
}

TEST(Devgen, RegistersAliasesAndFuses) {
  for (const auto& fact : kNames) {
    auto names = Read_inf(fact.device).names;
    auto it = names.find(fact.name);
    if (fact.value < 0) {
      EXPECT_TRUE(it == names.end()) << fact.device << " lists " << fact.name;
    } else {
      ASSERT_TRUE(it != names.end()) << fact.device << " lacks " << fact.name;
      EXPECT_EQ(it->second, fact.value) << fact.device << " " << fact.name;
    }
  }
}

TEST(Devgen, EveryFileIsWellFormed) {
  for (const auto& device : kDevices) {
    Inf inf = Read_inf(device);
    EXPECT_TRUE(inf.problems.empty()) << device << ": " << (inf.problems.empty() ? "" : inf.problems[0]);
    ASSERT_EQ(inf.values.size(), 23u) << device;
    long core = inf.values[0];
    std::vector<std::string> needed = {"STATUS", "PCL"};
    if (core != 18) needed.insert(needed.end(), {"INDF", "FSR", "PORTB"});
    if (core == 14) needed.insert(needed.end(), {"PCLATH", "INTCON", "OPTION_REG", "TRISB", "EEDAT", "EEADR"});
    for (const auto& name : needed) EXPECT_TRUE(inf.names.count(name)) << device << " lacks " << name;
    long ram = 0;
    for (int bank = 0; bank < 4; ++bank) {
      long first = inf.values[9 + 2 * bank];
      long last = inf.values[10 + 2 * bank];
      if (bank > 0 && first == 0) continue;
      EXPECT_LE(first, last) << device << " bank " << bank;
      ram += last - first + 1;
    }
    if (core != 18) {
      EXPECT_EQ(ram, inf.values[1]) << device << ": RAM bytes and bank bounds disagree";
    }
  }
}

// The interrupt entry stores W into bank 0's last variable byte while any bank may be selected:
// the byte at that offset must hold no variable in any other bank.
TEST(Devgen, WSaveByteIsFreeInEveryBank) {
  for (const auto& device : kDevices) {
    Inf inf = Read_inf(device);
    if (inf.values.size() != 23 || inf.values[0] != 14 || inf.values[4] == 0) continue;
    long offset = inf.values[10] % 128;
    for (int bank = 1; bank < 4; ++bank) {
      long first = inf.values[9 + 2 * bank];
      long last = inf.values[10 + 2 * bank];
      long twin = bank * 128 + offset;
      if (first != 0) {
        EXPECT_TRUE(twin < first || twin > last) << device << " bank " << bank;
      }
    }
  }
  // Where the device has RAM common to all banks, bank 0 ends inside it.
  for (const char* device : {"16F877A", "16F876", "16F628A", "16F648A", "16F870", "16F88", "16F690"}) {
    long last = Read_inf(device).values.at(10);
    EXPECT_TRUE(last >= 0x70 && last <= 0x7F) << device;
  }
}

TEST(Devgen, IncludesAssemble) {
  if (!Gputils_present()) GTEST_SKIP() << "gpasm not installed";
  std::string dir = Make_temp_dir("lkw");
  for (const auto& device : kDevices) {
    std::string base = dir + "/t" + device;
    // XTAL as the library file assigns it before the include, which chooses the oscillator.
    Write_file(base + ".asm", "\tLIST P=" + device + ", r=DEC\nXTAL = 4\n\t#include " +
                                  Quoted(Include_dir() + "/P" + device + ".lkw") + "\n\tEND\n");
    std::string command = "cd " + Quoted(dir) + " && gpasm -k -i -w 2 -e OFF " + Quoted(base + ".asm") +
                          " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << device << ":\n" << Read_file(base + ".err");
    // Without CONFIG_REQ the include writes the configuration word (12-bit at 0xFFF, 14-bit at
    // 0x2007; byte addresses in the HEX file); the 16-bit core has no library file to include it.
    long core = Read_inf(device).values.at(0);
    if (core == 12 || core == 14) {
      const std::string record = core == 12 ? ":021FFE00" : ":02400E00";
      EXPECT_NE(Read_file(base + ".hex").find(record), std::string::npos) << device << ": no configuration word";
    }
  }
  fs::remove_all(dir);
}

}  // namespace
