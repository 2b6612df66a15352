// devgen: regenerates the device files of dx_inc from gputils' public device data.
//
//   devgen OUTPUT_FOLDER [--gpasm PROGRAM] [--gputils FOLDER] [DEVICE ...]
//
// For each device (default: the list below) it writes two files into OUTPUT_FOLDER:
//   P<DEV>.INF  the device description the compiler reads: 22 value lines "NAME = value",
//               a 23rd, "LAST_REGISTER = n", with the device's last register address, the
//               line "** INCLUDE NAMES **" with one line per further name that the .lkw
//               defines (bit names, option values ...: no program may declare them), the
//               line "** HARDWARE REGISTERS **", then one "NAME = value" line per name
//               the compiler may look up (registers, aliases, configuration fuses);
//   P<DEV>.lkw  the assembler include named by the library file: gputils' header plus the
//               same aliases and fuse names.
// Both are written with CR LF line ends and decimal numbers.
//
// Sources, all read-only:
//   gpasm -s -p <dev>          core class, bank size and count, common RAM, pages, program
//                              size, EEPROM range, header and linker script names;
//   header/p<dev>.inc          registers, bit names, configuration options;
//   lkr/<dev>_g.lkr            general-purpose RAM of each bank;
//   the hand table below       what those lack or get wrong (ADC channels without ANSEL,
//                              the RAM map of the 192-byte 16F87x devices).
//
// How the values are chosen:
// - Core: PIC12 -> 12, PIC14 -> 14, PIC16E -> 18.
// - Variable RAM: the general-purpose ranges of the linker script that are not marked
//   PROTECTED (those are mirrors) and are not SFR blocks, grouped by bank. Within a bank the
//   ranges must join into one run; its first and last address are the bank's bounds. This
//   puts the RAM shared by all banks (0x70-0x7F on the 14-bit devices, 0x07/0x08-0x0F on the
//   12-bit devices, whose banks FSR bits 5 and 6 select) at the end or the start of bank 0, and
//   leaves its mirrors in the other banks out.
// - Bank 0 and the interrupt entry: the 14-bit interrupt entry stores W into the last byte of
//   bank 0 before it knows which bank is selected, so the same offset in every bank must be
//   free for that store. Where that byte lies in RAM common to all banks (every device of the
//   list that has such RAM: bank 0 runs up to the end of the common area) nothing more is
//   needed. Where a device has no common RAM (16F873/874/873A/874A) the byte at the same
//   offset in any other bank is taken out of that bank's variable RAM.
// - RAM bytes: the sum of all bank sizes (18F: all six GPR banks, of which the file has room
//   for the bounds of banks 0 to 3 only).
// - Actual banks: the highest bank number the RAM address space reaches (Max. RAM Addr. /
//   bank size), since SFRs may sit in banks that hold no variables. RAM banks: the number of
//   banks that hold variables.
// - Last register: the highest address of the RAM address space, the header's __MAXRAM, which
//   must agree with gpasm's Max. RAM Addr. It can lie inside the last bank (0xCF on the 16F84,
//   0xDF on the 12F675, where bank 1 ends at its mirrored RAM).
// - Pages: gpasm's page count (1 on the 18F core, which needs no paging).
// - Ports: the letter of the highest PORTx register (A = 1), so that the higher port of the
//   16F505 (ports B and C) is PORTC; 1 for a device whose only port is GPIO.
// - ADC: no ADCON0 -> 0 channels, 0 bits. Channels: the hand table where the device has no
//   ANSEL, else the count of ANSn bits in ANSEL/ANSELH. Bits: 10 with ADRESL, else 8.
// - Boot loader: a device can host one when software can write its program memory, which on
//   these cores is exactly when EECON1 has the EEPGD bit (never on the 12-bit core).
// - Internal oscillator: the device has an OSCCAL register (the calibration SET_OSCCAL loads).
// - EEPROM: size and origin from gpasm's EEPROM range; 0 and 0 without EEPROM.
//
// Names listed after "** HARDWARE REGISTERS **":
// - every register of the header's register section, in the header's order. 12-bit devices
//   have no addressable TRIS or OPTION registers; the compiler keeps RAM shadows named
//   TRISA, TRISB, TRISC, TRISGPIO and OPTION_REG for them, so no direction register (nor
//   OPTION_REG) is ever listed for a 12-bit device, where it would clash with those shadows;
// - aliases: PORTB for GPIO, on 14-bit cores also TRISB for TRISIO, EEDAT for EEDATA, each
//   only when the header lacks the name;
// - the configuration fuse names without their leading '_' (HS_OSC, WDT_OFF ...), with the
//   option's value, because CONFIG accepts a fuse only when the name is in the symbol table.
//   On 12- and 14-bit cores only the options of the first configuration word are listed:
//   CONFIG writes one "__CONFIG a&b" line, which addresses that word (the 16F88's second
//   word options FCMEN_xx and IESO_xx would corrupt the first). On the 18F core all options.
//   A fuse name that the header already defines for something else is left out.
// The .lkw adds exactly the aliases and fuse names above, as equates of the header's names,
// and (12- and 14-bit cores) the configuration word of a program without CONFIG, chosen at
// assembly time from CONFIG_REQ, WATCHDOG_REQ and XTAL, which the library file assigns before
// the include (see Default_config_lines). It defines nothing else (the library file itself
// assigns the 12-bit shadows, the system variables and the other device equates) and places
// no code.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::vector<std::string> kDefaultDevices = {
    "16F84",   "12C508",  "12F508",  "12F509",  "12F629",  "12F675",  "16F54",
    "16F57",   "16F505",  "16F84A",  "16F627A", "16F628A", "16F648A", "16F870",
    "16F871",  "16F872",  "16F873",  "16F874",  "16F876",  "16F877",  "16F873A",
    "16F874A", "16F876A", "16F877A", "16F88",   "16F690",  "18F452"};

struct Ram_range {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Facts the gputils data lacks or gets wrong, from the datasheets.
struct Hand_facts {
  std::string device;
  int adc_channels = -1;                // -1: count the ANSn bits of ANSEL/ANSELH
  std::vector<Ram_range> ram;           // empty: take the linker script's ranges
  bool no_common_ram = false;           // true: gpasm's "Common RAM" line is wrong
  bool internal_starts_slow = false;    // true: the internal oscillator starts far below 4 MHz
};

// The 16F873/874/873A/874A have 192 bytes: 0x20-0x7F and 0xA0-0xFF, with banks 2 and 3
// mirroring banks 0 and 1 and no RAM common to all banks. gputils' linker scripts give
// them the 368-byte map of the 16F876/877 (its own headers mark 0x110-0x11F unimplemented).
const std::vector<Ram_range> kRam192 = {{0x20, 0x7F}, {0xA0, 0xFF}};

const std::vector<Hand_facts> kHandTable = {
    {"16F870", 5, {}, false},        {"16F871", 8, {}, false},
    {"16F872", 5, {}, false},        {"16F873", 5, kRam192, true},
    {"16F874", 8, kRam192, true},    {"16F876", 5, {}, false},
    {"16F877", 8, {}, false},        {"16F873A", 5, kRam192, true},
    {"16F874A", 8, kRam192, true},   {"16F876A", 5, {}, false},
    {"16F877A", 8, {}, false},       {"18F452", 8, {}, false},
    // The 16F88's internal oscillator runs at 31.25 kHz until software sets OSCCON.
    {"16F88", -1, {}, false, true},
};

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string Trim(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Split_words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

std::vector<std::string> Split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Numbers as gputils writes them: H'3FFE', D'12', B'0101', 0x1FF, or decimal.
std::optional<std::int64_t> Parse_number(const std::string& raw) {
  std::string text = Trim(raw);
  int base = 10;
  if (text.size() >= 3 && text[1] == '\'' && text.back() == '\'') {
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    base = kind == 'H' ? 16 : kind == 'D' ? 10 : kind == 'B' ? 2 : kind == 'O' ? 8 : 0;
    if (base == 0) return std::nullopt;
    text = text.substr(2, text.size() - 3);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text = text.substr(2);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char ch : text) {
    int digit = std::isdigit(static_cast<unsigned char>(ch))   ? ch - '0'
                : std::isxdigit(static_cast<unsigned char>(ch)) ? std::toupper(ch) - 'A' + 10
                                                                : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

std::int64_t Require_number(const std::string& text, const std::string& what) {
  auto value = Parse_number(text);
  if (!value) throw std::runtime_error("unreadable number '" + text + "' for " + what);
  return *value;
}

// Runs a program with an argument vector (no shell) and returns its standard output.
std::string Run_and_capture(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string output;
  std::string chunk(4096, '\0');
  for (;;) {
    ssize_t got = read(fds[0], chunk.data(), chunk.size());
    if (got > 0) {
      output.append(chunk, 0, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(args[0] + " failed (" + args.back() + ")");
  }
  return output;
}

// ---------------------------------------------------------------- gpasm -s

// One setting of a configuration word as gpasm -s describes it ("FOSC" with LP, XT, HS ...).
struct Config_directive {
  std::string name;                   // "FOSC", "WDTE", "OSC" ...
  std::vector<std::string> options;   // "LP", "XT", "IntRC" ..., in gpasm's order
};

struct Summary {
  std::map<std::string, std::string> fields;  // "Class" -> "PIC14", ...
  std::vector<Config_directive> config;       // the first configuration word's settings

  bool Has(const std::string& key) const { return fields.count(key) != 0; }
  const std::string& Get(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) throw std::runtime_error("gpasm -s has no '" + key + "' line");
    return it->second;
  }
  std::int64_t Number(const std::string& key) const {
    auto words = Split_words(Get(key));
    if (words.empty()) throw std::runtime_error("empty '" + key + "'");
    return Require_number(words[0], key);
  }
  std::optional<Ram_range> Range(const std::string& key) const {
    if (!Has(key)) return std::nullopt;
    auto words = Split_words(Get(key));  // "0x70 - 0x7F"
    if (words.size() != 3 || words[1] != "-") throw std::runtime_error("bad range '" + key + "'");
    return Ram_range{Require_number(words[0], key), Require_number(words[2], key)};
  }
};

Summary Read_summary(const std::string& gpasm, const std::string& device) {
  Summary summary;
  int config_words = 0;
  for (const auto& line : Split_lines(Run_and_capture({gpasm, "-s", "-p", Lower(device)}))) {
    // Indented lines describe the configuration words: "  Config Word  : ...", then
    // "      Directive: FOSC" and "         Option:   XT      = 0x0001".
    auto words = Split_words(line);
    if (!line.empty() && line[0] == ' ' && !words.empty()) {
      if (words[0] == "Config" && words.size() > 1 && words[1] == "Word") ++config_words;
      if (config_words != 1) continue;
      if (words[0] == "Directive:" && words.size() > 1) summary.config.push_back({words[1], {}});
      if (words[0] == "Option:" && words.size() > 1 && !summary.config.empty()) {
        summary.config.back().options.push_back(words[1]);
      }
      continue;
    }
    if (line.empty() || line[0] == ' ') continue;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    summary.fields[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
  }
  return summary;
}

// ---------------------------------------------------------------- header

struct Named_value {
  std::string name;
  std::int64_t value = 0;
};

struct Header {
  std::vector<Named_value> registers;             // register section, in order
  std::set<std::string> names;                    // every name it defines, upper case
  std::set<std::string> config_names;             // configuration option names, upper case
  std::vector<std::vector<Named_value>> options;  // configuration options, per word
  std::map<std::string, std::vector<std::string>> bits;  // "ANSEL" -> {"ANS0", ...}
  std::optional<std::int64_t> max_ram;            // __MAXRAM: the last register address

  bool Has_register(const std::string& name) const { return Register(name).has_value(); }
  std::optional<std::int64_t> Register(const std::string& name) const {
    for (const auto& reg : registers) {
      if (reg.name == name) return reg.value;
    }
    return std::nullopt;
  }
  bool Has_bit(const std::string& name) const {
    for (const auto& [section, list] : bits) {
      if (std::find(list.begin(), list.end(), name) != list.end()) return true;
    }
    return false;
  }
};

// ";----- STATUS Bits ----" -> "STATUS Bits"; other lines -> "".
std::string Section_title(const std::string& line) {
  if (line.rfind(";-----", 0) != 0) return "";
  std::string inner = line.substr(6);
  auto end = inner.find("---");
  return Trim(end == std::string::npos ? inner : inner.substr(0, end));
}

Header Read_header(const std::filesystem::path& path) {
  enum class Section_kind { kNone, kRegisters, kBits, kOptions };
  Header header;
  Section_kind kind = Section_kind::kNone;
  std::string section;
  for (const auto& raw : Split_lines(Read_text_file(path))) {
    std::string line = Trim(raw);
    if (line.rfind(";==", 0) == 0) {
      kind = Section_kind::kNone;
      continue;
    }
    std::string title = Section_title(line);
    if (!title.empty()) {
      if (title == "Register Files") {
        kind = Section_kind::kRegisters;
      } else if (title.size() > 5 && title.compare(title.size() - 5, 5, " Bits") == 0) {
        kind = Section_kind::kBits;
        section = title.substr(0, title.size() - 5);
      } else if (title.rfind("CONFIG", 0) == 0 && title.find("Options") != std::string::npos) {
        kind = Section_kind::kOptions;
        header.options.emplace_back();
      } else if (title.rfind("Bank", 0) != 0) {
        kind = Section_kind::kNone;  // DEVID, IDLOC ...
      }
      continue;
    }
    auto words = Split_words(line.substr(0, line.find(';')));
    if (words.size() >= 2 && Upper(words[0]) == "__MAXRAM") {
      header.max_ram = Require_number(words[1], "__MAXRAM in " + path.string());
      continue;
    }
    if (words.size() >= 2 && Upper(words[0]) == "#DEFINE") {
      header.names.insert(Upper(words[1]));
      continue;
    }
    if (words.size() < 3 || Upper(words[1]) != "EQU") continue;
    const std::string& name = words[0];
    header.names.insert(Upper(name));
    auto value = Parse_number(words[2]);
    if (!value) continue;
    switch (kind) {
      case Section_kind::kRegisters:
        header.registers.push_back({name, *value});
        break;
      case Section_kind::kBits:
        header.bits[section].push_back(name);
        break;
      case Section_kind::kOptions:
        header.options.back().push_back({name, *value});
        header.config_names.insert(Upper(name));
        break;
      case Section_kind::kNone:
        break;
    }
  }
  if (header.registers.empty()) throw std::runtime_error("no registers in " + path.string());
  return header;
}

// ---------------------------------------------------------------- linker script

// General-purpose RAM that belongs to the device itself: not an SFR block, not a mirror.
std::vector<Ram_range> Read_linker_ram(const std::filesystem::path& path) {
  std::vector<Ram_range> ranges;
  for (const auto& line : Split_lines(Read_text_file(path))) {
    auto words = Split_words(line);
    if (words.empty()) continue;
    if (words[0] != "DATABANK" && words[0] != "SHAREBANK" && words[0] != "ACCESSBANK") continue;
    std::string name;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
    bool is_protected = false;
    for (const auto& word : words) {
      if (word.rfind("NAME=", 0) == 0) name = Lower(word.substr(5));
      if (word.rfind("START=", 0) == 0) start = Parse_number(word.substr(6));
      if (word.rfind("END=", 0) == 0) end = Parse_number(word.substr(4));
      if (word == "PROTECTED") is_protected = true;
    }
    if (!start || !end) throw std::runtime_error("bad RAM line in " + path.string() + ": " + line);
    if (is_protected || name.find("sfr") != std::string::npos) continue;
    ranges.push_back({*start, *end});
  }
  if (ranges.empty()) throw std::runtime_error("no RAM in " + path.string());
  return ranges;
}

// ---------------------------------------------------------------- the device

struct Device {
  std::string name;       // "16F877A"
  std::string header_file;  // "p16f877a.inc"
  int core = 0;
  std::int64_t ram_bytes = 0;
  std::int64_t program_words = 0;
  std::int64_t pages = 1;
  std::int64_t actual_banks = 0;
  std::int64_t last_register = 0;
  std::int64_t ports = 0;
  std::int64_t adc_channels = 0;
  std::int64_t adc_bits = 0;
  std::int64_t eeprom_bytes = 0;
  std::map<std::int64_t, Ram_range> banks;  // bank number -> variable RAM bounds
  std::int64_t bootloader = 0;
  std::int64_t eeprom_origin = 0;
  std::int64_t internal_oscillator = 0;
  std::vector<Named_value> names;  // after "** HARDWARE REGISTERS **"
  std::vector<std::pair<std::string, std::string>> lkw_equates;  // name, header name
  std::set<std::string> include_names;  // the .lkw's other names, after "** INCLUDE NAMES **"
  std::vector<std::string> default_config;  // .lkw lines: the configuration without CONFIG
};

const Hand_facts* Hand_facts_of(const std::string& device) {
  for (const auto& facts : kHandTable) {
    if (facts.device == device) return &facts;
  }
  return nullptr;
}

int Core_of(const std::string& processor_class) {
  if (processor_class == "PIC12") return 12;
  if (processor_class == "PIC14") return 14;
  if (processor_class == "PIC16E") return 18;
  throw std::runtime_error("unsupported processor class " + processor_class);
}

std::map<std::int64_t, Ram_range> Group_by_bank(std::vector<Ram_range> ranges, std::int64_t bank_size) {
  std::sort(ranges.begin(), ranges.end(),
            [](const Ram_range& a, const Ram_range& b) { return a.start < b.start; });
  std::map<std::int64_t, Ram_range> banks;
  for (const auto& range : ranges) {
    std::int64_t bank = range.start / bank_size;
    if (range.end / bank_size != bank) throw std::runtime_error("RAM range crosses a bank boundary");
    auto it = banks.find(bank);
    if (it == banks.end()) {
      banks[bank] = range;
    } else if (it->second.end + 1 == range.start) {
      it->second.end = range.end;
    } else {
      throw std::runtime_error("bank " + std::to_string(bank) + " has RAM in two separate runs");
    }
  }
  return banks;
}

// The interrupt entry stores W into the last byte of bank 0 in whatever bank is selected.
void Keep_w_save_byte_free(Device& device, const std::optional<Ram_range>& common, std::int64_t bank_size) {
  if (device.core != 14 || device.actual_banks == 0) return;
  std::int64_t last = device.banks.at(0).end;
  if (common && last >= common->start && last <= common->end) return;
  for (auto& [bank, range] : device.banks) {
    if (bank == 0) continue;
    std::int64_t twin = bank * bank_size + last % bank_size;
    if (twin == range.end) {
      --range.end;
    } else if (twin >= range.start && twin < range.end) {
      throw std::runtime_error(device.name + ": the W save byte's twin lies inside bank " +
                               std::to_string(bank) + "'s RAM");
    }
  }
}

void Add_name(Device& device, std::set<std::string>& listed, const std::string& name, std::int64_t value) {
  if (listed.insert(Upper(name)).second) device.names.push_back({Upper(name), value});
}

bool Is_direction_register(const std::string& name) {
  return name.rfind("TRIS", 0) == 0 || name.rfind("DDR", 0) == 0 || name == "OPTION_REG";
}

bool Is_name(const std::string& name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

// The header's spelling of the option "_<DIRECTIVE>_<OPTION>" of the first configuration word.
std::string Option_name(const Header& header, const std::string& device, const std::string& directive,
                        const std::string& option) {
  std::string wanted = Upper("_" + directive + "_" + option);
  if (!header.options.empty()) {
    for (const auto& entry : header.options[0]) {
      if (Upper(entry.name) == wanted) return entry.name;
    }
  }
  throw std::runtime_error(device + ": the header lacks the configuration option " + wanted);
}

const Config_directive* Find_directive(const Summary& summary, std::initializer_list<const char*> names) {
  for (const auto& directive : summary.config) {
    for (const char* name : names) {
      if (directive.name == name) return &directive;
    }
  }
  return nullptr;
}

bool Has_option(const Config_directive& directive, const std::string& option) {
  return std::find(directive.options.begin(), directive.options.end(), option) != directive.options.end();
}

// The configuration a program gets when it has no CONFIG statement. The library file assigns
// CONFIG_REQ (a CONFIG line follows), WATCHDOG_REQ (the program needs the watchdog) and XTAL
// (the crystal in MHz) before it includes this file.
// - oscillator: the internal one where the device starts it at 4 MHz and XTAL is 4, else HS
//   above 4 MHz where the device has HS, else XT;
// - watchdog on only with WATCHDOG_REQ; power-up timer on; low-voltage programming, code and
//   data protection off;
// - the MCLR function off where the pin can be a port pin: a board without a pull-up on it
//   would otherwise be held in reset, and the pin is free for input;
// - every other setting (brown-out, debugger, write protection ...) keeps its erased value.
std::vector<std::string> Default_config_lines(const Device& device, const Summary& summary, const Header& header,
                                              const Hand_facts* hand) {
  if (device.core == 18) return {};  // no library file is written for this core
  auto name = [&](const Config_directive& directive, const std::string& option) {
    return Option_name(header, device.name, directive.name, option);
  };
  const Config_directive* osc = Find_directive(summary, {"FOSC", "OSC"});
  const Config_directive* wdt = Find_directive(summary, {"WDTE", "WDT"});
  if (!osc || !wdt || !Has_option(*osc, "XT") || !Has_option(*wdt, "ON") || !Has_option(*wdt, "OFF")) {
    throw std::runtime_error(device.name + ": no oscillator or watchdog setting in gpasm's configuration word");
  }
  // Oscillator choices, tested in order; XT when none holds.
  std::vector<std::pair<std::string, std::string>> choices;  // condition, option name
  if (!(hand && hand->internal_starts_slow)) {
    for (const auto& option : osc->options) {
      if (Upper(option).rfind("INT", 0) == 0 && Upper(option).find("CLK") == std::string::npos) {
        choices.push_back({"XTAL == 4", name(*osc, option)});  // internal, its pin free for I/O
        break;
      }
    }
  }
  if (Has_option(*osc, "HS")) choices.push_back({"XTAL > 4", name(*osc, "HS")});
  std::vector<std::string> lines = {
      "; The configuration of a program without CONFIG (the library file assigns CONFIG_REQ",
      "; when it has one, WATCHDOG_REQ when it needs the watchdog, and XTAL in MHz).",
      "	ifndef CONFIG_REQ",
  };
  for (const auto& [condition, option] : choices) {
    lines.push_back("	if " + condition);
    lines.push_back("DX@OSC = " + option);
    lines.push_back("	else");
  }
  lines.push_back("DX@OSC = " + name(*osc, "XT"));
  for (std::size_t i = 0; i < choices.size(); ++i) lines.push_back("	endif");
  lines.push_back("	ifdef WATCHDOG_REQ");
  lines.push_back("DX@WDT = " + name(*wdt, "ON"));
  lines.push_back("	else");
  lines.push_back("DX@WDT = " + name(*wdt, "OFF"));
  lines.push_back("	endif");
  std::string word = "	__CONFIG DX@OSC & DX@WDT";
  const std::pair<const char*, const char*> fixed[] = {{"PWRTE", "ON"}, {"MCLRE", "OFF"}, {"LVP", "OFF"},
                                                       {"CPD", "OFF"}, {"CP", "OFF"}};
  for (const auto& [directive_name, option] : fixed) {
    const Config_directive* directive = Find_directive(summary, {directive_name});
    if (directive && Has_option(*directive, option)) word += " & " + name(*directive, option);
  }
  lines.push_back(word);
  lines.push_back("	endif");
  return lines;
}

Device Describe(const std::string& device_name, const std::string& gpasm, const std::filesystem::path& gputils) {
  Device device;
  device.name = Upper(device_name);
  Summary summary = Read_summary(gpasm, device.name);
  device.core = Core_of(summary.Get("Class"));
  device.header_file = Lower(summary.Get("Header File"));
  Header header = Read_header(gputils / "header" / device.header_file);
  const Hand_facts* hand = Hand_facts_of(device.name);

  // Program memory.
  auto size_words = Split_words(summary.Get("Program Size"));
  device.program_words = Require_number(size_words.at(0), "Program Size");
  if (size_words.size() > 1 && size_words[1] == "bytes") device.program_words /= 2;
  device.pages = device.core == 18 || !summary.Has("Page Number") ? 1 : summary.Number("Page Number");

  // RAM.
  std::int64_t bank_size = summary.Number("Bank Size");
  device.last_register = summary.Number("Max. RAM Addr.");
  if (header.max_ram != device.last_register) {
    throw std::runtime_error(device.name + ": the header's __MAXRAM and gpasm's Max. RAM Addr. disagree");
  }
  device.actual_banks = device.last_register / bank_size;
  std::vector<Ram_range> ram;
  if (hand && !hand->ram.empty()) {
    ram = hand->ram;
  } else {
    std::filesystem::path lkr = gputils / "lkr" / Lower(summary.Get("Linker Script"));
    ram = Read_linker_ram(lkr);
  }
  device.banks = Group_by_bank(ram, bank_size);
  if (!device.banks.count(0)) throw std::runtime_error(device.name + ": no RAM in bank 0");
  std::optional<Ram_range> common = summary.Range("Common RAM");
  if (hand && hand->no_common_ram) common.reset();
  Keep_w_save_byte_free(device, common, bank_size);
  for (const auto& [bank, range] : device.banks) device.ram_bytes += range.end - range.start + 1;
  if (device.core != 18 && device.banks.rbegin()->first > 3) {
    throw std::runtime_error(device.name + ": RAM beyond bank 3");
  }

  // Ports.
  if (header.Has_register("GPIO")) device.ports = 1;
  for (char letter = 'A'; letter <= 'K'; ++letter) {
    if (header.Has_register(std::string("PORT") + letter)) device.ports = letter - 'A' + 1;
  }
  if (device.ports == 0) throw std::runtime_error(device.name + ": no port registers");

  // ADC.
  if (header.Has_register("ADCON0")) {
    if (hand && hand->adc_channels >= 0) {
      device.adc_channels = hand->adc_channels;
    } else {
      for (const char* section : {"ANSEL", "ANSELH"}) {
        auto it = header.bits.find(section);
        if (it == header.bits.end()) continue;
        for (const auto& bit : it->second) {
          if (bit.size() > 3 && bit.rfind("ANS", 0) == 0 &&
              std::all_of(bit.begin() + 3, bit.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
            ++device.adc_channels;
          }
        }
      }
    }
    if (device.adc_channels == 0) throw std::runtime_error(device.name + ": ADC channel count unknown");
    device.adc_bits = header.Has_register("ADRESL") ? 10 : 8;
  }

  // EEPROM, boot loader, oscillator.
  if (auto eeprom = summary.Range("EEPROM Range")) {
    device.eeprom_bytes = eeprom->end - eeprom->start + 1;
    device.eeprom_origin = eeprom->start;
  }
  device.bootloader = device.core != 12 && header.Has_bit("EEPGD") ? 1 : 0;
  device.internal_oscillator = header.Has_register("OSCCAL") ? 1 : 0;

  // Names the compiler may look up.
  std::set<std::string> listed;
  for (const auto& reg : header.registers) {
    if (device.core == 12 && Is_direction_register(Upper(reg.name))) continue;
    Add_name(device, listed, reg.name, reg.value);
  }
  auto alias = [&](const std::string& name, const std::string& of) {
    auto address = header.Register(of);
    if (!address || header.names.count(name)) return;
    Add_name(device, listed, name, *address);
    device.lkw_equates.push_back({name, of});
  };
  alias("PORTB", "GPIO");
  if (device.core == 14) alias("TRISB", "TRISIO");
  alias("EEDAT", "EEDATA");

  std::size_t words = device.core == 18 ? header.options.size() : std::min<std::size_t>(1, header.options.size());
  for (std::size_t word = 0; word < words; ++word) {
    for (const auto& option : header.options[word]) {
      if (option.name.size() < 2 || option.name[0] != '_') continue;
      std::string fuse = Upper(option.name.substr(1));
      if (!Is_name(fuse) || listed.count(fuse)) continue;
      if (header.names.count(fuse) && !header.config_names.count(fuse)) {
        std::cerr << "devgen: " << device.name << ": fuse " << fuse << " clashes with a header name, left out\n";
        continue;
      }
      if (header.names.count(fuse)) continue;  // the header defines it already as an option
      Add_name(device, listed, fuse, option.value);
      device.lkw_equates.push_back({fuse, option.name});
    }
  }
  for (const auto& name : header.names) {
    if (!listed.count(name)) device.include_names.insert(name);
  }
  device.default_config = Default_config_lines(device, summary, header, hand);
  return device;
}

// ---------------------------------------------------------------- output

void Write_crlf_file(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  for (const auto& line : lines) out << line << "\r\n";
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> Inf_lines(const Device& d) {
  auto bound = [&](std::int64_t bank, bool end) -> std::int64_t {
    auto it = d.banks.find(bank);
    if (it == d.banks.end()) return 0;
    return end ? it->second.end : it->second.start;
  };
  const std::vector<std::pair<std::string, std::int64_t>> values = {
      {"CORE", d.core},
      {"VARIABLE_RAM", d.ram_bytes},
      {"PROGRAM_WORDS", d.program_words},
      {"PIC_PAGES", d.pages},
      {"ACTUAL_BANKS", d.actual_banks},
      {"PORT_COUNT", d.ports},
      {"ONBOARD_ADC", d.adc_channels},
      {"ADC_RESOLUTION", d.adc_bits},
      {"EEPROM_SIZE", d.eeprom_bytes},
      {"BANK0_START", bound(0, false)},
      {"BANK0_END", bound(0, true)},
      {"BANK1_START", bound(1, false)},
      {"BANK1_END", bound(1, true)},
      {"BANK2_START", bound(2, false)},
      {"BANK2_END", bound(2, true)},
      {"BANK3_START", bound(3, false)},
      {"BANK3_END", bound(3, true)},
      {"RAM_BANKS", static_cast<std::int64_t>(d.banks.size())},
      {"BOOTLOADER_CAPABLE", d.bootloader},
      {"EEPROM_DATA_ORIGIN", d.eeprom_origin},
      {"INTERNAL_OSCILLATOR", d.internal_oscillator},
      {"SPARE", 0},
      {"LAST_REGISTER", d.last_register},
  };
  std::vector<std::string> lines;
  for (const auto& [name, value] : values) lines.push_back(name + " = " + std::to_string(value));
  lines.push_back("** INCLUDE NAMES **");
  for (const auto& name : d.include_names) lines.push_back(name);
  lines.push_back("** HARDWARE REGISTERS **");
  for (const auto& entry : d.names) {
    if (entry.value == 65535) throw std::runtime_error(d.name + ": " + entry.name + " = 65535 would read as -1");
    lines.push_back(entry.name + " = " + std::to_string(entry.value));
  }
  return lines;
}

std::vector<std::string> Lkw_lines(const Device& d) {
  std::vector<std::string> lines = {
      "; P" + d.name + ".lkw: assembler names for the " + d.name + ".",
      "; Generated by tools/devgen from gputils' device data; regenerate rather than edit.",
      "\t#include <" + d.header_file + ">",
      "\tNOLIST",
  };
  for (const auto& [name, of] : d.lkw_equates) lines.push_back(name + "\tEQU\t" + of);
  lines.insert(lines.end(), d.default_config.begin(), d.default_config.end());
  lines.push_back("\tLIST");
  return lines;
}

int Run(const std::vector<std::string>& args) {
  std::string gpasm = "gpasm";
  std::filesystem::path gputils = "/usr/share/gputils";
  std::filesystem::path output;
  std::vector<std::string> devices;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--gpasm" && i + 1 < args.size()) {
      gpasm = args[++i];
    } else if (args[i] == "--gputils" && i + 1 < args.size()) {
      gputils = args[++i];
    } else if (output.empty()) {
      output = args[i];
    } else {
      devices.push_back(Upper(args[i]));
    }
  }
  if (output.empty()) {
    std::cerr << "usage: devgen OUTPUT_FOLDER [--gpasm PROGRAM] [--gputils FOLDER] [DEVICE ...]\n";
    return 2;
  }
  if (devices.empty()) devices = kDefaultDevices;
  std::filesystem::create_directories(output);
  for (const auto& name : devices) {
    Device device = Describe(name, gpasm, gputils);
    Write_crlf_file(output / ("P" + device.name + ".INF"), Inf_lines(device));
    Write_crlf_file(output / ("P" + device.name + ".lkw"), Lkw_lines(device));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "devgen: " << error.what() << "\n";
    return 1;
  }
}
