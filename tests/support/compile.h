// Compiles a BASIC program in this process, as the command line would, and collects
// what a user would see: exit status, progress state, report lines and output files.
#pragma once
#include <string>
#include <vector>

#include "platform/ui.h"

struct CompileRun {
  int exit_status = -1;
  RecordingUi ui;
  std::string folder;                  // the temporary folder of the source
  std::string source_path;
  std::vector<std::string> result;     // lines of the .KWE file (empty when none)
  std::vector<std::string> assembly;   // lines of the .ASM file (empty when none)
  bool result_exists = false;
  bool assembly_exists = false;
};

// Writes `source` as prog.bas (or `file_name`) in a fresh folder and compiles it.
CompileRun Compile_text(const std::string& source, const std::vector<std::string>& options = {},
                        long cancel_after = -1, const std::string& file_name = "prog.bas");
// As Compile_text, with SET_DEFAULTS taking its files from `defaults_folder` (ending in '/')
// in place of the include folder's DEFAULTS.
CompileRun Compile_text_with_defaults(const std::string& source, const std::string& defaults_folder);
// Compiles an existing file.
CompileRun Compile_file(const std::string& path, const std::vector<std::string>& options = {},
                        long cancel_after = -1);
// The lines of a text file, or none when it does not exist.
std::vector<std::string> Read_lines(const std::string& path, bool* exists = nullptr);
