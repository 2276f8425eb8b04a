// A text that a primitive holds in eight bytes: its text, font and colour, which every text run
// of a page carries. A std::string costs 32 bytes before its characters; this holds a text of up
// to seven bytes (a colour such as "#1f3864", a relationship id) in its own eight, and a longer
// one in a block of its own size that it points to, with its count. It is set whole and read
// whole, as a std::string_view; copies are deep.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace qmd::display {

class HeldString {
 public:
  HeldString() noexcept = default;
  HeldString(std::string_view s) { assign(s); }  // NOLINT: converts as std::string does
  HeldString(const char* s) : HeldString(std::string_view(s)) {}  // NOLINT
  HeldString(const std::string& s) : HeldString(std::string_view(s)) {}  // NOLINT
  HeldString(const HeldString& other) { assign(other.view()); }
  HeldString(HeldString&& other) noexcept { std::swap(bytes_, other.bytes_); }
  HeldString& operator=(const HeldString& other) {
    if (this != &other) *this = HeldString(other);
    return *this;
  }
  HeldString& operator=(HeldString&& other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~HeldString() { release(); }

  std::string_view view() const noexcept {
    if (bytes_[0] & kInline) return {reinterpret_cast<const char*>(bytes_ + 1), static_cast<size_t>(bytes_[0] >> 1)};
    const char* block = pointer();
    if (!block) return {};
    uint32_t small = 0;
    std::memcpy(&small, block, sizeof small);
    if (small != kLong) return {block + sizeof small, small};
    uint64_t size = 0;
    std::memcpy(&size, block + sizeof small, sizeof size);
    return {block + sizeof small + sizeof size, static_cast<size_t>(size)};
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: reads as a string does
  size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return view().empty(); }
  void clear() noexcept { *this = HeldString(); }

  friend bool operator==(const HeldString& a, const HeldString& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const HeldString& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const HeldString& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const HeldString& a, const char* b) noexcept { return a.view() == b; }

 private:
  // The first byte's low bit marks a text held in place, its other bits the count; the bytes
  // after it are the text. Otherwise the eight bytes are a pointer (null for the empty text), whose
  // low bit, in the first byte, is clear: blocks are aligned.
  static_assert(std::endian::native == std::endian::little, "the in-place mark sits in the pointer's low byte");
  static constexpr unsigned char kInline = 1;
  static constexpr size_t kInPlace = 7;
  // A block's count in four bytes; a text of 2^32 - 1 bytes or more marks it so and keeps its
  // count in the eight bytes that follow.
  static constexpr uint32_t kLong = UINT32_MAX;

  const char* pointer() const noexcept {
    char* p = nullptr;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  void assign(std::string_view s) {
    if (s.size() <= kInPlace) {
      bytes_[0] = static_cast<unsigned char>((s.size() << 1) | kInline);
      if (!s.empty()) std::memcpy(bytes_ + 1, s.data(), s.size());
      return;
    }
    const bool is_long = s.size() >= kLong;
    const size_t head = sizeof(uint32_t) + (is_long ? sizeof(uint64_t) : 0);
    char* block = static_cast<char*>(::operator new(head + s.size()));
    const uint32_t small = is_long ? kLong : static_cast<uint32_t>(s.size());
    std::memcpy(block, &small, sizeof small);
    if (is_long) {
      const uint64_t size = s.size();
      std::memcpy(block + sizeof small, &size, sizeof size);
    }
    std::memcpy(block + head, s.data(), s.size());
    std::memcpy(bytes_, &block, sizeof block);
  }
  void release() noexcept {
    if (!(bytes_[0] & kInline)) ::operator delete(const_cast<char*>(pointer()));
  }

  alignas(8) unsigned char bytes_[8] = {};
};

static_assert(sizeof(HeldString) == 8);

}  // namespace qmd::display
