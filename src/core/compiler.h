// The state of one compile. A fresh Compiler is a fresh compile, so a process (a test)
// can run many compiles one after another.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/line_list.h"

class Ui;

// The compile driver's state: passes, line loop, error counting and the per-line flags
// that the reports read.
struct DriverState {
  std::int32_t pass_number = 0;
  std::int32_t line_index = 0;
  std::int32_t line_limit = 0;
  std::int32_t error_count = 0;
  std::uint8_t line_error_reported = 0;
  std::uint8_t warnings_issued = 0;
  std::uint8_t source_remarks_enabled = 1;
  std::uint8_t line_remark_pending = 0;
  std::uint8_t cancel_requested = 0;
  std::int32_t line_count = 0;
  std::uint8_t compile_failed = 0;
  std::uint8_t assembler_failed = 0;
  std::uint8_t assembler_ok = 0;
  std::uint8_t misplaced_block_end = 0;
  std::uint8_t ram_overflow = 0;
  std::uint8_t device_ready = 0;
  std::uint8_t device_defaulted = 0;
  std::int32_t words_used = 0;
  std::int32_t ram_declared_count = 0;
  std::int32_t ram_arranged_count = 0;
  std::int32_t system_ram_overflow = 0;
  std::int32_t gauge_maximum = 0;
};

// Command-line options and what the front end decides after the compile.
struct Options {
  std::uint8_t quit_after_compile = 0;   // -q
  std::uint8_t minimal_report = 0;       // -m
};

// The device description.
struct DeviceData {
  static constexpr std::size_t kBankBoundSlots = 16;
  std::string device_name;
  std::uint8_t core_type = 0;            // 12, 14 or 18; 0 before a device file was read
  std::int32_t variable_ram_limit = 0;
  std::int32_t program_memory_words = 0;
  std::int32_t pic_pages = 0;
  std::int32_t actual_banks = 0;
  std::int32_t port_count = 0;
  std::int32_t onboard_adc = 0;
  std::int32_t adc_resolution = 0;
  std::int32_t eeprom_size = 0;
  std::array<std::array<std::int32_t, 2>, kBankBoundSlots> bank_bounds{};   // first, last
  std::int32_t ram_banks = 0;
  std::int32_t bootloader_capable = 0;
  std::int32_t eeprom_data_origin = 0;
  std::int32_t has_internal_oscillator = 0;
  std::int32_t device_spare_value = 0;
  std::string portlo_name = "PORTB";
  std::string porthi_name = "PORTA";
  std::string trislo_name = "TRISB";
  std::string trishi_name = "TRISA";
  std::uint8_t porta_present = 0;
  std::uint8_t portb_present = 0;
  std::uint8_t portc_present = 0;
};

// Per-statement hooks and directive state that the dispatcher reads.
struct DirectiveState {
  std::uint8_t debug_hook_on = 0;
  std::string debug_label;
  std::uint8_t soft_interrupt_declared = 0;
  std::uint8_t soft_interrupt_hook_on = 0;
  std::string soft_interrupt_label;
  std::uint8_t hardware_interrupt_declared = 0;
  std::uint8_t icd_enabled = 0;
  std::uint8_t config_given = 0;
  std::uint8_t watchdog_enabled = 0;
  std::uint8_t data_table_open = 0;
  std::uint8_t data_end_emitted = 0;
  std::string data_end_label;
  std::string internal_label_text;
};

// The per-compile settings; every pass starts from these defaults.
struct Settings {
  std::uint8_t bootloader_enabled = 1;
};

// Type codes of names and operands.
enum TSymbolType : std::int32_t {
  stByte = 0,
  stWord = 1,
  stLabel = 3,
  stDword = 4,
  stBit = 8,
  stIndexInW = 9,
  stConstant = 11,
  stWreg = 12,
  stFloatConstant = 13,
  stNegConstant = 14,
  stComplConstant = 15,
  stByteArray = 20,
  stWordArray = 21,
  stFloat = 22,
  stValueInW = 255,
};

// How a symbol-table entry was declared.
enum TSymbolKind : std::uint8_t {
  skBuiltin = 1,
  skVariable = 2,
  skSystem = 3,
  skConstant = 4,
  skAlias = 5,
  skAtAddress = 18,
  skUnlisted = 31,
  skUnlistedConstant = 32,
  skContextSave = 58,
};

// One entry of the symbol table.
struct TSymbolEntry {
  std::string name;      // upper case, short names with "_" in front
  std::string alias;     // the text that stands for the entry in the assembly
  std::int32_t address = 0;
  std::uint8_t type = 0;
  std::uint16_t bit = 0;
  std::uint8_t kind = 0;
  std::uint8_t listed = 0;
};

// The symbol table and RAM accounting.
struct Symbols {
  static constexpr std::size_t kMaxSymbols = 5000;
  static constexpr std::size_t kMaxNameLength = 34;
  std::vector<TSymbolEntry> entries;   // symbol_count == entries.size()
  std::int32_t next_ram_address = 0;
  std::int32_t bit_container_used = 0;
  std::int32_t bit_container_number = 0;
  std::int32_t bit_container_address = 0;
  std::int32_t system_ram_capacity = 0;
  std::int32_t temp_var_counter = 0;
  std::string temp_var_name;
};

// The current operand, filled by each lookup.
struct Operand {
  std::int32_t fixed_address = 0;
  std::int32_t operand_type = 0;
  std::int32_t operand_address = 0;
  std::int32_t operand_bit = 0;
  std::string operand_name;
  std::string operand_text;
  // Array index readers.
  std::string index_operand_text;
  std::uint8_t index_operand_kind = 0;
  std::uint8_t index_operand_bit = 0;
  // The last number parsed.
  std::string number_text;
  std::uint32_t number_high = 0;
  std::uint32_t number_low = 0;
  std::string number_high_text;
  std::string number_low_text;
  std::array<std::string, 4> float_byte_texts;
};

// Numbered label families; every counter restarts at 1 in each pass.
struct LabelCounters {
  std::int32_t internal_label_counter = 1;
  std::int32_t compare_label_counter = 1;
  std::int32_t math_label_counter = 1;
  std::int32_t next_label_counter = 1;
  std::int32_t jump_table_label_counter = 1;
  std::int32_t data_label_counter = 1;
  std::uint8_t cp_temp_depth = 7;
};

// Paths derived from the command line.
struct PathState {
  std::string source_argument;
  std::string source_file_path;
  std::string program_folder;    // with its trailing separator
  std::string include_folder;    // program_folder + "dx_inc/"
  std::string defaults_folder;   // include_folder + "DEFAULTS/"
  std::string result_file_path;
  std::string asm_file_path;
  std::string hex_file_path;
  std::string library_file_path;
};

// The four line lists of the original main window.
struct LineLists {
  LineList loadfile;
  LineList workfile;
  LineList asmlist;
  LineList ErrorMemo;
};

// Source loading and the current line's origin.
struct SourceState {
  static constexpr std::size_t kMaxSourceFiles = 20;   // entry 0 unused: 19 include files
  static constexpr std::size_t kMaxIncludePath = 99;
  std::uint8_t source_file_count = 0;
  std::vector<std::string> source_file_names = std::vector<std::string>(kMaxSourceFiles);
  std::string load_error_text;
  std::uint8_t current_file_number = 0;
  std::string current_file_name;
  std::int32_t current_line_number = 0;
};

// The current line and the scan position. Reading at or past the end of a line yields NUL.
struct Scanner {
  static constexpr std::int32_t kMaxLineLength = 250;
  static constexpr std::size_t kMaxTokenLength = 249;
  std::string line_text;       // upper case
  std::string line_original;   // original case, same positions
  std::string raw_line_text;   // leading blanks removed, trailing kept, not cut
  std::int32_t line_length = 0;
  std::int32_t line_pos = 0;
  std::string token;
  std::uint16_t separator_count = 0;
  std::int32_t token_class = -1;   // class of the word last looked up
};

// Statement heads and labels.
struct Labels {
  static constexpr std::size_t kMaxLabels = 1000;
  static constexpr std::size_t kMaxLabelLength = 32;
  static constexpr std::size_t kMaxDuplicateLines = 200;
  std::vector<std::string> label_table;   // upper case, filled in pass 1
  std::vector<std::int32_t> duplicate_label_lines;
  std::int32_t duplicate_label_count = 0;
  std::string command_word;
  std::uint8_t line_has_label = 0;
  std::uint8_t no_statement_flag = 0;
  std::string quoted_char_text;
  std::string mnemonic_operand_text;
  std::string interrupt_label;
};

struct Compiler {
  DriverState driver;
  PathState paths;
  LineLists lists;
  SourceState source;
  Scanner scan;
  Labels labels;
  Options options;
  DeviceData device;
  DirectiveState directives;
  LabelCounters counters;
  Settings settings;
  Symbols symbols;
  Operand operand;
  std::int32_t xtal_mhz = 4;
  std::int32_t current_ram_bank = 0;
  Ui* ui = nullptr;   // not owned; may be null (no windows)
};

// The character of `text` at `pos`, or NUL outside it.
inline char Char_at(const std::string& text, std::int32_t pos) {
  return pos >= 0 && static_cast<std::size_t>(pos) < text.size() ? text[static_cast<std::size_t>(pos)]
                                                                   : '\0';
}
