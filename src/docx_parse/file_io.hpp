// Whole-file reading for the path-taking entry points. Plain POSIX, no interpreter involved, so
// callers can run it with the interpreter lock released.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace qmd::docx_parse {

// A file failure as the module reports it: the operating-system error number when there is one
// and the text, "{strerror} (os error {n})" for a numbered error.
struct FileError {
  std::optional<int> os_error;
  std::string text;
};

inline constexpr std::string_view kNulInFileName = "file name contained an unexpected NUL byte";

// The file's whole content. Its size from the metadata only seeds the first reservation, capped,
// since the size of a special or growing file says nothing reliable about what a read gives.
Result<std::string, FileError> read_whole_file(std::string_view path);

}  // namespace qmd::docx_parse
