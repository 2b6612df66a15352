// Running an outside program: argument vector, working folder, exit status, time limit, output.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>

#include "platform/assembler_process.h"
#include "support/paths.h"
#include "support/process.h"

namespace {

// The time limit of a run that ends by itself: a guard against a hang only.
constexpr int kGuardSeconds = kHangGuardMs / 1000;

TEST(AssemblerProcess, RunsInTheWorkingFolderWithItsArguments) {
  std::string dir = Make_temp_dir("process");
  std::string sh = Find_program_on_path("sh");
  ASSERT_FALSE(sh.empty());
  // An argument with a blank stays one argument: no shell splits it.
  ProcessOutcome out = Run_program({sh, "-c", "pwd > where.txt; printf '%s' \"$1\" > arg.txt; exit 3", "sh", "a b"},
                                   dir, kGuardSeconds);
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
  // The child starts a grandchild that outlasts any wait of this test, and waits; both belong
  // to the group that is killed. The limit must leave the child time to write its
  // grandchild's id: on a machine too busy for that in a few seconds, a longer one is tried.
  const std::string script =
      "sleep " + std::to_string(3 * kHangGuardMs / 1000) + " & echo $! > child.txt; wait";
  ProcessOutcome out;
  std::chrono::steady_clock::duration elapsed{};
  int limit = 0;
  for (const int seconds : {3, 30, kHangGuardMs / 1000}) {
    limit = seconds;
    const auto start = std::chrono::steady_clock::now();
    out = Run_program({sh, "-c", script}, dir, limit);
    elapsed = std::chrono::steady_clock::now() - start;
    if (Read_file(dir + "/child.txt").find('\n') != std::string::npos) break;
  }
  EXPECT_TRUE(out.started);
  EXPECT_TRUE(out.timed_out);
  EXPECT_GE(elapsed, std::chrono::seconds(limit));
  // Ended at the limit, not when the grandchild would have.
  EXPECT_LT(elapsed, std::chrono::seconds(limit) + std::chrono::milliseconds(kHangGuardMs));
  std::ifstream in(dir + "/child.txt");
  int child = 0;
  ASSERT_TRUE(in >> child);
  // Gone, or a zombie waiting to be reaped by its new parent; a killed process may take a
  // moment to get there on a busy machine.
  EXPECT_TRUE(Wait_until([child] { return !Is_running(child); }));
}

// A program that dies on a signal (a crash) is told apart from one that exits with a status.
TEST(AssemblerProcess, TellsTheSignalThatEndedTheProgram) {
  std::string dir = Make_temp_dir("process");
  std::string sh = Find_program_on_path("sh");
  ASSERT_FALSE(sh.empty());
  ProcessOutcome crashed = Run_program({sh, "-c", "kill -SEGV $$"}, dir, kGuardSeconds);
  EXPECT_TRUE(crashed.started);
  EXPECT_FALSE(crashed.timed_out);
  EXPECT_EQ(crashed.exit_status, -1);
  EXPECT_EQ(crashed.signal_number, SIGSEGV);
  ProcessOutcome exited = Run_program({sh, "-c", "exit 1"}, dir, kGuardSeconds);
  EXPECT_EQ(exited.exit_status, 1);
  EXPECT_EQ(exited.signal_number, 0);
}

// What the program writes on its standard output and error is kept, up to a bound; the rest
// is read and dropped, so that a program that writes much neither blocks nor fills memory.
TEST(AssemblerProcess, KeepsItsOutputUpToABound) {
  std::string dir = Make_temp_dir("process");
  std::string sh = Find_program_on_path("sh");
  ASSERT_FALSE(sh.empty());
  ProcessOutcome said = Run_program({sh, "-c", "echo out; echo err >&2; exit 1"}, dir, kGuardSeconds);
  EXPECT_EQ(said.exit_status, 1);
  EXPECT_EQ(said.output, "out\nerr\n");
  ProcessOutcome much = Run_program({sh, "-c", "head -c 4000000 /dev/zero; echo done >&2"}, dir, kGuardSeconds);
  EXPECT_FALSE(much.timed_out);
  EXPECT_EQ(much.exit_status, 0);
  EXPECT_EQ(much.output.size(), kProgramOutputKept);
}

TEST(AssemblerProcess, MissingProgramIsNotFound) {
  EXPECT_EQ(Find_program_on_path("no-such-program-dorvex"), "");
  EXPECT_EQ(Find_program_on_path("/no/such/path/gpasm"), "");
  ProcessOutcome out = Run_program({"/no/such/path/gpasm"}, ".", kGuardSeconds);
  EXPECT_FALSE(out.started);
}

}  // namespace
