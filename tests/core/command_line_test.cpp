// The command line: options on either side of the source, and sources that are refused
// before anything is written beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/front_end.h"
#include "platform/assembler_process.h"
#include "platform/file_names.h"
#include "platform/ui.h"
#include "support/compile.h"
#include "support/paths.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

const char* const kProgram = "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 1\r\n";

std::size_t Entries(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

// Runs the program from inside `folder`, as a user in that folder would.
int Run_in(const std::string& folder, const std::vector<std::string>& args, RecordingUi& ui) {
  const std::string here = fs::current_path().string();
  EXPECT_EQ(chdir(folder.c_str()), 0);
  const int status = Run_dorvex(args, ui);
  EXPECT_EQ(chdir(here.c_str()), 0);
  return status;
}

TEST(CommandLine, OptionsBeforeOrAfterTheSource) {
  struct Case {
    std::vector<std::string> args;   // "SRC" stands for the source
    bool quit, minimal;
  };
  const Case cases[] = {
      {{"-q", "SRC"}, true, false},
      {{"SRC", "-q"}, true, false},
      {{"-m", "SRC", "-q"}, true, true},
      {{"-Q", "SRC"}, false, false},   // no option: "-Q" is taken as the source, which is missing
  };
  for (const Case& k : cases) {
    const std::string folder = Make_temp_dir("options");
    const std::string path = folder + "/prog.bas";
    Write_file(path, kProgram);
    std::vector<std::string> args = {"dorvex"};
    for (const auto& a : k.args) args.push_back(a == "SRC" ? path : a);
    Compiler c;
    Set_paths_from_command_line(c, args, "/nowhere/");
    EXPECT_EQ(c.options.quit_after_compile == 1, k.quit);
    EXPECT_EQ(c.options.minimal_report == 1, k.minimal);
    if (k.args[0] == "-Q") {
      EXPECT_EQ(c.paths.source_file_path, "-Q");
      continue;
    }
    EXPECT_EQ(c.paths.source_file_path, path);
    RecordingUi ui;
    EXPECT_EQ(Run_dorvex(args, ui), 0);
    EXPECT_FALSE(ui.finished);   // -q after a clean compile
    EXPECT_TRUE(File_exists(folder + "/prog.hex"));
  }
}

// A name that begins with '-' is a source, never an option of the assembler.
TEST(CommandLine, SourceNamedLikeAnOption) {
  CompileRun direct = Compile_text(kProgram, {}, -1, "-x.bas");
  EXPECT_EQ(direct.exit_status, 0) << (direct.result.size() > 1 ? direct.result[1] : "");
  EXPECT_TRUE(File_exists(direct.folder + "-x.hex"));
  for (const std::string& name : {std::string("-x.bas"), std::string("./-y.bas")}) {
    const std::string folder = Make_temp_dir("dash");
    Write_file(folder + "/" + name, kProgram);
    RecordingUi ui;
    EXPECT_EQ(Run_in(folder, {"dorvex", "-q", name}, ui), 0) << name;
    EXPECT_TRUE(File_exists(Change_file_ext(folder + "/" + name, ".hex"))) << name;
  }
}

// With no source the state line names the program, and the exit status is 1.
TEST(CommandLine, NoSourceNamesTheProgram) {
  const ProcessResult out = Run_process({Dorvex_binary()}, "/", "", kHangGuardMs);
  EXPECT_EQ(out.exit_status, 1);
  EXPECT_EQ(out.output, "dorvex: NO BASIC FILE LOADED\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"dorvex"}, {"/usr/local/bin/dorvex", "-q", "-m"},
                                                {"dorvex", "--"}, {}}) {
    RecordingUi ui;
    EXPECT_EQ(Run_dorvex(args, ui), 1);
    EXPECT_EQ(ui.program_name, "dorvex");
    EXPECT_EQ(ui.state, "NO BASIC FILE LOADED");
    EXPECT_TRUE(ui.finished);
  }
}

// The run script, given no source (no argument, or options alone), prints its usage with
// every option and exits 2 before it installs or builds anything.
TEST(CommandLine, RunScriptWithoutSourcePrintsUsage) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-q"}, {"-q", "-m", "--"}, {"--"}}) {
    std::vector<std::string> argv = {Source_dir() + "/run.sh"};
    argv.insert(argv.end(), options.begin(), options.end());
    const ProcessResult out = Run_process(argv, "/", "", kHangGuardMs);
    EXPECT_EQ(out.exit_status, 2) << options.size();
    EXPECT_EQ(out.output, "usage: ./run.sh [-q] [-m] [--] FILE.bas\n") << options.size();
  }
}

// Refused at once, with nothing written beside them.
TEST(CommandLine, SourcesRefusedBeforeWriting) {
  struct Case {
    std::string name;   // created in a fresh folder; "" for the folder itself
    const char* message;
  };
  const Case cases[] = {
      {"quote\"d.bas", "double quote"},
      {"line\nbreak.bas", "double quote or a control character"},
      {"", "is a folder"},
  };
  for (const Case& k : cases) {
    const std::string folder = Make_temp_dir("refused");
    const std::string source = k.name.empty() ? "." : k.name;
    if (!k.name.empty()) Write_file(folder + "/" + k.name, kProgram);
    const std::size_t before = Entries(folder);
    RecordingUi ui;
    EXPECT_EQ(Run_in(folder, {"dorvex", source}, ui), 1) << k.message;
    EXPECT_EQ(Entries(folder), before) << k.message;
    ASSERT_EQ(ui.report_lines.size(), 1u) << k.message;
    EXPECT_NE(ui.report_lines[0].find(k.message), std::string::npos) << ui.report_lines[0];
    EXPECT_TRUE(ui.report_visible);
  }
  RecordingUi ui;
  EXPECT_EQ(Run_dorvex({"dorvex", "/dev/zero"}, ui), 1);
  ASSERT_EQ(ui.report_lines.size(), 1u);
  EXPECT_NE(ui.report_lines[0].find("not a regular file"), std::string::npos) << ui.report_lines[0];
  for (const char* ext : {".KWE", ".ASM", ".KWX"}) EXPECT_FALSE(fs::exists(std::string("/dev/zero") + ext)) << ext;
}

// A source that is one of its own outputs under another name (a symbolic or a hard link) is
// refused before anything is written, and the file stays as it was.
TEST(CommandLine, SourcesThatAreTheirOwnOutputsAreRefused) {
  struct Case {
    const char* output;
    bool hard;
  };
  const Case cases[] = {{"prog.ASM", false}, {"prog.KWX", true}, {"prog.KWE", false}, {"prog.hex", false},
                        {"prog.lst", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.output);
    const std::string folder = Make_temp_dir("linked");
    Write_file(folder + "/" + k.output, kProgram);
    if (k.hard) {
      fs::create_hard_link(folder + "/" + k.output, folder + "/prog.bas");
    } else {
      fs::create_symlink(k.output, folder + "/prog.bas");
    }
    RecordingUi ui;
    EXPECT_EQ(Run_in(folder, {"dorvex", "prog.bas"}, ui), 1);
    EXPECT_EQ(Entries(folder), 2u);
    EXPECT_EQ(Read_file(folder + "/" + k.output), kProgram);
    ASSERT_EQ(ui.report_lines.size(), 1u);
    EXPECT_EQ(ui.report_lines[0], std::string("The source prog.bas is the file ") + k.output +
                                      " that the compiler writes (through a link); give the program a file of its own.");
    fs::remove_all(folder);
  }
}

// Given by an absolute path deep in folders, a program with INCLUDE names that hold folders
// compiles as it does from its own folder.
TEST(CommandLine, DeepSourceWithIncludesInFolders) {
  const std::string folder = Make_temp_dir("deep") + "/" + std::string(70, 'a') + "/" + std::string(70, 'b');
  fs::create_directories(folder + "/Sub");
  Write_file(folder + "/prog.bas", "INCLUDE \"sub/defs.bas\"\r\nX = 1\r\n");
  Write_file(folder + "/Sub/Defs.bas", kProgram);
  ASSERT_GT(folder.size(), 150u);
  CompileRun run = Compile_file(folder + "/prog.bas");
  EXPECT_EQ(run.exit_status, 0) << (run.result.size() > 1 ? run.result[1] : "");
  EXPECT_TRUE(File_exists(folder + "/prog.hex"));
  RecordingUi ui;
  EXPECT_EQ(Run_in(folder, {"dorvex", "prog.bas"}, ui), 0);
}

// An earlier output that cannot be removed (a folder the user may not write, another user's
// link in a shared sticky folder) stops the compile: the terminal names it, and nothing is
// written through it or any other file. When the tests run as root (who may remove
// anything), the compile runs as the user nobody; the sticky folder needs two users, so it
// is checked only then.
TEST(CommandLine, EarlierOutputsThatCannotBeRemovedStopTheCompile) {
  std::vector<std::string> as_other_user;
  if (geteuid() == 0) {
    const std::string setpriv = Find_program_on_path("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "root, and no setpriv to run as another user";
    as_other_user = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> probe = as_other_user;
    probe.push_back(Dorvex_binary());
    if (Run_process(probe, "/", "", kHangGuardMs).output.find("NO BASIC FILE LOADED") == std::string::npos) {
      GTEST_SKIP() << "the user nobody cannot run " << Dorvex_binary();
    }
  }
  enum class Kind { earlier_files, link_outside, sticky_link };
  struct Case {
    const char* what;
    Kind kind;
    std::vector<std::string> named;   // the files the terminal must name
  };
  const Case cases[] = {
      {"the files of an earlier compile", Kind::earlier_files,
       {"prog.KWE", "prog.ASM", "prog.KWX", "prog.hex", "prog.lst", "prog.err", "prog.cod"}},
      {"a link to a file outside", Kind::link_outside, {"prog.KWX"}},
      {"another user's link in a sticky folder", Kind::sticky_link, {"prog.hex"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.kind == Kind::sticky_link && as_other_user.empty()) continue;
    const std::string folder = Make_temp_dir("kept");
    const std::string outside = Make_temp_dir("outside") + "/notes.txt";
    Write_file(folder + "/prog.bas", kProgram);
    Write_file(outside, "KEEP\n");
    fs::permissions(outside, fs::perms(0666));
    fs::permissions(Extract_file_folder(outside), fs::perms(0755));
    if (!as_other_user.empty()) {
      // The folders are in TMPDIR, which that user must be able to reach.
      fs::permissions(folder, fs::perms(0755));
      const std::string test_program = Find_program_on_path("test");
      std::vector<std::string> probe = as_other_user;
      probe.insert(probe.end(), {test_program, "-w", outside});
      if (test_program.empty() || Run_process(probe, "/", "", kHangGuardMs).exit_status != 0) {
        GTEST_SKIP() << "the user nobody cannot reach " << folder << ": set TMPDIR to a folder that user can reach";
      }
    }
    if (k.kind == Kind::earlier_files) {
      ASSERT_EQ(Run_process({Dorvex_binary(), folder + "/prog.bas"}, folder, "", kHangGuardMs).exit_status, 0);
      ASSERT_TRUE(File_exists(folder + "/prog.hex"));
      // The earlier files stay the user's to write; the folder is not.
      for (const auto& entry : fs::directory_iterator(folder)) fs::permissions(entry.path(), fs::perms(0666));
      Write_file(folder + "/prog.bas", "DEVICE 16F84\r\nDIM X AS BYTE\r\nX = 2\r\n");
    } else {
      fs::create_symlink(outside, folder + "/" + k.named[0]);
    }
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(folder)) before[entry.path().string()] = Read_file(entry.path());
    const bool sticky = k.kind == Kind::sticky_link;
    fs::permissions(folder, fs::perms(sticky ? 01777 : as_other_user.empty() ? 0555 : 0755));
    std::vector<std::string> command = as_other_user;
    command.insert(command.end(), {Dorvex_binary(), folder + "/prog.bas"});
    const ProcessResult out = Run_process(command, folder, "", kHangGuardMs);
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(out.exit_status, 1) << out.output;
    EXPECT_EQ(out.output.find("COMPILE SUCCESSFUL"), std::string::npos) << out.output;
    for (const auto& name : k.named) {
      const std::string line = "\tThe file " + folder + "/" + name + " of an earlier compile cannot be removed (";
      EXPECT_NE(out.output.find(line), std::string::npos) << out.output;
    }
    for (const auto& [path, text] : before) EXPECT_EQ(Read_file(path), text) << path;
    EXPECT_EQ(Read_file(outside), "KEEP\n");
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(before.count(entry.path().string()) != 0 || (sticky && name == "prog.KWE")) << name;
    }
  }
}

}  // namespace
