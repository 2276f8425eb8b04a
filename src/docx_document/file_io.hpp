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

}  // namespace qmd::document
