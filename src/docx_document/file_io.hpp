// Whole-file reads and writes for the path arguments, with failures as values that the module
// raises as OSError. Runs without the interpreter lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace qmd::document {

struct FileError {
  std::optional<int> error_number;  // absent when the failure has no operating-system error
  std::string text;
};

// "{strerror} (os error {n})".
std::string os_error_text(int error_number);
FileError os_file_error(int error_number);

// `path` is the file-system encoded path; a NUL inside it is refused before any system call.
Result<std::string, FileError> read_whole_file(std::string_view path);
// Creates or truncates the file (0666 before the umask) and writes all of `bytes`.
Status<FileError> write_whole_file(std::string_view path, std::string_view bytes);

// Puts `bytes` where `path` is without ever leaving a partly written file there: they go to a
// new file beside the target (0666 before the umask, or the existing target's permission
// bits), flushed to disk and renamed over the target; a symbolic link is followed and the file
// it names replaced. The temporary file is removed on every failure. A target that exists and
// is not a regular file (a device, a FIFO), or one whose directory refuses a new file while the
// file itself is writable, is written in place with `write_whole_file`.
Status<FileError> replace_whole_file(std::string_view path, std::string_view bytes);

}  // namespace qmd::document
