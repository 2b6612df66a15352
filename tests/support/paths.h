// Where the tests find the sources, the fixtures and the built compiler, and the temporary
// folders they work in.
#pragma once
#include <string>

std::string Source_dir();
std::string Fixture_path(const std::string& relative);
std::string Dorvex_binary();
// A fresh, empty temporary folder (in TMPDIR, else /tmp), removed with everything in it when
// the test that made it ends, pass or fail; one made outside a test goes when its test suite,
// or else the test program, ends (the tests' main installs the listener that does it).
std::string Make_temp_dir(const std::string& tag);
// Removes a folder made by Make_temp_dir at once, with everything in it, however the test
// left its permissions.
void Remove_temp_dir(const std::string& path);
// A temporary folder for an explicit scope: made by Make_temp_dir, removed when the object
// goes.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) : path_(Make_temp_dir(tag)) {}
  ~TempDir() { Remove_temp_dir(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  operator const std::string&() const { return path_; }

 private:
  std::string path_;
};
// Writes text to a file exactly as given.
void Write_file(const std::string& path, const std::string& text);
std::string Read_file(const std::string& path);
