/*
 * Compiles small programs with Compile_text and picks out the assembly of one statement, or checks
 * that a program is refused. The extraction relies on marker lines containing " equ $ ; in [",
 * which split the assembly into statements.
 */
#include "support/statement.h"

#include <gtest/gtest.h>

std::string Result_text(const CompileRun& run) {
  std::string text;
  for (const auto& line : run.result) text += line + "\n";
  return text;
}

std::vector<std::string> Statement_lines(const std::string& head, const std::string& statement,
                                         std::string* errors) {
  CompileRun run = Compile_text(head + "\n" + statement + "\n");
  if (errors) *errors += Result_text(run);
  std::vector<std::string> lines;
  bool in = false;
  for (const auto& line : run.assembly) {
    if (line.find(" equ $ ; in [") != std::string::npos) {
      in = line.size() >= statement.size() && line.compare(line.size() - statement.size(), statement.size(), statement) == 0;
      continue;
    }
    // The end test applies only inside the wanted statement, so an earlier include line does not
    // stop the scan.
    if (in && (line == "\tEND" || line.rfind("\tinclude", 0) == 0)) break;
    if (in) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Last_statement_lines(const std::string& program, std::string* errors) {
  CompileRun run = Compile_text(program + "\n");
  *errors += Result_text(run);
  std::vector<std::string> lines;
  for (const auto& line : run.assembly) {
    if (line.find(" equ $ ; in [") != std::string::npos) {
      // Each marker discards what came before, so the last statement's lines remain.
      lines.clear();
      continue;
    }
    if (line.rfind("\tEND", 0) == 0) break;
    lines.push_back(line);
  }
  return lines;
}

void Expect_refused(const std::string& program, const std::string& message) {
  CompileRun run = Compile_text(program + "\n");
  const std::string text = Result_text(run);
  // EXPECT rather than ASSERT lets both checks report.
  EXPECT_NE(run.exit_status, 0) << program;
  EXPECT_NE(text.find(message), std::string::npos) << program << "\n" << text;
}
