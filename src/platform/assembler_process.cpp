#include "platform/assembler_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

bool Is_executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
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
  // Everything the child needs is prepared before fork: it only calls async-signal-safe
  // functions.
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* folder = working_folder.empty() ? "." : working_folder.c_str();

  pid_t pid = fork();
  if (pid < 0) return outcome;
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(folder) != 0) _exit(126);
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      if (null_fd > STDERR_FILENO) close(null_fd);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);   // also from here, so that the group exists whichever runs first
  outcome.started = true;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
  // Short polls first: a quick run is seen to end at once, a long one costs few wake-ups.
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) {
        outcome.exit_status = WEXITSTATUS(status);
        if (outcome.exit_status == 127 || outcome.exit_status == 126) outcome.started = false;
      } else if (WIFSIGNALED(status)) {
        outcome.signal_number = WTERMSIG(status);
      }
      return outcome;
    }
    if (done < 0 && errno != EINTR) return outcome;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      outcome.timed_out = true;
      return outcome;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
  }
}
