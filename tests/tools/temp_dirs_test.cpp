// The tests' temporary folders: each goes when the test that made it ends, passed or failed,
// whatever it holds and however its permissions were left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/paths.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "DORVEX_TEMP_DIRS_CHILD";

// Runs only as the child of TempDirs.RemovedWhenTheirTestEnds (skipped otherwise): makes
// folders as the tests do, and fails when asked to.
class TempDirsChild : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv(kChildVariable) != nullptr) Write_file(Make_temp_dir("suite") + "/file", "x");
  }
};

TEST_F(TempDirsChild, MakesFolders) {
  const char* mode = std::getenv(kChildVariable);
  if (mode == nullptr) GTEST_SKIP() << "run by TempDirs.RemovedWhenTheirTestEnds";
  const std::string dir = Make_temp_dir("child");
  fs::create_directories(dir + "/sub/deeper");
  Write_file(dir + "/sub/deeper/file", "x");
  Write_file(Make_temp_dir("child") + "/other", "x");
  fs::permissions(dir + "/sub/deeper", fs::perms::none);
  fs::permissions(dir + "/sub", fs::perms::owner_read | fs::perms::owner_exec);
  {
    TempDir scoped("scoped");
    Write_file(scoped.path() + "/file", "x");
  }
  EXPECT_STRNE(mode, "fail") << "failing on purpose";
}

// Sets an environment variable for as long as it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TempDirs, RemovedWhenTheirTestEnds) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  for (const std::string mode : {"pass", "fail"}) {
    SCOPED_TRACE(mode);
    const std::string temp = Make_temp_dir("tmpdir");
    ProcessResult out;
    {
      const ScopedVariable temp_variable("TMPDIR", temp);
      const ScopedVariable child_variable(kChildVariable, mode);
      out = Run_process({self, "--gtest_filter=TempDirsChild.*"}, temp, "", kHangGuardMs);
    }
    EXPECT_EQ(out.exit_status, mode == "pass" ? 0 : 1) << out.output;
    EXPECT_NE(out.output.find(mode == "pass" ? "[  PASSED  ] 1 test" : "[  FAILED  ] 1 test"), std::string::npos)
        << out.output;
    for (const auto& entry : fs::directory_iterator(temp)) ADD_FAILURE() << entry.path() << " stays";
  }
}

}  // namespace
