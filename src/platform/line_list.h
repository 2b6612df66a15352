// A list of text lines, read and written whole as a text file with CR LF ends.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LineList {
 public:
  void Clear() { lines_.clear(); }
  void Append(std::string line) { lines_.push_back(std::move(line)); }
  // Inserts before line `index`; an index at or past the end appends.
  void Insert(std::size_t index, std::string line);
  // Inserts `lines` in their order before line `index`, in one move of the lines after it.
  void Insert_lines(std::size_t index, std::vector<std::string> lines);
  // Line i, or "" when i is out of range.
  const std::string& Line(std::size_t index) const;
  std::size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Hands the lines over and leaves the list empty.
  std::vector<std::string> Take_lines() { return std::exchange(lines_, {}); }

  // Replaces the contents with the file's lines (CR LF, LF or CR ends).
  // Returns false when the file cannot be read; the list is then empty.
  bool Load_from_file(const std::string& path);
  // Writes every line followed by CR LF. Returns false when the file cannot be written.
  bool Save_to_file(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
};

// Splits text into lines at CR LF, LF or CR; a final line end adds no empty line.
std::vector<std::string> Split_text_lines(const std::string& text);

// Reads a text file block by block and hands its lines to `take` as they are read, so that
// no more of the file is held than the caller keeps: take(text, false) gives a part of the
// current line that a block ends inside; take(text, true) gives the rest of the line and
// ends it (CR LF, LF or CR; a last line without its line end is ended too, and a final line
// end adds no empty line). Reading stops when `take` returns false. False when the file
// cannot be read.
bool Read_text_lines(const std::string& path, const std::function<bool(std::string_view, bool)>& take);
