#include "docx_document/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include <fmt/format.h>

namespace qmd::document {


namespace {

constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";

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
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// The file's size only seeds the first reservation, capped: the size of a special, sparse or
// growing file says nothing reliable about what reading it gives.
constexpr size_t kMaxFirstReservation = size_t{64} << 20;
constexpr size_t kMinReadRoom = size_t{64} << 10;

Result<std::string, FileError> read_all(int fd) {
  struct stat st {};
  size_t reservation = kMinReadRoom;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    // One byte past the reported size lets the read see end of file without growing.
    const auto reported = static_cast<uint64_t>(st.st_size) + 1;
    reservation = reported < kMaxFirstReservation ? static_cast<size_t>(reported)
                                                  : kMaxFirstReservation;
  }
  std::string out;
  try {
    out.resize(reservation);
    size_t filled = 0;
    for (;;) {
      if (filled == out.size()) out.resize(out.size() * 2);
      const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
      if (n < 0) {
        if (errno == EINTR) continue;
        return make_err(os_file_error(errno));
      }
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    out.resize(filled);
    // Growing by doubling can leave up to half the buffer idle; give a large idle part back.
    if (out.capacity() - filled > filled / 4) out.shrink_to_fit();
  } catch (const std::length_error&) {
    // A file longer than a string can hold. Running out of memory (std::bad_alloc) goes on to
    // the caller as itself: the file is not at fault.
    return make_err(os_file_error(ENOMEM));
  }
  return out;
}

Status<FileError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_err(os_file_error(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Ok{};
}

// The symbolic-link hops the kernel itself allows before ELOOP.
constexpr int kMaxLinkHops = 40;
constexpr int kTempAttempts = 100;
std::atomic<uint64_t> temp_counter{0};

// The path with its final symbolic links followed, so that a save replaces the file a link names
// rather than the link. A path that does not exist (yet) is returned as it is.
Result<std::string, FileError> follow_links(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return make_err(os_file_error(errno));
    }
    if (!S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return make_err(os_file_error(errno));
    if (static_cast<size_t>(n) >= link.size()) return make_err(os_file_error(ENAMETOOLONG));
    link.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (link.starts_with('/') || slash == std::string::npos) {
      path = std::move(link);
    } else {
      path = path.substr(0, slash + 1) + link;
    }
  }
  return make_err(os_file_error(ELOOP));
}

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

  return read_all(fd.get());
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
  QMD_TRY(write_all(fd.get(), bytes));
  if (fd.close() != 0) return make_err(os_file_error(errno));
  return Ok{};
}

Status<FileError> replace_whole_file(std::string_view path, std::string_view bytes) {
  auto p = c_path(path);
  if (!p) return make_err(FileError{std::nullopt, std::string(kNulInPath)});
  QMD_TRY_ASSIGN(const std::string target, follow_links(std::move(*p)));
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return make_err(os_file_error(errno));
  if (exists && !S_ISREG(st.st_mode)) return write_whole_file(target, bytes);

  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < kTempAttempts && raw < 0; ++attempt) {
    temp = fmt::format("{}.{}.{}-{}.tmp", dir, base, ::getpid(), temp_counter.fetch_add(1));
    do {
      raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) {
    const int error = errno;
    const bool refused = error == EACCES || error == EPERM || error == EROFS;
    if (exists && refused && ::access(target.c_str(), W_OK) == 0) return write_whole_file(target, bytes);
    return make_err(os_file_error(error));
  }
  Fd fd(raw);
  auto fail = [&](int error) -> Status<FileError> {
    if (fd.get() >= 0) fd.close();
    ::unlink(temp.c_str());
    return make_err(os_file_error(error));
  };
  if (auto written = write_all(fd.get(), bytes); !written.ok()) {
    const int error = written.error().error_number.value_or(EIO);
    return fail(error);
  }
  if (exists && ::fchmod(fd.get(), st.st_mode & 07777) != 0) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (fd.close() != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename reaches the disk with the directory; a directory that cannot be synced is no
  // reason to report a save that did happen as failed.
  const int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return Ok{};
}

}  // namespace qmd::document
