// The program around one compile: command line, file names, the report after a failed
// compile, the report bounds kept in DORVEX.INI, and the exit status.
#pragma once
#include <string>
#include <vector>

#include "core/compiler.h"

class Ui;

// The window bounds of the report, kept between runs.
struct ReportBounds {
  std::int32_t report_width = 100;
  std::int32_t report_left = 100;
  std::int32_t report_top = 100;
  std::int32_t report_height = 100;
};

ReportBounds Read_report_bounds(const std::string& settings_path);
// false when the file cannot be written (not an error for the compile).
bool Write_report_bounds(const std::string& settings_path, const ReportBounds& bounds);

// Sets the paths and options of a compile from the command line (args[0] is the program):
// "-q" and "-m" before or after the source, "--" ends the options, the first other
// argument is the source.
void Set_paths_from_command_line(Compiler& c, const std::vector<std::string>& args,
                                 const std::string& program_folder);
// Why the source named on the command line cannot be compiled (a folder, a device, a name
// the assembler cannot take ...), before anything is written beside it; "" when it can.
std::string Refuse_source(const Compiler& c);
// The report lines after a failed compile; 1 when the result file was copied.
std::int32_t Fill_report_after_failure(Compiler& c);
// Runs the program as its command line asks; returns the exit status.
int Run_dorvex(const std::vector<std::string>& args, Ui& ui);
