// Runs a tool (gpasm, gpsim) as a child process from an argument vector: no shell, its own
// process group, a time limit and a cap on the output kept.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// How long a test waits for what should end at once (a compile, an assembler or simulator
// run, a process to go) before it takes the wait for a hang. Only a guard: generous enough for
// a machine busy with other work, and longer under the sanitizers, which slow what they build
// several times. What a test wants of speed is measured by tools/bench or by work counted.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kHangGuardMs = 600000;
#else
constexpr int kHangGuardMs = 180000;
#endif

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

// Checks `done` every 50 ms until it holds or `limit_ms` have passed; whether it held.
bool Wait_until(const std::function<bool()>& done, int limit_ms = kHangGuardMs);
// Whether the process is still running: false once it has ended, a zombie that its parent
// has not reaped included.
bool Is_running(int pid);
