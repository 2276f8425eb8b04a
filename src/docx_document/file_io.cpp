#include "docx_document/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  } catch (const std::bad_alloc&) {
    return make_err(os_file_error(ENOMEM));
  } catch (const std::length_error&) {
    return make_err(os_file_error(ENOMEM));
  }
  return out;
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
  while (!bytes.empty()) {
    ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_err(os_file_error(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (fd.close() != 0) return make_err(os_file_error(errno));
  return Ok{};
}

}  // namespace qmd::document
