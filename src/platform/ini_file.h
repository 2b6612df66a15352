// Settings files in the profile format: [SECTION] lines and KEY=VALUE lines.
// Section and key names match without regard to letter case.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IniFile {
 public:
  explicit IniFile(std::string path);
  // A missing key (or file) gives the default.
  std::string Read_string(const std::string& section, const std::string& key,
                          const std::string& fallback) const;
  std::int32_t Read_integer(const std::string& section, const std::string& key,
                            std::int32_t fallback) const;
  // "1"/"0" and "true"/"false" (any case); anything else gives the default.
  bool Read_bool(const std::string& section, const std::string& key, bool fallback) const;
  bool Has_section(const std::string& section) const;
  bool Has_key(const std::string& section, const std::string& key) const;
  void Write_string(const std::string& section, const std::string& key, const std::string& value);
  void Write_integer(const std::string& section, const std::string& key, std::int32_t value);
  // Writes the file back; false when it cannot be written.
  bool Save() const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Entry* Find(const std::string& section, const std::string& key) const;
  std::string path_;
  std::vector<Section> sections_;
};
