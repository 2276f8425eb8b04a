/*
 * Writes temporary files and reads them back through read_whole_file, then checks the error number
 * and text for paths that cannot be read.
 */
#include "docx_parse/file_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

namespace qmd::docx_parse {
namespace {

std::string temp_path(const char* name) { return ::testing::TempDir() + name; }

TEST(ReadWholeFile, ReadsEveryByte) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{300000}}) {
    std::string content(size, '\0');
    // The step of 7 is odd, so the pattern runs through all 256 byte values, NUL and line ends
    // included.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + 3);
    const std::string path = temp_path("qmd_read_whole_file.bin");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the read.
    std::ofstream(path, std::ios::binary) << content;
    auto r = read_whole_file(path);
    std::remove(path.c_str());
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(*r, content) << size;
  }
}

TEST(ReadWholeFile, FailsWithTheOsErrorOrTheNulText) {
  struct Case {
    std::string path;
    std::optional<int> os_error;
    std::string text;
  };
  // The length 8 keeps the embedded NUL, where a plain literal would end at "a".
  const Case cases[] = {
      {temp_path("qmd_no_such_file.docx"), ENOENT, "No such file or directory (os error 2)"},
      {::testing::TempDir(), EISDIR, "Is a directory (os error 21)"},
      {std::string("a\0b.docx", 8), std::nullopt, "file name contained an unexpected NUL byte"},
  };
  for (const Case& c : cases) {
    auto r = read_whole_file(c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().os_error, c.os_error);
    EXPECT_EQ(r.error().text, c.text);
  }
}

}  // namespace
}  // namespace qmd::docx_parse
