// Runs a tool (gpasm, gpsim) as a child process from an argument vector: no shell, its own
// process group, a time limit and a cap on the output kept.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct ProcessResult {
  bool started = false;     // the program could be executed
  int exit_status = -1;     // the exit code, or -1 when it did not exit normally
  bool timed_out = false;   // killed at the time limit
  bool output_capped = false;   // killed after writing more than the cap
  std::string output;       // stdout and stderr together
};

// `stdin_text` is written to the child's standard input, which is then closed.
ProcessResult Run_process(const std::vector<std::string>& argv, const std::string& working_dir,
                          const std::string& stdin_text, int timeout_ms,
                          std::size_t output_cap = 4u << 20);
