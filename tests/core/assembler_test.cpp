// The assembler run and reading back what it wrote: the error file and the listing's word
// count, its own reasons, and the end of a run when the compiler is stopped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "core/assembler.h"
#include "platform/file_names.h"
#include "platform/ui.h"
#include "support/compile.h"
#include "support/paths.h"
#include "support/process.h"

namespace {

struct AsmFiles {
  Compiler c;
  std::string dir = Make_temp_dir("asmfiles");
  AsmFiles() { c.paths.asm_file_path = dir + "/PROG.ASM"; }
};

TEST(AssemblerFiles, ErrorFileLinesStartingErAreErrors) {
  struct Case {
    const char* text;
    std::int32_t result;
  };
  const Case cases[] = {
      {"Error[113]   prog.asm 4 : Symbol not previously defined: \"nowhere\"\n", 2},
      {"Warning[202] prog.asm 3 : Argument out of range.\nMessage[302] prog.asm 5 : Register in operand\n", 0},
      {"", 0},
      {"E\n", 0},
      {"error in small letters\n", 0},
      {"Message[1]\nError[101] prog.asm 9 : ERROR directive\n", 2},
  };
  for (const auto& k : cases) {
    AsmFiles f;
    Write_file(f.dir + "/PROG.err", k.text);   // the assembler's lower-case name
    EXPECT_EQ(Count_assembler_errors(f.c), k.result) << k.text;
  }
  AsmFiles none;
  EXPECT_EQ(Count_assembler_errors(none.c), 1);
  EXPECT_TRUE(none.c.lists.loadfile.Empty());
}

TEST(AssemblerFiles, ErrorLinesStayInLoadfile) {
  AsmFiles f;
  Write_file(f.dir + "/PROG.err", "Error[113]   PROG.ASM 4 : x\r\nError[113]   PROG.ASM 5 : y\r\n");
  EXPECT_EQ(Count_assembler_errors(f.c), 2);
  EXPECT_EQ(f.c.lists.loadfile.Count(), 2u);
  EXPECT_EQ(f.c.lists.loadfile.Line(1), "Error[113]   PROG.ASM 5 : y");
}

TEST(AssemblerFiles, WordsUsedFromTheListing) {
  AsmFiles f;
  f.c.driver.words_used = 99;
  EXPECT_EQ(Read_listing_words_used(f.c), 0);   // no listing
  EXPECT_EQ(f.c.driver.words_used, 0);
  // A long line before the summary does not stop the reading; the last match counts.
  Write_file(f.dir + "/PROG.lst", std::string(400, 'x') + "\nProgram Memory Words Used:    17\n" +
                                      "program memory words used:  1234\nProgram Memory Words Free:  7000\n");
  EXPECT_EQ(Read_listing_words_used(f.c), 1);
  EXPECT_EQ(f.c.driver.words_used, 1234);
  Write_file(f.dir + "/PROG.lst", "no summary here\n");
  f.c.driver.words_used = 0;
  EXPECT_TRUE(Read_words_used(f.c));
  EXPECT_EQ(f.c.driver.words_used, 0);
}

TEST(AssemblerFiles, MissingAssemblerIsReported) {
  AsmFiles f;
  RecordingUi ui;
  f.c.ui = &ui;
  Write_file(f.c.paths.asm_file_path, "\tEND\r\n");
  const char* old = std::getenv("PATH");
  std::string saved = old ? old : "";
  setenv("PATH", f.dir.c_str(), 1);   // a folder without gpasm
  std::int32_t result = Run_assembler(f.c);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(ui.report_lines.size(), 1u);
  EXPECT_EQ(ui.report_lines[0].rfind("Unable to Find gpasm", 0), 0u) << ui.report_lines[0];
}

// An assembler that dies on a signal: the result says it crashed and with which signal,
// whether it left no files or an empty error file behind.
TEST(AssemblerFiles, CrashedAssemblerIsReportedInTheResult) {
  struct Case {
    const char* what;
    const char* before_crash;   // shell lines the fake assembler runs first
  };
  const Case cases[] = {
      {"no files", ""},
      {"an empty error file", "for a; do last=$a; done\n: > \"${last%.*}.err\"\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string folder = Make_temp_dir("crashing");
    const std::string fake = folder + "/gpasm";
    Write_file(fake, std::string("#!/bin/sh\n") + k.before_crash + "kill -SEGV $$\n");
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const std::string path = folder + "/prog.bas";
    Write_file(path, "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n");
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    setenv("PATH", folder.c_str(), 1);   // the fake in place of gpasm
    CompileRun run = Compile_file(path);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_GE(run.result.size(), 2u);
    EXPECT_EQ(run.result[0], "ASSEMBLER ERRORS");
    EXPECT_EQ(run.result[1].rfind("\tThe assembler gpasm crashed (signal " + std::to_string(SIGSEGV) + ", ", 0), 0u)
        << run.result[1];
    EXPECT_FALSE(File_exists(Change_file_ext(path, ".hex")));
  }
}

// Folders named like the assembler's outputs are the user's: they stay, and the report
// gives the assembler's own reason for the failure it causes.
TEST(AssemblerFiles, FoldersNamedLikeItsOutputsAreKept) {
  for (const char* name : {"prog.lst", "prog.err", "prog.cod", "prog.hex"}) {
    SCOPED_TRACE(name);
    const std::string folder = Make_temp_dir("folders");
    const std::string path = folder + "/prog.bas";
    Write_file(path, "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n");
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/" + name));
    CompileRun run = Compile_file(path);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/" + name));
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_FALSE(run.result.empty());
    EXPECT_EQ(run.result[0], "ASSEMBLER ERRORS");
    const std::string reason = std::string("\tgpasm: ./") + name + ":";   // "./prog.lst: Is a directory"
    auto said = [&](const std::vector<std::string>& lines) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(reason, 0) == 0; });
    };
    EXPECT_TRUE(said(run.result)) << ::testing::PrintToString(run.result);
    EXPECT_TRUE(said(run.ui.report_lines)) << ::testing::PrintToString(run.ui.report_lines);
    std::filesystem::remove_all(folder);
  }
}

// Starts the compiler on `source` with `path_variable` as its PATH, its output dropped.
pid_t Start_compiler(const std::string& source, const std::string& path_variable) {
  std::vector<std::string> environment = {"PATH=" + path_variable};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("PATH=", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = Dorvex_binary();
  std::string argument = source;
  std::vector<char*> argv = {program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the compiler to end: its wait status, or -1 when it hangs (then it is killed).
int Wait_for_end(pid_t compiler) {
  int status = 0;
  if (Wait_until([&] { return waitpid(compiler, &status, WNOHANG) == compiler; })) return status;
  kill(compiler, SIGKILL);
  waitpid(compiler, &status, 0);
  return -1;
}

// What a stop signal must end in: Ctrl-C is a Cancel (exit status 1); SIGTERM and SIGHUP end
// the compiler by that signal once the compile is cancelled.
void Expect_ended_by(int status, int signal_number) {
  if (signal_number == SIGINT) {
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  } else {
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
  }
}

// Stopping the compiler while it writes the assembly file, outside the assembler, cancels
// the compile as it does while the assembler runs: no file cut short (nor any other of the
// compile's files) stays, and the result says why.
TEST(AssemblerFiles, StoppingTheCompilerWhileItWritesLeavesNoFileCutShort) {
  // About 1 KB of assembly a line: some 4 MB written over many writes.
  std::string program = "DEVICE 16F877A\r\nDIM A AS WORD\r\nDIM B AS WORD\r\nDIM C AS WORD\r\n";
  for (int i = 0; i < 4000; ++i) program += "A = B * C + B / C - A * B + C / A\r\n";
  const char* path_variable = std::getenv("PATH");
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    // Held still as soon as the assembly file is there; a few tries, should the whole file
    // have been written before the compiler could be held.
    bool caught_writing = false;
    for (int attempt = 0; attempt < 5 && !caught_writing; ++attempt) {
      const std::string folder = Make_temp_dir("writing");
      const std::string assembly = folder + "/prog.ASM";
      Write_file(folder + "/prog.bas", program);
      const pid_t compiler = Start_compiler(folder + "/prog.bas", path_variable ? path_variable : "/usr/bin:/bin");
      ASSERT_GT(compiler, 0);
      struct stat st {};
      bool there = false;
      for (long polls = 0; !there; ++polls) {
        there = stat(assembly.c_str(), &st) == 0;
        if (!there && polls % 1024 == 0 && !Is_running(compiler)) break;
      }
      kill(compiler, SIGSTOP);
      const std::string cut = Read_file(assembly);
      const std::string end = "\tEND\r\n\r\n";
      caught_writing = there && (cut.size() < end.size() || cut.compare(cut.size() - end.size(), end.size(), end) != 0);
      kill(compiler, signal_number);
      kill(compiler, SIGCONT);
      const int status = Wait_for_end(compiler);
      if (!caught_writing) continue;
      Expect_ended_by(status, signal_number);
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename().string());
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, (std::vector<std::string>{"prog.KWE", "prog.bas"})) << cut.size() << " bytes when held";
      EXPECT_EQ(Read_lines(folder + "/prog.KWE"), (std::vector<std::string>{"ERROR", "\tCompilation Cancelled!"}));
    }
    EXPECT_TRUE(caught_writing) << "the assembly file was never caught half written";
  }
}

// Stopping the compiler (Ctrl-C, an editor's Cancel, a time-out) while the assembler runs
// ends the assembler's process group, and leaves no HEX file and no result that says success.
TEST(AssemblerFiles, StoppingTheCompilerEndsTheAssembler) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    const std::string folder = Make_temp_dir("stopped");
    // A slow assembler: it writes part of a HEX file, starts a helper that outlasts any wait
    // of this test, and waits for it.
    const std::string fake = folder + "/gpasm";
    Write_file(fake, "#!/bin/sh\nfor a; do last=$a; done\nprintf ':0400000000000000FC\\r\\n' > \"${last%.*}.hex\"\n"
                     ": > \"${last%.*}.lst\"\nsleep " + std::to_string(3 * kHangGuardMs / 1000) +
                     " &\necho $$ $! > gpasm.pids\nwait\n");
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const std::string path = folder + "/prog.bas";
    Write_file(path, "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n");
    const char* old = std::getenv("PATH");
    const pid_t compiler = Start_compiler(path, folder + ":" + (old ? old : "/usr/bin:/bin"));   // the fake first
    ASSERT_GT(compiler, 0);
    Wait_until([&] { return Read_file(folder + "/gpasm.pids").find('\n') != std::string::npos; });
    std::istringstream pids(Read_file(folder + "/gpasm.pids"));
    pid_t assembler = 0, helper = 0;
    const bool assembling = static_cast<bool>(pids >> assembler >> helper);
    EXPECT_TRUE(assembling) << "the assembler did not start";
    kill(compiler, signal_number);
    const int status = Wait_for_end(compiler);
    if (status == -1) {
      ADD_FAILURE() << "the compiler still runs";
    } else if (signal_number == SIGINT) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;   // a Cancel
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    }
    if (assembling) {
      EXPECT_TRUE(Wait_until([&] { return !Is_running(assembler) && !Is_running(helper); }))
          << "the assembler outlived the compiler";
      kill(-assembler, SIGKILL);   // its group, should it have been left
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/prog.hex"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/prog.lst"));
    const std::vector<std::string> result = Read_lines(folder + "/prog.KWE");
    if (!result.empty()) {
      EXPECT_EQ(result[0], "ERROR");
      EXPECT_EQ(result.back(), "\tCompilation Cancelled!");
    }
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
