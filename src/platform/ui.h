// The progress and report "windows" of the compiler, as an interface so that the
// compile can run on a terminal or under a test that records what a user would see.
#pragma once
#include <atomic>
#include <string>
#include <vector>

class Ui {
 public:
  virtual ~Ui() = default;
  virtual void Set_program_name(const std::string& name) = 0;
  virtual void Set_device(const std::string& device) = 0;
  virtual void Set_words_used(const std::string& words) = 0;
  virtual void Set_variables_used(const std::string& variables) = 0;
  // The state line ("COMPILING", "COMPILE SUCCESSFUL" ...); failed turns it red.
  virtual void Set_state(const std::string& state, bool failed) = 0;
  // The gauge: position in 0..maximum.
  virtual void Set_gauge(long position, long maximum) = 0;
  // Lines of the report window.
  virtual void Report_line(const std::string& line) = 0;
  virtual void Show_report(bool visible) = 0;
  // Handles pending input; true when Cancel has been requested.
  virtual bool Process_messages() = 0;
  // The final picture, once the compile is over.
  virtual void Finish() = 0;
};

// Records every call, for tests; Cancel is requested after `cancel_after` calls of
// Process_messages (never when negative).
class RecordingUi : public Ui {
 public:
  std::string program_name, device, words_used, variables_used, state;
  bool state_failed = false;
  long gauge_position = 0, gauge_maximum = 0;
  std::vector<std::string> report_lines;
  bool report_visible = false;
  bool finished = false;
  long process_calls = 0;
  long cancel_after = -1;

  void Set_program_name(const std::string& name) override { program_name = name; }
  void Set_device(const std::string& d) override { device = d; }
  void Set_words_used(const std::string& w) override { words_used = w; }
  void Set_variables_used(const std::string& v) override { variables_used = v; }
  void Set_state(const std::string& s, bool failed) override {
    state = s;
    state_failed = failed;
  }
  void Set_gauge(long position, long maximum) override {
    gauge_position = position;
    gauge_maximum = maximum;
  }
  void Report_line(const std::string& line) override { report_lines.push_back(line); }
  void Show_report(bool visible) override { report_visible = visible; }
  bool Process_messages() override {
    ++process_calls;
    return cancel_after >= 0 && process_calls > cancel_after;
  }
  void Finish() override { finished = true; }
};

// Draws a status line and gauge on stderr when it is a terminal, prints the final
// state and the report lines. Ctrl-C (SIGINT), SIGTERM and SIGHUP request Cancel at any
// moment (ending the assembler first when it runs); after the cancelled compile SIGTERM and
// SIGHUP end the program by their signal.
class TerminalUi : public Ui {
 public:
  TerminalUi();
  ~TerminalUi() override;
  void Set_program_name(const std::string& name) override;
  void Set_device(const std::string& device) override;
  void Set_words_used(const std::string& words) override;
  void Set_variables_used(const std::string& variables) override;
  void Set_state(const std::string& state, bool failed) override;
  void Set_gauge(long position, long maximum) override;
  void Report_line(const std::string& line) override;
  void Show_report(bool visible) override;
  bool Process_messages() override;
  void Finish() override;
  // After a compile that SIGTERM or SIGHUP cancelled: ends the program by that signal, as
  // its sender expects. Otherwise does nothing.
  void End_by_stop_signal();

 private:
  void Draw();
  bool interactive_;
  bool report_visible_ = false;
  bool failed_ = false;
  std::string program_, device_, words_, variables_, state_;
  long gauge_position_ = 0, gauge_maximum_ = 0;
  int last_percent_ = -1;
  std::vector<std::string> report_;
};
