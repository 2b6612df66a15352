// libFuzzer target over the whole compile: each input is a BASIC source, compiled in this
// process as the command line compiles it (load, four passes, library file, assembler,
// result file).
//
// Everything the compile writes stays in one temporary folder of the target's own, made once
// per run: the source and its outputs, and a copy of the include folder (the compile writes
// its report settings file there, and looks for INCLUDE files in the program folder, which is
// this folder too). The folder is removed at exit and, however the run ends (a crash, a
// time-out, an interrupt: libFuzzer then leaves without exit handlers), by a watcher process
// that waits for the run's end.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/compiler.h"
#include "core/driver.h"
#include "core/front_end.h"
#include "platform/file_names.h"
#include "platform/ui.h"

namespace fs = std::filesystem;

namespace {

struct Workspace {
  std::string folder;  // ends with '/'
  std::string source;
  std::vector<std::string> outputs;  // what one compile may leave beside the source
};

std::string Workspace_folder_to_remove;

void Remove_workspace() {
  std::error_code ec;
  if (!Workspace_folder_to_remove.empty()) fs::remove_all(Workspace_folder_to_remove, ec);
}

// Starts a process, in a session of its own (an interrupt of the terminal does not reach it),
// that waits until this process has ended, however it ends, and then removes `folder`: it
// reads a pipe whose only writer is this process, and the end of the pipe comes with it.
// The watcher is a shell, started before anything is in the folder.
void Start_watcher(const std::string& folder) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    std::perror("dorvex fuzz: pipe");
    std::abort();
  }
  // Prepared before fork: the child only makes async-signal-safe calls before exec.
  const std::string shell = "/bin/sh";
  const std::string script = "cat >/dev/null; exec rm -rf -- \"$0\"";
  std::vector<char*> argv = {const_cast<char*>(shell.c_str()), const_cast<char*>("-c"),
                             const_cast<char*>(script.c_str()), const_cast<char*>(folder.c_str()), nullptr};
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("dorvex fuzz: fork");
    std::abort();
  }
  if (pid == 0) {
    setsid();
    dup2(pipe_ends[0], STDIN_FILENO);   // dup2's copy is kept across exec
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_ends[0]);   // the write end stays open, unseen by the programs the compile starts
}

Workspace Make_workspace() {
  Workspace w;
  std::string pattern = (fs::temp_directory_path() / "dorvex-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("dorvex fuzz: mkdtemp");
    std::abort();
  }
  w.folder = pattern + "/";
  Workspace_folder_to_remove = pattern;
  std::atexit(Remove_workspace);
  Start_watcher(pattern);
  std::error_code ec;
  fs::copy(Program_folder() + "dx_inc", w.folder + "dx_inc", fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "dorvex fuzz: cannot copy the include folder: %s\n", ec.message().c_str());
    std::abort();
  }
  w.source = w.folder + "prog.bas";
  for (const char* ext : {".ASM", ".KWX", ".KWE", ".hex", ".lst", ".err", ".cod"}) {
    w.outputs.push_back(w.folder + "prog" + ext);
  }
  return w;
}

const Workspace& Work() {
  static const Workspace w = Make_workspace();
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Workspace& w = Work();
  std::error_code ec;
  for (const auto& path : w.outputs) fs::remove(path, ec);
  {
    std::ofstream out(w.source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) std::abort();
  }
  Compiler c;
  RecordingUi ui;
  c.ui = &ui;
  Set_paths_from_command_line(c, {"dorvex", w.source}, w.folder);
  if (Compile_program(c) == 0) Fill_report_after_failure(c);
  return 0;
}
