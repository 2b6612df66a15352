// The files a compile writes: each one created anew, never through a link nor over a file
// already there, and a lock that keeps a second compile off the same files meanwhile.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A file created anew: nothing of its name may be there (a link is not followed). What is
// written is kept in a buffer and written out in blocks; a file that was not finished is
// removed, so that nothing cut short is left.
class NewFile {
 public:
  explicit NewFile(const std::string& path);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool Created() const { return fd_ >= 0 || finished_; }
  void Write(std::string_view text);
  // Writes what is left and closes the file; false, and the file removed, when any write
  // failed (no room on the disk, a file-size limit).
  bool Finish();
  // Why the file could not be created or written ("" while all is well).
  const std::string& Why() const { return why_; }

 private:
  void Flush();
  std::string path_;
  int fd_ = -1;
  bool finished_ = false;
  std::string buffer_;
  std::string why_;
};

// Writes `lines`, each followed by CR LF, into a file made anew at `path` after removing
// whatever file or link of that name is there (never a folder). False, and why, when it
// cannot; nothing of a file cut short is left.
bool Replace_with_new_file(const std::string& path, const std::vector<std::string>& lines, std::string* why);

// True when something (a file, a folder, a link, even one that leads nowhere) has that name.
bool Name_exists(const std::string& path);
// Removes the file or link of that name (never a folder): true when none is left or it is a
// folder; false, and why, when it could not be removed.
bool Remove_unless_folder(const std::string& path, std::string* why = nullptr);
// A regular file under that name alone: not a link, and no other name of it (hard link).
bool Is_lone_regular_file(const std::string& path);

// An exclusive lock held from Take to Release (or the lock's end): a lock file of the given
// name, locked with flock, and removed before the lock is let go, so that no file is left.
// Where the lock file cannot be made (a folder the user may not write) the folder itself is
// locked; where there is no such folder, nothing can be written there and nothing is locked
// (no_folder).
class OutputLock {
 public:
  enum class Outcome { held, busy, stopped, failed, no_folder };
  OutputLock() = default;
  ~OutputLock() { Release(); }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

  // Waits up to `wait_seconds` for the lock, asking `stop` between tries (true ends the wait).
  // failed: why says what went wrong.
  Outcome Take(const std::string& lock_path, int wait_seconds, const std::function<bool()>& stop,
               std::string* why);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;   // the lock file to remove; "" when the folder is locked
};
