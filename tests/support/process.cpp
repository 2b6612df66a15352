/*
 * Runs a child process with its input and output on pipes, and offers two helpers for waiting on
 * processes. Run_process forks, feeds the child its input, collects output until end of file, the
 * deadline or the cap, then kills the group if needed and reaps the child. A setup failure returns
 * the default result, with started false.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

void Close_fd(int& fd) {
  // Setting -1 makes a second call harmless.
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

ProcessResult Run_process(const std::vector<std::string>& argv, const std::string& working_dir,
                          const std::string& stdin_text, int timeout_ms, std::size_t output_cap) {
  ProcessResult result;
  if (argv.empty()) return result;
  signal(SIGPIPE, SIG_IGN);   // a child that exits early must not end the test run

  int in_pipe[2];
  int out_pipe[2];
  // Close-on-exec removes the child's spare pipe ends; with its own copy of the input's write end
  // it would never see end of file. The dup2 copies do not inherit the flag.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return result;
  }
  std::vector<char*> args;
  // The pointers refer to argv's strings, and the array is built before fork so the child need not
  // allocate.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    return result;
  }
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(out_pipe[1], 2);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    // Exit code 127 tells the parent that exec failed, and clears started below.
    _exit(127);
  }
  setpgid(pid, pid);   // also from here, so the group exists whoever runs first
  int to_child = in_pipe[1];
  int from_child = out_pipe[0];
  close(in_pipe[0]);
  // While the parent held this write end, its read could not reach end of file.
  close(out_pipe[1]);

  std::size_t written = 0;
  while (written < stdin_text.size()) {
    ssize_t n = write(to_child, stdin_text.data() + written, stdin_text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  Close_fd(to_child);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[8192];
  bool kill_group = false;
  while (from_child >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill_group = true;
      break;
    }
    pollfd p{from_child, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // On a poll timeout the loop goes round again, and the deadline test at its top records it.
    if (ready <= 0) continue;
    ssize_t n = read(from_child, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
    // The test follows the append, so output can pass the cap by up to one buffer.
    if (result.output.size() > output_cap) {
      result.output_capped = true;
      kill_group = true;
      break;
    }
  }
  // A negative pid signals the whole group, so the child's own children end too. This must precede
  // waitpid, which would otherwise wait on a hung child.
  if (kill_group) kill(-pid, SIGKILL);
  Close_fd(from_child);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

bool Wait_until(const std::function<bool()>& done, int limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  // The condition is tested before the clock, so it is checked at least once even with a limit of
  // 0.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool Is_running(int pid) {
  // Signal 0 only tests for existence and also succeeds for a zombie, hence the look at the state
  // in /proc.
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  stat >> number >> name >> state;
  return !state.empty() && state != "Z";
}
