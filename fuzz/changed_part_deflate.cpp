// A changed part compressed from its source stream, the stream hostile (a bit of it flipped
// where the input says): the result is nothing, or a stream that a zip reader inflates to the
// changed text under the checksum given with it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/crc32.hpp"
#include "opc/part_deflate.hpp"
#include "opc/zip_container.hpp"
#include "opc/zip_writer.hpp"
#include "registry.hpp"

namespace qmd::fuzz::changed_part_deflate_fuzz {
namespace dp = qmd::opc;

int test_one_input(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 12;
  if (size <= kHead) return 0;
  const auto number = [&](size_t at) { return size_t{data[at]} << 8 | data[at + 1]; };
  // The rest of the input repeated to a length the head chooses (up to half a megabyte), so that
  // short inputs make parts long enough to keep stretches of.
  const size_t length = number(0) * 8 + 1;
  std::string source;
  source.reserve(length);
  while (source.size() < length) {
    source.append(reinterpret_cast<const char*>(data + kHead), std::min(size - kHead, length - source.size()));
  }
  auto compressed = dp::deflate_part(source, 6);
  if (!compressed) return 0;
  std::string stream = std::move(compressed->stream);
  if (number(2) != 0xFFFF) stream[number(2) % stream.size()] ^= static_cast<char>(1u << (data[4] & 7));

  // Up to two changes, in order, each of a range not empty.
  std::vector<dp::PartChange> changes;
  const std::string replacement(data[5], 'r');
  size_t after = 0;
  for (const size_t at : {size_t{6}, size_t{9}}) {
    const size_t start = after + number(at) * 8 % (length - after + 1);
    const size_t end = std::min(length, start + 1 + data[at + 2]);
    if (start >= end) break;
    changes.push_back(dp::PartChange{start, end, replacement});
    after = end;
  }
  std::string changed;
  size_t at = 0;
  for (const dp::PartChange& c : changes) {
    changed.append(source, at, c.start - at);
    changed.append(c.text);
    at = c.end;
  }
  changed.append(source, at);
  const std::vector<std::string_view> spans = {changed};
  const auto index = dp::index_deflate_stream(stream, source.size());
  if (!index) return 0;
  const auto part = dp::deflate_changed_part(*index, stream, source, changes, spans, 6);
  if (!part) return 0;
  if (part->crc32 != qmd::crc32_of(changed)) __builtin_trap();
  dp::StoredLocation location;
  location.method = 8;
  location.size = changed.size();
  location.crc32 = part->crc32;
  const std::vector<dp::ZipEntryInput> entries = {{"a.xml", part->stream, &location}};
  auto archive = dp::write_zip_package(entries);
  if (!archive.ok()) __builtin_trap();
  auto opened = dp::open_zip_container(std::make_shared<const std::string>(std::move(archive).value()));
  if (!opened.ok()) __builtin_trap();
  auto again = opened->stored.inflate(0);
  if (!again.ok() || **again != changed) __builtin_trap();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::changed_part_deflate_fuzz
