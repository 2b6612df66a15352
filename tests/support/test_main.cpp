// The tests' main: GoogleTest, a listener that removes each test's temporary folders when the
// test ends, pass or fail, and the compiler's settings file put back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_names.h"
#include "support/paths.h"
#include "support/temp_dirs.h"

namespace {

class TempDirRemover : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { Remove_temp_dirs(TempDirLife::test); }
  void OnTestSuiteEnd(const testing::TestSuite&) override { Remove_temp_dirs(TempDirLife::test_suite); }
  void OnTestProgramEnd(const testing::UnitTest&) override { Remove_temp_dirs(TempDirLife::program); }
};

// Every failed compile through the command line writes DORVEX.INI beside the built compiler:
// it is left as this run found it. (Under ctest, whose test programs run side by side, the
// settings_file fixture does the same once they have all ended.)
class SettingsFileKeeper : public testing::Environment {
 public:
  void SetUp() override {
    path_ = Extract_file_folder(Dorvex_binary()) + "dx_inc/DORVEX.INI";
    if (File_exists(path_)) before_ = Read_file(path_);
  }
  void TearDown() override {
    if (before_) {
      if (!File_exists(path_) || Read_file(path_) != *before_) Write_file(path_, *before_);
    } else {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
    }
  }

 private:
  std::string path_;
  std::optional<std::string> before_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TempDirRemover);
  testing::AddGlobalTestEnvironment(new SettingsFileKeeper);
  return RUN_ALL_TESTS();
}
