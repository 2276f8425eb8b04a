/*
 * Reads a zip archive held in memory into inflated and checked entries, and can inflate single
 * entries again later from the same bytes. The path runs from the record at the archive's end to
 * the central directory, then through an entry's local header to its stored bytes, which are
 * decompressed and compared with the directory's size and checksum. The first failure ends the
 * whole read, and all entries draw on one allowance of inflated bytes. Opening also notes where
 * the stored bytes lie; the resulting package keeps the archive, and its names and locations share
 * one index.
 */
#include "opc/zip_container.hpp"

#include <fmt/format.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <set>
#include <stdexcept>
#include <utility>

#include "base/checked.hpp"
#include "base/prefault.hpp"
#include "base/crc32.hpp"
#include "opc/part_names.hpp"
#include "opc/zip_format.hpp"

namespace qmd::opc {

using namespace qmd::xml;

namespace {

// The container's failures, all in one place; the reasons after "bad zip: ", "bad zip entry: "
// and "read failed for {}: " are this reader's own.
Err<PackageError> bad_zip(std::string_view reason) {
  return make_err(container_error(fmt::format("bad zip: {}", reason)));
}
Err<PackageError> entry_count_exceeds(uint64_t limit) { return make_err(zip_entry_count_exceeds(limit)); }
Err<PackageError> bad_zip_entry(std::string_view name, std::string_view reason) {
  return make_err(container_error(fmt::format("bad zip entry: {}: {}", name, reason)));
}
Err<PackageError> duplicate_normalized_path(std::string_view name) {
  return make_err(duplicate_normalized_zip_entry_path(name));
}
Err<PackageError> read_failed(std::string_view name, std::string_view reason) {
  return make_err(container_error(fmt::format("read failed for {}: {}", name, reason)));
}
Err<PackageError> inflated_size_exceeds(uint64_t limit) { return make_err(zip_inflated_size_exceeds(limit)); }

constexpr uint32_t kZip64EndOfCentralDirectorySig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;

// The record without its comment; its last two bytes are the comment's length.
constexpr size_t kEndOfCentralDirectorySize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kMaxCommentSize = 0xFFFF;

constexpr uint16_t kZip64ExtraId = 0x0001;

constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagStrongEncryption = 1u << 6;

constexpr uint16_t kMethodStored = 0;

// Bounds-checked little-endian cursor: every read either succeeds within the view or fails.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  bool u16(uint16_t& v) { return little_endian(v); }
  bool u32(uint32_t& v) { return little_endian(v); }
  bool u64(uint64_t& v) { return little_endian(v); }
  bool take(size_t n, std::string_view& out) {
    // Compared by subtraction because pos_ + n could wrap for a huge n. pos_ never passes the end,
    // so the subtraction itself cannot wrap.
    if (n > bytes_.size() - pos_) return false;
    out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool skip(size_t n) {
    std::string_view ignored;
    return take(n, ignored);
  }
  bool at_end() const { return pos_ == bytes_.size(); }

 private:
  // Puts the value together low byte first, whatever the machine's own byte order or alignment:
  // the bytes 34 12 give 0x1234. A failed read changes neither v nor the position, so a caller
  // that ignores the result keeps its initial value.
  template <class T>
  bool little_endian(T& v) {
    if (sizeof(T) > bytes_.size() - pos_) return false;
    T r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
      // The step through uint8_t matters where char is signed: a byte of 0x80 or more would
      // otherwise be sign-extended and set the higher bits of r.
      r = static_cast<T>(r | static_cast<T>(static_cast<T>(static_cast<uint8_t>(bytes_[pos_ + i]))
                                            << (8 * i)));
    }
    pos_ += sizeof(T);
    v = r;
    return true;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

// pos must not lie past the end of s, where substr throws. With fewer than four bytes left the
// result is 0, which matches no zip signature.
uint32_t read_u32_at(std::string_view s, size_t pos) {
  uint32_t v = 0;
  ByteCursor(s.substr(pos)).u32(v);
  return v;
}

// Offset and size are in bytes, as the archive claims them; they are held against its real length
// in read_central_directory, not before.
struct DirectoryLocation {
  uint64_t entry_count = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// One header of the central directory. raw_name is a view of the name's bytes inside the archive,
// kept for the comparison with the local header, so the archive must outlive it; name is the same
// in UTF-8. Sizes and offset are 64 bits wide because a zip64 field may replace the header's
// 32-bit values.
struct CentralEntry {
  std::string name;
  std::string_view raw_name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;
};

// The end-of-central-directory record sits in the last 22 + 65535 bytes (its comment is at most
// 65535 bytes); the search never looks further back, whatever the archive's size.
std::optional<size_t> find_end_of_central_directory(std::string_view archive) {
  if (archive.size() < kEndOfCentralDirectorySize) return std::nullopt;
  const size_t last = archive.size() - kEndOfCentralDirectorySize;
  const size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  // Goes backwards so that the record nearest the end wins. The condition compares before it
  // decrements, so the body sees each position from last down to first, 0 included, although pos
  // is unsigned. For an archive of 22 bytes just position 0 is tried.
  for (size_t pos = last + 1; pos-- > first;) {
    if (read_u32_at(archive, pos) != kEndOfCentralDirectorySig) continue;
    uint16_t comment_size = 0;
    ByteCursor(archive.substr(pos + 20)).u16(comment_size);
    // The signature's bytes may also turn up by chance, so a match counts only if its comment fits
    // into what follows. In an archive of 100 bytes, a match at 70 leaves 8 bytes after the
    // record: a comment length of 8 is accepted, 9 is passed over. Bytes after the comment are
    // allowed.
    if (comment_size <= archive.size() - pos - kEndOfCentralDirectorySize) return pos;
  }
  return std::nullopt;
}

Result<DirectoryLocation, PackageError> locate_central_directory(std::string_view archive) {
  const auto eocd = find_end_of_central_directory(archive);
  if (!eocd) return bad_zip("end of central directory not found");

  // Starts after the signature. The search returned a position with at least 22 bytes behind it,
  // and these reads take 16 after the first 4, so they cannot fail and their results are ignored.
  ByteCursor c(archive.substr(*eocd + 4));
  uint16_t disk = 0, directory_disk = 0, disk_entries = 0, total_entries = 0;
  uint32_t size = 0, offset = 0;
  c.u16(disk);
  c.u16(directory_disk);
  c.u16(disk_entries);
  c.u16(total_entries);
  c.u32(size);
  c.u32(offset);
  // The record gives the size before the offset, the struct takes them the other way round.
  DirectoryLocation loc{total_entries, offset, size};
  if (disk != directory_disk) return bad_zip("multi-disk archives are not supported");

  // A zip64 locator right before the record takes over all three fields.
  if (*eocd < kZip64LocatorSize ||
      read_u32_at(archive, *eocd - kZip64LocatorSize) != kZip64LocatorSig) {
    return loc;
  }
  // Signature aside, the locator has 16 bytes, which the reads of 4, 8 and 4 use up exactly, so
  // they cannot fail either.
  ByteCursor locator(archive.substr(*eocd - kZip64LocatorSize + 4, kZip64LocatorSize - 4));
  uint32_t record_disk = 0, disk_count = 0;
  uint64_t record_offset = 0;
  locator.u32(record_disk);
  locator.u64(record_offset);
  locator.u32(disk_count);
  if (disk_count > 1) return bad_zip("multi-disk archives are not supported");
  // The zip64 record has to start before its locator. This also keeps the length in the substr
  // below from wrapping.
  if (record_offset >= *eocd - kZip64LocatorSize) {
    return bad_zip("invalid zip64 end of central directory");
  }
  ByteCursor record(archive.substr(record_offset, *eocd - kZip64LocatorSize - record_offset));
  uint32_t sig = 0, disk32 = 0, directory_disk32 = 0;
  uint64_t record_size = 0, disk_entries64 = 0;
  uint16_t version_made = 0, version_needed = 0;
  // Each read moves the cursor, so the order of the operands is the order of the fields in the
  // record; the record size and the versions are read merely to get past them. A failure may leave
  // loc partly overwritten, but loc is not returned then.
  if (!record.u32(sig) || sig != kZip64EndOfCentralDirectorySig || !record.u64(record_size) ||
      !record.u16(version_made) || !record.u16(version_needed) || !record.u32(disk32) ||
      !record.u32(directory_disk32) || !record.u64(disk_entries64) ||
      !record.u64(loc.entry_count) || !record.u64(loc.size) || !record.u64(loc.offset)) {
    return bad_zip("invalid zip64 end of central directory");
  }
  if (disk32 != directory_disk32) return bad_zip("multi-disk archives are not supported");
  return loc;
}

// Fills the fields that a central header saturates (0xFFFFFFFF) from its zip64 extra field, in
// the fixed order of that field.
bool apply_zip64_extra(std::string_view extra, CentralEntry& e, bool size_saturated,
                       bool compressed_saturated, bool offset_saturated) {
  ByteCursor c(extra);
  while (!c.at_end()) {
    uint16_t id = 0, length = 0;
    std::string_view body;
    if (!c.u16(id) || !c.u16(length) || !c.take(length, body)) return false;
    // Other extra fields are stepped over by their length. The first zip64 field settles the
    // result, and nothing after it is read.
    if (id != kZip64ExtraId) continue;
    ByteCursor f(body);
    // The field holds just the values whose 32-bit form was saturated, packed without gaps, hence
    // the conditional reads. If the offset alone is saturated, the first 8 bytes are the offset
    // and not a size.
    if (size_saturated && !f.u64(e.uncompressed_size)) return false;
    if (compressed_saturated && !f.u64(e.compressed_size)) return false;
    if (offset_saturated && !f.u64(e.local_header_offset)) return false;
    return true;
  }
  // Having no zip64 field is fine unless a saturated value was waiting for its replacement.
  return !(size_saturated || compressed_saturated || offset_saturated);
}

// Checks for well-formed UTF-8, which rules out overlong forms, surrogates and code points above
// 0x10FFFF. The lead bytes C0 and C1 could only begin overlong pairs, so the two-byte range starts
// at C2; the longer forms are judged after decoding. E0 80 AF, for example, decodes to 0x2F, which
// is below 0x800, and is refused.
bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t extra;
    uint32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07u;
    } else {
      return false;
    }
    // Makes sure that the continuation bytes exist before the loop reads them; i is below s.size()
    // here, so the subtraction cannot wrap.
    if (extra > s.size() - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto cb = static_cast<uint8_t>(s[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cb & 0x3Fu);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Names without the UTF-8 flag are in the original IBM PC code page; its upper half differs
// from Latin-1 throughout, so each byte is mapped.
constexpr std::array<uint16_t, 128> kCp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::string cp437_to_utf8(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char ch : raw) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out.push_back(ch);
      continue;
    }
    const uint16_t cp = kCp437Upper[b - 0x80u];
    // The table's values fit in 16 bits, so two or three bytes are enough. Code point 0x00E9 is
    // written as C3 A9, and 0x2500 as E2 94 80.
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

Result<std::vector<CentralEntry>, PackageError> read_central_directory(
    std::string_view archive, const DirectoryLocation& loc) {
  // Two comparisons instead of a sum, which could overflow with 64-bit values from the file. With
  // 100 bytes, an offset of 80 and a size of 30, the second one refuses, as 30 is more than the
  // remaining 20.
  if (loc.offset > archive.size() || loc.size > archive.size() - loc.offset) {
    return bad_zip("central directory out of bounds");
  }
  ByteCursor c(archive.substr(loc.offset, loc.size));
  std::vector<CentralEntry> entries;
  // The count was checked against the entry limit, so it bounds this reservation.
  entries.reserve(loc.entry_count);
  // The count decides how many headers are read: if the directory ends sooner the read fails as
  // truncated, while bytes left over after the last header are ignored.
  for (uint64_t i = 0; i < loc.entry_count; ++i) {
    uint32_t sig = 0, crc = 0, compressed32 = 0, size32 = 0, offset32 = 0, external = 0;
    uint16_t made_by = 0, needed = 0, flags = 0, method = 0, time = 0, date = 0;
    uint16_t name_len = 0, extra_len = 0, comment_len = 0, disk_start = 0, internal = 0;
    if (!c.u32(sig)) return bad_zip("truncated central directory");
    if (sig != kCentralHeaderSig) return bad_zip("invalid central directory header");
    std::string_view raw_name, extra;
    // The three lengths are filled before the take and skip calls that use them, since ||
    // evaluates from left to right. Moving an operand would shift all the fields after it.
    if (!c.u16(made_by) || !c.u16(needed) || !c.u16(flags) || !c.u16(method) || !c.u16(time) ||
        !c.u16(date) || !c.u32(crc) || !c.u32(compressed32) || !c.u32(size32) ||
        !c.u16(name_len) || !c.u16(extra_len) || !c.u16(comment_len) || !c.u16(disk_start) ||
        !c.u16(internal) || !c.u32(external) || !c.u32(offset32) || !c.take(name_len, raw_name) ||
        !c.take(extra_len, extra) || !c.skip(comment_len)) {
      return bad_zip("truncated central directory");
    }
    CentralEntry e;
    e.raw_name = raw_name;
    e.flags = flags;
    e.method = method;
    e.crc32 = crc;
    e.compressed_size = compressed32;
    e.uncompressed_size = size32;
    e.local_header_offset = offset32;
    // Runs after the 32-bit values are stored, because it overwrites those that were saturated.
    if (!apply_zip64_extra(extra, e, size32 == 0xFFFFFFFFu, compressed32 == 0xFFFFFFFFu,
                           offset32 == 0xFFFFFFFFu)) {
      return bad_zip("invalid zip64 extra field");
    }
    if (flags & kFlagUtf8Name) {
      if (!is_valid_utf8(raw_name)) return bad_zip("entry name is not valid UTF-8");
      e.name = std::string(raw_name);
    } else {
      e.name = cp437_to_utf8(raw_name);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

// The entry's stored bytes, found through its local header. The local name must repeat the
// central one, so that no reader of the same file can be shown a different name.
Result<std::string_view, PackageError> open_entry(std::string_view archive,
                                                  const CentralEntry& e) {
  auto bad_entry = [&](std::string_view reason) { return bad_zip_entry(e.name, reason); };
  if (e.flags & (kFlagEncrypted | kFlagStrongEncryption)) {
    return bad_entry("encrypted entries are not supported");
  }
  if (e.method != kMethodStored && e.method != kMethodDeflate) {
    return bad_entry(fmt::format("unsupported compression method {}", e.method));
  }
  // substr throws for an offset past the end, so that is ruled out first. An offset exactly at the
  // end passes here and fails at the signature read with the same reason.
  if (e.local_header_offset > archive.size()) return bad_entry("invalid local header");
  ByteCursor c(archive.substr(e.local_header_offset));
  uint32_t sig = 0;
  uint16_t name_len = 0, extra_len = 0;
  std::string_view local_name, data;
  // The 22 skipped bytes are the local copies of version, flags, method, time, checksum and sizes.
  // They are not compared: the central directory's values are the ones used.
  if (!c.u32(sig) || sig != kLocalHeaderSig || !c.skip(22) || !c.u16(name_len) ||
      !c.u16(extra_len) || !c.take(name_len, local_name) || !c.skip(extra_len)) {
    return bad_entry("invalid local header");
  }
  if (local_name != e.raw_name) return bad_entry("local header name differs");
  // The 64-bit size is compared before take, whose parameter is a size_t: where that is narrower,
  // a huge size could be cut down to one that fits.
  if (e.compressed_size > archive.size() || !c.take(e.compressed_size, data)) {
    return bad_entry("entry data out of bounds");
  }
  return data;
}

// Keeps the two kinds of failure apart because the callers word them differently: exceeding the
// allowance is the archive's size limit in read_entries, but a size mismatch in
// StoredPackage::inflate.
struct ContentFailure {
  bool over_allowance = false;  // otherwise a read failure described by `reason`
  std::string reason;
};

// Deflate never expands more than 1032:1 (a 258-byte match in two bits), so a stream of n bytes
// cannot need more room than this; it bounds the first buffer when the declared size lies.
uint64_t deflate_output_bound(uint64_t compressed) {
  // 10 compressed bytes give 10 * 1032 + 4096 = 14416. If the product or the sum overflows, the
  // result is UINT64_MAX, which sets no bound.
  const auto bound = checked_mul(compressed, 1032);
  return bound ? checked_add(*bound, 4096).value_or(UINT64_MAX) : UINT64_MAX;
}

// A zeroed buffer of `n` bytes (n within the inflated allowance). Running out of memory is
// std::bad_alloc, never a fault of the archive: the package may be sound. Its pages are mapped
// in one call before they are filled: a main part of tens of megabytes otherwise spends longer
// in page faults than in being inflated.
std::string allocate(uint64_t n) {
  std::string out;
  out.reserve(n);
  // Comes between reserve and resize: the memory must already exist, and resize then fills that
  // same memory without allocating anew.
  prefault_for_writing(out.data(), n);
  out.resize(n);
  return out;
}


// Decompresses into a buffer that never grows past `allowance + 1` bytes: producing that last
// byte is how an entry over the allowance is told apart from one exactly at it.
Result<std::string, ContentFailure> read_content(libdeflate_decompressor* inflater,
                                                 std::string_view stored, uint16_t method,
                                                 uint64_t declared_size, uint64_t allowance) {
  const ContentFailure over_allowance{true, {}};
  if (method == kMethodStored) {
    // Stored bytes are their own content, so their length is known and tested before anything is
    // allocated. The declared size plays no part here; the callers compare it afterwards.
    if (stored.size() > allowance) return make_err(over_allowance);
    std::string out = allocate(stored.size());
    std::copy(stored.begin(), stored.end(), out.begin());
    return out;
  }
  // An allowance of UINT64_MAX leaves no number for the extra byte, and cap is then the allowance
  // itself.
  const uint64_t cap = checked_add(allowance, 1).value_or(allowance);
  // With 5000 bytes declared, 100 compressed bytes and an allowance of 1000000, this is the least
  // of 5000, 1000001 and 107296, so 5000; if the declaration is right, the first round succeeds.
  uint64_t room = std::min({declared_size, cap, deflate_output_bound(stored.size())});
  // Each round decompresses from the beginning into a new buffer. With a declared size of 0 the
  // room goes 0, 65536, 131072 and so on, until the content fits or cap is reached.
  for (;;) {
    std::string out = allocate(room);
    size_t produced = 0;
    // Handing over produced lets the output be shorter than the buffer; with a null pointer there,
    // libdeflate would report such a stream as an error.
    const auto r = libdeflate_deflate_decompress_ex(inflater, stored.data(), stored.size(),
                                                    out.data(), out.size(), nullptr, &produced);
    if (r == LIBDEFLATE_SUCCESS) {
      if (produced > allowance) return make_err(over_allowance);
      out.resize(produced);
      return out;
    }
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE) {
      return make_err(ContentFailure{false, "invalid deflate data"});
    }
    // room never exceeds cap, so it equals cap here: the content did not fit even with the extra
    // byte.
    if (room >= cap) return make_err(over_allowance);
    // The declared size was too small; grow geometrically so a lying header costs at most
    // twice the work of an honest one.
    room = std::min(cap, std::max<uint64_t>(room * 2, 64 * 1024));
  }
}

struct InflaterDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// libdeflate's inflater; std::bad_alloc when there is no room for it.
std::unique_ptr<libdeflate_decompressor, InflaterDeleter> new_inflater() {
  std::unique_ptr<libdeflate_decompressor, InflaterDeleter> inflater(libdeflate_alloc_decompressor());
  if (!inflater) throw std::bad_alloc();
  return inflater;
}

// Every file entry of the archive inflated and checked, in central-directory order; with
// `locations`, where each one's stored bytes lie as well.
Result<std::vector<PackageEntry>, PackageError> read_entries(
    std::string_view archive, const ZipLimits& limits, std::vector<StoredLocation>* locations) {
  QMD_TRY_ASSIGN(const DirectoryLocation loc, locate_central_directory(archive));
  if (loc.entry_count > limits.max_entries) {
    return entry_count_exceeds(limits.max_entries);
  }
  QMD_TRY_ASSIGN(const std::vector<CentralEntry> central, read_central_directory(archive, loc));

  const auto inflater = new_inflater();

  std::vector<PackageEntry> entries;
  entries.reserve(central.size());
  if (locations) locations->reserve(central.size());
  // Ordered, so that crafted names cannot buy hash collisions.
  std::set<std::string> normalised_names;
  uint64_t inflated_total = 0;
  for (const CentralEntry& e : central) {
    // Comes before the test for folders, so a folder entry with a broken local header fails the
    // archive as well.
    QMD_TRY_ASSIGN(const std::string_view stored, open_entry(archive, e));
    // Names that end in a separator are folders: they yield neither an entry nor a location and
    // are not tested as paths.
    if (!e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\')) continue;
    // The normalised form serves just to refuse names and to find duplicates; the entry keeps its
    // name as read. "a//b" and "a/b" count as the same path, "A/b" and "a/b" do not.
    auto normalised = normalise_entry_path(e.name);
    if (!normalised) return make_err(unsafe_zip_entry_path(e.name));
    if (!normalised_names.insert(std::move(*normalised)).second) {
      return duplicate_normalized_path(e.name);
    }

    // The allowance is what earlier entries left over: with a limit of 100 and 60 used, this entry
    // may give 40. The total cannot pass the limit, so the subtraction does not wrap.
    auto content = read_content(inflater.get(), stored, e.method, e.uncompressed_size,
                                limits.max_inflated_total - inflated_total);
    if (!content.ok()) {
      if (content.error().over_allowance) return inflated_size_exceeds(limits.max_inflated_total);
      return read_failed(e.name, content.error().reason);
    }
    std::string bytes = std::move(content).value();
    // read_content accepts any length within the allowance, so the declared size is enforced here,
    // before the checksum is computed.
    if (bytes.size() != e.uncompressed_size) return read_failed(e.name, "size mismatch");
    if (crc32_of(bytes) != e.crc32) {
      return read_failed(e.name, "invalid checksum");
    }
    inflated_total += bytes.size();
    // Location and entry are added in the same round, so one index means the same file in both
    // lists, which StoredPackage::inflate relies on. This has to come before bytes is moved into
    // the entry, as its size is read here.
    if (locations) {
      locations->push_back(StoredLocation{e.method, static_cast<uint64_t>(stored.data() - archive.data()),
                                          stored.size(), bytes.size(), e.crc32});
    }
    entries.push_back(
        PackageEntry{e.name, std::make_shared<const std::string>(std::move(bytes))});
  }
  return entries;
}

}  // namespace

PackageError unsafe_zip_entry_path(std::string_view name) {
  return container_error(fmt::format("unsafe zip entry path: {}", name));
}
PackageError duplicate_normalized_zip_entry_path(std::string_view name) {
  return container_error(fmt::format("duplicate normalized zip entry path: {}", name));
}
PackageError zip_entry_count_exceeds(uint64_t limit) {
  return container_error(fmt::format("zip entry count exceeds {}", limit));
}
PackageError zip_inflated_size_exceeds(uint64_t limit) {
  return container_error(fmt::format("inflated size exceeds {} bytes", limit));
}

Result<std::vector<PackageEntry>, PackageError> read_zip_container(std::string_view archive,
                                                                   const ZipLimits& limits) {
  return read_entries(archive, limits, nullptr);
}

// Assembles the package that stays behind after opening. Its entries carry names and a null
// content, so it does not keep the inflated bytes alive; locations must be in the order of
// inflated.
struct StoredPackageBuilder {
  static StoredPackage build(std::shared_ptr<const std::string> archive,
                             const std::vector<PackageEntry>& inflated,
                             std::vector<StoredLocation> locations) {
    StoredPackage out;
    out.archive_ = std::move(archive);
    out.entries_.reserve(inflated.size());
    for (const PackageEntry& e : inflated) out.entries_.push_back(PackageEntry{e.name, nullptr});
    out.locations_ = std::move(locations);
    return out;
  }
};

Result<OpenedContainer, PackageError> open_zip_container(std::shared_ptr<const std::string> archive,
                                                         const ZipLimits& limits) {
  // A null archive is read as an empty one, which ends in the error for a missing end of central
  // directory instead of a null dereference.
  if (!archive) archive = std::make_shared<const std::string>();
  std::vector<StoredLocation> locations;
  QMD_TRY_ASSIGN(std::vector<PackageEntry> entries, read_entries(*archive, limits, &locations));
  // The names are copied out of entries, so this must happen before the return moves them away.
  // The locations are offsets, not pointers, and stay valid while the archive changes hands.
  StoredPackage stored = StoredPackageBuilder::build(std::move(archive), entries, std::move(locations));
  return OpenedContainer{std::move(entries), std::move(stored)};
}

// Decompresses the entry again on every call and keeps no copy. The index counts files in
// central-directory order, folders left out, and the size and checksum are tested as they were at
// opening.
Result<SharedBytes, PackageError> StoredPackage::inflate(size_t index) const {
  if (index >= entries_.size()) return read_failed(fmt::format("entry {}", index), "no such entry");
  const std::string& name = entries_[index].name;
  const StoredLocation& at = locations_[index];
  const std::string_view archive = source();
  if (at.data_offset > archive.size() || at.stored_size > archive.size() - at.data_offset) {
    return read_failed(name, "entry data out of bounds");
  }
  const auto inflater = new_inflater();
  // The size the open found is the whole allowance: the same bytes cannot inflate to more.
  auto content = read_content(inflater.get(), archive.substr(at.data_offset, at.stored_size),
                              at.method, at.size, at.size);
  if (!content.ok()) {
    // Too much output here means that the bytes no longer give the recorded size, so it is
    // reported as a mismatch and not as the archive's limit.
    return read_failed(name, content.error().over_allowance ? "size mismatch" : content.error().reason);
  }
  std::string bytes = std::move(content).value();
  if (bytes.size() != at.size) return read_failed(name, "size mismatch");
  if (crc32_of(bytes) != at.crc32) {
    return read_failed(name, "invalid checksum");
  }
  return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace qmd::opc
