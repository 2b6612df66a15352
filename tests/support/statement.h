// A statement's instruction lines and a refused program's report, for the tests that check
// the fixed line form of a statement or the message that refuses it.
#pragma once
#include <string>
#include <vector>

#include "support/compile.h"

// The lines of the result file as one text, a line each.
std::string Result_text(const CompileRun& run);
// The instruction lines of `statement`, the last line of a program that starts with `head`:
// those after its line marker, up to the END or include line. The result file's lines are
// added to `errors` when given.
std::vector<std::string> Statement_lines(const std::string& head, const std::string& statement,
                                         std::string* errors = nullptr);
// The instruction lines of the program's last statement (after the last line marker), up to
// END; the result file's lines are added to `errors`.
std::vector<std::string> Last_statement_lines(const std::string& program, std::string* errors);
// Compiles `program` and expects it to fail with a report that holds `message`.
void Expect_refused(const std::string& program, const std::string& message);
