/*
 * Builds a whole zip archive in one string from a list of parts. The list is checked in full
 * first, for count, names, duplicates and total inflated size; then each part is deflated, stored
 * or copied as already compressed bytes behind a local header. What each header said is remembered
 * in a `WrittenEntry`, with its offset, because the central directory at the end repeats it. The
 * closing record then points back at that directory. Sizes and offsets are tested against their
 * field widths, so a narrowing cast cannot silently cut a number.
 */
#include "opc/zip_writer.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "base/crc32.hpp"
#include "opc/part_deflate.hpp"
#include "opc/part_names.hpp"
#include "opc/zip_format.hpp"

namespace qmd::opc {

namespace {

constexpr uint16_t kVersionNeeded = 20;                    // deflate
constexpr uint16_t kVersionMadeBy = (3u << 8) | 20;        // Unix, 2.0
constexpr uint16_t kMethodStore = 0;
constexpr uint16_t kDosTime = 0;                           // 00:00:00
constexpr uint16_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
constexpr uint32_t kExternalAttributes = 0x81A40000;       // regular file, mode 644
constexpr int kCompressionLevel = 6;

// Without zip64 every size, offset and count must fit its 16- or 32-bit field.
constexpr uint64_t kMaxField32 = std::numeric_limits<uint32_t>::max();
constexpr uint64_t kMaxField16 = std::numeric_limits<uint16_t>::max();

// Low byte first, as zip wants whatever the machine's own byte order: the local signature
// 0x04034b50 comes out of `put_u32` as 50 4b 03 04.
void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Only a name that needs it says it is UTF-8, so ASCII names keep the plainest header.
uint16_t name_flags(std::string_view name) {
  // Where plain `char` is signed, a byte such as 0xC3 is negative and would fail the comparison
  // without the cast.
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return kFlagUtf8Name;
  }
  return 0;
}

// What the central directory must repeat about an entry already written. `name` borrows from the
// caller's input, which has to live until the directory is out.
struct WrittenEntry {
  std::string_view name;
  uint16_t flags = 0;
  uint16_t method = kMethodDeflate;
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t size = 0;
  uint32_t local_header_offset = 0;
};

// The fields that the local and the central header share, from "version needed" to the
// extra-field length.
void put_common_fields(std::string& out, const WrittenEntry& e) {
  put_u16(out, kVersionNeeded);
  put_u16(out, e.flags);
  put_u16(out, e.method);
  put_u16(out, kDosTime);
  put_u16(out, kDosDate);
  put_u32(out, e.crc32);
  put_u32(out, e.compressed_size);
  put_u32(out, e.size);
  put_u16(out, static_cast<uint16_t>(e.name.size()));
  // With an extra-field length of zero the name is followed directly by the data in a local
  // header, and by the next header in the directory.
  put_u16(out, 0);
}

Err<PackageError> write_failed(std::string_view name, std::string_view reason) {
  return make_err(container_error(fmt::format("write {}: {}", name, reason)));
}
Err<PackageError> start_file_failed(std::string_view name, std::string_view reason) {
  return make_err(container_error(fmt::format("start_file {}: {}", name, reason)));
}

// The entry's bytes, one span or several.
std::span<const std::string_view> spans_of(const ZipEntryInput& e) {
  // The one-element span points at the entry's own `bytes` member, so it is valid only as long as
  // the entry itself.
  return e.spans.empty() ? std::span<const std::string_view>(&e.bytes, 1) : e.spans;
}
uint64_t entry_size(const ZipEntryInput& e) {
  uint64_t size = 0;
  for (const std::string_view span : spans_of(e)) size += span.size();
  return size;
}

Status<PackageError> check_entries(std::span<const ZipEntryInput> entries, const ZipLimits& limits) {
  if (entries.size() > limits.max_entries) return make_err(zip_entry_count_exceeds(limits.max_entries));
  // Ordered, so that crafted names cannot buy hash collisions.
  std::set<std::string> normalised_names;
  uint64_t total = 0;
  for (const ZipEntryInput& e : entries) {
    auto normalised = normalise_entry_path(e.name);
    if (!normalised) return make_err(unsafe_zip_entry_path(e.name));
    // Duplicates are judged on the normalised form, while the headers later carry the name as
    // passed.
    if (!normalised_names.insert(std::move(*normalised)).second) {
      return make_err(duplicate_normalized_zip_entry_path(e.name));
    }
    // A kept entry counts with its inflated size, since its `bytes` are the stored ones and may be
    // far shorter.
    const uint64_t size = e.kept ? e.kept->size : entry_size(e);
    // `total` never passes the limit, so the subtraction cannot wrap, whereas adding first could
    // overflow. With a limit of 100 and a total of 70, a size of 30 passes and 31 is refused.
    if (size > limits.max_inflated_total - total) {
      return make_err(zip_inflated_size_exceeds(limits.max_inflated_total));
    }
    total += size;
  }
  return Ok{};
}

}  // namespace

Result<std::string, PackageError> write_zip_package(std::span<const ZipEntryInput> entries,
                                                    const ZipLimits& limits, ZipMethod method) {
  QMD_TRY(check_entries(entries, limits));
  // A caller may raise `max_entries` above 65535, but the closing record has only 16 bits for the
  // count.
  if (entries.size() > kMaxField16) return make_err(container_error("finish: too many entries for zip"));

  std::string out;
  std::vector<WrittenEntry> written;
  written.reserve(entries.size());
  std::optional<DeflatedPart> deflated;
  for (const ZipEntryInput& e : entries) {
    if (e.name.size() > kMaxField16) return start_file_failed(e.name, "name too long");
    // The current length becomes this entry's local header offset, so it must fit 32 bits before
    // the cast below.
    if (out.size() > kMaxField32) return start_file_failed(e.name, "archive too large without zip64");
    // The entry's method, compressed bytes, checksum and size.
    uint16_t entry_method = method == ZipMethod::deflate ? kMethodDeflate : kMethodStore;
    std::string_view held = e.bytes;
    std::string stored;
    uint32_t crc = 0;
    uint64_t size = entry_size(e);
    if (e.kept) {
      // The checksum and size come from the source's record, not from `held`, which is already
      // compressed if the method is deflate.
      entry_method = e.kept->method;
      crc = e.kept->crc32;
      size = e.kept->size;
    } else {
      if (method == ZipMethod::deflate) {
        // `deflated` lives outside the loop body's branches because `held` views its stream until
        // the append. Clearing it keeps the previous entry's result from passing for this one in
        // the test below; those earlier bytes are already in `out`.
        deflated.reset();
        if (e.source_index) {
          deflated = deflate_changed_part(*e.source_index, e.source_stream, e.source_text, e.changes, spans_of(e),
                                          kCompressionLevel);
        }
        // The full deflate covers both an entry without a source index and one where reusing the
        // source's symbols gave no result.
        if (!deflated) deflated = deflate_part(spans_of(e), kCompressionLevel);
        if (!deflated) return write_failed(e.name, "deflate failed");
        held = deflated->stream;
        crc = deflated->crc32;
      } else {
        // Pieces are joined because the checksum and the append below take one contiguous view; an
        // entry given as `bytes` is used without a copy.
        if (!e.spans.empty()) {
          for (const std::string_view span : e.spans) stored.append(span);
          held = stored;
        }
        crc = crc32_of(held);
      }
    }
    // Both sizes are tested, since either can be the larger: deflate may shrink a part or slightly
    // grow it.
    if (held.size() > kMaxField32 || size > kMaxField32) return write_failed(e.name, "entry too large without zip64");
    // The offset is taken before the signature is appended, so it points at the header's first
    // byte.
    WrittenEntry w{e.name,
                   name_flags(e.name),
                   entry_method,
                   crc,
                   static_cast<uint32_t>(held.size()),
                   static_cast<uint32_t>(size),
                   static_cast<uint32_t>(out.size())};
    put_u32(out, kLocalHeaderSig);
    put_common_fields(out, w);
    out.append(e.name);
    out.append(held);
    written.push_back(w);
  }

  const uint64_t directory_offset = out.size();
  // Same order as the local entries, each pointing back to its header by the recorded offset.
  for (const WrittenEntry& w : written) {
    put_u32(out, kCentralHeaderSig);
    put_u16(out, kVersionMadeBy);
    put_common_fields(out, w);
    put_u16(out, 0);  // comment length
    put_u16(out, 0);  // disk number
    put_u16(out, 0);  // internal attributes
    put_u32(out, kExternalAttributes);
    put_u32(out, w.local_header_offset);
    out.append(w.name);
  }
  const uint64_t directory_size = out.size() - directory_offset;
  // The test inside the loop sees the length only before each entry, so the last entry can still
  // push the directory's start past 32 bits.
  if (directory_offset > kMaxField32 || directory_size > kMaxField32) {
    return make_err(container_error("finish: archive too large without zip64"));
  }
  put_u32(out, kEndOfCentralDirectorySig);
  // Two disk numbers of zero, then the entry count twice, for this disk and for the whole archive,
  // which agree in a single-file archive.
  put_u16(out, 0);
  put_u16(out, 0);
  put_u16(out, static_cast<uint16_t>(written.size()));
  put_u16(out, static_cast<uint16_t>(written.size()));
  put_u32(out, static_cast<uint32_t>(directory_size));
  put_u32(out, static_cast<uint32_t>(directory_offset));
  put_u16(out, 0);  // archive comment length
  return out;
}

}  // namespace qmd::opc
