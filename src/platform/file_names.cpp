#include "platform/file_names.h"

#include <cctype>
#include <filesystem>
#include <system_error>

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

bool Delete_file(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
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

std::string Find_file_ignoring_case(const std::string& folder, const std::string& name) {
  std::string direct = Join_path(folder, name);
  if (File_exists(direct)) return direct;
  if (name.find('/') != std::string::npos) return "";
  std::error_code ec;
  std::string dir = folder.empty() ? std::string(".") : folder;
  fs::directory_iterator it(dir, ec);
  if (ec) return "";
  std::string wanted = Upper_case(name);
  for (const auto& entry : it) {
    std::string candidate = entry.path().filename().string();
    if (Upper_case(candidate) == wanted && entry.is_regular_file(ec)) {
      return Join_path(folder, candidate);
    }
  }
  return "";
}

std::string Program_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
