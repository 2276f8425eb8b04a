/*
 * Reads and writes whole files with POSIX calls and returns failures as values holding the error
 * number and its text, without touching the Python interpreter. Both functions refuse a path with
 * a NUL byte before opening anything, retry calls interrupted by a signal, and keep the descriptor
 * in an Fd so that early returns close it.
 */
#include "python/core/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace qmd::python {

namespace {

constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";

// A C string ends at its first NUL, so "a\0b" would open the file "a". The copy also adds the
// terminator that a string_view lacks.
std::optional<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing can report a late write failure, so writers close explicitly.
  int close() {
    int r = ::close(fd_);
    // Marks the descriptor as gone whatever close returned, so the destructor does not close a
    // number the process may have reused.
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

}  // namespace

std::string os_error_text(int error_number) {
  char buf[256];
  // The GNU strerror_r returns the text, possibly not in buf.
  const char* text = strerror_r(error_number, buf, sizeof buf);
  return fmt::format("{} (os error {})", text, error_number);
}

FileError os_file_error(int error_number) {
  return FileError{error_number, os_error_text(error_number)};
}

Result<std::string, FileError> read_whole_file(std::string_view path) {
  auto p = c_path(path);
  if (!p) return make_err(FileError{std::nullopt, std::string(kNulInPath)});
  int raw;
  do {
    raw = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return make_err(os_file_error(errno));
  Fd fd(raw);

  std::string out;
  struct stat st {};
  // The size only saves reallocations. The loop reads until end of file, so a wrong or zero size,
  // as for a pipe, does no harm.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is read while the return value is built, before the Fd destructor calls close and
      // can change it.
      return make_err(os_file_error(errno));
    }
    if (n == 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  return out;
}

Status<FileError> write_whole_file(std::string_view path, std::string_view bytes) {
  auto p = c_path(path);
  if (!p) return make_err(FileError{std::nullopt, std::string(kNulInPath)});
  int raw;
  do {
    raw = ::open(p->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return make_err(os_file_error(errno));
  Fd fd(raw);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_err(os_file_error(errno));
    }
    // A write may take fewer bytes than asked: if 60 of 100 go out, the next pass starts at byte
    // 60.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (fd.close() != 0) return make_err(os_file_error(errno));
  return Ok{};
}

}  // namespace qmd::python
