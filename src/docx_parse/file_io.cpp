#include "docx_parse/file_io.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace qmd::docx_parse {

namespace {

constexpr size_t kMaxFirstReservation = size_t{64} << 20;
constexpr size_t kMinReadRoom = size_t{64} << 10;

FileError os_error(int err) {
  char buf[256];
  // The GNU variant: it returns the text, which need not be written into `buf`.
  const char* description = strerror_r(err, buf, sizeof buf);
  return FileError{err, fmt::format("{} (os error {})", description, err)};
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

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
        return make_err(os_error(errno));
      }
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    out.resize(filled);
    // Growing by doubling can leave up to half the buffer idle; give a large idle part back.
    if (out.capacity() - filled > filled / 4) out.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    return make_err(os_error(ENOMEM));
  } catch (const std::length_error&) {
    return make_err(os_error(ENOMEM));
  }
  return out;
}

}  // namespace

Result<std::string, FileError> read_whole_file(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return make_err(FileError{std::nullopt, std::string(kNulInFileName)});
  }
  const std::string c_path(path);
  int fd;
  do {
    fd = ::open(c_path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return make_err(os_error(errno));
  FileDescriptor file(fd);
  return read_all(file.get());
}

}  // namespace qmd::docx_parse
