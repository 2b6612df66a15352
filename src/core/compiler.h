// The state of one compile. A fresh Compiler is a fresh compile, so a process (a test)
// can run many compiles one after another.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/name_index.h"
#include "platform/line_list.h"

class OutputLock;
class Ui;

// The compile driver's state: passes, line loop, error counting and the per-line flags
// that the reports read.
struct DriverState {
  std::int32_t pass_number = 0;
  std::int32_t line_index = 0;
  std::int32_t line_limit = 0;
  std::int32_t error_count = 0;
  std::int32_t errors_not_listed = 0;   // errors met past the reported-error cap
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
  std::uint8_t result_unwritable = 0;   // the result file could not be saved
  // Statements being compiled one inside another (a block's lines are compiled while the
  // statement that opened it still is); past the limit the compile stops at that line.
  std::int32_t statement_depth = 0;
  std::uint8_t nesting_too_deep = 0;
  std::string nesting_file_name;
  std::int32_t nesting_line_number = -1;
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
  std::int32_t last_register = 0;        // the highest register address; 0 when the file does not give it
  std::string portlo_name = "PORTB";
  std::string porthi_name = "PORTA";
  std::string trislo_name = "TRISB";
  std::string trishi_name = "TRISA";
  std::uint8_t porta_present = 0;
  std::uint8_t portb_present = 0;
  std::uint8_t portc_present = 0;
  std::set<std::string> include_names;   // further names the device include defines (bits ...)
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
  std::string data_read_label;
  std::string internal_label_text;
  // CONFIG's fuse line and SET_OSCCAL, written by the library file.
  std::string config_text;
  std::uint8_t osccal_used = 0;
  std::int32_t osccal_value = 0;
  std::uint8_t osccal_rom_512 = 0;
  std::uint8_t osccal_rom_1k = 0;
  std::uint8_t osccal_rom_2k = 0;
  // EDATA: the data EEPROM bytes (0 to 255) that the 14-bit library file places.
  static constexpr std::size_t kMaxEdataValues = 260;
  std::uint8_t edata_given = 0;
  std::int32_t edata_count = 0;
  std::vector<std::int32_t> edata_values = std::vector<std::int32_t>(kMaxEdataValues, 255);
};

// The run-time library's request flags: one per routine block of the library file, named
// need_ + the block's first label with '@' written as '_'. A generator whose code calls or
// jumps to a library label sets the flag of the block that defines it (in every pass);
// #ENABLE sets flags by word; the library writers set the flags of the blocks that a
// written block calls. Cleared before every pass except need_dv_32 and need_dv_32w.
struct TLibraryRequests {
  // Comparisons (both cores).
  std::uint8_t need_t_eb = 0, need_t_geb = 0, need_t_gtb = 0, need_t_leb = 0, need_t_ltb = 0, need_t_neb = 0;
  std::uint8_t need_t_ew = 0, need_t_gew = 0, need_t_gtw = 0, need_t_lew = 0, need_t_ltw = 0, need_t_new = 0;
  std::uint8_t need_t_e = 0, need_t_ge = 0, need_t_gt = 0, need_t_le = 0, need_t_lt = 0, need_t_ne = 0;
  std::uint8_t need_t_st = 0;
  // Keypad, counting, GOSUB (12-bit).
  std::uint8_t need_inkey = 0, need_c_ntn = 0, need_c_nt = 0, need_go_sub = 0;
  // LCD and number output/input modifiers (14-bit).
  std::uint8_t need_lcd_cls = 0, need_lcd_cur = 0, need_lcd_crs = 0;
  std::uint8_t need_in_bin = 0, need_in_hex = 0, need_in_dec = 0;
  std::uint8_t need_out_sbinb = 0, need_out_shexb = 0, need_out_sdecb = 0;
  std::uint8_t need_out_sbin = 0, need_out_shex = 0, need_out_sdec = 0;
  std::uint8_t need_out_binb = 0, need_out_hexb = 0, need_out_decb = 0;
  std::uint8_t need_out_bin = 0, need_out_hex = 0, need_out_dec = 0;
  std::uint8_t need_send_it = 0, need_out_sign = 0, need_rep = 0;
  // Decimal output through RSOUT and PRINT (12-bit), PRINT.
  std::uint8_t need_r_dec2b = 0, need_r_dec = 0, need_pr_dec2b = 0, need_pr_dec = 0, need_print = 0;
  // BUTTON and the two-wire bus.
  std::uint8_t need_but_n = 0, need_businb = 0, need_busin = 0, need_busoutb = 0, need_bus_strt = 0,
               need_busout = 0;
  // SERIN and SEROUT (14-bit).
  std::uint8_t need_srin_f = 0, need_srin_ft = 0, need_srin_t = 0, need_serin = 0, need_srin_s = 0;
  std::uint8_t need_sro_t = 0, need_sro_f = 0, need_serout = 0, need_sro_x = 0, need_sro_gf = 0,
               need_srin_sd = 0;
  // SERIN's waits that sample in the middle of the bit at every mode (serin, srin@t, srin@s,
  // srin@d): for a mode in a variable, or a mode that Serial_plain_wait_serves refuses.
  std::uint8_t need_srin_mid = 0;
  // srin@s's bit loop with a cycle more at an even mode than at an odd one (10 MHz): for a
  // mode in a variable, or an even mode that Serial_even_bit_short names.
  std::uint8_t need_srin_even = 0;
  // SERIN's items back to back: srin@s returns after the last data bit, and the waits of
  // need_srin_mid look for the stop level before the next start edge: for a mode in a
  // variable, or a mode that Serial_items_back_to_back_serve refuses.
  std::uint8_t need_srin_next = 0;
  // RSOUT and RSIN; the character channels (14-bit).
  std::uint8_t need_rsout = 0, need_rsin2 = 0, need_rsin = 0, need_rsin_st = 0, need_sr_dly = 0;
  std::uint8_t need_ch_snd = 0, need_ch_rcv = 0;
  // PWM, PULSOUT, PULSIN, POT.
  std::uint8_t need_pwm_n = 0, need_pwm = 0, need_p_outn = 0, need_p_out = 0, need_p_inn = 0, need_p_in = 0;
  std::uint8_t need_potn = 0, need_pot = 0, need_fl_st = 0;
  // EEPROM and ADC (14-bit); sleep, sound, clear, random and delays.
  std::uint8_t need_ee_rd = 0, need_ee_wr = 0, need_rd_ad = 0;
  std::uint8_t need_sn_ze = 0, need_dl_s = 0, need_noise = 0, need_cl_r = 0, need_rn_dm = 0;
  std::uint8_t need_dl_ms = 0, need_dl_us = 0;
  // Lookup, pin decoding and arithmetic.
  std::uint8_t need_l_kl = 0, need_p_gen = 0, need_p_gen2 = 0, need_t_gl = 0, need_c_pin = 0, need_c_bt = 0;
  std::uint8_t need_dv_32 = 0, need_dv_32w = 0;   // 14-bit; cleared once per compile
  std::uint8_t need_d_vd = 0, need_m_py = 0, need_r_bs = 0, need_l_sh = 0, need_r_sh = 0;
  std::uint8_t need_n_gt = 0, need_i_pp0 = 0, need_v_g = 0;
  // Pins.
  std::uint8_t need_high_n = 0, need_b_hi = 0, need_low_n = 0, need_b_lo = 0;
  std::uint8_t need_input = 0, need_i_bi = 0, need_output = 0, need_out_t = 0, need_o_bi = 0;
  // The common exit, READ's table jump (14-bit), and the 12-bit GOSUB stack pointer start.
  std::uint8_t need_i_nt = 0, need_read_dat = 0, need_stack_init = 0;
};

// A statement's place in the source: its file's name and its 0-based line in that file
// (-1: no statement), and the order in which the last pass met it.
struct SourcePlace {
  std::string file_name;
  std::int32_t line_number = -1;
  std::int32_t order = -1;
};

// Per request flag (by its byte in TLibraryRequests), the statement of the last pass that
// first set it, so that an error found while the library is written names that line.
struct RequestPlaces {
  std::array<SourcePlace, sizeof(TLibraryRequests)> first;
  TLibraryRequests placed;   // the flags that have their place (or were set before the pass)
  std::int32_t count = 0;    // places given so far
};

// The per-compile settings; every pass starts from these defaults.
// The crystal is Compiler::xtal_mhz (the driver resets it before passes 1 and 2 only);
// watchdog_enabled and icd_enabled are in DirectiveState, since CONFIG changes them too.
// Ports are "GPIO" or "PORTA" .. "PORTG"; pins are bit numbers 0 to 7. Start each pass
// from Default_settings(core_type) (core/declarations.h): the I2C ports depend on the core.
struct Settings {
  std::uint8_t bootloader_enabled = 1;
  std::uint8_t library_enabled = 1;
  std::uint8_t byte_math = 0;
  std::uint8_t bank_select_switch = 0;   // DECLARE BANK_SELECT_SWITCH: 0x70-0x7F of each bank needs no bank selection
  std::uint8_t display_params = 1;       // read from defaults files; has no effect
  std::uint8_t internal_bus = 0;
  std::uint8_t slow_bus = 0;
  std::uint8_t bus_scl = 0;
  std::string sda_port = "PORTA";        // "PORTB" on the 12-bit core
  std::int32_t sda_pin = 0;
  std::string scl_port = "PORTA";        // "PORTB" on the 12-bit core
  std::int32_t scl_pin = 1;
  std::string lcd_dtport = "PORTB";
  std::int32_t lcd_dtpin = 4;
  std::string lcd_rsport = "PORTB";
  std::int32_t lcd_rspin = 3;
  std::string lcd_enport = "PORTB";
  std::int32_t lcd_enpin = 2;
  std::int32_t lcd_interface = 4;        // 4 or 8
  std::int32_t lcd_lines = 2;            // 1, 2 or 4
  std::int32_t lcd_columns = 20;         // 4-line displays: lines 3 and 4 start at this column
  std::int32_t lcd_type = 0;             // 1: graphic LCD
  std::int32_t rsout_mode = 1;           // 0 true, 1 inverted
  std::int32_t rsin_mode = 1;
  std::int32_t rsout_pace = 0;
  std::int32_t rsin_timeout = 10000;
  std::int64_t serial_baud = 9600;       // never 0; any constant the source can write
  std::string rsout_port = "PORTB";
  std::int32_t rsout_pin = 0;
  std::string rsin_port = "PORTB";
  std::int32_t rsin_pin = 1;
  std::int32_t serial_data = 0;          // 0 means 8; else 4 to 9
  std::int32_t adin_tad = 3;
  std::int32_t adin_stime = 50;
  std::int32_t adin_res = 0;
  std::int32_t button_delay = 50;
  std::int32_t pulsin_maximum = 0;
  std::string keypad_port = "PORTB";
  std::set<std::string> declare_used_flags;   // the DECLARE keys given in this pass
  bool operator==(const Settings&) const = default;
};
using TCompileSettings = Settings;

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
  NameIndex index;                     // entries by name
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
  // The text Resolve_operand was given last, with its sign: a '-' before a register's
  // address makes it negative, where the sign rule takes a value modulo 256 or 65536.
  std::string operand_written;
  // The value of a constant operand as written, sign and all: -40 for "-40" and for a
  // constant declared -40, 40 for "-M" with M = -40, 215 for "~40". A named constant holds
  // 32 bits, read as a signed number. operand_text holds the same value as the sign rule
  // writes it ("216" for -40); each operand takes the value in its own width.
  std::int64_t constant_value = 0;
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
  // Entry k: the name that stands in the prefix of the k-th include file's work-file lines
  // (entry 0, the main file's, stays empty). The prefix is split with it, so that a name
  // holding ']' is read whole.
  std::vector<std::string> prefix_names = std::vector<std::string>(kMaxSourceFiles);
  // The lines read from the source files so far, the main file's and the include files'.
  std::size_t source_line_count = 0;
  std::string load_error_text;
  // An INCLUDE that named one of the compile's own outputs: that file is neither deleted
  // nor written over.
  std::string refused_output_include;
  std::uint8_t current_file_number = 0;
  std::string current_file_name;
  std::int32_t current_line_number = 0;
  // The file field of the last line fetched and the name it gave.
  std::string fetched_file_field;
  std::string fetched_file_name;
  // One flag per work-file line: kMarkerLine for the FILE_REF marker lines the loader wrote,
  // so that a source line holding the same text is told apart from them; kCommentLine for a
  // line that holds only a comment, which the statement passes step over unread.
  static constexpr std::uint8_t kMarkerLine = 1;
  static constexpr std::uint8_t kCommentLine = 2;
  std::vector<std::uint8_t> marker_lines;
  std::uint8_t line_is_marker = 0;   // the current line is one of them
};

// The current line and the scan position. Reading at or past the end of a line yields NUL.
struct Scanner {
  static constexpr std::int32_t kMaxLineLength = 250;
  static constexpr std::size_t kMaxTokenLength = 249;
  std::string line_text;       // upper case
  std::string line_original;   // original case, same positions
  std::string raw_line_text;   // the line after its work-file prefix, blanks kept, not cut
  std::int32_t line_length = 0;
  std::int32_t line_pos = 0;
  std::string token;
  std::uint16_t separator_count = 0;
  std::int32_t token_class = -1;   // class of the word last looked up
  // The code of the first control character found inside the current line (each one reads
  // as a blank), or -1; reported once when the line's statements are compiled.
  std::int32_t control_char_code = -1;
};

// Statement heads and labels.
struct Labels {
  static constexpr std::size_t kMaxLabels = 1000;
  static constexpr std::size_t kMaxLabelLength = 32;
  static constexpr std::size_t kMaxDuplicateLines = 200;
  std::vector<std::string> label_table;   // upper case, filled in pass 1
  NameIndex label_index;                  // label_table by name
  std::vector<std::int32_t> duplicate_label_lines;
  std::int32_t duplicate_label_count = 0;
  std::string command_word;
  std::int32_t command_word_pos = 0;   // where the head word begins in the line
  std::uint8_t line_has_label = 0;
  std::uint8_t no_statement_flag = 0;
  std::string quoted_char_text;
  std::string mnemonic_operand_text;
  std::string interrupt_label;
  std::uint8_t label_limit_reported = 0;   // the label past the table's capacity was reported
};

// The instruction emitter's own state; the tracked RAM bank is Compiler::current_ram_bank.
struct Emitter {
  std::uint8_t skip_pending = 0;   // the last instruction the emitter wrote is a skip
  // Program words the lines of this pass take at the least, counted before assembling:
  // instructions outside conditional assembly, macro calls at their shortest expansion.
  std::int32_t code_words = 0;
  std::int32_t conditional_depth = 0;   // open if/ifdef/ifndef/while blocks around the code
  // Inline text opened a conditional or a macro: the count above may not hold.
  std::uint8_t code_words_unsure = 0;
};

// One operand recorded by the expression pre-scan.
struct ScanOperand {
  std::string name;   // assembler name, a constant's decimal text, or a function's result register
  std::int32_t type = 0;
  std::int32_t bit = 0;
};

// The expression reader shared by the pre-scan, the constant evaluator and the expression
// compiler (expressions/reader.h), and the pre-scan's results.
struct ExpressionState {
  char look_ahead_char = '\0';   // the character just before line_pos
  char unary_sign = ' ';         // ' ', '-' or '~' of the factor being read
  std::uint8_t expression_failed = 0;   // an error was reported in the expression last read
  // Results of Count_expression_terms.
  std::vector<ScanOperand> scan_operands;
  std::uint8_t scan_has_function = 0;
  std::uint8_t lone_function = 0;         // one function keyword with its arguments, nothing more
  std::uint8_t constant_expression = 0;   // every operand a constant, no function
  std::int32_t expression_end = 0;        // position of the character the pre-scan stopped on
  std::int32_t expression_next = 0;       // the position just after it
  std::int32_t scan_most_terms = 0;       // the most terms of the expression or of any function argument in it
  std::uint8_t label_in_expression = 0;   // set when a label is an operand (READ, RESTORE clear it)
};

// One operand of a binary operation in the expression compiler.
struct ExprOperand {
  std::string name;        // assembler name or a temporary's name; empty for a constant
  std::int32_t type = 0;   // TSymbolType; 14 and 15 carry a constant's magnitude to negate or complement
  std::int32_t bit = 0;
  // A constant's integer (stConstant), or the magnitude that the '-' (stNegConstant) or '~'
  // (stComplConstant) of its type applies to.
  std::int64_t value = 0;
  friend bool operator==(const ExprOperand&, const ExprOperand&) = default;
};

// The expression compiler's operation records, pending operands and intermediate results
// PP7 ... PP12 (expressions/records.h). Compile_expression_to keeps a copy of all of it
// around a nested expression (an input function's argument), which starts its own
// intermediates above the outer one's.
struct ExpressionRecords {
  static constexpr std::int32_t kFirstTemp = 7;    // PP7
  static constexpr std::int32_t kLastTemp = 12;    // PP12
  static constexpr std::int32_t kStackLimit = 20;  // pending operands sit at 7 .. 19
  std::int32_t term_count = 0;
  std::int32_t operation_index = 1;       // 1-based number of the operation being generated
  std::int32_t operations_emitted = 0;
  std::int32_t expr_temp_number = 7;      // n of the next PPn
  std::int32_t first_temp_number = 7;     // where this expression's PPn start
  std::int32_t depth = 0;                 // nesting of Compile_expression_to
  ExprOperand current, left, right, result;   // result.type and result.bit: the destination's
  std::string target_name;
  std::string left_type_code, right_type_code, result_type_code;
  std::string operation_signature;        // left + right + result code, e.g. "BTNMBT"
  std::int32_t operator_index = 0;        // TOperator
  std::vector<ExprOperand> stack;         // indexed by temporary number
  friend bool operator==(const ExpressionRecords&, const ExpressionRecords&) = default;
};

// The condition parser's state for the IF being compiled (flow/conditions.cpp).
struct ConditionState {
  std::string cp_file_name;              // for the parser's own error lines
  std::int32_t cp_line_number = 0;       // 1-based line of the IF
  std::uint8_t cp_comparison_count = 0;  // relations met in the condition
  std::uint8_t cp_not_used = 0;          // NOT or '!' met as a prefix
  std::uint8_t cp_compound = 0;          // an AND, OR, XOR, NAND or NOR met: results go through W
  std::uint8_t cp_in_not = 0;            // compiling the relation under a NOT
  std::int32_t cp_saved_temp_counter = 0;
};

// The register pairs (named by their low byte) that the statement being compiled keeps
// across the items of its list, such as SEROUT's data pin in GEN:GENH: an item whose value
// can write one of them is computed with it kept aside (commands/number_items.cpp).
struct ItemState {
  std::vector<std::string> kept;
};

// What FOR learns of its loop bodies in pass 2, for the passes after it: the bodies that
// run code compiled elsewhere (a subroutine, inline assembly, code at a label outside the
// body that a jump reaches), by the FOR's line and place.
struct LoopFacts {
  std::int32_t outside_calls = 0;   // GOSUB, CALL and inline assembly met so far
  std::vector<std::string> jump_targets;     // labels that statements jump to, pass 2, in order
  std::vector<std::string> defined_labels;   // labels defined, pass 2, in order
  std::set<std::pair<std::int32_t, std::int32_t>> calling_loops;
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
  DeviceData device_file;   // the device's facts as its description file gives them
  DirectiveState directives;
  LabelCounters counters;
  Settings settings;
  Symbols symbols;
  Operand operand;
  TLibraryRequests requests;
  RequestPlaces request_places;
  ExpressionState expr;
  ExpressionRecords records;
  ConditionState conditions;
  LoopFacts loops;
  ItemState items;
  std::int32_t xtal_mhz = 4;
  std::int32_t current_ram_bank = 0;
  Emitter emitter;
  Ui* ui = nullptr;   // not owned; may be null (no windows)
  // The lock on the compile's outputs, taken when the compile starts and held as long as
  // the compile lives (the report written after it included); none while another compile
  // of the same outputs keeps it, and then nothing is written.
  std::shared_ptr<OutputLock> output_lock;
};

// The character of `text` at `pos`, or NUL outside it.
inline char Char_at(const std::string& text, std::int32_t pos) {
  return pos >= 0 && static_cast<std::size_t>(pos) < text.size() ? text[static_cast<std::size_t>(pos)]
                                                                   : '\0';
}
