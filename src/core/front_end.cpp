#include "core/front_end.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "core/assembler.h"
#include "core/driver.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/output_files.h"
#include "platform/ui.h"

namespace {

constexpr const char* kSection = "REPORT_FORM";

// Extensions of the files a compile writes or deletes beside the source.
bool Is_output_extension(const std::string& path) {
  static constexpr std::string_view kOutputs[] = {".ASM", ".KWX", ".KWE", ".HEX", ".LST", ".ERR", ".COD"};
  std::string ext = Upper_case(Extract_file_ext(path));
  for (auto out : kOutputs) {
    if (ext == out) return true;
  }
  return false;
}

std::string Settings_path(const Compiler& c) { return c.paths.include_folder + "DORVEX.INI"; }

// The assembler's error lines a failed compile reports; the rest are counted.
constexpr std::size_t kAssemblerLinesShown = 10;

// A name as it can be shown on one line: control characters as '?'.
std::string Printable(std::string text) {
  for (char& ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  }
  return text;
}

}  // namespace

ReportBounds Read_report_bounds(const std::string& settings_path) {
  IniFile ini(settings_path);
  ReportBounds b;
  b.report_width = ini.Read_integer(kSection, "REPORT_WIDTH", 100);
  b.report_left = ini.Read_integer(kSection, "REPORT_LEFT", 100);
  b.report_top = ini.Read_integer(kSection, "REPORT_TOP", 100);
  b.report_height = ini.Read_integer(kSection, "REPORT_HEIGHT", 100);
  return b;
}

bool Write_report_bounds(const std::string& settings_path, const ReportBounds& b) {
  IniFile ini(settings_path);
  ini.Write_integer(kSection, "REPORT_WIDTH", b.report_width);
  ini.Write_integer(kSection, "REPORT_LEFT", b.report_left);
  ini.Write_integer(kSection, "REPORT_TOP", b.report_top);
  ini.Write_integer(kSection, "REPORT_HEIGHT", b.report_height);
  return ini.Save();
}

void Set_paths_from_command_line(Compiler& c, const std::vector<std::string>& args,
                                 const std::string& program_folder) {
  auto& p = c.paths;
  // "-q" and "-m" may stand before or after the source; "--" ends the options, so that a
  // source named "-q" can still be given. The first other argument is the source; any
  // further argument is ignored.
  p.source_argument.clear();
  bool have_source = false;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_ended && a == "-q") {
      c.options.quit_after_compile = 1;
    } else if (!options_ended && a == "-m") {
      c.options.minimal_report = 1;
    } else if (!options_ended && a == "--") {
      options_ended = true;
    } else if (!have_source) {
      p.source_argument = a;
      have_source = true;
    }
  }
  p.source_file_path = p.source_argument;
  p.program_folder = program_folder;
  p.include_folder = program_folder + "dx_inc/";
  p.defaults_folder = p.include_folder + "DEFAULTS/";
  p.result_file_path = p.source_file_path.empty() ? std::string() : Change_file_ext(p.source_file_path, ".KWE");
  // There are no short names here: the absolute path stands in for them. The assembler
  // runs in the assembly file's folder, so the assembly file's include of the library file
  // must not depend on the compiler's working folder.
  std::error_code ec;
  std::string full = p.source_file_path.empty() ? std::string()
                                                : std::filesystem::absolute(p.source_file_path, ec).string();
  if (ec) full = p.source_file_path;
  p.asm_file_path = full.empty() ? std::string() : Change_file_ext(full, ".ASM");
  p.hex_file_path = full.empty() ? std::string() : Change_file_ext(full, ".HEX");
  p.library_file_path = full.empty() ? std::string() : Change_file_ext(full, ".KWX");
}

// Why the source cannot be compiled before anything is written beside it; "" when it can.
std::string Refuse_source(const Compiler& c) {
  const std::string& source = c.paths.source_file_path;
  if (Is_output_extension(source)) {
    return "The source " + source + " has the extension of a file the compiler writes; rename it (for example to .bas).";
  }
  // The assembly file names the library file in a quoted include line: a name with a
  // double quote or a control character (a line break) cannot stand there.
  for (const std::string* path : {&c.paths.library_file_path, &c.paths.asm_file_path}) {
    for (char ch : *path) {
      if (ch == '"' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
        return "The source path " + Printable(source) +
               " holds a double quote or a control character (a line break), which the assembler cannot take; rename it.";
      }
    }
  }
  std::error_code ec;
  const auto status = std::filesystem::status(source, ec);
  if (std::filesystem::is_directory(status)) return "The source " + source + " is a folder, not a BASIC file.";
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return "The source " + source + " is not a regular file (a device or a pipe), not a BASIC file.";
  }
  // Under another name (a symbolic or hard link), the source may be a file the compile writes.
  for (const std::string& output : Compile_written_paths(c)) {
    if (Same_file(source, output)) {
      return "The source " + Printable(source) + " is the file " + Printable(Extract_file_name(output)) +
             " that the compiler writes (through a link); give the program a file of its own.";
    }
  }
  return "";
}

std::int32_t Fill_report_after_failure(Compiler& c) {
  if (c.driver.cancel_requested == 1) return 0;
  c.lists.loadfile.Clear();
  if (c.driver.assembler_failed == 1) {
    // When the result file could not be written, its lines were shown already: only the
    // assembler's own lines are left to show.
    const bool already_shown = c.driver.result_unwritable == 1;
    LineList report;
    report.Append("ASSEMBLER ERRORS");
    if (Count_assembler_errors(c) != 2) {
      // The assembler left no error lines (it was not found, not started, stopped or
      // crashed): the driver's own lines say why.
      LineList earlier;
      if (!already_shown && earlier.Load_from_file(c.paths.result_file_path)) {
        for (std::size_t i = 1; i < earlier.Count(); ++i) report.Append(earlier.Line(i));
      }
    } else {
      const auto& lines = c.lists.loadfile.Lines();
      const std::size_t listed = std::min(lines.size(), kAssemblerLinesShown);
      for (std::size_t i = 0; i < listed; ++i) report.Append(lines[i]);
      if (lines.size() > listed) {
        report.Append("\t*** " + std::to_string(lines.size() - listed) + " more assembler lines not listed ***");
      }
    }
    c.lists.loadfile.Clear();
    if (already_shown) {
      Remove_unless_folder(Error_file_path(c));   // no result speaks for it
      if (c.ui) {
        for (std::size_t i = 1; i < report.Count(); ++i) c.ui->Report_line(report.Line(i));
        c.ui->Show_report(true);
      }
      return 0;
    }
    const bool saved = Save_result_file(c, report.Lines());
    if (!saved) Remove_unless_folder(Error_file_path(c));   // no result speaks for it
    if (c.ui) {
      for (const auto& line : report.Lines()) c.ui->Report_line(line);
      if (!saved) c.ui->Report_line("The result file " + c.paths.result_file_path + " cannot be written.");
      c.ui->Show_report(true);
    }
    return 0;
  }
  if (c.driver.result_unwritable == 1) return 0;   // every line was shown already
  if (!File_exists(c.paths.result_file_path) || !c.lists.loadfile.Load_from_file(c.paths.result_file_path)) {
    c.lists.loadfile.Clear();
    return 0;
  }
  if (c.ui) {
    for (std::size_t i = 1; i < c.lists.loadfile.Count(); ++i) c.ui->Report_line(c.lists.loadfile.Line(i));
  }
  c.lists.loadfile.Clear();
  return 1;
}

int Run_dorvex(const std::vector<std::string>& args, Ui& ui) {
  Compiler c;
  c.ui = &ui;
  Set_paths_from_command_line(c, args, Program_folder());
  if (c.paths.source_file_path.empty()) {
    // No source to name: the state line names the program.
    const std::string program = args.empty() ? std::string() : Extract_file_name(args[0]);
    ui.Set_program_name(program.empty() ? "dorvex" : Printable(program));
    ui.Set_state("NO BASIC FILE LOADED", true);
    ui.Finish();
    return 1;
  }
  const std::string refusal = Refuse_source(c);
  if (!refusal.empty()) {
    ui.Set_program_name(Printable(Extract_file_name(c.paths.source_file_path)));
    ui.Set_state("THERE ARE ERRORS", true);
    ui.Report_line(refusal);
    ui.Show_report(true);
    ui.Finish();
    return 1;
  }
  ReportBounds bounds = Read_report_bounds(Settings_path(c));
  std::int32_t result = Compile_program(c);
  if (result == 0) Fill_report_after_failure(c);
  // Stopped while the result or the report was written: cancelled all the same.
  if (Cancel_if_stopped(c)) result = 0;
  bool report_shown = false;
  if (result == 0) {
    report_shown = !(c.options.minimal_report == 1 && c.driver.warnings_issued != 1) &&
                   c.driver.cancel_requested == 0;
    if (c.driver.assembler_failed == 1 || c.driver.result_unwritable == 1) report_shown = true;
    ui.Show_report(report_shown);
  }
  if (report_shown) Write_report_bounds(Settings_path(c), bounds);
  bool quiet = c.options.quit_after_compile == 1 && c.driver.compile_failed == 0 &&
               c.driver.assembler_failed == 0 && c.driver.warnings_issued == 0 && result == 1;
  if (!quiet) ui.Finish();
  return result == 1 ? 0 : 1;
}
