#include "core/front_end.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "core/assembler.h"
#include "core/driver.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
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
  p.source_argument = args.size() > 1 ? args[1] : std::string();
  p.source_file_path = p.source_argument;
  p.program_folder = program_folder;
  p.include_folder = program_folder + "dx_inc/";
  p.defaults_folder = p.include_folder + "DEFAULTS/";
  p.result_file_path = Change_file_ext(p.source_file_path, ".KWE");
  // There are no short names here: the absolute path stands in for them. The assembler
  // runs in the assembly file's folder, so the assembly file's include of the library file
  // must not depend on the compiler's working folder.
  std::error_code ec;
  std::string full = p.source_file_path.empty() ? std::string()
                                                : std::filesystem::absolute(p.source_file_path, ec).string();
  if (ec) full = p.source_file_path;
  p.asm_file_path = Change_file_ext(full, ".ASM");
  p.hex_file_path = Change_file_ext(full, ".HEX");
  p.library_file_path = Change_file_ext(full, ".KWX");
  for (std::size_t i = 2; i <= 3 && i < args.size(); ++i) {
    if (args[i] == "-q") c.options.quit_after_compile = 1;
    if (args[i] == "-m") c.options.minimal_report = 1;
  }
}

std::int32_t Fill_report_after_failure(Compiler& c) {
  if (c.driver.cancel_requested == 1) return 0;
  c.lists.loadfile.Clear();
  if (c.driver.assembler_failed == 1) {
    Count_assembler_errors(c);
    LineList report;
    report.Append("ASSEMBLER ERRORS");
    for (const auto& line : c.lists.loadfile.Lines()) report.Append(line);
    report.Save_to_file(c.paths.result_file_path);
    if (c.ui) {
      for (const auto& line : report.Lines()) c.ui->Report_line(line);
      c.ui->Show_report(true);
    }
    c.lists.loadfile.Clear();
    return 0;
  }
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
    ui.Set_state("NO BASIC FILE LOADED", true);
    ui.Finish();
    return 1;
  }
  if (Is_output_extension(c.paths.source_file_path)) {
    ui.Set_program_name(Extract_file_name(c.paths.source_file_path));
    ui.Set_state("THERE ARE ERRORS", true);
    ui.Report_line("The source " + c.paths.source_file_path +
                   " has the extension of a file the compiler writes; rename it (for example to .bas).");
    ui.Show_report(true);
    ui.Finish();
    return 1;
  }
  ReportBounds bounds = Read_report_bounds(Settings_path(c));
  std::int32_t result = Compile_program(c);
  bool report_shown = false;
  if (result == 0) {
    Fill_report_after_failure(c);
    report_shown = !(c.options.minimal_report == 1 && c.driver.warnings_issued != 1) &&
                   c.driver.cancel_requested == 0;
    if (c.driver.assembler_failed == 1) report_shown = true;
    ui.Show_report(report_shown);
  }
  if (report_shown) Write_report_bounds(Settings_path(c), bounds);
  bool quiet = c.options.quit_after_compile == 1 && c.driver.compile_failed == 0 &&
               c.driver.assembler_failed == 0 && c.driver.warnings_issued == 0 && result == 1;
  if (!quiet) ui.Finish();
  return result == 1 ? 0 : 1;
}
