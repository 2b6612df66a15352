// Running an outside program: argument vector, working folder, exit status, time limit, output.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>
#include <fstream>

#include "platform/assembler_process.h"
#include "support/paths.h"

namespace {

TEST(AssemblerProcess, RunsInTheWorkingFolderWithItsArguments) {
  std::string dir = Make_temp_dir("process");
  std::string sh = Find_program_on_path("sh");
  ASSERT_FALSE(sh.empty());
  // An argument with a blank stays one argument: no shell splits it.
  ProcessOutcome out = Run_program({sh, "-c", "pwd > where.txt; printf '%s' \"$1\" > arg.txt; exit 3", "sh", "a b"},
                                   dir, 10);
  EXPECT_TRUE(out.started);
  EXPECT_FALSE(out.timed_out);
  EXPECT_EQ(out.exit_status, 3);
  std::string where = Read_file(dir + "/where.txt");
  EXPECT_NE(where.find(dir.substr(dir.find_last_of('/'))), std::string::npos) << where;
  EXPECT_EQ(Read_file(dir + "/arg.txt"), "a b");
}

TEST(AssemblerProcess, StopsTheProcessGroupAtTheTimeLimit) {
  std::string dir = Make_temp_dir("process");
  std::string sh = Find_program_on_path("sh");
  ASSERT_FALSE(sh.empty());
  auto start = std::chrono::steady_clock::now();
  // The child starts a grandchild and waits; both belong to the group that is killed.
  // A limit of a few seconds lets the child write its grandchild's id even on a busy machine.
  ProcessOutcome out = Run_program({sh, "-c", "sleep 60 & echo $! > child.txt; wait"}, dir, 3);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(out.started);
  EXPECT_TRUE(out.timed_out);
  EXPECT_GE(elapsed, std::chrono::seconds(3));
  EXPECT_LT(elapsed, std::chrono::seconds(15));
  std::ifstream in(dir + "/child.txt");
  int child = 0;
  ASSERT_TRUE(in >> child);
  // Gone, or a zombie waiting to be reaped by its new parent; a killed process may take
  // a moment to get there on a busy machine.
  auto still_running = [child] {
    if (kill(child, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state != "Z" && !state.empty();
  };
  bool running = still_running();
  for (int i = 0; running && i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = still_running();
  }
  EXPECT_FALSE(running);
}

// A program that dies on a signal (a crash) is told apart from one that exits with a status.
TEST(AssemblerProcess, TellsTheSignalThatEndedTheProgram) {
  std::string dir = Make_temp_dir("process");
  std::string sh = Find_program_on_path("sh");
  ASSERT_FALSE(sh.empty());
  ProcessOutcome crashed = Run_program({sh, "-c", "kill -SEGV $$"}, dir, 10);
  EXPECT_TRUE(crashed.started);
  EXPECT_FALSE(crashed.timed_out);
  EXPECT_EQ(crashed.exit_status, -1);
  EXPECT_EQ(crashed.signal_number, SIGSEGV);
  ProcessOutcome exited = Run_program({sh, "-c", "exit 1"}, dir, 10);
  EXPECT_EQ(exited.exit_status, 1);
  EXPECT_EQ(exited.signal_number, 0);
}

// What the program writes on its standard output and error is kept, up to a bound; the rest
// is read and dropped, so that a program that writes much neither blocks nor fills memory.
TEST(AssemblerProcess, KeepsItsOutputUpToABound) {
  std::string dir = Make_temp_dir("process");
  std::string sh = Find_program_on_path("sh");
  ASSERT_FALSE(sh.empty());
  ProcessOutcome said = Run_program({sh, "-c", "echo out; echo err >&2; exit 1"}, dir, 10);
  EXPECT_EQ(said.exit_status, 1);
  EXPECT_EQ(said.output, "out\nerr\n");
  ProcessOutcome much = Run_program({sh, "-c", "head -c 4000000 /dev/zero; echo done >&2"}, dir, 20);
  EXPECT_FALSE(much.timed_out);
  EXPECT_EQ(much.exit_status, 0);
  EXPECT_EQ(much.output.size(), kProgramOutputKept);
}

TEST(AssemblerProcess, MissingProgramIsNotFound) {
  EXPECT_EQ(Find_program_on_path("no-such-program-dorvex"), "");
  EXPECT_EQ(Find_program_on_path("/no/such/path/gpasm"), "");
  ProcessOutcome out = Run_program({"/no/such/path/gpasm"}, ".", 5);
  EXPECT_FALSE(out.started);
}

}  // namespace
