/*
 * Creates the tests' temporary folders, removes them when their time is over, and reads and writes
 * whole files as raw bytes. Make_temp_dir records each folder with the scope running at that
 * moment; the two removal functions take entries off that list and then delete the trees. A mutex
 * guards the list, and the deleting happens after it is released, so slow disk work does not block
 * other threads.
 */
#include "support/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/temp_dirs.h"

namespace fs = std::filesystem;

namespace {

// The folders Make_temp_dir made that are still there, with how long each lives.
struct MadeFolder {
  std::string path;
  TempDirLife life;
};

std::mutex made_mutex;
std::vector<MadeFolder> made_folders;

// Asks from the innermost scope outwards: a running test has a current suite as well, so the test
// must be checked first.
TempDirLife Current_life() {
  const testing::UnitTest* unit = testing::UnitTest::GetInstance();
  if (unit->current_test_info() != nullptr) return TempDirLife::test;
  if (unit->current_test_suite() != nullptr) return TempDirLife::test_suite;
  return TempDirLife::program;
}

// Gives the owner read, write and search on every folder of the tree (never through a
// link), so that what a test left read-only can go.
void Open_up(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
  // The mode is changed before the listing, because a folder its owner cannot read or search
  // cannot be walked.
  chmod(folder.c_str(), S_IRWXU);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) Open_up(it->path());
}

void Remove_tree(const std::string& path) {
  // The error_code forms report file-system failures without throwing, which matters when
  // TempDir's destructor is the caller.
  std::error_code ec;
  fs::remove_all(path, ec);
  if (!ec && !fs::exists(fs::symlink_status(path, ec))) return;
  Open_up(path);
  fs::remove_all(path, ec);
}

}  // namespace

std::string Source_dir() { return DORVEX_SOURCE_DIR; }
std::string Fixture_path(const std::string& relative) {
  return std::string(DORVEX_SOURCE_DIR) + "/tests/fixtures/" + relative;
}
std::string Dorvex_binary() { return DORVEX_BINARY; }

std::string Make_temp_dir(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("dorvex-" + tag + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so afterwards the pattern holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::lock_guard<std::mutex> lock(made_mutex);
  made_folders.push_back({pattern, Current_life()});
  return pattern;
}

void Remove_temp_dir(const std::string& path) {
  {
    const std::lock_guard<std::mutex> lock(made_mutex);
    std::erase_if(made_folders, [&](const MadeFolder& f) { return f.path == path; });
  }
  Remove_tree(path);
}

void Remove_temp_dirs(TempDirLife life) {
  // At the end of the program every remaining folder goes, whatever its recorded life.
  const auto ends = [&](const MadeFolder& f) { return f.life == life || life == TempDirLife::program; };
  std::vector<std::string> ending;
  {
    const std::lock_guard<std::mutex> lock(made_mutex);
    // The paths are copied first, since the erase below destroys the entries that hold them.
    for (const MadeFolder& f : made_folders) {
      if (ends(f)) ending.push_back(f.path);
    }
    std::erase_if(made_folders, ends);
  }
  for (const std::string& path : ending) Remove_tree(path);
}

void Write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string Read_file(const std::string& path) {
  // A file that cannot be opened gives an empty string; Assemble_file relies on this when gpasm
  // wrote no error file or listing.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}
