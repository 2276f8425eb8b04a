// Builds small zip archives in tests, including the damaged and hostile ones a reader must
// refuse. Test-only: it trusts its caller and checks nothing.
#pragma once

#include <libdeflate.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmd::testing {

using namespace qmd::xml;
using namespace qmd::opc;

inline std::string deflate_raw(std::string_view data) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::string out(libdeflate_deflate_compress_bound(c, data.size()), '\0');
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

inline uint32_t crc32_of(std::string_view data) {
  return libdeflate_crc32(0, data.data(), data.size());
}

inline uint32_t crc32_of_zeros(uint64_t n) {
  static const std::string zeros(1 << 16, '\0');
  uint32_t crc = 0;
  while (n > 0) {
    const size_t chunk = n < zeros.size() ? static_cast<size_t>(n) : zeros.size();
    crc = libdeflate_crc32(crc, zeros.data(), chunk);
    n -= chunk;
  }
  return crc;
}

// A deflate stream of `n` zero bytes written directly as one fixed-Huffman block of 258-byte
// back-references, so a test can make a large inflated size without holding it: 512 MiB costs
// about 3.4 MB of stream.
inline std::string zero_bomb_stream(uint64_t n) {
  std::string out;
  uint64_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t value, int width) {  // LSB first, as deflate packs fields
    bits |= static_cast<uint64_t>(value) << count;
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  auto put_code = [&](uint32_t code, int width) {  // Huffman codes go MSB first
    uint32_t reversed = 0;
    for (int i = 0; i < width; ++i) reversed |= ((code >> i) & 1u) << (width - 1 - i);
    put(reversed, width);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed Huffman codes
  if (n > 0) {
    put_code(0x30, 8);  // literal 0
    --n;
    for (; n >= 258; n -= 258) {
      put_code(0xC5, 8);  // length 258
      put_code(0, 5);     // distance 1
    }
    for (; n > 0; --n) put_code(0x30, 8);
  }
  put_code(0, 7);  // end of block
  if (count > 0) put(0, 8 - count);
  return out;
}

struct ZipEntrySpec {
  std::string name;
  std::string content;  // the entry's data as the archive holds it (already deflated if so)
  uint16_t method = 0;  // 0 stored, 8 deflate
  uint32_t crc = 0;
  uint64_t size = 0;    // declared decompressed size
  uint16_t flags = 0;   // general-purpose flags (bit 0: encrypted, bit 11: UTF-8 name)
  std::optional<std::string> local_name;  // a local header name other than `name`
};

inline ZipEntrySpec stored(std::string name, std::string content) {
  ZipEntrySpec e;
  e.crc = crc32_of(content);
  e.size = content.size();
  e.name = std::move(name);
  e.content = std::move(content);
  return e;
}

inline ZipEntrySpec deflated(std::string name, std::string_view content) {
  ZipEntrySpec e;
  e.name = std::move(name);
  e.content = deflate_raw(content);
  e.method = 8;
  e.crc = crc32_of(content);
  e.size = content.size();
  return e;
}

inline ZipEntrySpec zero_bomb(std::string name, uint64_t n) {
  ZipEntrySpec e;
  e.name = std::move(name);
  e.content = zero_bomb_stream(n);
  e.method = 8;
  e.crc = crc32_of_zeros(n);
  e.size = n;
  return e;
}

struct ZipBuilder {
  std::vector<ZipEntrySpec> entries;
  bool zip64 = false;  // zip64 extra fields on every entry and the zip64 end records
  std::string comment;

  ZipBuilder& add(ZipEntrySpec e) {
    entries.push_back(std::move(e));
    return *this;
  }
  ZipBuilder& add_stored(std::string name, std::string content) {
    return add(stored(std::move(name), std::move(content)));
  }
  ZipBuilder& add_deflated(std::string name, std::string_view content) {
    return add(deflated(std::move(name), content));
  }

  std::string build() const {
    std::string out, central;
    auto u16 = [](std::string& s, uint64_t v) {
      for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u32 = [](std::string& s, uint64_t v) {
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u64 = [](std::string& s, uint64_t v) {
      for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint64_t saturated = 0xFFFFFFFFu;
    for (const ZipEntrySpec& e : entries) {
      const uint64_t offset = out.size();
      const std::string& local_name = e.local_name ? *e.local_name : e.name;
      std::string local_extra;
      if (zip64) {
        u16(local_extra, 1);
        u16(local_extra, 16);
        u64(local_extra, e.size);
        u64(local_extra, e.content.size());
      }
      u32(out, 0x04034b50);
      u16(out, zip64 ? 45 : 20);
      u16(out, e.flags);
      u16(out, e.method);
      u16(out, 0);
      u16(out, 0x21);
      u32(out, e.crc);
      u32(out, zip64 ? saturated : e.content.size());
      u32(out, zip64 ? saturated : e.size);
      u16(out, local_name.size());
      u16(out, local_extra.size());
      out += local_name;
      out += local_extra;
      out += e.content;

      std::string extra;
      if (zip64) {
        u16(extra, 1);
        u16(extra, 24);
        u64(extra, e.size);
        u64(extra, e.content.size());
        u64(extra, offset);
      }
      u32(central, 0x02014b50);
      u16(central, zip64 ? 45 : 20);
      u16(central, zip64 ? 45 : 20);
      u16(central, e.flags);
      u16(central, e.method);
      u16(central, 0);
      u16(central, 0x21);
      u32(central, e.crc);
      u32(central, zip64 ? saturated : e.content.size());
      u32(central, zip64 ? saturated : e.size);
      u16(central, e.name.size());
      u16(central, extra.size());
      u16(central, 0);
      u16(central, 0);
      u16(central, 0);
      u32(central, 0);
      u32(central, zip64 ? saturated : offset);
      central += e.name;
      central += extra;
    }
    const uint64_t central_offset = out.size();
    out += central;
    if (zip64) {
      const uint64_t record_offset = out.size();
      u32(out, 0x06064b50);
      u64(out, 44);
      u16(out, 45);
      u16(out, 45);
      u32(out, 0);
      u32(out, 0);
      u64(out, entries.size());
      u64(out, entries.size());
      u64(out, central.size());
      u64(out, central_offset);
      u32(out, 0x07064b50);
      u32(out, 0);
      u64(out, record_offset);
      u32(out, 1);
    }
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, zip64 ? 0xFFFF : entries.size());
    u16(out, zip64 ? 0xFFFF : entries.size());
    u32(out, zip64 ? saturated : central.size());
    u32(out, zip64 ? saturated : central_offset);
    u16(out, comment.size());
    out += comment;
    return out;
  }
};

}  // namespace qmd::testing
