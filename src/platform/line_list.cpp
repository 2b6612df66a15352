#include "platform/line_list.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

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

bool Read_text_lines(const std::string& path, const std::function<bool(std::string_view, bool)>& take) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  constexpr std::size_t kBlockBytes = 64 * 1024;
  std::string block(kBlockBytes, '\0');
  bool line_open = false;   // text of the current line was handed over, its end not yet
  bool after_cr = false;    // the last block ended in a CR: a LF at the start of the next belongs to it
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    std::size_t start = 0;
    if (after_cr && block[0] == '\n') start = 1;
    after_cr = false;
    while (start < got) {
      // The line ends at the first CR or LF: LF found first, then a CR looked for before it.
      const char* from = block.data() + start;
      const std::size_t rest = got - start;
      const auto* lf = static_cast<const char*>(std::memchr(from, '\n', rest));
      const std::size_t span = lf ? static_cast<std::size_t>(lf - from) : rest;
      const auto* cr = static_cast<const char*>(std::memchr(from, '\r', span));
      const std::size_t length = cr ? static_cast<std::size_t>(cr - from) : span;
      if (start + length == got) {
        // The block ends inside the line.
        if (!take(std::string_view(from, length), false)) return !in.bad();
        line_open = true;
        break;
      }
      if (!take(std::string_view(from, length), true)) return !in.bad();
      line_open = false;
      const std::size_t end = start + length;
      start = end + 1;
      if (block[end] == '\r') {
        if (start < got && block[start] == '\n') {
          ++start;
        } else if (start == got) {
          after_cr = true;
        }
      }
    }
    if (got < block.size()) break;
  }
  if (in.bad()) return false;
  if (line_open) take(std::string_view(), true);   // a last line without its line end
  return true;
}

bool LineList::Load_from_file(const std::string& path) {
  lines_.clear();
  std::string line;
  const bool read = Read_text_lines(path, [&](std::string_view text, bool ends) {
    line += text;
    if (ends) lines_.push_back(std::exchange(line, {}));
    return true;
  });
  if (!read) lines_.clear();
  return read;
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
