// Sinks for the compact JSON writers and the pieces every writer is made of.
//
// Each writer is a template over its sink, so one walk serves three purposes:
// writing text (TextSink), counting the exact size without writing
// (SizeCounter) and counting against a byte limit that fails at the first
// byte past it (ByteBudget). A measured size therefore equals the written
// size by construction.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/number_format.hpp"

namespace qmd::json {

// Every sink also carries how the compact text spells a positive exponent, so
// the layout-side writers can ask for "1e+16" without another code path.

// Appends to a caller's buffer. Never refuses a write.
struct TextSink {
  std::string& out;
  ExponentSign exponent = ExponentSign::negative_only;
  bool put(std::string_view s) {
    out.append(s);
    return true;
  }
  bool put(char c) {
    out.push_back(c);
    return true;
  }
};

// Adds up the bytes that would be written. Never refuses a write.
struct SizeCounter {
  uint64_t count = 0;
  ExponentSign exponent = ExponentSign::negative_only;
  bool put(std::string_view s) {
    count += s.size();
    return true;
  }
  bool put(char) {
    ++count;
    return true;
  }
};

// Counts against a limit: a write grows the count first and fails when the
// count is then above the limit (a count equal to the limit is within it).
// An empty write never fails. The count keeps the failed addition.
struct ByteBudget {
  uint64_t count = 0;
  uint64_t limit = 0;
  ExponentSign exponent = ExponentSign::negative_only;
  bool put(std::string_view s) { return add(s.size()); }
  bool put(char) { return add(1); }
  bool add(uint64_t n) {
    if (n == 0) return true;
    count = (count > UINT64_MAX - n) ? UINT64_MAX : count + n;
    return count <= limit;
  }
};

// The budget error's text; callers replace it with their own refusal.
inline constexpr std::string_view kBudgetErrorText = "limit";

namespace detail {
inline constexpr char kHex[] = "0123456789abcdef";
inline bool needs_escape(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// The first byte at or past `i` that needs an escape, or the size. Eight bytes are looked at a
// time: the lowest byte a word flags always needs one.
inline size_t next_escape(std::string_view s, size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    for (; s.size() - i >= 8; i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      const uint64_t quote = w ^ (kOnes * '"');
      const uint64_t slash = w ^ (kOnes * '\\');
      const uint64_t hits =
          (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((w - kOnes * 0x20) & ~w)) & kHighs;
      if (hits) return i + static_cast<size_t>(std::countr_zero(hits) / 8);
    }
  }
  while (i < s.size() && !needs_escape(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}
}  // namespace detail

// The inside of a JSON string, without its quotes: quote and backslash escaped, \b \t \n \f \r,
// any other byte below 0x20 as \u00 and two lowercase hex digits, every other byte as it is (the
// solidus, DEL and non-ASCII bytes included). Runs of bytes that need no escape are one write each.
// Writers that put a string together from pieces write each piece with it.
template <class Sink>
bool write_string_body(Sink& sink, std::string_view s) {
  size_t run = 0;
  for (size_t i = detail::next_escape(s, 0); i < s.size(); i = detail::next_escape(s, i + 1)) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (i > run && !sink.put(s.substr(run, i - run))) return false;
    char esc[6] = {'\\', 0, 0, 0, 0, 0};
    size_t n = 2;
    switch (c) {
      case '"': esc[1] = '"'; break;
      case '\\': esc[1] = '\\'; break;
      case '\b': esc[1] = 'b'; break;
      case '\t': esc[1] = 't'; break;
      case '\n': esc[1] = 'n'; break;
      case '\f': esc[1] = 'f'; break;
      case '\r': esc[1] = 'r'; break;
      default:
        esc[1] = 'u';
        esc[2] = '0';
        esc[3] = '0';
        esc[4] = detail::kHex[c >> 4];
        esc[5] = detail::kHex[c & 15];
        n = 6;
    }
    if (!sink.put(std::string_view(esc, n))) return false;
    run = i + 1;
  }
  return run >= s.size() || sink.put(s.substr(run));
}

// A JSON string: its body as write_string_body writes it, between quotes.
template <class Sink>
bool write_string(Sink& sink, std::string_view s) {
  return sink.put('"') && write_string_body(sink, s) && sink.put('"');
}

// Exact size of write_string's output.
uint64_t string_json_size(std::string_view s);

// A double in compact text; null when not finite.
template <class Sink>
bool write_double(Sink& sink, double x, ExponentSign sign = ExponentSign::negative_only) {
  if (!std::isfinite(x)) return sink.put(std::string_view("null"));
  char buf[kMaxDoubleText];
  return sink.put(std::string_view(buf, format_compact_double(x, buf, sign)));
}

template <class Sink>
bool write_u64(Sink& sink, uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return sink.put(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

template <class Sink>
bool write_i64(Sink& sink, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return sink.put(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

template <class Sink>
bool write_bool(Sink& sink, bool b) {
  return sink.put(b ? std::string_view("true") : std::string_view("false"));
}

template <class Sink>
bool write_null(Sink& sink) {
  return sink.put(std::string_view("null"));
}

// The state of one object being written: whether a member has been written yet.
template <class Sink>
struct OpenObject {
  Sink& sink;
  bool has_member = false;

  // The comma (unless first), the key as a string and the colon.
  bool key(std::string_view k) {
    if (has_member && !sink.put(',')) return false;
    has_member = true;
    if (!write_string(sink, k)) return false;
    return sink.put(':');
  }
};

}  // namespace qmd::json
