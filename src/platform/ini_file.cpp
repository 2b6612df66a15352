#include "platform/ini_file.h"

#include "platform/convert.h"
#include "platform/file_names.h"
#include "platform/line_list.h"

namespace {
std::string Trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}
}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  LineList list;
  if (!list.Load_from_file(path_)) return;
  Section* current = nullptr;
  for (const auto& raw : list.Lines()) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      auto close = line.find(']');
      sections_.push_back({Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
      current = &sections_.back();
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos || current == nullptr) continue;
    current->entries.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
  }
}

const IniFile::Entry* IniFile::Find(const std::string& section, const std::string& key) const {
  std::string s = Upper_case(section), k = Upper_case(key);
  for (const auto& sec : sections_) {
    if (Upper_case(sec.name) != s) continue;
    for (const auto& entry : sec.entries) {
      if (Upper_case(entry.key) == k) return &entry;
    }
  }
  return nullptr;
}

bool IniFile::Has_section(const std::string& section) const {
  std::string s = Upper_case(section);
  for (const auto& sec : sections_) {
    if (Upper_case(sec.name) == s) return true;
  }
  return false;
}

bool IniFile::Has_key(const std::string& section, const std::string& key) const {
  return Find(section, key) != nullptr;
}

std::string IniFile::Read_string(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  const Entry* entry = Find(section, key);
  return entry ? entry->value : fallback;
}

std::int32_t IniFile::Read_integer(const std::string& section, const std::string& key,
                                   std::int32_t fallback) const {
  const Entry* entry = Find(section, key);
  return entry ? Str_to_int_def(entry->value, fallback) : fallback;
}

bool IniFile::Read_bool(const std::string& section, const std::string& key, bool fallback) const {
  const Entry* entry = Find(section, key);
  if (!entry) return fallback;
  std::string v = Upper_case(entry->value);
  if (v == "TRUE") return true;
  if (v == "FALSE") return false;
  auto n = Parse_int(v);
  return n ? *n != 0 : fallback;
}

void IniFile::Write_string(const std::string& section, const std::string& key,
                           const std::string& value) {
  std::string s = Upper_case(section), k = Upper_case(key);
  for (auto& sec : sections_) {
    if (Upper_case(sec.name) != s) continue;
    for (auto& entry : sec.entries) {
      if (Upper_case(entry.key) == k) {
        entry.value = value;
        return;
      }
    }
    sec.entries.push_back({key, value});
    return;
  }
  sections_.push_back({section, {{key, value}}});
}

void IniFile::Write_integer(const std::string& section, const std::string& key, std::int32_t value) {
  Write_string(section, key, std::to_string(value));
}

bool IniFile::Save() const {
  LineList list;
  for (const auto& sec : sections_) {
    list.Append("[" + sec.name + "]");
    for (const auto& entry : sec.entries) list.Append(entry.key + "=" + entry.value);
  }
  return list.Save_to_file(path_);
}
