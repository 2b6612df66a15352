/*
 * Runs the compiler inside the test process and gathers its outputs in a CompileRun. Compile_text
 * writes the source to a new folder and hands over to Compile_file, which goes through Run_dorvex;
 * Compile_text_with_defaults drives the steps itself, because it changes a path between path setup
 * and compilation. Both ways then read the .KWE and .ASM files beside the source.
 */
#include "support/compile.h"

#include "core/driver.h"
#include "core/front_end.h"
#include "platform/file_names.h"
#include "platform/line_list.h"
#include "support/paths.h"

std::vector<std::string> Read_lines(const std::string& path, bool* exists) {
  LineList list;
  // A file that exists but cannot be loaded is reported as absent too.
  bool ok = File_exists(path) && list.Load_from_file(path);
  if (exists) *exists = ok;
  return ok ? list.Lines() : std::vector<std::string>{};
}

CompileRun Compile_file(const std::string& path, const std::vector<std::string>& options, long cancel_after) {
  CompileRun run;
  run.source_path = path;
  run.folder = Extract_file_folder(path);
  run.ui.cancel_after = cancel_after;
  std::vector<std::string> args = {"dorvex", path};
  args.insert(args.end(), options.begin(), options.end());
  run.exit_status = Run_dorvex(args, run.ui);
  run.result = Read_lines(Change_file_ext(path, ".KWE"), &run.result_exists);
  run.assembly = Read_lines(Change_file_ext(path, ".ASM"), &run.assembly_exists);
  return run;
}

CompileRun Compile_text(const std::string& source, const std::vector<std::string>& options, long cancel_after,
                        const std::string& file_name) {
  std::string folder = Make_temp_dir("compile");
  std::string path = folder + "/" + file_name;
  Write_file(path, source);
  return Compile_file(path, options, cancel_after);
}

CompileRun Compile_text_with_defaults(const std::string& source, const std::string& defaults_folder) {
  CompileRun run;
  run.folder = Make_temp_dir("compile");
  run.source_path = run.folder + "/prog.bas";
  Write_file(run.source_path, source);
  Compiler c;
  c.ui = &run.ui;
  Set_paths_from_command_line(c, {"dorvex", run.source_path}, Program_folder());
  // Placed between path setup and compilation, so this folder is the one in force when
  // Compile_program starts.
  c.paths.defaults_folder = defaults_folder;
  const std::int32_t result = Compile_program(c);
  if (result == 0) Fill_report_after_failure(c);
  // Only a result of 1 is success; 0 and every other value give exit status 1, though the report
  // is filled in for 0 alone.
  run.exit_status = result == 1 ? 0 : 1;
  run.result = Read_lines(Change_file_ext(run.source_path, ".KWE"), &run.result_exists);
  run.assembly = Read_lines(Change_file_ext(run.source_path, ".ASM"), &run.assembly_exists);
  return run;
}
