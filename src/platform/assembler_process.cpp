#include "platform/assembler_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

// The process group of the program being waited for (0 when none), and whether the compiler
// has been stopped. Read and written by the signal handler too.
volatile std::sig_atomic_t running_group = 0;
volatile std::sig_atomic_t stop_requested = 0;

bool Is_executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Waits up to `pause` for output on `fd` and reads what is there: kept up to the limit, the
// rest dropped. A signal ends the wait early. `fd` becomes -1 at the end of the output.
void Read_output(int& fd, std::chrono::microseconds pause, std::string& output) {
  const timespec wait{0, static_cast<long>(pause.count()) * 1000};
  if (fd < 0) {
    ppoll(nullptr, 0, &wait, nullptr);
    return;
  }
  pollfd p{fd, POLLIN, 0};
  if (ppoll(&p, 1, &wait, nullptr) <= 0) return;
  std::array<char, 4096> buffer{};
  const ssize_t n = read(fd, buffer.data(), buffer.size());
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    close(fd);
    fd = -1;
    return;
  }
  const std::size_t room = kProgramOutputKept - std::min(output.size(), kProgramOutputKept);
  output.append(buffer.data(), std::min(room, static_cast<std::size_t>(n)));
}

}  // namespace

std::string Find_program_on_path(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return Is_executable_file(program) ? program : "";
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + program;
    if (Is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

ProcessOutcome Run_program(const std::vector<std::string>& arguments, const std::string& working_folder,
                           int time_limit_seconds) {
  ProcessOutcome outcome;
  if (arguments.empty()) return outcome;
  if (stop_requested) {
    outcome.stopped = true;
    return outcome;
  }
  // Everything the child needs is prepared before fork: it only calls async-signal-safe
  // functions.
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* folder = working_folder.empty() ? "." : working_folder.c_str();
  int output_pipe[2];
  if (pipe2(output_pipe, O_CLOEXEC) != 0) return outcome;

  pid_t pid = fork();
  if (pid < 0) {
    close(output_pipe[0]);
    close(output_pipe[1]);
    return outcome;
  }
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(folder) != 0) _exit(126);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
    dup2(output_pipe[1], STDOUT_FILENO);
    dup2(output_pipe[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);   // also from here, so that the group exists whichever runs first
  running_group = pid;
  close(output_pipe[1]);
  int from_child = output_pipe[0];
  outcome.started = true;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
  // Short waits first: a quick run is seen to end at once, a long one costs few wake-ups.
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    // A stop that came before the group was known is carried out here.
    if (stop_requested) kill(-pid, SIGKILL);
    // Ended, but not yet reaped: its number cannot name another process meanwhile.
    siginfo_t info{};
    const int waited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (waited == 0 && info.si_pid == pid) break;
    if (waited < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      outcome.timed_out = !stop_requested;
      break;
    }
    Read_output(from_child, pause, outcome.output);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
  }
  running_group = 0;
  // What is left in the pipe; a bounded number of reads, should something else of the
  // group still hold it open.
  for (int reads = 0; from_child >= 0 && reads < 256; ++reads) {
    const std::size_t before = outcome.output.size();
    Read_output(from_child, std::chrono::microseconds(0), outcome.output);
    if (from_child >= 0 && outcome.output.size() == before && outcome.output.size() < kProgramOutputKept) break;
  }
  if (from_child >= 0) close(from_child);

  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (stop_requested) {
    outcome.stopped = true;
    outcome.timed_out = false;
    return outcome;
  }
  if (outcome.timed_out || reaped != pid) return outcome;
  if (WIFEXITED(status)) {
    outcome.exit_status = WEXITSTATUS(status);
    if (outcome.exit_status == 127 || outcome.exit_status == 126) outcome.started = false;
  } else if (WIFSIGNALED(status)) {
    outcome.signal_number = WTERMSIG(status);
  }
  return outcome;
}

bool Stop_programs() {
  stop_requested = 1;
  const pid_t group = running_group;
  if (group <= 0) return false;
  kill(-group, SIGKILL);
  return true;
}
