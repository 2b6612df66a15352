#include "platform/line_list.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

void LineList::Insert(std::size_t index, std::string line) {
  if (index >= lines_.size()) {
    lines_.push_back(std::move(line));
  } else {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
  }
}

void LineList::Insert_lines(std::size_t index, std::vector<std::string> lines) {
  auto at = lines_.begin() + static_cast<std::ptrdiff_t>(std::min(index, lines_.size()));
  lines_.insert(at, std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

const std::string& LineList::Line(std::size_t index) const {
  static const std::string empty;
  return index < lines_.size() ? lines_[index] : empty;
}

std::vector<std::string> Split_text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // The line ends at the first CR or LF: LF found first, then a CR looked for before it.
    const char* from = text.data() + start;
    const std::size_t rest = text.size() - start;
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', rest));
    const std::size_t span = lf ? static_cast<std::size_t>(lf - from) : rest;
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', span));
    const std::size_t end = start + (cr ? static_cast<std::size_t>(cr - from) : span);
    if (end == text.size()) {
      lines.emplace_back(text, start);   // a last line without its line end
      break;
    }
    lines.emplace_back(text, start, end - start);
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

bool LineList::Load_from_file(const std::string& path) {
  lines_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  lines_ = Split_text_lines(buffer.str());
  return true;
}

bool LineList::Save_to_file(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const auto& line : lines_) {
    out << line << "\r\n";
  }
  out.flush();
  return static_cast<bool>(out);
}
