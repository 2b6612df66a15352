// Runs an outside program (the assembler) with an argument vector and no shell, in its own
// process group, in a given working folder, with its output discarded, and waits for it.
#pragma once
#include <string>
#include <vector>

struct ProcessOutcome {
  bool started = false;     // the program was found and started
  bool timed_out = false;   // killed (with its process group) after the time limit
  int exit_status = -1;     // its exit status when it ended by itself, else -1
  int signal_number = 0;    // the signal that ended it (a crash), else 0; not the time limit's kill
};

// The full path of `program` found on PATH (or the name itself when it holds a '/' and
// is executable); "" when there is none.
std::string Find_program_on_path(const std::string& program);
// arguments[0] is the program's path. Waits at most `time_limit_seconds`.
ProcessOutcome Run_program(const std::vector<std::string>& arguments, const std::string& working_folder,
                           int time_limit_seconds);
