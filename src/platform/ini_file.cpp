/*
 * Reads a whole settings file into ordered sections and entries when the object is built; lookups
 * and writes then work on those lists, and the disk changes only at Save. Values stay text: a read
 * finds its entry through Find, which compares upper-cased names, and converts the text on each
 * call. Comments, blank lines and lines before the first section are not kept, so a Save drops
 * them from the file.
 */
#include "platform/ini_file.h"

#include <fstream>
#include <iterator>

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

// The lead byte carries the top bits and each byte after it six more: U+20AC gives E2 82 AC.
// Surrogates are not checked for here; the caller has replaced them.
void Append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 text (after its byte-order mark) as UTF-8; a lone surrogate becomes U+FFFD and an
// odd last byte is dropped.
std::string Utf16_to_utf8(const std::string& bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // Reads bytes i and i + 1, so both must lie inside the text.
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<std::uint32_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
      const std::uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A pair adds ten bits from each half to 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200
        // = U+1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A joined pair is at least 0x10000 and passes; what is caught is a half without its partner.
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    Append_utf8(out, code);
  }
  return out;
}

// The file's text: Windows editors save a settings file with a byte-order mark, UTF-8 or
// UTF-16 (little- or big-endian). The mark is dropped and UTF-16 read as UTF-8.
bool Read_settings_text(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // Text shorter than a mark compares unequal, so an empty file is fine. Without a mark the bytes
  // are taken as they are.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
  } else if (text.compare(0, 2, "\xFF\xFE") == 0) {
    text = Utf16_to_utf8(text.substr(2), false);
  } else if (text.compare(0, 2, "\xFE\xFF") == 0) {
    text = Utf16_to_utf8(text.substr(2), true);
  }
  return true;
}
}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  std::string text;
  // A file that is missing or unreadable leaves the lists empty; the path is kept, so Save can
  // still create it.
  if (!File_exists(path_) || !Read_settings_text(path_, text)) return;
  // Points into sections_, whose elements may move when it grows; it is set again right after each
  // push_back, so it never goes stale.
  Section* current = nullptr;
  for (const auto& raw : Split_text_lines(text)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      auto close = line.find(']');
      // Text after the bracket is ignored, and without a closing bracket the rest of the line is
      // the name. A repeated header starts another section of the same name.
      sections_.push_back({Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
      current = &sections_.back();
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos || current == nullptr) continue;
    // The first '=' divides the line: "a=b=c" gives key "a" and value "b=c".
    current->entries.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
  }
}

// The first match in file order wins, and the search goes on through later sections of the same
// name. The pointer leads into sections_, so a write that adds an entry or section can invalidate
// it.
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
  // Any number but 0 counts as true, so "2" does.
  return n ? *n != 0 : fallback;
}

// A key already there keeps its spelling and place. Only the first section of the name is
// searched: a key found only in a later one gets a new entry here, which Find then meets first.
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

// Rebuilds the file from the lists, repeated sections included; one read as UTF-16 is written back
// as UTF-8 without a mark.
bool IniFile::Save() const {
  LineList list;
  for (const auto& sec : sections_) {
    list.Append("[" + sec.name + "]");
    for (const auto& entry : sec.entries) list.Append(entry.key + "=" + entry.value);
  }
  return list.Save_to_file(path_);
}
