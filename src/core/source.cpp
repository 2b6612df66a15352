#include "core/source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/assembler.h"
#include "core/labels.h"
#include "core/reports.h"
#include "core/scanner.h"
#include "platform/file_names.h"
#include "platform/line_list.h"

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// A control character around a line's text that an editor does not write there: a tab and a
// form feed (a page break) may stand before or after the text, any other is reported. Inside
// a line every control character is read as a blank and reported.
bool Is_refused_edge_control(char ch) { return Is_control_char(ch) && ch != '\f'; }

// The DOS end-of-file mark, Ctrl-Z, that old editors write at the end of a file.
constexpr char kEndOfFileMark = '\x1A';

// Upper case of the Windows code page: ASCII letters and the accented small letters
// 0xE0-0xFE (0xF7, the division sign, is no letter).
char Ansi_upper(char ch) {
  auto u = static_cast<unsigned char>(ch);
  if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 0x20);
  return ch;
}

// The flag of a source line: kCommentLine when it holds a comment alone (' or ;) that
// a fetch would take whole, with no control character and within the line length.
std::uint8_t Source_line_flag(const std::string& text) {
  if (text.size() > static_cast<std::size_t>(Scanner::kMaxLineLength)) return 0;
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  if (first >= text.size() || (text[first] != '\'' && text[first] != ';')) return 0;
  for (char ch : text) {
    if (Is_control_char(ch)) return 0;
  }
  return SourceState::kCommentLine;
}

// The work-file line: "[number][name][line]" and the source text.
std::string Prefixed(const std::string& number, const std::string& name, std::size_t line,
                     std::string_view text = {}) {
  const std::string digits = std::to_string(line);
  std::string out;
  out.reserve(number.size() + name.size() + digits.size() + 6 + text.size());
  out += '[';
  out += number;
  out += "][";
  out += name;
  out += "][";
  out += digits;
  out += ']';
  out += text;
  return out;
}

// A source line as it is read, held only as far as a fetch can use it: its leading blanks
// (at most a line's length of them), the first kMaxLineLength characters after them and,
// when more than blanks follow, the first character that is no blank, so that the line is
// still too long and cut with a warning when it is fetched. A control character that a
// fetch reports is kept in the blanks before or after the text too. A line of any length
// costs no more than that.
class HeldLine {
 public:
  void Add(std::string_view piece) {
    constexpr auto kKept = static_cast<std::size_t>(Scanner::kMaxLineLength);
    if (cut_) return;
    for (char ch : piece) {
      if (text_.size() == indent_ && Is_blank_or_control_char(ch)) {
        if (indent_ < kKept) {
          text_ += ch;
          ++indent_;
          indent_control_ = indent_control_ || Is_refused_edge_control(ch);
        } else if (!indent_control_ && Is_refused_edge_control(ch)) {
          text_.back() = ch;   // in place of a blank
          indent_control_ = true;
        }
        continue;
      }
      if (text_.size() - indent_ < kKept) {
        text_ += ch;
      } else if (!Is_blank_or_control_char(ch)) {
        // Past the length a fetch keeps: the line is cut there, and what follows is ignored.
        if (trailing_control_) {
          text_.back() = ch;
        } else {
          text_ += ch;
        }
        cut_ = true;
        return;   // all the rest is dropped
      } else if (!trailing_control_ && Is_refused_edge_control(ch)) {
        text_ += ch;
        trailing_control_ = true;
      }
    }
  }
  std::string Take() {
    indent_ = 0;
    cut_ = indent_control_ = trailing_control_ = false;
    return std::exchange(text_, {});
  }

 private:
  std::string text_;
  std::size_t indent_ = 0;
  bool cut_ = false;               // the rest of the line is dropped
  bool indent_control_ = false;    // a reported control character is held in the indentation
  bool trailing_control_ = false;  // one is held after the kept text, as its last character
};

enum class SourceRead { kRead, kUnreadable, kTooLong };

// True when a line holds end-of-file marks and nothing else.
bool Is_end_of_file_marks(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch == kEndOfFileMark; });
}

// Reads a source file line by line, dropping a UTF-8 byte-order mark and Ctrl-Z marks at the
// end of the file, and stops when it has more than `max_lines` lines: no more than that many
// lines are ever held. A last line of marks alone (the marks after the last line end) is no
// line of the file, so it never counts toward the limit.
SourceRead Read_source_lines(const std::string& path, std::size_t max_lines, std::vector<std::string>& lines) {
  lines.clear();
  if (!File_exists(path)) return SourceRead::kUnreadable;
  HeldLine line;
  bool first_piece = true;
  bool too_long = false;
  bool marks_past_limit = false;   // a line of marks past the limit: dropped if it is the last
  const bool read = Read_text_lines(path, [&](std::string_view piece, bool ends) {
    if (first_piece && piece.substr(0, kByteOrderMark.size()) == kByteOrderMark) piece.remove_prefix(kByteOrderMark.size());
    first_piece = false;
    line.Add(piece);
    if (!ends) return true;
    std::string text = line.Take();
    if (lines.size() >= max_lines) {
      if (marks_past_limit || !Is_end_of_file_marks(text)) {
        too_long = true;
        return false;
      }
      marks_past_limit = true;
      return true;
    }
    lines.push_back(std::move(text));
    return true;
  });
  if (!read) return SourceRead::kUnreadable;
  if (too_long) return SourceRead::kTooLong;
  if (!marks_past_limit && !lines.empty()) {
    std::string& last = lines.back();
    if (Is_end_of_file_marks(last)) {
      lines.pop_back();
    } else {
      while (!last.empty() && last.back() == kEndOfFileMark) last.pop_back();
    }
  }
  return SourceRead::kRead;
}

// How many more source lines the program can take: kProgramLineLimit lines of its files.
std::size_t Source_lines_left(const Compiler& c) {
  const auto limit = static_cast<std::size_t>(kProgramLineLimit);
  const std::size_t read = c.source.source_line_count;
  return read < limit ? limit - read : 0;
}

// An include file is merged only when it is a plain file whose first block holds no NUL
// byte and whose size is sane: a program found under the name (the compiler itself, in its
// own folder) is refused before its lines are read. The reason, or "" for a text file.
constexpr std::uintmax_t kMaxIncludeFileBytes = 8u * 1024u * 1024u;
constexpr std::size_t kTextProbeBytes = 4096;

// The first block of a file.
std::string First_block(std::istream& in) {
  std::string block(kTextProbeBytes, '\0');
  in.read(block.data(), static_cast<std::streamsize>(block.size()));
  block.resize(static_cast<std::size_t>(in.gcount()));
  return block;
}

// True when a line of the block holds NUL bytes and nothing but blanks and control
// characters: no text, but a binary file, a UTF-16 text or the zeros that a crash during a
// save leaves. (A NUL among a line's words is reported at that line.)
bool Has_line_of_nul_bytes(const std::string& block) {
  for (const std::string& line : Split_text_lines(block)) {
    if (line.find('\0') != std::string::npos && std::all_of(line.begin(), line.end(), Is_blank_or_control_char)) {
      return true;
    }
  }
  return false;
}

std::string Not_a_text_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return " is not a text file!";
  std::ifstream in(path, std::ios::binary);
  if (!in) return " cannot be opened!";
  if (First_block(in).find('\0') != std::string::npos) return " is not a text file!";
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return " cannot be opened!";
  if (size > kMaxIncludeFileBytes) {
    return " is larger than " + std::to_string(kMaxIncludeFileBytes / (1024u * 1024u)) + " MB!";
  }
  return "";
}

std::string Canonical_path(const std::string& path) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : canonical.string();
}

// The include file's path in the search order source folder, program folder, include
// folder; names match ignoring letter case. "" when it is in none of them.
std::string Find_include_file(const Compiler& c, const std::string& name) {
  const std::string folders[] = {Extract_file_folder(c.paths.source_file_path), c.paths.program_folder,
                                 c.paths.include_folder};
  for (std::size_t i = 0; i < std::size(folders); ++i) {
    if (i > 0 && folders[i].empty()) continue;   // an unset folder is not the working folder
    std::string path = Find_file_ignoring_case(folders[i], name);
    if (!path.empty()) return path;
  }
  return "";
}

// Reads the decimal digits of `text` from `pos` up to `stop`; 0 when there are none.
std::int64_t Decimal_field(const std::string& text, std::size_t pos, std::size_t stop) {
  std::int64_t value = 0;
  for (; pos < stop && pos < text.size(); ++pos) {
    char ch = text[pos];
    if (ch < '0' || ch > '9') break;
    if (value < std::numeric_limits<std::int32_t>::max() / 10) value = value * 10 + (ch - '0');
  }
  return value;
}

// The prefix "[number][name][line]" of a work-file line: where each field and the text begin
// and end. The name field is read as the loader wrote it for the file of that number, so a
// name holding ']' (or "][") is taken whole; a line of no merged file is split at each ']'.
struct WorkPrefix {
  std::size_t begin[3] = {};
  std::size_t end[3] = {};
  std::size_t text = 0;
};

WorkPrefix Split_work_prefix(const Compiler& c, const std::string& line) {
  WorkPrefix p;
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (pos < line.size() && line[pos] == '[') ++pos;
    p.begin[i] = pos;
    p.end[i] = std::min(line.find(']', pos), line.size());
    if (i == 1) {
      const auto number = static_cast<std::size_t>(Decimal_field(line, p.begin[0], p.end[0]));
      const auto& names = c.source.prefix_names;
      static const std::string kUnknown;
      const std::string& known = number > 0 && number < names.size() ? names[number] : kUnknown;
      const std::size_t after = pos + known.size();
      if (!known.empty() && after < line.size() && line[after] == ']' && line.compare(pos, known.size(), known) == 0) {
        p.end[i] = after;
      }
    }
    pos = std::min(p.end[i] + 1, line.size());
  }
  p.text = pos;
  return p;
}

// When the text of `line` from `pos` is an INCLUDE directive: true, with the name written
// between the quotes (in the source's letter case) or with `quoted` false when no quote
// follows the word. Blanks, tabs and form feeds (a page break) may stand before the word.
bool Parse_include_line(const std::string& line, std::size_t pos, std::string& name, bool& quoted) {
  while (pos < line.size() && (Is_blank_char(line[pos]) || line[pos] == '\f')) ++pos;
  if (pos >= line.size() || (line[pos] != 'I' && line[pos] != 'i')) return false;   // most lines
  const std::string text = Upper_case(line);
  auto at = [&](std::size_t p) { return Char_at(text, static_cast<std::int32_t>(p)); };
  std::size_t word_start = pos;
  // '_' continues the word, so INCLUDE_COUNT is an ordinary name.
  while (Is_name_start_char(at(pos)) || (at(pos) >= '0' && at(pos) <= '9')) ++pos;
  if (text.compare(word_start, pos - word_start, "INCLUDE") != 0) return false;
  if (pos < text.size()) ++pos;   // the character that ended the word, whatever it is
  while (Is_blank_char(at(pos))) ++pos;
  quoted = at(pos) == '"';
  name.clear();
  if (!quoted) return true;
  std::size_t start = pos + 1;
  std::size_t close = line.find('"', start);
  if (close != std::string::npos) {
    name = line.substr(start, close - start);
  } else {
    // No closing quote: the name runs to the line end or up to an apostrophe, kept in it.
    std::size_t apostrophe = line.find('\'', start);
    name = line.substr(start, apostrophe == std::string::npos ? std::string::npos : apostrophe - start + 1);
  }
  return true;
}

// The error line of a work-file line's own file and line, as the passes would report it.
std::string Error_at_work_line(const Compiler& c, const std::string& line, const std::string& message) {
  const WorkPrefix prefix = Split_work_prefix(c, line);
  std::string file = line.substr(prefix.begin[1], prefix.end[1] - prefix.begin[1]);
  if (file.empty()) file = Extract_file_name(c.paths.source_file_path);
  const std::int64_t number = Decimal_field(line, prefix.begin[2], prefix.end[2]) + 1;
  return "Error at Line [" + std::to_string(number) + "]\tIn file [" + file + "]\t\t*** " + message + "! ***";
}

// A file whose lines are being merged: its canonical path and the work-file index of its
// end marker. The files open at a line are the chain of includes that leads to it.
struct OpenFile {
  std::string canonical;
  std::size_t end_index;
};

// Scans the work file from the top and merges every INCLUDE line's file right after it,
// so that nested INCLUDE lines are met and merged in turn. Returns false with
// load_error_text set when a directive cannot be served.
bool Merge_include_files(Compiler& c) {
  LineList& work = c.lists.workfile;
  std::vector<OpenFile> open = {{Canonical_path(c.paths.source_file_path), std::numeric_limits<std::size_t>::max()}};
  for (std::size_t index = 0; index < work.Count(); ++index) {
    while (open.back().end_index < index) open.pop_back();
    std::string name;
    bool quoted = false;
    const std::string& line = work.Line(index);
    if (!Parse_include_line(line, Split_work_prefix(c, line).text, name, quoted)) continue;
    if (!quoted) {
      c.source.load_error_text = "\tQuotes missing in INCLUDE directive!";
      return false;
    }
    // Messages show the name in upper case, as the scanned line has it.
    const std::string shown = Upper_case(name);
    std::string path = Find_include_file(c, name);
    if (path.empty()) {
      c.source.load_error_text = "\tInclude file " + shown + " Cannot be found!";
      return false;
    }
    // The name as written is limited, not the folder it is found in.
    if (name.size() > SourceState::kMaxIncludePath) {
      c.source.load_error_text = "\tInclude file path " + shown + " is longer than " +
                                 std::to_string(SourceState::kMaxIncludePath) + " characters!";
      return false;
    }
    for (const std::string& output : Compile_written_paths(c)) {
      // The same file under any spelling, or through a link, is refused as well.
      if (!Names_the_same_file(path, output)) continue;
      // Refused before the compile deletes its old outputs or writes new ones over it.
      c.source.refused_output_include = path;
      c.source.load_error_text = Error_at_work_line(
          c, line, "Include file " + shown + " is a file that this compile writes: give it another name");
      return false;
    }
    std::string canonical = Canonical_path(path);
    for (const auto& file : open) {
      if (file.canonical == canonical || Same_file(file.canonical, path)) {
        c.source.load_error_text = "\tInclude file " + Upper_case(Extract_file_name(path)) + " includes itself!";
        return false;
      }
    }
    std::size_t before = work.Count();
    Insert_include_file(c, index + 1, path);
    if (!c.source.load_error_text.empty()) return false;
    std::size_t added = work.Count() - before;
    for (auto& file : open) {
      if (file.end_index != std::numeric_limits<std::size_t>::max()) file.end_index += added;
    }
    open.push_back({canonical, index + added});
  }
  return true;
}

}  // namespace

std::string Program_too_long_text() {
  return "\tThe program is too long: more than " + std::to_string(kProgramLineLimit) +
         " lines with its include files!";
}

bool Load_and_merge_source(Compiler& c) {
  auto& src = c.source;
  c.lists.workfile.Clear();
  c.lists.loadfile.Clear();
  src.source_file_count = 1;
  src.source_file_names.assign(SourceState::kMaxSourceFiles, std::string());
  src.prefix_names.assign(SourceState::kMaxSourceFiles, std::string());
  src.source_line_count = 0;
  src.load_error_text.clear();
  src.refused_output_include.clear();

  const std::string main_name = Extract_file_name(c.paths.source_file_path);
  if (File_exists(c.paths.source_file_path)) {
    // Refused as an include file with a NUL is, before any line of it is read.
    std::ifstream in(c.paths.source_file_path, std::ios::binary);
    if (in && Has_line_of_nul_bytes(First_block(in))) {
      src.load_error_text = "\tSource file " + main_name + " is not a text file!";
      return false;
    }
  }
  std::vector<std::string> lines;
  LineList& work = c.lists.workfile;
  const SourceRead read = Read_source_lines(c.paths.source_file_path, Source_lines_left(c), lines);
  if (read == SourceRead::kUnreadable) {
    src.load_error_text = "\tSource file " + main_name + " cannot be opened!";
    return false;
  }
  src.source_line_count += lines.size();
  if (read == SourceRead::kTooLong) {
    // Refused before its lines are merged: only the main file's markers stand.
    lines.clear();
    src.load_error_text = Program_too_long_text();
  }
  auto& markers = src.marker_lines;
  markers.clear();
  work.Append(Prefixed("", "", 0, "FILE_REF S 1," + main_name));
  markers.push_back(SourceState::kMarkerLine);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    work.Append(Prefixed("", "", i, lines[i]));
    markers.push_back(Source_line_flag(lines[i]));
  }
  if (read == SourceRead::kTooLong) {
    work.Append(Prefixed("", "", 0, "FILE_REF E 1," + main_name));
    markers.push_back(SourceState::kMarkerLine);
    return false;
  }
  work.Append(Prefixed("", "", lines.size()));   // the closing line, never compiled
  markers.push_back(0);

  bool merged = Merge_include_files(c);
  work.Append(Prefixed("", "", 0, "FILE_REF E 1," + main_name));
  markers.push_back(SourceState::kMarkerLine);
  return merged;
}

void Insert_include_file(Compiler& c, std::size_t index, const std::string& path) {
  auto& src = c.source;
  const std::string name = Upper_case(Extract_file_name(path));
  const std::size_t k = src.source_file_count;
  if (k >= SourceState::kMaxSourceFiles) {
    src.load_error_text = "\tInclude file " + name + " exceeds the limit of " +
                          std::to_string(SourceState::kMaxSourceFiles - 1) + " include files!";
    return;
  }
  const std::string refused = Not_a_text_file(path);
  if (!refused.empty()) {
    src.load_error_text = "\tInclude file " + name + refused;
    return;
  }
  std::vector<std::string> lines;
  const SourceRead read = Read_source_lines(path, Source_lines_left(c), lines);
  if (read == SourceRead::kUnreadable) {
    src.load_error_text = "\tInclude file " + name + " cannot be opened!";
    return;
  }
  if (read == SourceRead::kTooLong) {
    src.load_error_text = Program_too_long_text();
    return;
  }
  src.source_line_count += lines.size();
  // The file's lines go in between its two markers, all in one insertion: merging stays
  // linear in the size of the program however long the files are.
  const std::string number = std::to_string(k);
  const std::string label = std::to_string(k + 1) + "," + name;
  std::vector<std::string> block;
  block.reserve(lines.size() + 2);
  block.push_back(Prefixed(number, name, 0, "FILE_REF S " + label));
  for (std::size_t j = 0; j < lines.size(); ++j) block.push_back(Prefixed(number, name, j, lines[j]));
  block.push_back(Prefixed(number, name, lines.size(), "FILE_REF E " + label));
  std::vector<std::uint8_t> flags(block.size(), 0);
  flags.front() = SourceState::kMarkerLine;
  flags.back() = SourceState::kMarkerLine;
  for (std::size_t j = 0; j < lines.size(); ++j) flags[j + 1] = Source_line_flag(lines[j]);
  auto& markers = src.marker_lines;
  if (markers.size() < c.lists.workfile.Count()) markers.resize(c.lists.workfile.Count(), 0);
  markers.insert(markers.begin() + static_cast<std::ptrdiff_t>(std::min(index, markers.size())), flags.begin(),
                 flags.end());
  c.lists.workfile.Insert_lines(index, std::move(block));
  src.source_file_names[k] = path;
  src.prefix_names[k] = name;
  src.source_file_count = static_cast<std::uint8_t>(k + 1);
}

bool Fetch_source_line(Compiler& c) {
  auto& s = c.scan;
  auto& src = c.source;
  auto& d = c.driver;
  Note_request_places(c);   // the flags set so far belong to the line that is still current
  s.line_text.clear();
  s.line_original.clear();
  s.raw_line_text.clear();
  s.control_char_code = -1;
  src.line_is_marker = 0;
  // Past the loop bound, or past the work file itself: nothing to fetch.
  if (d.line_index < 0 || d.line_index >= d.line_limit ||
      static_cast<std::size_t>(d.line_index) >= c.lists.workfile.Count()) {
    return false;
  }

  // The prefix "[number][name][line]".
  const std::string& line = c.lists.workfile.Line(static_cast<std::size_t>(d.line_index));
  const WorkPrefix prefix = Split_work_prefix(c, line);
  const std::size_t pos = prefix.text;
  src.current_file_number = static_cast<std::uint8_t>(Decimal_field(line, prefix.begin[0], prefix.end[0]));
  // The file's name changes only where the lines of another file begin.
  const std::string_view name(line.data() + prefix.begin[1], prefix.end[1] - prefix.begin[1]);
  if (name != src.fetched_file_field || src.fetched_file_name.empty()) {
    src.fetched_file_field.assign(name);
    src.fetched_file_name = Extract_file_name(name.empty() ? c.paths.source_file_path : src.fetched_file_field);
  }
  src.current_file_name = src.fetched_file_name;
  src.current_line_number = static_cast<std::int32_t>(Decimal_field(line, prefix.begin[2], prefix.end[2]));
  const auto index = static_cast<std::size_t>(d.line_index);
  src.line_is_marker = index < src.marker_lines.size() && src.marker_lines[index] == SourceState::kMarkerLine;

  // The raw line keeps its indentation: inline assembly is copied as the source has it.
  s.raw_line_text.assign(line, pos);
  const auto [first, last] = Text_span(line, pos);
  std::string& text = s.line_original;
  text.assign(line, first, last - first);
  const bool cut = text.size() > static_cast<std::size_t>(Scanner::kMaxLineLength);

  // A control character that no editor writes before or after the text is reported as one
  // inside it: a line of such characters alone (what is left of a damaged file) is not
  // skipped as empty. What a cut line loses is ignored.
  auto note_edge_controls = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && s.control_char_code < 0; ++i) {
      if (Is_refused_edge_control(line[i])) s.control_char_code = static_cast<unsigned char>(line[i]);
    }
  };
  note_edge_controls(pos, first);
  if (cut) {
    // A cut inside the blanks before the rest of the line leaves those blanks at the end of
    // the text: they are blanks around it, as at the end of any line, and a control character
    // among them is one around the text too.
    const std::size_t kept = Text_span(text.substr(0, static_cast<std::size_t>(Scanner::kMaxLineLength))).second;
    note_edge_controls(first + kept, first + static_cast<std::size_t>(Scanner::kMaxLineLength));
    text.resize(kept);
    // The raw line, copied by inline assembly, keeps its indentation and loses the same characters.
    s.raw_line_text.resize(first - pos + kept);
    Report_warning(c, wkAtLine, "Line longer than 250 characters. Any characters after 250 will be ignored");
  }
  s.line_length = static_cast<std::int32_t>(text.size());
  if (text.empty()) return false;
  // A control character inside the line reads as a blank, and the line's statements
  // report it; it must not end a statement early without a word.
  s.line_text.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char& ch = text[i];
    if (Is_control_char(ch)) {
      if (s.control_char_code < 0) s.control_char_code = static_cast<unsigned char>(ch);
      ch = ' ';
    }
    s.line_text[i] = Ansi_upper(ch);
  }
  if (!cut) note_edge_controls(last, line.size());
  return true;
}

bool Is_comment_only_line(const Compiler& c, std::int32_t index) {
  const auto& flags = c.source.marker_lines;
  return index >= 0 && static_cast<std::size_t>(index) < flags.size() &&
         flags[static_cast<std::size_t>(index)] == SourceState::kCommentLine;
}

bool Is_include_line(const Compiler& c, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= c.lists.workfile.Count()) return false;
  std::string name;
  bool quoted = false;
  const std::string& line = c.lists.workfile.Line(static_cast<std::size_t>(index));
  return Parse_include_line(line, Split_work_prefix(c, line).text, name, quoted) && quoted;
}

char Next_statement_separator(Compiler& c) {
  if (Peek_nonblank_char(c) == ':') return ':';
  c.scan.line_pos = c.scan.line_length;
  return '\0';
}

void Emit_file_ref_label(Compiler& c) {
  auto& s = c.scan;
  std::string suffix = Peek_nonblank_char(c) == 'E' ? "_EOF" : "_SOF";
  s.line_pos += 1;
  char first = Peek_nonblank_char(c);
  std::string number = first == '\0' ? std::string() : std::string(1, first);
  s.line_pos += 1;
  if (Is_number_start_char(Char_at(s.line_text, s.line_pos))) {
    number += Char_at(s.line_text, s.line_pos);
    s.line_pos += 1;
  }
  s.line_pos += 1;   // the comma
  Peek_operand(c);
  if (c.driver.source_remarks_enabled) Emit_asm_line(c, "F" + number + suffix + " equ $ ; " + s.token);
  s.line_pos = s.line_length;   // the marker is the whole line
}

void Mangle_short_name(Compiler& c, std::string& name) {
  bool one_letter = name.size() == 1 && Is_name_start_char(name[0]) && Find_label(c, 0, name) != 1;
  if (one_letter || Char_at(name, 1) == '#') name.insert(0, "_");
}
