#include "platform/ui.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/assembler_process.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first stop signal received, 0 before one.
volatile std::sig_atomic_t stop_signal = 0;

// Ctrl-C, SIGTERM and SIGHUP request Cancel, whenever they come: the assembler's process
// group, when one runs, is ended at once, and the compile stops at its next check, removes
// what it wrote and writes the cancelled result. Nothing ends the program in the middle of
// writing a file. SIGTERM and SIGHUP then end the program by their signal
// (End_by_stop_signal). Only async-signal-safe calls here.
void On_stop_signal(int signal_number) {
  Stop_programs();
  if (stop_signal == 0) stop_signal = signal_number;   // a later one changes nothing
}

}  // namespace

TerminalUi::TerminalUi() : interactive_(isatty(STDERR_FILENO) != 0) {
  struct sigaction action {};
  action.sa_handler = On_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
}

TerminalUi::~TerminalUi() {
  for (int s : kStopSignals) std::signal(s, SIG_DFL);
}

void TerminalUi::End_by_stop_signal() {
  const int signal_number = stop_signal;
  if (signal_number != SIGTERM && signal_number != SIGHUP) return;
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void TerminalUi::Set_program_name(const std::string& name) { program_ = name; Draw(); }
void TerminalUi::Set_device(const std::string& device) { device_ = device; Draw(); }
void TerminalUi::Set_words_used(const std::string& words) { words_ = words; Draw(); }
void TerminalUi::Set_variables_used(const std::string& v) { variables_ = v; Draw(); }
void TerminalUi::Set_state(const std::string& state, bool failed) {
  state_ = state;
  failed_ = failed;
  Draw();
}

void TerminalUi::Set_gauge(long position, long maximum) {
  gauge_position_ = position;
  gauge_maximum_ = maximum;
  int percent = maximum > 0 ? static_cast<int>(position * 100 / maximum) : 0;
  if (percent != last_percent_) {
    last_percent_ = percent;
    Draw();
  }
}

void TerminalUi::Report_line(const std::string& line) { report_.push_back(line); }
void TerminalUi::Show_report(bool visible) { report_visible_ = visible; }

bool TerminalUi::Process_messages() { return stop_signal != 0; }

void TerminalUi::Draw() {
  if (!interactive_) return;
  int percent = gauge_maximum_ > 0 ? static_cast<int>(gauge_position_ * 100 / gauge_maximum_) : 0;
  if (percent > 100) percent = 100;
  std::string bar(20, ' ');
  for (int i = 0; i < percent / 5; ++i) bar[static_cast<std::size_t>(i)] = '#';
  std::fprintf(stderr, "\r\033[K%s  %s  words %s  vars %s  [%s] %3d%%  %s", program_.c_str(),
               device_.c_str(), words_.c_str(), variables_.c_str(), bar.c_str(), percent,
               state_.c_str());
  std::fflush(stderr);
}

void TerminalUi::Finish() {
  if (interactive_) {
    Draw();
    std::fputc('\n', stderr);
  } else {
    std::string details;
    if (!device_.empty()) details += "  device " + device_;
    if (!words_.empty()) details += "  words " + words_;
    if (!variables_.empty()) details += "  variables " + variables_;
    std::fprintf(stderr, "%s: %s%s\n", program_.c_str(), state_.c_str(), details.c_str());
  }
  if (report_visible_) {
    for (const auto& line : report_) std::fprintf(stdout, "%s\n", line.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
}
