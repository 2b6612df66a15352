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

namespace {

// Splits text handed over in blocks into lines at CR LF, LF or CR, wherever the blocks end,
// and gives them to `take` as Read_text_lines describes.
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<bool(std::string_view, bool)>& take) : take_(take) {}

  // The next block; false when `take` asked to stop.
  bool Feed(std::string_view block) {
    std::size_t start = 0;
    if (after_cr_ && !block.empty() && block[0] == '\n') start = 1;
    after_cr_ = false;
    while (start < block.size()) {
      // The line ends at the first CR or LF: LF found first, then a CR looked for before it.
      const char* from = block.data() + start;
      const std::size_t rest = block.size() - start;
      const auto* lf = static_cast<const char*>(std::memchr(from, '\n', rest));
      const std::size_t span = lf ? static_cast<std::size_t>(lf - from) : rest;
      const auto* cr = static_cast<const char*>(std::memchr(from, '\r', span));
      const std::size_t length = cr ? static_cast<std::size_t>(cr - from) : span;
      if (start + length == block.size()) {
        // The block ends inside the line.
        line_open_ = true;
        return take_(std::string_view(from, length), false);
      }
      line_open_ = false;
      if (!take_(std::string_view(from, length), true)) return false;
      const std::size_t end = start + length;
      start = end + 1;
      if (block[end] == '\r') {
        if (start < block.size() && block[start] == '\n') {
          ++start;
        } else if (start == block.size()) {
          after_cr_ = true;   // a LF at the start of the next block belongs to this line end
        }
      }
    }
    return true;
  }

  // After the last block: a last line without its line end is ended too.
  void Finish() {
    if (line_open_) take_(std::string_view(), true);
    line_open_ = false;
  }

 private:
  const std::function<bool(std::string_view, bool)>& take_;
  bool line_open_ = false;   // text of the current line was handed over, its end not yet
  bool after_cr_ = false;    // the last block ended in a CR
};

}  // namespace

std::vector<std::string> Split_text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  const std::function<bool(std::string_view, bool)> take = [&](std::string_view piece, bool ends) {
    line += piece;
    if (ends) lines.push_back(std::exchange(line, {}));
    return true;
  };
  LineSplitter splitter(take);
  splitter.Feed(text);
  splitter.Finish();
  return lines;
}

bool Read_text_lines(const std::string& path, const std::function<bool(std::string_view, bool)>& take) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  constexpr std::size_t kBlockBytes = 64 * 1024;
  std::string block(kBlockBytes, '\0');
  LineSplitter splitter(take);
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    if (!splitter.Feed(std::string_view(block.data(), got))) return !in.bad();
    if (got < block.size()) break;
  }
  if (in.bad()) return false;
  splitter.Finish();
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
