// Runs an outside program (the assembler) with an argument vector and no shell, in its own
// process group, in a given working folder, keeps what it writes on its output, and waits
// for it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The most of a program's output that is kept; the rest is read and dropped.
constexpr std::size_t kProgramOutputKept = 64 * 1024;

struct ProcessOutcome {
  bool started = false;     // the program was found and started
  bool timed_out = false;   // killed (with its process group) after the time limit
  bool stopped = false;     // killed (with its process group) because the compiler was stopped
  int exit_status = -1;     // its exit status when it ended by itself, else -1
  int signal_number = 0;    // the signal that ended it (a crash), else 0; not a kill of ours
  std::string output;       // its standard output and error together, at most kProgramOutputKept bytes
};

// The full path of `program` found on PATH (or the name itself when it holds a '/' and
// is executable); "" when there is none.
std::string Find_program_on_path(const std::string& program);
// arguments[0] is the program's path. Waits at most `time_limit_seconds`.
ProcessOutcome Run_program(const std::vector<std::string>& arguments, const std::string& working_folder,
                           int time_limit_seconds);
// Ends the running program's process group at once, and Run_program starts nothing
// afterwards. For the compiler's stop signals: safe to call from a signal handler. True when
// a program was running.
bool Stop_programs();
