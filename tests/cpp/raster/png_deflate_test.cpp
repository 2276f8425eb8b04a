#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "raster/png_deflate.hpp"

namespace qmd::raster::png_deflate_test {
namespace {

using Bytes = std::vector<uint8_t>;

// The stream read back by an outside decoder, which also checks its header and Adler-32.
Bytes inflated(const std::string& stream, size_t expected_size) {
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  Bytes out(expected_size + 1);
  size_t size = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(d.get(), stream.data(), stream.size(), out.data(),
                                                         out.size(), &size);
  EXPECT_EQ(r, LIBDEFLATE_SUCCESS);
  out.resize(r == LIBDEFLATE_SUCCESS ? size : 0);
  return out;
}

Bytes noise(size_t n, uint32_t seed, uint32_t range = 256) {
  Bytes out(n);
  for (uint8_t& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>((seed >> 16) % range);
  }
  return out;
}

// Filtered rows as a page gives them: a filter byte, then zeros with a few short strokes.
Bytes page_rows(size_t rows, size_t row_bytes) {
  Bytes out;
  for (size_t y = 0; y < rows; ++y) {
    out.push_back(y % 7 == 0 ? 4 : 2);
    for (size_t x = 0; x < row_bytes; ++x)
      out.push_back(y % 7 == 0 && x % 97 < 9 ? static_cast<uint8_t>(x % 97 * 31 + y % 21 + x / 970) : 0);
  }
  return out;
}

TEST(PngDeflate, RoundTripsThroughAnOutsideDecoder) {
  Bytes repeated;  // one phrase again and again, matched from up to the window's far end
  const Bytes phrase = noise(32760, 9);
  for (int i = 0; i < 3; ++i) repeated.insert(repeated.end(), phrase.begin(), phrase.end());
  Bytes runs;  // every byte value in runs of every length around the shortest match and the longest
  for (int v = 0; v < 256; ++v)
    for (size_t len : {1, 2, 3, 4, 257, 258, 259, 261, 517}) runs.insert(runs.end(), len, static_cast<uint8_t>(v));
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {7}},
      {"zeros over several blocks", Bytes(20'000'000, 0)},
      {"noise over several blocks", noise(300'000, 1)},
      {"few symbols", noise(100'000, 3, 3)},
      {"repeated phrase", repeated},
      {"runs", runs},
      {"page rows", page_rows(1056, 3264)},
  };
  for (const Case& c : cases) {
    std::string stream;
    append_zlib_stream(c.data, stream);
    EXPECT_EQ(inflated(stream, c.data.size()), c.data) << c.name;
    std::string again = "prefix";
    append_zlib_stream(c.data, again);
    EXPECT_EQ(again, "prefix" + stream) << c.name;
  }
}

// Pieces of every size, empty ones and ones larger than the writer's room included, matched
// against the window they leave behind.
TEST(PngDeflate, PiecesOfAnySizeRoundTrip) {
  Bytes data = page_rows(200, 3264);
  const Bytes tail = noise(400'000, 5, 4);
  data.insert(data.end(), tail.begin(), tail.end());
  data.insert(data.end(), data.begin(), data.begin() + 500'000);
  const size_t sizes[] = {1, 0, 3265, 70'001, 7, 300'000};
  const auto written = [&] {
    std::string stream;
    ZlibStreamWriter writer(stream);
    for (size_t at = 0, k = 0; at < data.size(); ++k) {
      const size_t size = std::min(sizes[k % std::size(sizes)], data.size() - at);
      std::memcpy(writer.room(size), data.data() + at, size);
      writer.commit(size);
      at += size;
    }
    writer.finish();
    return stream;
  };
  const std::string stream = written();
  EXPECT_EQ(inflated(stream, data.size()), data);
  EXPECT_EQ(written(), stream);
}

// Blank pieces (a byte and zeros, never scanned) between scanned ones: through blocks' ends, with
// zero counts around the shortest run and the longest match and past Adler-32's modulus, and a
// first byte of 0, which is scanned as any piece. Scanned noise leaves the window's room full of
// other bytes than zeros, where the zeros of a blank piece that matching never reads are not
// written: a match that read them would not read back.
TEST(PngDeflate, BlankPiecesRoundTripAmongScannedOnes) {
  const size_t zero_counts[] = {0, 1, 2, 3, 4, 258, 259, 260, 3264};
  const Bytes rows = page_rows(3, 3264), noisy = noise(40'000, 3, 4);
  Bytes data;
  const auto written = [&](bool record) {
    std::string stream;
    ZlibStreamWriter writer(stream);
    for (size_t k = 0; k < 20'000; ++k) {
      const size_t zeros = k == 10 ? 200'000 : zero_counts[k % std::size(zero_counts)];
      const auto first = static_cast<uint8_t>(k % 13 == 0 ? 0 : 2);
      writer.commit_blank_piece(first, zeros);
      if (record) data.push_back(first), data.insert(data.end(), zeros, 0);
      if (k % 50 == 0) {
        const Bytes& scanned = k % 100 == 0 ? rows : noisy;
        std::memcpy(writer.room(scanned.size()), scanned.data(), scanned.size());
        writer.commit(scanned.size());
        if (record) data.insert(data.end(), scanned.begin(), scanned.end());
      }
    }
    writer.finish();
    return stream;
  };
  const std::string stream = written(true);
  EXPECT_EQ(inflated(stream, data.size()), data);
  EXPECT_EQ(written(false), stream);
}

// Counts growing as Fibonacci's numbers make Huffman's code as deep as there are symbols: the
// limit must cut it and keep the code complete (Kraft's sum exactly 1).
TEST(PngDeflate, CodeLengthsStayWithinTheLimitAndComplete) {
  struct Case {
    size_t symbols;
    unsigned limit;
    size_t used;
  };
  const Case cases[] = {{30, 15, 30}, {19, 7, 19}, {286, 15, 286}, {30, 15, 1}, {30, 15, 0}};
  for (const Case& c : cases) {
    std::vector<uint32_t> counts(c.symbols, 0);
    uint32_t a = 1, b = 1;
    for (size_t s = 0; s < c.used; ++s) {
      counts[s] = c.symbols == 286 ? 1 + static_cast<uint32_t>(s % 50) * 1000 : a;
      const uint32_t next = a + b;
      a = b, b = next;
    }
    std::vector<uint8_t> lengths(c.symbols, 99);
    deflate_code_lengths(counts, c.limit, lengths);
    double kraft = 0;
    size_t coded = 0;
    for (size_t s = 0; s < c.symbols; ++s) {
      EXPECT_LE(lengths[s], c.limit) << s;
      if (counts[s]) EXPECT_GT(lengths[s], 0) << s;
      if (lengths[s]) kraft += 1.0 / static_cast<double>(1u << lengths[s]), ++coded;
    }
    EXPECT_EQ(kraft, 1.0) << c.symbols << "/" << c.used;
    EXPECT_GE(coded, 2u);
  }
}

TEST(PngDeflate, CompressesWhatPagesHold) {
  const Bytes zeros(3'447'840, 0), rows = page_rows(1056, 3264);
  std::string blank, page;
  append_zlib_stream(zeros, blank);
  append_zlib_stream(rows, page);
  EXPECT_LT(blank.size(), 4096u);
  // Beside a general compressor's fastest level, which finds every match it can: not much larger.
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> fastest(
      libdeflate_alloc_compressor(1), &libdeflate_free_compressor);
  std::string general(libdeflate_zlib_compress_bound(fastest.get(), rows.size()), '\0');
  general.resize(libdeflate_zlib_compress(fastest.get(), rows.data(), rows.size(), general.data(), general.size()));
  EXPECT_LT(page.size(), general.size() * 3 / 2) << general.size();
}

}  // namespace
}  // namespace qmd::raster::png_deflate_test
