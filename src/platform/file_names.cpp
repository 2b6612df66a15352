#include "platform/file_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

std::string Extract_file_folder(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string Extract_file_name(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string Extract_file_ext(const std::string& path) {
  std::string name = Extract_file_name(path);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string Change_file_ext(const std::string& path, const std::string& ext) {
  std::string folder = Extract_file_folder(path);
  std::string name = Extract_file_name(path);
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return folder + name + ext;
}

bool File_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::string Join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string Upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool Same_file_ignoring_case(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || Upper_case(Extract_file_name(a)) != Upper_case(Extract_file_name(b))) return false;
  auto folder = [](const std::string& path) {
    std::error_code ec;
    const fs::path dir = Extract_file_folder(path).empty() ? fs::path(".") : fs::path(Extract_file_folder(path));
    const fs::path canonical = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    return ec ? dir.lexically_normal() : canonical;
  };
  return folder(a) == folder(b);
}

bool Same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

bool Names_the_same_file(const std::string& a, const std::string& b) {
  return Same_file(a, b) || Same_file_ignoring_case(a, b);
}

namespace {

// Folder separators in a name to find: the slash, and the backslash of names written on Windows.
constexpr const char* kSeparators = "/\\";

// The entries of `folder` ("" for the working folder) whose names equal `part` ignoring
// ASCII letter case but not exactly, in name order.
std::vector<std::string> Names_ignoring_case(const std::string& folder, const std::string& part) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? std::string(".") : folder, ec);
  const std::string wanted = Upper_case(part);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name != part && Upper_case(name) == wanted) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The folders already searched in vain for the parts from a given one on: a folder reached
// under several spellings (letter cases, links) is searched once, so that a name that is
// nowhere costs as many folder reads as there are folders on disk, not as many spellings.
class FolderSearch {
 public:
  explicit FolderSearch(const std::vector<std::string>& parts) : parts_(parts) {}

  // Follows the parts from `i` on from `base` ("" for the working folder, or ending in
  // '/'), each part exactly first, then ignoring letter case.
  std::string Find(const std::string& base, std::size_t i) {
    struct stat info {};
    const bool known = ::stat(base.empty() ? "." : base.c_str(), &info) == 0;
    const Visit visit{info.st_dev, info.st_ino, i};
    if (known && !searched_.insert(visit).second) return "";   // found nothing there before
    const bool last = i + 1 == parts_.size();
    auto follow = [&](const std::string& name) -> std::string {
      const std::string path = base + name;
      if (last) return File_exists(path) ? path : std::string();
      std::error_code ec;
      return fs::is_directory(path, ec) ? Find(path + "/", i + 1) : std::string();
    };
    std::string found = follow(parts_[i]);
    if (!found.empty() || parts_[i] == "." || parts_[i] == "..") return found;
    for (const std::string& name : Names_ignoring_case(base, parts_[i])) {
      found = follow(name);
      if (!found.empty()) return found;
    }
    return "";
  }

 private:
  using Visit = std::tuple<dev_t, ino_t, std::size_t>;
  const std::vector<std::string>& parts_;
  std::set<Visit> searched_;
};

}  // namespace

std::string Find_file_ignoring_case(const std::string& folder, const std::string& name) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t slash = std::min(name.find_first_of(kSeparators, start), name.size());
    if (slash > start) parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.empty()) return "";
  std::string base = !name.empty() && (name.front() == '/' || name.front() == '\\') ? "/" : folder;
  if (!base.empty() && base.back() != '/') base += '/';
  return FolderSearch(parts).Find(base, 0);
}

std::string Program_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
