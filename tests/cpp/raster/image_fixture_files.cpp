// The pictures tests/python/image_fixtures.py writes with Pillow, in every format, each beside
// Pillow's decoding of it (ctest runs the script first, as this suite's setup).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "raster/image_decode.hpp"
#include "raster/image_bytes.hpp"

namespace qmd::raster {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers have to notice the
// absence themselves.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture {
  std::string name;
  // The largest difference allowed in any one channel of any pixel, read from the index.
  int tolerance = 0;
  std::string bytes;
};

std::vector<Fixture> fixtures() {
  const std::string dir = QMD_IMAGE_FIXTURE_DIR;
  std::istringstream index(read_file(dir + "/index.txt"));
  std::vector<Fixture> out;
  Fixture f;
  // The index holds pairs of name and tolerance split by white space, so a name cannot contain a
  // space, and reading stops at the first pair that does not parse.
  while (index >> f.name >> f.tolerance) {
    f.bytes = read_file(dir + "/" + f.name + ".img");
    out.push_back(f);
  }
  return out;
}

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down. The cast keeps a byte of 0x80 or more from being
  // sign-extended over the others. The caller must make sure that four bytes exist at this
  // position.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

TEST(ImageFixtures, DrawnOneToOneTheyMatchPillowsDecoding) {
  const std::vector<Fixture> all = fixtures();
  // Without this an absent or empty index would let the loop below pass with nothing compared.
  ASSERT_GE(all.size(), 20u) << "no fixtures in " << QMD_IMAGE_FIXTURE_DIR;
  for (const Fixture& f : all) {
    const std::string reference = read_file(std::string(QMD_IMAGE_FIXTURE_DIR) + "/" + f.name + ".rgba");
    const uint32_t w = le32(reference, 0), h = le32(reference, 4);
    PageImageTotals totals;
    DecodeRecord record;
    auto image = decode_registered_image(testing::bytes_of(f.bytes), totals, record);
    ASSERT_TRUE(image) << f.name;
    ASSERT_EQ((*image)->width, w) << f.name;
    ASSERT_EQ((*image)->height, h) << f.name;
    // Drawn at a whole-pixel place into a transparent page larger than the picture.
    Surface page(w + 6, h + 4);
    draw_pixmap(page, (*image)->pixels, Transform::translate(3, 2), 1, Sampling::cubic, nullptr);
    int worst = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        // The reference is width and height in 8 bytes, then unpadded straight RGBA rows: in a
        // picture 10 wide, pixel (3, 2) starts at 8 + 23 × 4 = 100. It is premultiplied before
        // comparing because surfaces hold premultiplied colour.
        const auto* p = reinterpret_cast<const uint8_t*>(reference.data()) + 8 + (size_t{y} * w + x) * 4;
        const uint8_t a = p[3];
        const std::array<uint8_t, 4> expected = {premultiply_channel(p[0], a), premultiply_channel(p[1], a),
                                                 premultiply_channel(p[2], a), a};
        const auto got = page.pixel(x + 3, y + 2);
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int{got[c]} - int{expected[c]}));
      }
    EXPECT_LE(worst, f.tolerance) << f.name;
  }
}

// Each fixture cut short, and with bytes past its signature overwritten.
std::vector<std::string> corrupt_forms(const std::string& bytes) {
  std::string scrambled = bytes;
  // The first 16 bytes stay, so the signature can still be recognised, and XOR with a non-zero
  // value really changes each byte it touches.
  for (size_t i = 16; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
  return {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 40), scrambled};
}

TEST(ImageFixtures, CorruptFilesOfEveryFormatWriteNothing) {
  const std::vector<Fixture> all = fixtures();
  ASSERT_FALSE(all.empty());
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // Decoding runs in a child so that its output streams can be redirected without touching the
  // test runner's, and so that a crash shows up as an exit status.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipe_fds[1], STDERR_FILENO);
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    for (const Fixture& f : all)
      for (const std::string& bytes : corrupt_forms(f.bytes)) {
        PageImageTotals totals;
        DecodeRecord record;
        (void)decode_registered_image(testing::bytes_of(bytes), totals, record);
      }
    // Skips the exit handlers and the stdio buffers copied from the parent, whose pending text
    // would otherwise land in the pipe.
    _exit(0);
  }
  // While the parent holds a write end, the read loop never sees the end of the pipe. Reading
  // comes before waitpid because a child blocked on a full pipe would never exit.
  close(pipe_fds[1]);
  std::string written;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) written.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace qmd::raster
