#include "core/driver.h"

#include <algorithm>
#include <string_view>

#include "core/assembler.h"
#include "core/declarations.h"
#include "core/device.h"
#include "core/directives.h"
#include "core/dispatcher.h"
#include "core/labels.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "core/source.h"
#include "core/symbols.h"
#include "core/variables.h"
#include "library/library.h"
#include "platform/file_names.h"
#include "platform/output_files.h"
#include "platform/ui.h"

namespace {

constexpr std::int32_t kPassLineLimit = kWorkLineLimit;
constexpr std::int32_t kFatalLineLimit = 10;
// How long a compile waits for another compile of the same outputs to end: longer than the
// assembler may take.
constexpr int kOutputLockWaitSeconds = 2 * kAssemblerTimeLimitSeconds;
// The most statements one inside another: FOR, IF and ELSE blocks, one-line IFs and loops.
// Far beyond any real program, and well within the stack also of a sanitizer build.
constexpr std::int32_t kMaxNesting = 256;

bool Is_block_end(const std::string& word) {
  return word == "ELSE" || word == "ENDIF" || word == "NEXT";
}

bool Ends_line_statements(const std::string& word) {
  return Is_block_end(word) || word == "WEND" || word == "UNTIL";
}

void Show_device(Compiler& c, const std::string& text) {
  if (c.ui) c.ui->Set_device(text);
}

void Set_gauge(Compiler& c, long position, long maximum) {
  c.driver.gauge_maximum = static_cast<std::int32_t>(maximum);
  if (c.ui) c.ui->Set_gauge(position, maximum);
}

// A fatal condition: the compile goes straight to its final step.
void Stop_fatally(Compiler& c) {
  c.driver.line_limit = kFatalLineLimit;
  Set_gauge(c, 0, kFatalLineLimit);
  c.driver.compile_failed = 1;
}

void Fail_fatally(Compiler& c, const std::string& message) {
  c.driver.error_count += 1;
  Stop_fatally(c);
  c.lists.ErrorMemo.Append(message);
}

// A block nested past the limit ends the compile with that one error, at the line that
// opened it.
bool Failed_on_nesting(Compiler& c) {
  const auto& d = c.driver;
  if (!d.nesting_too_deep) return false;
  c.lists.ErrorMemo.Clear();
  c.lists.asmlist.Clear();
  Report_error_at(c, {d.nesting_file_name, d.nesting_line_number, -1},
                  "Blocks nested too deeply: more than " + std::to_string(kMaxNesting) +
                      " FOR, IF or ELSE blocks inside one another");
  Stop_fatally(c);
  return true;
}

// True while a statement's lines may be compiled at the current depth. The first time the
// limit is passed, the place is kept and every line loop of the pass ends.
bool Nesting_allowed(Compiler& c) {
  auto& d = c.driver;
  if (d.nesting_too_deep) return false;
  if (d.statement_depth <= kMaxNesting) return true;
  d.nesting_too_deep = 1;
  d.nesting_file_name = c.source.current_file_name;
  d.nesting_line_number = c.source.current_line_number;
  d.line_index = d.line_count;
  return false;
}

// One more statement compiled inside the current one, for as long as it lives.
class NestedStatements {
 public:
  explicit NestedStatements(Compiler& c) : depth_(c.driver.statement_depth) { depth_ += 1; }
  ~NestedStatements() { depth_ -= 1; }
  NestedStatements(const NestedStatements&) = delete;
  NestedStatements& operator=(const NestedStatements&) = delete;

 private:
  std::int32_t& depth_;
};

std::string Frame_line(const std::string& text) {
  constexpr std::size_t kInner = 53;
  std::size_t left = (kInner - text.size()) / 2;
  return ";*" + std::string(left, ' ') + text + std::string(kInner - left - text.size(), ' ') + "*";
}

void Emit_asm_header(Compiler& c) {
  const std::string stars = ";" + std::string(55, '*');
  Emit_asm_line(c, stars);
  Emit_asm_line(c, ";*               Code Produced by the                  *");
  Emit_asm_line(c, Frame_line("DORVEX Compiler Ver 1.0"));
  Emit_asm_line(c, stars);
  Emit_asm_line(c, "NOLIST");
  Emit_asm_line(c, "\r\n\t#include \"" + c.paths.library_file_path + "\" \r\n");
  Emit_asm_line(c, "LIST");
}

void Clear_compile_tables(Compiler& c) {
  c.lists.asmlist.Clear();
  c.labels.label_table.clear();
  c.labels.label_limit_reported = 0;
  c.labels.duplicate_label_lines.clear();
  c.labels.duplicate_label_count = 0;
  c.directives.hardware_interrupt_declared = 0;
}

void Start_pass(Compiler& c, std::int32_t pass) {
  c.driver.pass_number = pass;
  Reset_pass_state(c);
}

void Check_structure(Compiler& c) {
  auto& d = c.driver;
  if (d.misplaced_block_end) {
    c.lists.ErrorMemo.Clear();
    c.lists.asmlist.Clear();
    c.lists.ErrorMemo.Append("Error at Line [" + std::to_string(c.source.current_line_number + 1) +
                             "]\tIn file [" + c.source.current_file_name + "]\t*** Misplaced or Incorrect '" +
                             c.labels.command_word + "' command! ***");
    d.warnings_issued = 0;
    d.error_count += 1;
  }
  if (d.ram_overflow) {
    c.lists.ErrorMemo.Clear();
    c.lists.asmlist.Clear();
    c.lists.ErrorMemo.Append(
        "Not enough user RAM for all the variables used. Reduce the amount, or switch to a larger device.");
    d.warnings_issued = 0;
    d.error_count += 1;
  }
  if (c.labels.duplicate_label_count > 0) {
    c.lists.asmlist.Clear();
    d.error_count += 1;
    for (std::int32_t line : c.labels.duplicate_label_lines) {
      c.lists.ErrorMemo.Append("Error at Line [" + std::to_string(line) + "]\tIn file [" +
                               c.source.current_file_name + "]\t*** Duplicate Label Name Found! ***");
    }
    std::int32_t unrecorded =
        c.labels.duplicate_label_count - static_cast<std::int32_t>(c.labels.duplicate_label_lines.size());
    if (unrecorded > 0) {
      c.lists.ErrorMemo.Append("\t*** " + std::to_string(unrecorded) +
                               " more duplicate label definitions not listed ***");
    }
  }
}

void Stop_before_assembling(Compiler& c, const std::string& message) {
  c.lists.asmlist.Clear();
  c.lists.ErrorMemo.Clear();
  c.lists.ErrorMemo.Append(message);
  c.driver.error_count += 1;
  c.driver.warnings_issued = 0;
  c.driver.assembler_ok = 0;
}

std::string Words_text(std::int64_t n) { return std::to_string(n) + (n == 1 ? " word" : " words"); }

// Outside program memory: the 14-bit core's ID words, configuration words and EEPROM
// data; the 12-bit core's ID words (right after program memory) and configuration word.
constexpr std::uint32_t k14bitIdFirst = 0x2000;
constexpr std::uint32_t k14bitIdLast = 0x2003;
constexpr std::uint32_t k14bitConfigFirst = 0x2007;
constexpr std::uint32_t k14bitConfigLast = 0x2008;
constexpr std::uint32_t k12bitIdWords = 4;
constexpr std::uint32_t k12bitConfig = 0xFFF;
constexpr std::uint32_t kLastAddress = 0xFFFFFFFF;

// How the program's size compares with the device.
struct SizeVerdict {
  bool fits = true;
  std::int64_t needed = 0;   // program words, the 12-bit top word included
  std::int64_t over = 0;     // words to take away
  bool at_least = false;     // a count made before assembling: the program needs more
  bool past_end = false;     // the code runs past the end of memory by more than its count says
};

// A program may take at most the device's words less 2 (none on a device narrowed to 2 words
// or fewer).
std::int64_t Program_room(const Compiler& c) {
  return std::max<std::int64_t>(static_cast<std::int64_t>(c.device.program_memory_words) - 2, 0);
}

// Before assembling: the words the compiled code takes at the least. A program that needs
// more than the device has is refused without waiting on the assembler.
SizeVerdict Size_before_assembling(const Compiler& c) {
  SizeVerdict v;
  if (c.emitter.code_words_unsure) return v;
  v.needed = c.emitter.code_words;
  if (v.needed > Program_room(c)) {
    v.fits = false;
    v.over = v.needed - Program_room(c);
    v.at_least = true;
  }
  return v;
}

// After assembling (whether or not the assembler succeeded): the words its listing marks
// as used. Code past the end of program memory, or run into what the library places at its
// top, does not fit, whatever the count inside program memory says.
SizeVerdict Size_after_assembling(const Compiler& c) {
  SizeVerdict v;
  const std::uint8_t core = c.device.core_type;
  const std::int64_t words = c.device.program_memory_words;
  if (words <= 0) return v;
  std::int64_t in_memory = c.driver.words_used;
  std::int64_t beyond = 0;
  std::int64_t overlaps = 0;
  bool top_collision = false;
  const UsedWords used = Read_listing_memory_map(c);
  if (used.found && (core == 12 || core == 14) && words > 0) {
    const auto end = static_cast<std::uint32_t>(words);   // the first address past program memory
    in_memory = std::max(in_memory, used.Count(0, end - 1));
    bool top_word_overwritten = false;
    for (std::uint32_t address : Read_overwritten_addresses(c)) {
      if (address >= end) continue;
      overlaps += 1;
      if (address == end - 1) top_word_overwritten = true;
      // 12-bit: the code ran into the words the library places at the top of memory.
      if (core == 12 && used.Count(address, end - 1) == static_cast<std::int64_t>(end - address)) {
        top_collision = true;
      }
    }
    beyond = used.Count(end, kLastAddress);
    if (core == 14) {
      beyond -= used.Count(k14bitConfigFirst, k14bitConfigLast);
      if (c.device.eeprom_size > 0) {
        const auto origin = static_cast<std::uint32_t>(c.device.eeprom_data_origin);
        beyond -= used.Count(origin, origin + static_cast<std::uint32_t>(c.device.eeprom_size) - 1);
      }
      // ID words are code only when code runs on into them from the last word of memory.
      if (!used.Used(k14bitIdFirst - 1)) beyond -= used.Count(k14bitIdFirst, k14bitIdLast);
    } else {
      beyond -= used.Count(k12bitConfig, k12bitConfig);
      // Code runs past the end only over the top word, which the assembler then reports.
      if (!top_word_overwritten) beyond -= used.Count(end, end + k12bitIdWords - 1);
    }
  }
  v.needed = in_memory + beyond + overlaps;
  if (v.needed > Program_room(c) || beyond > 0 || top_collision) {
    v.fits = false;
    v.over = std::max<std::int64_t>({v.needed - Program_room(c), beyond + overlaps, 1});
    v.past_end = v.over > v.needed - Program_room(c);
  }
  return v;
}


// The size message comes alone: whatever else was reported follows from it.
void Report_does_not_fit(Compiler& c, const SizeVerdict& v) {
  auto& d = c.driver;
  c.lists.asmlist.Clear();
  c.lists.ErrorMemo.Clear();
  c.lists.ErrorMemo.Append(
      "The program code does not fit in the PICmicro. Reduce the program size, or switch to a larger device.");
  const std::string at_least = v.at_least ? "at least " : "";
  const std::string room = Words_text(Program_room(c)) + " available";
  if (v.past_end) {
    c.lists.ErrorMemo.Append("\tThe code runs " + Words_text(v.over) + " past the end of the " +
                             c.device.device_name + "'s program memory (" + room + ").");
  } else {
    c.lists.ErrorMemo.Append("\tThe program needs " + at_least + Words_text(v.needed) + ": " + at_least +
                             Words_text(v.over) + " over the " + room + " on the " +
                             c.device.device_name + ".");
  }
  d.error_count += 1;
  d.warnings_issued = 0;
  d.assembler_failed = 0;
}

void Run_library_and_assembler(Compiler& c, bool& assembler_ran) {
  auto& d = c.driver;
  Show_device(c, c.device.device_name);
  std::string why;
  if (!Replace_with_new_file(c.paths.asm_file_path, c.lists.asmlist.Lines(), &why)) {
    c.lists.ErrorMemo.Append("\tThe assembly file " + c.paths.asm_file_path + " cannot be written (" + why + ")!");
    d.error_count += 1;
    c.lists.asmlist.Clear();
    return;
  }
  c.lists.asmlist.Clear();
  if (c.device.core_type == 12) {
    std::int32_t n = Write_library_12(c);
    if (n > 256) {
      Stop_before_assembling(c, "The Library has exceeded the first 256 bytes of memory by " + std::to_string(n - 256) +
                               " Words. Reduce the amount of commands, or switch to a 14-bit device.");
      return;
    }
  } else if (c.device.core_type == 14) {
    std::int32_t n = Write_library_14(c);
    if (n > 2048) {
      Stop_before_assembling(c, "The Library has exceeded PAGE 0 by " + std::to_string(n - 2048) +
                               " Words. Reduce the amount of commands, or switch to a 16-bit device.");
      return;
    }
  } else {
    // No run-time library is written for the 16-bit core, and the generated code uses forms
    // its assembler refuses: stop here rather than hand the assembler text it cannot take.
    Stop_before_assembling(c, "16-bit core devices (" + c.device.device_name +
                             ") are not supported: no run-time library is written for them. Use a 12-bit or 14-bit device.");
    return;
  }
  if (d.error_count != 0) {
    d.assembler_ok = 0;
    return;
  }
  const SizeVerdict early = Size_before_assembling(c);
  if (!early.fits) {
    Report_does_not_fit(c, early);
    d.assembler_ok = 0;
    return;
  }
  Process_pending_messages(c);
  if (d.cancel_requested) return;
  d.assembler_ok = static_cast<std::uint8_t>(Run_assembler(c));
  if (d.cancel_requested) return;   // the compiler was stopped while the assembler ran
  assembler_ran = File_exists(Listing_file_path(c));
  if (d.assembler_ok != 1 || Count_assembler_errors(c) == 2) {
    d.assembler_failed = 1;
    c.lists.ErrorMemo.Append("ASSEMBLER ERROR/s! HEX file NOT created");
    d.error_count += 1;
  }
  if (d.assembler_ok == 1 && d.error_count == 0) Read_words_used(c);
}

void Check_code_size(Compiler& c, bool assembler_ran) {
  auto& d = c.driver;
  SizeVerdict v;
  if (assembler_ran) {
    v = Size_after_assembling(c);
  } else {
    // The count alone (0 when nothing was assembled), unless an error (the size found
    // before assembling among them) was reported already.
    if (d.error_count != 0) return;
    v.needed = d.words_used;
    if (v.needed > Program_room(c)) {
      v.fits = false;
      v.over = v.needed - Program_room(c);
    }
  }
  if (!v.fits) Report_does_not_fit(c, v);
}

bool Is_bootloader_device(const std::string& name) {
  static constexpr std::string_view kDevices[] = {"16F870", "16F871", "16F872", "16F873",
                                                  "16F874", "16F876", "16F877"};
  for (auto device : kDevices) {
    if (name == device) return true;
  }
  return false;
}

void Write_summary(Compiler& c) {
  auto& d = c.driver;
  std::int32_t vars = d.ram_declared_count + d.ram_arranged_count;
  c.lists.ErrorMemo.Insert(0, c.device.device_name + "," + std::to_string(d.words_used) + "," +
                                  std::to_string(vars) + ",");
  if (c.ui) c.ui->Set_state("COMPILE SUCCESSFUL", false);
  c.lists.ErrorMemo.Append(std::string(d.warnings_issued ? "\tPROGRAM COMPILED WITH WARNINGS. "
                                                         : "\tPROGRAM COMPILED OK. ") +
                           std::to_string(d.words_used) + " Words used");
  if (c.ui) c.ui->Set_words_used(std::to_string(d.words_used));
  c.lists.ErrorMemo.Append("\t" + std::to_string(vars) +
                           (d.device_defaulted ? " Variables used in the DEFAULT " : " Variables used in the ") +
                           c.device.device_name + " from a possible " +
                           std::to_string(c.device.variable_ram_limit));
  if (c.ui) c.ui->Set_variables_used(std::to_string(vars));
  if (Is_bootloader_device(c.device.device_name) && c.settings.bootloader_enabled &&
      d.words_used > c.device.program_memory_words - 256) {
    c.lists.ErrorMemo.Append("\tWarning! Code will overwrite bootloader routine at top of program area.");
    d.warnings_issued = 1;
  }
  if (d.warnings_issued) {
    if (c.ui) c.ui->Set_state("THERE ARE WARNINGS", false);
    c.lists.ErrorMemo.Append("\tTHERE ARE WARNINGS!");
  }
}

// The program names the file as an INCLUDE: it is the user's, whatever its name and
// whichever link leads to it.
bool Is_refused_include(const Compiler& c, const std::string& path) {
  return Names_the_same_file(path, c.source.refused_output_include);
}

// Deletes a file (or a link) the compiler writes, never a folder of that name nor a file
// the program includes. False, and why, only when such a file is there and could not be
// deleted.
bool Remove_output(const Compiler& c, const std::string& path, std::string* why = nullptr) {
  return !Name_exists(path) || Is_refused_include(c, path) || Remove_unless_folder(path, why);
}

// The result file. When it cannot be written, or the program includes a file of its name,
// the user still sees every line it would have held, and the compile fails.
void Save_result(Compiler& c) {
  const std::string& path = c.paths.result_file_path;
  const bool included = Is_refused_include(c, path);
  if (!Save_result_file(c, c.lists.ErrorMemo.Lines())) {
    if (c.ui) {
      for (const auto& line : c.lists.ErrorMemo.Lines()) c.ui->Report_line(line);
      const char* why = included ? " is not written: the program includes it." : " cannot be written.";
      c.ui->Report_line("The result file " + path + why);
    }
  }
  c.lists.ErrorMemo.Clear();
}

// The files of an earlier compile: none of them may be taken for this compile's, and none
// is written through. The lines of those that cannot be removed, each an error.
std::vector<std::string> Remove_earlier_outputs(Compiler& c) {
  std::vector<std::string> kept;
  for (const std::string& path : Compile_output_paths(c)) {
    std::string why;
    if (!Remove_output(c, path, &why)) {
      kept.push_back("\tThe file " + path + " of an earlier compile cannot be removed (" + why +
                     "); nothing is written through it. Remove it, or compile in a folder you may write.");
    }
  }
  return kept;
}

bool Holds_outputs(const Compiler& c) { return c.output_lock && c.output_lock->Held(); }

// After a failed compile nothing the assembler made may pass for a program to load.
void Remove_failed_outputs(Compiler& c) {
  Remove_output(c, Listing_file_path(c));
  Remove_output(c, Assembler_hex_file_path(c));
  Remove_output(c, Assembler_cod_file_path(c));
}

// A cancelled compile, whenever it was stopped, leaves its result and nothing else: no file
// it had written in part or in full.
void Write_cancelled_result(Compiler& c) {
  auto& d = c.driver;
  d.compile_failed = 0;
  d.assembler_failed = 0;
  if (c.ui) c.ui->Set_state("COMPILATION CANCELLED", true);
  if (!Holds_outputs(c)) return;   // stopped while another compile had the outputs: none is touched
  c.lists.ErrorMemo.Clear();
  c.lists.ErrorMemo.Append("ERROR");
  c.lists.ErrorMemo.Append("\tCompilation Cancelled!");
  for (const std::string& path : Compile_output_paths(c)) {
    if (path != c.paths.result_file_path) Remove_output(c, path);
  }
  d.result_unwritable = 0;
  Save_result(c);
}

// The outputs are this compile's alone from here to its end: a second compile of the same
// outputs waits until the first has ended. False when they stay another's (after the wait,
// or a Cancel while waiting) or cannot be locked: then nothing is written, and the screen
// says why.
bool Lock_outputs(Compiler& c) {
  auto lock = std::make_shared<OutputLock>();
  bool waiting = false;
  const auto stop = [&c, &waiting] {
    if (!waiting && c.ui) c.ui->Set_state("WAITING FOR ANOTHER COMPILE", false);
    waiting = true;
    Process_pending_messages(c);
    return c.driver.cancel_requested != 0;
  };
  std::string why;
  const OutputLock::Outcome outcome = lock->Take(Output_lock_path(c), kOutputLockWaitSeconds, stop, &why);
  if (outcome == OutputLock::Outcome::held || outcome == OutputLock::Outcome::no_folder) {
    // With no folder, nothing is locked and nothing can be written: the compile goes on to
    // say why.
    if (outcome == OutputLock::Outcome::held) c.output_lock = std::move(lock);
    if (waiting && c.ui) c.ui->Set_state("", false);
    return true;
  }
  if (outcome == OutputLock::Outcome::stopped) {
    Write_cancelled_result(c);
    return false;
  }
  c.driver.compile_failed = 1;
  c.driver.result_unwritable = 1;   // not this compile's to write: every line is shown
  if (c.ui) {
    c.ui->Set_state("THERE ARE ERRORS", true);
    c.ui->Report_line(outcome == OutputLock::Outcome::busy
                          ? "Another compile of " + c.paths.result_file_path + " has not ended within " +
                                std::to_string(kOutputLockWaitSeconds) +
                                " seconds: this compile stopped and wrote nothing. Compile again once it has ended."
                          : "The lock file " + Output_lock_path(c) + " cannot be made (" + why +
                                "): this compile stopped and wrote nothing.");
  }
  return false;
}

}  // namespace

bool Save_result_file(Compiler& c, const std::vector<std::string>& lines) {
  const std::string& path = c.paths.result_file_path;
  if (Holds_outputs(c) && !Is_refused_include(c, path) && Replace_with_new_file(path, lines, nullptr)) return true;
  c.driver.result_unwritable = 1;
  // Nothing is left that no result speaks for. The assembler's error lines are still to be
  // shown: Fill_report_after_failure removes their file once it has read them.
  if (Holds_outputs(c)) {
    for (const std::string& output : Compile_output_paths(c)) {
      if (output == path || (c.driver.assembler_failed && output == Error_file_path(c))) continue;
      Remove_output(c, output);
    }
  }
  return false;
}

bool Cancel_if_stopped(Compiler& c) {
  if (c.driver.cancel_requested) return false;
  Process_pending_messages(c);
  if (!c.driver.cancel_requested) return false;
  Write_cancelled_result(c);
  return true;
}

void Cancel_compile(Compiler& c) {
  c.driver.line_index = c.driver.line_limit;
  c.driver.cancel_requested = 1;
  c.lists.asmlist.Clear();
  c.driver.assembler_ok = 0;
}

void Report_control_character(Compiler& c) {
  auto& s = c.scan;
  if (s.control_char_code < 0) return;
  const std::int32_t code = s.control_char_code;
  const std::int32_t pos = s.line_pos;
  s.control_char_code = -1;
  Report_error(c, ecText, "Unexpected control character (code " + std::to_string(code) + ") in the line");
  s.line_pos = pos;   // the line is still compiled, so that its labels and blocks count
}

void Report_control_character_apart(Compiler& c) {
  auto& d = c.driver;
  const std::uint8_t reported = d.line_error_reported;
  d.line_error_reported = 0;
  Report_control_character(c);
  d.line_error_reported = reported;
}

void Process_pending_messages(Compiler& c) {
  if (c.ui && c.ui->Process_messages() && !c.driver.cancel_requested) Cancel_compile(c);
}

void Reset_pass_state(Compiler& c) {
  auto& d = c.driver;
  d.line_index = 0;
  d.line_limit = kPassLineLimit;
  d.line_error_reported = 0;
  c.scan.line_pos = 0;
  c.lists.asmlist.Clear();
  d.ram_declared_count = 0;
  c.symbols.bit_container_used = 0;
  c.symbols.bit_container_number = 0;
  c.symbols.bit_container_address = 0;
  c.symbols.temp_var_counter = 0;
  d.warnings_issued = 0;
  c.current_ram_bank = 0;
  c.emitter = Emitter{};
  c.settings = Default_settings(c.device.core_type);
  d.source_remarks_enabled = 1;
  auto& dir = c.directives;
  dir.soft_interrupt_declared = 0;
  dir.soft_interrupt_hook_on = 0;
  dir.icd_enabled = 0;
  dir.config_given = 0;
  dir.watchdog_enabled = 0;
  dir.data_table_open = 0;
  dir.data_end_emitted = 0;
  dir.edata_given = 0;
  dir.edata_count = 0;
  dir.edata_values.assign(DirectiveState::kMaxEdataValues, 255);
  c.labels.interrupt_label.clear();
  {
    // Every library request flag, except the 32-bit divide's, which stand for the compile.
    const std::uint8_t dv_32 = c.requests.need_dv_32;
    const std::uint8_t dv_32w = c.requests.need_dv_32w;
    c.requests = TLibraryRequests{};
    c.requests.need_dv_32 = dv_32;
    c.requests.need_dv_32w = dv_32w;
  }
  Start_request_places(c);
  c.counters = LabelCounters{};
  if (d.device_ready == 0 && d.pass_number > 1) {
    c.device.device_name = c.device.core_type == 12 ? "12C508" : "16F84";
    d.device_ready = 1;
  }
  switch (c.device.port_count) {
    case 3: c.device.portc_present = 1; [[fallthrough]];
    case 2: c.device.porta_present = 1; [[fallthrough]];
    case 1: c.device.portb_present = 1; break;
    default: break;
  }
}

void Compile_line_statements(Compiler& c) {
  auto& s = c.scan;
  if (!Nesting_allowed(c)) return;
  const NestedStatements nested(c);
  c.driver.line_error_reported = 0;
  s.control_char_code = Line_control_code(c);
  Report_control_character(c);
  for (;;) {
    c.labels.no_statement_flag = 0;
    Scan_statement_head(c, s.line_pos);
    if (!c.labels.no_statement_flag) {
      const std::int32_t errors = c.driver.error_count;
      Compile_statement(c);
      if (Ends_line_statements(c.labels.command_word)) return;
      // Text behind a complete statement is an error, never dropped. Only pass 3 reports,
      // and only there has every statement read all of its text.
      if (c.driver.pass_number == 3 && c.driver.error_count == errors) Check_end_of_command(c);
    }
    char separator = 0;
    if (s.line_pos < s.line_length) separator = Next_statement_separator(c);
    if (separator != ':' || s.line_pos + 1 >= s.line_length) return;
    s.line_pos += 1;
  }
}

bool Compile_pass_lines(Compiler& c) {
  auto& d = c.driver;
  if (d.cancel_requested) return true;   // no line is compiled after a cancel, in any pass
  if (!Nesting_allowed(c)) return false;
  d.misplaced_block_end = 0;
  Set_gauge(c, 0, d.line_count);
  bool stopped_on_block_end = false;
  while (d.line_index < d.line_count) {
    // A line holding only a comment is stepped over unread: nothing in it compiles.
    const bool comment_only = Is_comment_only_line(c, d.line_index);
    if (!comment_only && Fetch_source_line(c)) {
      d.line_remark_pending = 1;
      c.scan.line_pos = 0;
      c.labels.command_word.clear();
      Compile_line_statements(c);
      if (d.pass_number > 1 && Is_block_end(c.labels.command_word)) {
        stopped_on_block_end = true;
        break;
      }
    } else if (!comment_only) {
      Report_control_character_apart(c);   // a line of blanks and control characters
    }
    d.line_index += 1;
    if (d.pass_number >= 3) {
      Set_gauge(c, d.line_index, d.line_count);
      Process_pending_messages(c);
    }
    if (d.line_index >= d.line_limit) break;
  }
  if (d.pass_number == 2 && stopped_on_block_end) {
    d.misplaced_block_end = 1;
    return false;
  }
  return true;
}

std::int32_t Compile_program(Compiler& c) {
  auto& d = c.driver;
  d.compile_failed = 0;
  d.assembler_failed = 0;
  d.cancel_requested = 0;
  if (c.ui) {
    c.ui->Set_program_name(Extract_file_name(c.paths.source_file_path));
    c.ui->Set_state("", false);
  }
  Process_pending_messages(c);
  Clear_compile_tables(c);
  d.result_unwritable = 0;
  d.statement_depth = 0;
  d.nesting_too_deep = 0;
  if (!Lock_outputs(c)) return 0;

  // The source is merged first: an INCLUDE naming one of the outputs is refused before
  // any of them is deleted.
  bool fatal = false;
  const bool loaded = Load_and_merge_source(c);
  const std::vector<std::string> kept = Remove_earlier_outputs(c);
  if (!loaded) {
    Fail_fatally(c, c.source.load_error_text);
    fatal = true;
  }
  for (const std::string& line : kept) {
    Fail_fatally(c, line);
    fatal = true;
  }
  if (!fatal && c.lists.workfile.Count() - 2 > static_cast<std::size_t>(kPassLineLimit)) {
    // The line loop of every pass ends at the limit: the lines after it would be lost.
    Fail_fatally(c, Program_too_long_text());
    fatal = true;
  }
  if (!fatal) {
    d.device_defaulted = 1;
    d.line_count = static_cast<std::int32_t>(c.lists.workfile.Count()) - 2;
    d.device_ready = 0;
    if (c.ui) c.ui->Set_state("COMPILING", false);

    // Pass 1: the device, interrupt handlers and labels.
    c.requests.need_dv_32 = 0;
    c.requests.need_dv_32w = 0;
    Start_pass(c, 1);
    c.xtal_mhz = 4;
    d.error_count = 0;
    c.device.device_name = c.device.core_type == 12 ? "12C508" : "16F84";
    c.device.eeprom_data_origin = 8448;
    Load_device_header(c);
    c.device.port_count = 1;
    Clear_symbol_table(c);
    Load_hardware_registers(c);
    bool structure_ok = Compile_pass_lines(c);
    fatal = Failed_on_nesting(c);

    // Pass 2: symbols and the variable layout.
    if (!fatal && structure_ok) {
      Start_pass(c, 2);
      c.xtal_mhz = 4;
      d.error_count = 0;
      if (Load_device_header(c) == 0) {
        c.lists.ErrorMemo.Clear();
        c.lists.asmlist.Clear();
        Show_device(c, "Unknown");
        Fail_fatally(c, "\t'" + c.device.device_name + "' PICmicro device not recognised by the compiler.");
        fatal = true;
      } else {
        Show_device(c, c.device.device_name);
        Clear_symbol_table(c);
        Load_hardware_registers(c);
        Allocate_system_variables_pass2(c);
        Arrange_variables(c);
        structure_ok = Compile_pass_lines(c);
        fatal = Failed_on_nesting(c);
      }
    }
    // Pass 3: errors are reported.
    if (!fatal && structure_ok) {
      d.ram_overflow = 0;
      Start_pass(c, 3);
      d.error_count = 0;
      d.errors_not_listed = 0;
      Clear_symbol_table(c);
      Load_hardware_registers(c);
      Allocate_system_variables_pass3(c);
      Arrange_variables(c);
      Compile_pass_lines(c);
      if (d.errors_not_listed > 0) {
        c.lists.ErrorMemo.Append("\t*** " + std::to_string(d.errors_not_listed) + " more errors not listed ***");
      }
      Declare_library_registers(c);

      // Pass 4: the assembly output.
      Start_pass(c, 4);
      Emit_asm_header(c);
      if (Arrange_variables(c) == 0) {
        c.lists.ErrorMemo.Clear();
        c.lists.asmlist.Clear();
        Show_device(c, c.device.device_name);
        const auto& bank0 = c.device.bank_bounds[0];
        Fail_fatally(c, "\t'Too many SYSTEM variables. " + std::to_string(bank0[1] - bank0[0] + 1) +
                            " available. " + std::to_string(d.system_ram_overflow) + " used.'");
        fatal = true;
      } else {
        Emit_variable_equates(c);
        Compile_pass_lines(c);
        Close_data_table(c);
        Note_request_places(c);
        Emit_asm_line(c, "\tEND\r\n");
        c.lists.workfile.Clear();
      }
    }
    if (!fatal) {
      Check_structure(c);
      bool assembler_ran = false;
      if (d.error_count == 0 && d.device_ready == 1 && d.cancel_requested == 0) Run_library_and_assembler(c, assembler_ran);
      Check_code_size(c, assembler_ran);
      if (d.error_count == 0 && d.cancel_requested == 0) Write_summary(c);
    }
  }
  if (d.cancel_requested) {
    Write_cancelled_result(c);
    return 0;
  }

  // Final step.
  if (d.error_count == 0 && d.cancel_requested == 0) {
    Save_result(c);
    if (d.result_unwritable == 0) return 1;
    d.compile_failed = 1;
    if (c.ui) c.ui->Set_state("THERE ARE ERRORS", true);
    return 0;
  }
  d.compile_failed = 1;
  if (d.assembler_failed) {
    if (c.ui) c.ui->Set_state("ASSEMBLER ERRORS", true);
    c.lists.ErrorMemo.Insert(0, "ASSEMBLER ERROR");
  } else {
    if (c.ui) c.ui->Set_state("THERE ARE ERRORS", true);
    c.lists.ErrorMemo.Insert(0, "ERROR");
  }
  Remove_failed_outputs(c);
  Set_gauge(c, d.line_limit, d.gauge_maximum > 0 ? d.gauge_maximum : d.line_limit);
  Save_result(c);
  return 0;
}
