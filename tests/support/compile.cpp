#include "support/compile.h"

#include "core/front_end.h"
#include "platform/file_names.h"
#include "platform/line_list.h"
#include "support/paths.h"

std::vector<std::string> Read_lines(const std::string& path, bool* exists) {
  LineList list;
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
