#include "opc/part_deflate.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/crc32.hpp"
#include "base/worker_threads.hpp"
#include "opc/zip_container.hpp"
#include "opc/zip_writer.hpp"

namespace qmd::opc::part_deflate_test {
namespace {

// What libdeflate's own decompressor makes of a raw stream: the bytes, or nothing when the
// stream does not end exactly with its final block.
std::optional<std::string> inflated(std::string_view stream, size_t size) {
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(libdeflate_alloc_decompressor(),
                                                                                 libdeflate_free_decompressor);
  std::string out(size, '\0');
  size_t in_used = 0;
  size_t out_used = 0;
  if (libdeflate_deflate_decompress_ex(d.get(), stream.data(), stream.size(), out.data(), out.size(), &in_used,
                                       &out_used) != LIBDEFLATE_SUCCESS ||
      in_used != stream.size() || out_used != size) {
    return std::nullopt;
  }
  return out;
}

std::string whole_stream(std::string_view bytes, int level) {
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> c(libdeflate_alloc_compressor(level),
                                                                             libdeflate_free_compressor);
  std::string out(libdeflate_deflate_compress_bound(c.get(), bytes.size()), '\0');
  out.resize(libdeflate_deflate_compress(c.get(), bytes.data(), bytes.size(), out.data(), out.size()));
  return out;
}

// Markup-like text that compresses well, with a little noise so that blocks differ.
std::string markup(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out;
  out.reserve(size + 64);
  while (out.size() < size) {
    out += "<w:p w14:paraId=\"" + std::to_string(random() % 100000) + "\"><w:r><w:t>text " +
           std::to_string(random()) + "</w:t></w:r></w:p>";
  }
  out.resize(size);
  return out;
}

std::string noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// Every kind of block the compressor writes (stored from level 0 and for noise, fixed for short
// inputs, dynamic for the rest) can be continued: streams so continued and a last whole one
// read back as one stream of the joined bytes.
TEST(PartDeflate, ContinuedStreamsJoinIntoOneStream) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    int level;
  };
  const std::vector<Case> cases = {
      {"markup", {markup(300000, 1), markup(70000, 2), markup(5000, 3)}, 6},
      {"short pieces (fixed codes)", {"a", "bc", "", "def"}, 6},
      {"stored blocks", {markup(100000, 4), markup(10, 5), "x"}, 0},
      {"noise", {noise(200000, 6), markup(1000, 7), noise(70000, 8)}, 6},
      {"best level", {markup(400000, 9), markup(400000, 10)}, 12},
  };
  for (const Case& c : cases) {
    std::string joined;
    std::string expected;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      std::string stream = whole_stream(c.pieces[i], c.level);
      if (i + 1 < c.pieces.size()) ASSERT_TRUE(continue_after(stream)) << c.name << " piece " << i;
      joined += stream;
      expected += c.pieces[i];
    }
    EXPECT_EQ(inflated(joined, expected.size()), expected) << c.name;
  }
}

TEST(PartDeflate, WhatDoesNotReadAsOneWholeStreamIsLeftAsItIs) {
  const std::string stream = whole_stream(markup(50000, 11), 6);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"cut short", stream.substr(0, stream.size() / 2)},
      {"a byte past its end", stream + "x"},
      {"the reserved block type", std::string("\x07", 1)},
      {"stored lengths that disagree", std::string("\x01\x05\x00\x00\x00", 5)},
      {"an unfinished stored block", std::string("\x01\x05\x00\xfa\xff" "ab", 7)},
      {"no final block", std::string("\x00\x00\x00\xff\xff", 5)},
  };
  for (const auto& [name, bytes] : cases) {
    std::string changed = bytes;
    EXPECT_FALSE(continue_after(changed)) << name;
    EXPECT_EQ(changed, bytes) << name;
  }
  std::string garbage = noise(4096, 12);
  const std::string before = garbage;
  continue_after(garbage);  // may read as deflate by chance; must not crash or run away
  if (garbage != before) EXPECT_EQ(garbage.substr(0, before.size() - 1), before.substr(0, before.size() - 1));
}

// A part longer than a piece is one stream of its bytes with their checksum, the same bytes on
// every call, at most a little longer than one stream of the whole.
TEST(PartDeflate, LongPartsAreOneStreamOfTheirBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"one byte", "x"},
      {"exactly one piece", markup(kDeflatePieceBytes, 13)},
      {"one piece and a byte", markup(kDeflatePieceBytes + 1, 14)},
      {"three and a half pieces", markup(kDeflatePieceBytes * 7 / 2, 15)},
      {"noise and markup", noise(kDeflatePieceBytes, 16) + markup(kDeflatePieceBytes * 3 / 2, 17)},
  };
  reset_worker_thread_counts();
  for (const auto& [name, bytes] : cases) {
    const auto part = deflate_part(bytes, 6);
    ASSERT_TRUE(part) << name;
    EXPECT_EQ(inflated(part->stream, bytes.size()), bytes) << name;
    EXPECT_EQ(part->crc32, crc32_of(bytes)) << name;
    EXPECT_EQ(deflate_part(bytes, 6)->stream, part->stream) << name;
    EXPECT_LE(part->stream.size(), whole_stream(bytes, 6).size() * 102 / 100 + 64) << name;
    if (bytes.size() <= kDeflatePieceBytes) EXPECT_EQ(part->stream, whole_stream(bytes, 6)) << name;
  }
  if (usable_cores() > 1) EXPECT_GT(worker_thread_counts().started, 0u);
}

// The bytes of a long part do not depend on who compressed which piece: they are those of the
// pieces compressed one after another on this thread, each continued but the last.
TEST(PartDeflate, PiecesGiveTheSameBytesWhateverThreadCompressedThem) {
  const std::string bytes = markup(kDeflatePieceBytes * 5 + 12345, 18);
  std::string one_thread;
  for (size_t at = 0; at < bytes.size(); at += kDeflatePieceBytes) {
    std::string stream = whole_stream(std::string_view(bytes).substr(at, kDeflatePieceBytes), 6);
    if (at + kDeflatePieceBytes < bytes.size()) ASSERT_TRUE(continue_after(stream));
    one_thread += stream;
  }
  EXPECT_EQ(deflate_part(bytes, 6)->stream, one_thread);
}

// A part held as spans gives the bytes of the same part held whole, however it is cut: at piece
// boundaries, across them, into empty spans.
TEST(PartDeflate, SpansGiveTheBytesOfTheWholePart) {
  const std::string whole = markup(kDeflatePieceBytes * 2 + 777, 20);
  const size_t p = kDeflatePieceBytes;
  const std::vector<std::vector<size_t>> cuttings = {
      {}, {0}, {p}, {p - 1, p + 1}, {5, 5, 5, p * 2}, {whole.size()}, {1, 2, 3, p + 10, p + 11, 2 * p + 776}};
  const auto expected = deflate_part(whole, 6);
  ASSERT_TRUE(expected);
  for (const std::vector<size_t>& cuts : cuttings) {
    std::vector<std::string_view> spans;
    size_t at = 0;
    for (const size_t cut : cuts) {
      spans.push_back(std::string_view(whole).substr(at, cut - at));
      at = cut;
    }
    spans.push_back(std::string_view(whole).substr(at));
    const auto part = deflate_part(spans, 6);
    ASSERT_TRUE(part) << cuts.size();
    EXPECT_EQ(part->stream, expected->stream) << cuts.size();
    EXPECT_EQ(part->crc32, expected->crc32) << cuts.size();
    for (const ZipMethod method : {ZipMethod::deflate, ZipMethod::store}) {
      const std::vector<ZipEntryInput> held_whole = {{"a.xml", whole}};
      const std::vector<ZipEntryInput> held_in_spans = {{"a.xml", {}, nullptr, spans}};
      EXPECT_EQ(write_zip_package(held_in_spans, {}, method).value(), write_zip_package(held_whole, {}, method).value());
    }
  }
}

TEST(PartDeflate, ZipReaderReadsALongDeflatedPartBack) {
  const std::string big = markup(kDeflatePieceBytes * 3, 19);
  const std::vector<ZipEntryInput> parts = {{"word/document.xml", big}, {"b.xml", "<b/>"}};
  auto archive = write_zip_package(parts);
  ASSERT_TRUE(archive.ok());
  auto opened = open_zip_container(std::make_shared<const std::string>(archive.value()));
  ASSERT_TRUE(opened.ok()) << package_error_display(opened.error());
  EXPECT_EQ(**opened->stored.inflate(0), big);
  EXPECT_EQ(**opened->stored.inflate(1), "<b/>");
}

// A changed part: the text the changes give, and what deflate_changed_part makes of it.
struct Changed {
  std::string text;
  std::optional<DeflatedPart> part;
};

Changed changed_part(std::string_view source_stream, std::string_view source, const std::vector<PartChange>& changes) {
  Changed out;
  size_t at = 0;
  for (const PartChange& c : changes) {  // refused ones (out of order, past the end) kept in bounds
    out.text.append(source.substr(std::min(at, source.size()), c.start > at ? c.start - at : 0));
    out.text.append(c.text);
    at = std::max(at, c.end);
  }
  out.text.append(source.substr(std::min(at, source.size())));
  const std::vector<std::string_view> spans = {out.text};
  if (const auto index = index_deflate_stream(source_stream, source.size())) {
    out.part = deflate_changed_part(*index, source_stream, source, changes, spans, 6);
  }
  return out;
}

// The source's symbols are kept around the changes, wherever they are: the stream reads back as
// the new text with its checksum, the same bytes on every call, what lies before the first change
// keeping the source's own bytes, and a zip reader reads the entry back.
TEST(PartDeflate, AChangedPartKeepsTheSourceBlocksWhereNothingChanged) {
  const std::string source = markup(900000, 21);
  const std::string stream = whole_stream(source, 6);
  const size_t n = source.size();
  const std::string longer(5000, 'x');
  struct Case {
    std::string name;
    std::vector<PartChange> changes;
    size_t kept_prefix;  // bytes of the stream expected to be the source's own
  };
  const std::vector<Case> cases = {
      {"one in the middle, shorter", {{n / 2, n / 2 + 300, "short"}}, 1000},
      {"at both ends", {{0, 10, "<start/>"}, {n - 10, n, "<end/>"}}, 0},
      {"many, longer and shorter", {{100000, 100050, longer}, {300000, 300001, ""}, {300010, 300020, "a"},
                                    {650000, 660000, "b"}}, 1000},
      {"close together", {{400000, 400010, "c"}, {410000, 410010, "d"}, {420000, 420010, "e"}}, 1000},
  };
  for (const Case& c : cases) {
    const Changed changed = changed_part(stream, source, c.changes);
    ASSERT_TRUE(changed.part) << c.name;
    EXPECT_EQ(inflated(changed.part->stream, changed.text.size()), changed.text) << c.name;
    EXPECT_EQ(changed.part->crc32, crc32_of(changed.text)) << c.name;
    EXPECT_EQ(changed_part(stream, source, c.changes).part->stream, changed.part->stream) << c.name;
    EXPECT_EQ(changed.part->stream.substr(0, c.kept_prefix), stream.substr(0, c.kept_prefix)) << c.name;
    EXPECT_LE(changed.part->stream.size(), stream.size() * 105 / 100) << c.name;

    // Through the zip writer, with the source entry's index.
    const auto index = index_deflate_stream(stream, source.size());
    const std::vector<std::string_view> spans = {changed.text};
    ZipEntryInput entry{"word/document.xml", {}, nullptr, spans};
    entry.source_index = &*index;
    entry.source_stream = stream;
    entry.source_text = source;
    entry.changes = c.changes;
    auto archive = write_zip_package(std::vector<ZipEntryInput>{entry});
    ASSERT_TRUE(archive.ok()) << c.name;
    EXPECT_NE(archive.value().find(changed.part->stream), std::string::npos) << c.name;
    auto opened = open_zip_container(std::make_shared<const std::string>(archive.value()));
    ASSERT_TRUE(opened.ok()) << c.name;
    EXPECT_EQ(**opened->stored.inflate(0), changed.text) << c.name;
  }
}

// Whatever cannot be kept gives nothing, and the caller compresses the part whole.
TEST(PartDeflate, AChangedPartKeepsNothingItCannotVouchFor) {
  const std::string source = markup(400000, 22);
  const std::string stream = whole_stream(source, 6);
  std::string other = source;
  other[200000] ^= 1;
  std::string flipped = stream;
  flipped[stream.size() / 2] ^= 0x10;
  const std::vector<PartChange> one = {{100, 200, "x"}};
  struct Case {
    std::string name;
    std::string stream;
    std::string source;
    std::vector<PartChange> changes;
  };
  const std::vector<Case> cases = {
      {"stored blocks", whole_stream(source, 0), source, one},
      {"a stream of other text", stream, other, one},
      {"a stream cut short", stream.substr(0, stream.size() / 2), source, one},
      {"a stream with a bit flipped", flipped, source, one},
      {"garbage", noise(50000, 23), source, one},
      {"overlapping changes", stream, source, {{100, 200, "x"}, {150, 250, "y"}}},
      {"a change of nothing", stream, source, {{100, 100, "x"}}},
      {"a change past the end", stream, source, {{100, source.size() + 1, "x"}}},
      {"nothing long enough to keep", stream, source, {{40000, 40001, "x"}, {120000, 120001, "y"},
                                                       {200000, 200001, "z"}, {280000, 280001, "w"},
                                                       {360000, 360001, "v"}}},
      {"a short part", whole_stream(source.substr(0, 50000), 6), source.substr(0, 50000), one},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(changed_part(c.stream, c.source, c.changes).part) << c.name;
  }
  // Spans that are not the source with the changes; an index of another stream.
  const auto index = index_deflate_stream(stream, source.size());
  ASSERT_TRUE(index);
  const std::vector<std::string_view> wrong = {source};
  EXPECT_FALSE(deflate_changed_part(*index, stream, source, one, wrong, 6));
  const std::string shorter = source.substr(0, 300000);
  const std::string shorter_stream = whole_stream(shorter, 6);
  const std::string text = "x" + shorter.substr(200);
  const std::vector<std::string_view> spans = {text};
  EXPECT_FALSE(deflate_changed_part(*index, shorter_stream, shorter, one, spans, 6));
  EXPECT_FALSE(index_deflate_stream(stream, source.size() - 1));
  EXPECT_FALSE(index_deflate_stream(stream, source.size() + 1));
}

}  // namespace
}  // namespace qmd::opc::part_deflate_test
