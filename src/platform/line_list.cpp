#include "platform/line_list.h"

#include <algorithm>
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
  std::string current;
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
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
