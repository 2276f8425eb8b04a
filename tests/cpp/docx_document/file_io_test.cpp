/*
 * Writes and reads whole files in a temporary directory made for each test, checking that bytes
 * survive unchanged and that failures carry an error number and text.
 */
#include "docx_document/file_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qmd::document::file_io_test {

namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable string, and
    // dir_ is taken from it after the call.
    std::string tmpl = (fs::temp_directory_path() / "qmd_file_io_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FileIo, WriteTruncatesAndReadGivesTheBytesBack) {
  const std::string path = (dir_ / "out.bin").string();
  // The long file comes first: if the second write did not truncate, the read would return 100000
  // bytes instead of 3.
  ASSERT_TRUE(write_whole_file(path, std::string(100000, 'x')).ok());
  // The explicit length keeps the NUL and the "b" after it, which a plain C string would drop.
  const std::string content("a\0b", 3);
  ASSERT_TRUE(write_whole_file(path, content).ok());
  auto back = read_whole_file(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, content);
}

TEST_F(FileIo, ReadsEveryByteWhateverTheSize) {
  const std::string path = (dir_ / "sizes.bin").string();
  for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{300000}}) {
    std::string content(size, '\0');
    // The step of 7 is odd, so the pattern goes through all 256 byte values, NUL included, before
    // repeating: 3, 10, 17 and so on.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + 3);
    ASSERT_TRUE(write_whole_file(path, content).ok());
    auto r = read_whole_file(path);
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(*r, content) << size;
  }
}

TEST_F(FileIo, FailuresCarryTheErrorNumberAndItsText) {
  struct Case {
    std::string path;
    std::optional<int> error_number;
    std::string text;
  };
  // System failures append the number to the system's text. A path with a NUL inside has no error
  // number at all, just a text.
  const Case cases[] = {
      {(dir_ / "missing").string(), ENOENT, "No such file or directory (os error 2)"},
      {dir_.string(), EISDIR, "Is a directory (os error 21)"},
      {std::string("a\0b", 3), std::nullopt, "file name contained an unexpected NUL byte"},
  };
  for (const auto& c : cases) {
    auto r = read_whole_file(c.path);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().error_number, c.error_number);
    EXPECT_EQ(r.error().text, c.text);
  }
  // The parent directory does not exist, and writing does not create it.
  auto w = write_whole_file((dir_ / "no" / "such").string(), "x");
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().error_number, ENOENT);
  auto nul = write_whole_file(std::string("x\0", 2), "x");
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error().text, "file name contained an unexpected NUL byte");
}

}  // namespace
}  // namespace qmd::document::file_io_test
