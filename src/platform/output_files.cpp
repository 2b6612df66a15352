/*
 * Creates output files exclusively, writes them through a buffer and unlinks them again unless
 * they finish well; a separate flock-based lock keeps cooperating writers apart.
 * Replace_with_new_file goes the whole way: it clears the name, creates a NewFile, feeds it the
 * lines and returns what Finish says. The first error stays in NewFile's why_ and turns later
 * writes into no-ops, so a caller can check once, at Finish. NewFile does not take the lock
 * itself.
 */
#include "platform/output_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/file_names.h"

namespace {

constexpr std::size_t kWriteBlock = 64 * 1024;

std::string Error_text(int error) { return std::strerror(error); }

// Inode numbers repeat across file systems, so the device must match too.
bool Same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

NewFile::NewFile(const std::string& path) : path_(path) {
  // O_EXCL makes this fail if the name has been taken again since it was cleared, rather than
  // write over that file.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) why_ = Error_text(errno);
}

NewFile::~NewFile() {
  // A descriptor still open means Finish never ran. When creation failed there is none, so a file
  // of that name made by others is not removed.
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
}

void NewFile::Flush() {
  std::size_t done = 0;
  // write may take only part of the buffer; the loop goes on from `done`.
  while (fd_ >= 0 && why_.empty() && done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk.
      why_ = Error_text(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void NewFile::Write(std::string_view text) {
  if (fd_ < 0 || !why_.empty()) return;
  buffer_ += text;
  if (buffer_.size() >= kWriteBlock) Flush();
}

bool NewFile::Finish() {
  if (fd_ < 0) return false;
  Flush();
  const int fd = fd_;
  // Cleared first, so the destructor neither closes the descriptor twice nor unlinks a finished
  // file.
  fd_ = -1;
  // Some file systems report a failed write only at close.
  if (close(fd) != 0 && why_.empty()) why_ = Error_text(errno);
  if (!why_.empty()) {
    unlink(path_.c_str());
    return false;
  }
  finished_ = true;
  return true;
}

bool Replace_with_new_file(const std::string& path, const std::vector<std::string>& lines, std::string* why) {
  std::string reason;
  // A folder passes this step with `reason` set; creating the file then fails, and that reason is
  // reported instead of the plainer "exists" error.
  if (!Remove_unless_folder(path, &reason)) {
    if (why) *why = reason;
    return false;
  }
  NewFile file(path);
  for (const auto& line : lines) {
    file.Write(line);
    file.Write("\r\n");
  }
  const bool written = file.Finish();
  if (!written && why) *why = reason.empty() ? file.Why() : reason;   // a folder of the name
  return written;
}

bool Name_exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool Remove_unless_folder(const std::string& path, std::string* why) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) {
    if (why) *why = "it is a folder";
    return true;
  }
  // ENOENT means it vanished after the lstat, which serves as well.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (why) *why = Error_text(errno);
  return false;
}

bool Is_lone_regular_file(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Each round tries the lock before asking `stop` or looking at the deadline, so a wait of 0
// seconds still makes one attempt.
OutputLock::Outcome OutputLock::Take(const std::string& lock_path, int wait_seconds,
                                     const std::function<bool()>& stop, std::string* why) {
  Release();
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  for (;;) {
    bool folder_lock = false;
    int fd = open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT || errno == ENOTDIR)) {
      // Nothing can be made in the folder: the folder itself stands for its files.
      const std::string folder = Extract_file_folder(lock_path);
      fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return Outcome::no_folder;
      folder_lock = true;
    }
    if (fd < 0) {
      if (why) *why = Error_text(errno);
      return Outcome::failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The lock file may have been removed by the compile that held it, while this one
      // waited on it: then it is taken again, under its name as it is now.
      struct stat held {};
      struct stat named {};
      // Release never removes a folder, so a folder lock needs no such check.
      if (folder_lock || (fstat(fd, &held) == 0 && lstat(lock_path.c_str(), &named) == 0 && Same_inode(held, named))) {
        fd_ = fd;
        path_ = folder_lock ? std::string() : lock_path;
        return Outcome::held;
      }
      close(fd);
      continue;
    }
    // Saved because close may change errno.
    const int error = errno;
    close(fd);
    if (error != EWOULDBLOCK && error != EINTR) {
      if (why) *why = Error_text(error);
      return Outcome::failed;
    }
    if (stop && stop()) return Outcome::stopped;
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::busy;
    std::this_thread::sleep_for(20ms);
  }
}

void OutputLock::Release() {
  if (fd_ < 0) return;
  if (!path_.empty()) {
    struct stat held {};
    struct stat named {};
    // Unlinked while the lock is still held, and only if the name still leads to the locked file,
    // so another holder's new lock file stays.
    if (fstat(fd_, &held) == 0 && lstat(path_.c_str(), &named) == 0 && Same_inode(held, named)) unlink(path_.c_str());
  }
  close(fd_);
  fd_ = -1;
  path_.clear();
}
