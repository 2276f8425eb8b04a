// The JSON text reader. Its refusals and the positions they carry follow one
// convention: a failure at a byte that was looked at but not taken reports the
// column of that byte counted from 1; a failure after taking bytes reports the
// number of bytes taken on the line; at the end of the text, the line's length.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/ascii.hpp"
#include "base/thread_scratch.hpp"
#include "base/utf8.hpp"
#include "json/content.hpp"
#include "json/text_cursor.hpp"

namespace qmd::json {

namespace {

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (end - p < n + 1) return false;
    for (int k = 1; k <= n; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[k] & 0x3F);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    p += n + 1;
  }
  return true;
}

// The parser's stacks of the elements and members read so far of the arrays and objects still
// open. Each parse returns them empty.
struct ParseStacks {
  std::vector<Content> elements;
  std::vector<ContentMember> members;
};

class TextParser {
 public:
  TextParser(std::string_view s, int max_depth, ParseStacks& stacks)
      : s_(s), max_depth_(max_depth), stacks_(&stacks) {}

  size_t index() const { return i_; }
  int depth() const { return depth_; }

  // Resumes inside a text from outside at `index`, within `depth` open arrays and objects: the
  // one-pass readers take only such texts, so the outside bound holds. Without stacks it takes
  // the steps between values only (a cursor's), never a whole value: those steps are taken for
  // every member read, and need no room.
  TextParser(std::string_view s, size_t index, int depth, ParseStacks* stacks = nullptr)
      : s_(s), max_depth_(kMaxNestingDepth), stacks_(stacks) {
    i_ = index;
    depth_ = depth;
  }

  // Failure after the bytes up to the current index were taken.
  Err<ReadError> error(std::string_view msg) const { return error_at(msg, i_); }
  // Failure at the byte that was looked at but not taken.
  Err<ReadError> peek_error(std::string_view msg) const { return error_at(msg, std::min(s_.size(), i_ + 1)); }
  Err<ReadError> error_at(std::string_view msg, size_t offset) const {
    return Err<ReadError>{ReadError{std::string(msg), position_of_offset(s_, offset)}};
  }

  // Skips whitespace; returns the next byte or -1 at the end.
  int skip_ws() {
    while (i_ < s_.size() && is_ws(s_[i_])) ++i_;
    return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1;
  }

  // On failure the node keeps what was read of it and is marked incomplete,
  // and so is every node that holds it.
  Result<Ok, ReadError> parse_value(Content& out) {
    auto r = parse_value_inner(out);
    if (!r) {
      out.incomplete = true;
      out.end = i_;
    }
    return r;
  }

  // The string whose opening quote is at the index.
  Result<Ok, ReadError> string_value(std::string& out) {
    ++i_;
    return parse_string(out);
  }
  Result<Ok, ReadError> string_view_value(std::string& room, std::string_view& out) {
    ++i_;
    return parse_string_view(room, out);
  }

  // The string whose opening quote is at the index, when it is plain ASCII up to its closing
  // quote: taken as a slice of the text (true); any other string is left untaken.
  bool plain_ascii_string(std::string_view& out) {
    unsigned char seen = 0;
    const size_t run = plain_run_end(i_ + 1, seen);
    if (run >= s_.size() || s_[run] != '"' || (seen & 0x80)) return false;
    out = s_.substr(i_ + 1, run - i_ - 1);
    i_ = run + 1;
    return true;
  }

  // Takes the `[` or `{` at the index, one level deeper.
  Result<Ok, ReadError> open_container() {
    QMD_TRY(enter());
    ++i_;
    return Ok{};
  }

  // Before an array's next element: false once the closing bracket is taken.
  Result<bool, ReadError> next_element(bool first) {
    int c = skip_ws();
    if (c < 0) return peek_error(messages::eof_list);
    if (c == ']') {
      ++i_;
      return false;
    }
    if (!first) {
      if (c != ',') return peek_error(messages::expected_list_comma_or_end);
      ++i_;
      c = skip_ws();
      if (c < 0) return peek_error(messages::eof_value);
      if (c == ']') return peek_error(messages::trailing_comma);
    }
    return true;
  }

  // Before an object's next member: reads its key, or returns false once the closing brace is
  // taken. The key is a slice of the text, or of `room` when it holds an escape.
  Result<bool, ReadError> next_key(bool first, std::string& room, std::string_view& key) {
    QMD_TRY_ASSIGN(const bool more, before_key(first));
    if (!more) return false;
    QMD_TRY(parse_string_view(room, key));
    return true;
  }

  Result<bool, ReadError> next_key(bool first, std::string& key) {
    QMD_TRY_ASSIGN(const bool more, before_key(first));
    if (!more) return false;
    QMD_TRY(parse_string(key));
    return true;
  }

  // The number whose sign or first digit is at the index.
  Result<Ok, ReadError> number_value(TextNumber& out) {
    if (s_[i_] != '-') return parse_number(true, out);
    ++i_;
    return parse_number(false, out);
  }

  // Up to a key's opening quote, taken: false once the closing brace is taken instead.
  Result<bool, ReadError> before_key(bool first) {
    int c = skip_ws();
    if (c < 0) return peek_error(messages::eof_object);
    if (c == '}') {
      ++i_;
      return false;
    }
    if (!first) {
      if (c != ',') return peek_error(messages::expected_object_comma_or_end);
      ++i_;
      c = skip_ws();
      if (c < 0) return peek_error(messages::eof_value);
      if (c == '}') return peek_error(messages::trailing_comma);
    }
    if (c != '"') return peek_error(messages::key_must_be_string);
    ++i_;
    return true;
  }

  // The colon between a member's key and its value.
  Result<Ok, ReadError> take_colon() {
    const int c = skip_ws();
    if (c < 0 || c != ':') return peek_error(c < 0 ? messages::eof_object : messages::expected_colon);
    ++i_;
    return Ok{};
  }

 private:
  Result<Ok, ReadError> parse_value_inner(Content& out) {
    int c = skip_ws();
    if (c < 0) return peek_error(messages::eof_value);
    out.begin = i_;
    switch (c) {
      case 'n':
        ++i_;
        QMD_TRY(parse_ident("ull"));
        out.kind = Content::Kind::null;
        break;
      case 't':
        ++i_;
        QMD_TRY(parse_ident("rue"));
        out.kind = Content::Kind::boolean;
        out.boolean = true;
        break;
      case 'f':
        ++i_;
        QMD_TRY(parse_ident("alse"));
        out.kind = Content::Kind::boolean;
        out.boolean = false;
        break;
      case '-':
        ++i_;
        QMD_TRY(parse_number(false, out));
        break;
      case '"':
        ++i_;
        out.kind = Content::Kind::string;
        QMD_TRY(parse_string(out.text));
        break;
      case '[':
        QMD_TRY(enter());
        ++i_;
        QMD_TRY(parse_array(out));
        --depth_;
        break;
      case '{':
        QMD_TRY(enter());
        ++i_;
        QMD_TRY(parse_object(out));
        --depth_;
        break;
      default:
        if (c >= '0' && c <= '9') {
          QMD_TRY(parse_number(true, out));
          break;
        }
        return peek_error(messages::expected_value);
    }
    out.end = i_;
    return Ok{};
  }

  Result<Ok, ReadError> enter() {
    if (depth_ + 1 > max_depth_) return peek_error(messages::recursion_limit);
    ++depth_;
    return Ok{};
  }

  Result<Ok, ReadError> parse_ident(std::string_view rest) {
    for (char want : rest) {
      if (i_ >= s_.size()) return error(messages::eof_value);
      if (s_[i_++] != want) return error(messages::expected_ident);
    }
    return Ok{};
  }

  bool digit_at(size_t k) const { return k < s_.size() && s_[k] >= '0' && s_[k] <= '9'; }

  // The significant digits of a number as its scan takes them: up to 19 of them exactly, with the
  // decimal exponent of the last one.
  struct Significand {
    uint64_t digits = 0;
    int count = 0;
    int64_t exponent = 0;
    bool exact = true;
    void take(char c, bool fraction) {
      if (fraction) --exponent;
      if (digits == 0 && c == '0') return;  // leading zeros are not significant
      if (++count > 19) {
        exact = false;
        return;
      }
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
    }
  };

  // Takes the digits from the index on into `sig`.
  void take_digits(Significand& sig, bool fraction) {
    while (digit_at(i_)) sig.take(s_[i_++], fraction);
  }

  template <class Number>
  Result<Ok, ReadError> parse_number(bool positive, Number& out) {
    const size_t start = positive ? i_ : i_ - 1;
    if (i_ >= s_.size()) return error(messages::eof_value);
    Significand sig;
    const char first = s_[i_];
    if (first == '0') {
      ++i_;
      if (digit_at(i_)) return peek_error(messages::invalid_number);
    } else if (first >= '1' && first <= '9') {
      take_digits(sig, false);
    } else {
      ++i_;
      return error(messages::invalid_number);
    }
    bool is_float = false;
    if (i_ < s_.size() && s_[i_] == '.') {
      is_float = true;
      ++i_;
      if (i_ >= s_.size()) return peek_error(messages::eof_value);
      if (!digit_at(i_)) return peek_error(messages::invalid_number);
      take_digits(sig, true);
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      is_float = true;
      ++i_;
      bool minus = false;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) minus = s_[i_++] == '-';
      if (i_ >= s_.size()) return error(messages::eof_value);
      if (!digit_at(i_)) {
        ++i_;
        return error(messages::invalid_number);
      }
      int64_t written = 0;
      for (; digit_at(i_); ++i_) written = std::min<int64_t>(written * 10 + (s_[i_] - '0'), int64_t{1} << 40);
      sig.exponent += minus ? -written : written;
    }
    if (!is_float) {
      uint64_t mag = sig.digits;
      // Nineteen digits never overflow; a longer run is checked.
      std::from_chars_result r{nullptr, std::errc()};
      if (!sig.exact) r = std::from_chars(s_.data() + (positive ? start : start + 1), s_.data() + i_, mag);
      if (r.ec == std::errc()) {
        if (positive) {
          out.kind = Content::Kind::unsigned_integer;
          out.u64 = mag;
          return Ok{};
        }
        if (mag == 0) {  // "-0" has no integer form
          out.kind = Content::Kind::floating;
          out.f64 = -0.0;
          return Ok{};
        }
        if (mag <= uint64_t{1} << 63) {
          out.kind = Content::Kind::signed_integer;
          out.i64 = mag == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(mag);
          return Ok{};
        }
      }
      // Too large for a 64-bit integer: read as a double below.
    }
    // Significant digits that fit 2^53 and a decimal exponent of at most 22 either way are both
    // exact doubles: one multiplication or division rounds the value correctly, as from_chars does.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (sig.exact && sig.digits <= (uint64_t{1} << 53) && sig.exponent >= -22 && sig.exponent <= 22) {
      const double d = sig.exponent < 0 ? static_cast<double>(sig.digits) / kPowers[-sig.exponent]
                                         : static_cast<double>(sig.digits) * kPowers[sig.exponent];
      out.kind = Content::Kind::floating;
      out.f64 = positive ? d : -d;
      return Ok{};
    }
    return finish_double(start, out);
  }

  template <class Number>
  Result<Ok, ReadError> finish_double(size_t start, Number& out) {
    double d = 0;
    const char* b = s_.data() + start;
    const char* e = s_.data() + i_;
    auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
      if (magnitude_exponent(b, e) > 0) return error(messages::number_out_of_range);
      d = (*b == '-') ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != e) {
      return error(messages::invalid_number);
    }
    if (!std::isfinite(d)) return error(messages::number_out_of_range);
    out.kind = Content::Kind::floating;
    out.f64 = d;
    return Ok{};
  }

  // Decimal exponent of the first significant digit of a well-formed number
  // (saturated); only its sign matters, to tell overflow from underflow.
  static int64_t magnitude_exponent(const char* b, const char* e) {
    if (b < e && *b == '-') ++b;
    int64_t lead = 0;  // position of the first non-zero digit relative to the point
    bool seen_nonzero = false;
    bool after_point = false;
    int64_t int_digits = 0;
    int64_t frac_zeros = 0;
    for (; b < e && *b != 'e' && *b != 'E'; ++b) {
      if (*b == '.') {
        after_point = true;
        continue;
      }
      if (!seen_nonzero) {
        if (*b != '0') {
          seen_nonzero = true;
        } else if (after_point) {
          ++frac_zeros;
          continue;
        } else {
          continue;
        }
      }
      if (!after_point) ++int_digits;
    }
    lead = int_digits > 0 ? int_digits - 1 : -(frac_zeros + 1);
    int64_t exp = 0;
    if (b < e) {
      ++b;
      bool neg = false;
      if (b < e && (*b == '+' || *b == '-')) neg = (*b++ == '-');
      for (; b < e; ++b) exp = std::min<int64_t>(exp * 10 + (*b - '0'), int64_t{1} << 40);
      if (neg) exp = -exp;
    }
    return lead + exp;
  }

  Result<Ok, ReadError> decode_hex(uint32_t& v) {
    if (s_.size() - i_ < 4) {
      i_ = s_.size();
      return error(messages::eof_string);
    }
    v = 0;
    bool bad = false;
    for (int k = 0; k < 4; ++k) {
      int h = hex_digit_value(s_[i_ + k]);
      if (h < 0) bad = true;
      v = (v << 4) | static_cast<uint32_t>(h < 0 ? 0 : h);
    }
    i_ += 4;
    if (bad) return error(messages::invalid_escape);
    return Ok{};
  }

  Result<Ok, ReadError> parse_unicode_escape(std::string& out) {
    uint32_t n = 0;
    QMD_TRY(decode_hex(n));
    if (n >= 0xDC00 && n <= 0xDFFF) return error(messages::lone_surrogate);
    if (n < 0xD800 || n > 0xDBFF) {
      append_utf8(out, n);
      return Ok{};
    }
    if (i_ >= s_.size()) return error(messages::eof_string);
    if (s_[i_] != '\\') {
      ++i_;
      return error(messages::unexpected_end_of_hex);
    }
    ++i_;
    if (i_ >= s_.size()) return error(messages::eof_string);
    if (s_[i_] != 'u') {
      ++i_;
      return error(messages::unexpected_end_of_hex);
    }
    ++i_;
    uint32_t n2 = 0;
    QMD_TRY(decode_hex(n2));
    if (n2 < 0xDC00 || n2 > 0xDFFF) return error(messages::lone_surrogate);
    append_utf8(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
    return Ok{};
  }

  // The first byte at or past `k` that ends a string's plain run (a quote, a backslash, a control
  // character), or the end of the text; `seen` takes the run's bytes' high bits. Eight bytes are
  // looked at a time: the lowest byte a word flags is always a stop byte.
  size_t plain_run_end(size_t k, unsigned char& seen) const {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr uint64_t kOnes = 0x0101010101010101ull;
      constexpr uint64_t kHighs = 0x8080808080808080ull;
      while (s_.size() - k >= 8) {
        uint64_t w;
        std::memcpy(&w, s_.data() + k, 8);
        const uint64_t quote = w ^ (kOnes * '"');
        const uint64_t slash = w ^ (kOnes * '\\');
        const uint64_t stops =
            (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((w - kOnes * 0x20) & ~w)) & kHighs;
        if (stops) {
          const int at = std::countr_zero(stops) / 8;
          if (at && (w & kHighs & (~uint64_t{0} >> (64 - 8 * at)))) seen |= 0x80;
          return k + static_cast<size_t>(at);
        }
        if (w & kHighs) seen |= 0x80;
        k += 8;
      }
    }
    while (k < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[k]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      seen |= c;
      ++k;
    }
    return k;
  }

  // After the opening quote, a string without escapes as a slice of the text; one with an escape
  // decoded into `room`. Leaves the index past the closing quote.
  Result<Ok, ReadError> parse_string_view(std::string& room, std::string_view& out) {
    unsigned char seen = 0;
    const size_t run = plain_run_end(i_, seen);
    if (run < s_.size() && s_[run] == '"') {
      out = s_.substr(i_, run - i_);
      i_ = run + 1;
      if ((seen & 0x80) && !valid_utf8(out)) return error(messages::invalid_unicode);
      return Ok{};
    }
    QMD_TRY(parse_string(room));
    out = room;
    return Ok{};
  }

  // After the opening quote; leaves the index past the closing quote.
  Result<Ok, ReadError> parse_string(std::string& out) {
    out.clear();
    // Only a string with a byte past ASCII (read or escaped) needs its UTF-8 checked.
    unsigned char seen = 0;
    for (;;) {
      const size_t run = plain_run_end(i_, seen);
      out.append(s_.data() + i_, run - i_);
      i_ = run;
      if (i_ >= s_.size()) return error(messages::eof_string);
      const char c = s_[i_];
      if (c == '"') {
        ++i_;
        if ((seen & 0x80) && !valid_utf8(out)) return error(messages::invalid_unicode);
        return Ok{};
      }
      if (c != '\\') {
        ++i_;
        return error(messages::control_character);
      }
      ++i_;
      if (i_ >= s_.size()) return error(messages::eof_string);
      const char esc = s_[i_++];
      switch (esc) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u':
          QMD_TRY(parse_unicode_escape(out));
          seen |= 0x80;
          break;
        default: return error(messages::invalid_escape);
      }
    }
  }

  // Children are gathered on a stack shared by all levels and moved into
  // their container once it ends (or fails), in one exactly-sized allocation.
  template <class T>
  static void flush(std::vector<T>& stack, size_t base, std::vector<T>& into) {
    into.reserve(stack.size() - base);
    for (size_t k = base; k < stack.size(); ++k) into.push_back(std::move(stack[k]));
    stack.resize(base);
  }

  Result<Ok, ReadError> parse_array(Content& out) {
    out.kind = Content::Kind::array;
    const size_t base = stacks_->elements.size();
    auto r = parse_elements();
    flush(stacks_->elements, base, out.elements);
    return r;
  }

  Result<Ok, ReadError> parse_elements() {
    for (bool first = true;; first = false) {
      QMD_TRY_ASSIGN(const bool more, next_element(first));
      if (!more) return Ok{};
      Content element;
      auto r = parse_value(element);
      stacks_->elements.push_back(std::move(element));
      if (!r) return r;
    }
  }

  Result<Ok, ReadError> parse_object(Content& out) {
    out.kind = Content::Kind::object;
    const size_t base = stacks_->members.size();
    auto r = parse_members();
    flush(stacks_->members, base, out.members);
    return r;
  }

  Result<Ok, ReadError> parse_members() {
    for (bool first = true;; first = false) {
      // The member exists once its key is read: a repeated key is refused
      // before whatever follows it.
      ContentMember m;
      QMD_TRY_ASSIGN(const bool more, next_key(first, m.key));
      if (!more) return Ok{};
      m.key_end = i_;
      m.value.begin = i_;
      auto colon = take_colon();
      if (!colon) {
        m.value.incomplete = true;
        stacks_->members.push_back(std::move(m));
        return colon;
      }
      auto r = parse_value(m.value);
      stacks_->members.push_back(std::move(m));
      if (!r) return r;
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  int max_depth_;
  int depth_ = 0;
  ParseStacks* stacks_;
};

}  // namespace

Content::Content() = default;
QMD_SPECIAL_MEMBERS_DEFINED(Content)

Unexpected Content::unexpected() const {
  Unexpected u;
  switch (kind) {
    case Kind::null: u.kind = Unexpected::Kind::null; break;
    case Kind::boolean: u.kind = Unexpected::Kind::boolean; u.b = boolean; break;
    case Kind::unsigned_integer: u.kind = Unexpected::Kind::unsigned_integer; u.u = u64; break;
    case Kind::signed_integer: u.kind = Unexpected::Kind::signed_integer; u.i = i64; break;
    case Kind::floating: u.kind = Unexpected::Kind::floating; u.d = f64; break;
    case Kind::string: u.kind = Unexpected::Kind::string; u.s = text; break;
    case Kind::array: u.kind = Unexpected::Kind::sequence; break;
    case Kind::object: u.kind = Unexpected::Kind::map; break;
  }
  return u;
}

Result<Content, ReadError> parse_content_prefix(std::string_view text, size_t& consumed, int max_depth) {
  PartialContent p = parse_content_partial(text, max_depth);
  if (p.error) return make_err(std::move(*p.error));
  consumed = p.consumed;
  return std::move(p.root);
}

PartialContent parse_content_partial(std::string_view text, int max_depth) {
  ParseStacks stacks;
  TextParser p(text, max_depth, stacks);
  PartialContent out;
  auto r = p.parse_value(out.root);
  if (!r) out.error = std::move(r).error();
  out.consumed = p.index();
  return out;
}

Result<Ok, ReadError> check_trailing(std::string_view text, size_t offset) {
  while (offset < text.size() && is_ws(text[offset])) ++offset;
  if (offset < text.size()) {
    return make_err(ReadError{std::string(messages::trailing_characters), position_of_offset(text, offset + 1)});
  }
  return Ok{};
}

Result<Content, ReadError> parse_content(std::string_view text) {
  size_t consumed = 0;
  QMD_TRY_ASSIGN(Content c, parse_content_prefix(text, consumed));
  QMD_TRY(check_trailing(text, consumed));
  return c;
}

namespace {

template <class C>
Value to_value_impl(C&& c) {
  switch (c.kind) {
    case Content::Kind::null: return Value();
    case Content::Kind::boolean: return Value(c.boolean);
    case Content::Kind::unsigned_integer: return Value(c.u64);
    case Content::Kind::signed_integer: return Value(c.i64);
    case Content::Kind::floating: return Value(c.f64);
    case Content::Kind::string: return Value(std::forward<C>(c).text);
    case Content::Kind::array: {
      Array a;
      a.reserve(c.elements.size());
      for (auto& e : c.elements) {
        if constexpr (std::is_const_v<std::remove_reference_t<C>>) {
          a.push_back(to_value_impl(e));
        } else {
          a.push_back(to_value_impl(std::move(e)));
        }
      }
      return Value(std::move(a));
    }
    case Content::Kind::object: {
      std::vector<ObjectMember> members;
      members.reserve(c.members.size());
      for (auto& m : c.members) {
        if constexpr (std::is_const_v<std::remove_reference_t<C>>) {
          members.push_back(ObjectMember{m.key, to_value_impl(m.value)});
        } else {
          members.push_back(ObjectMember{std::move(m.key), to_value_impl(std::move(m.value))});
        }
      }
      return Value(Object::from_members(std::move(members)));
    }
  }
  return Value();
}

template <class V>
Content to_content_impl(V&& v) {
  Content c;
  c.kind = v.kind();
  switch (v.kind()) {
    case Value::Kind::null: break;
    case Value::Kind::boolean: c.boolean = v.as_bool(); break;
    case Value::Kind::unsigned_integer: c.u64 = v.as_u64(); break;
    case Value::Kind::signed_integer: c.i64 = v.as_i64(); break;
    case Value::Kind::floating: c.f64 = v.as_f64_exact(); break;
    case Value::Kind::string: c.text = std::forward<V>(v).as_string(); break;
    case Value::Kind::array:
      c.elements.reserve(v.as_array().size());
      for (auto& e : v.as_array()) {
        if constexpr (std::is_const_v<std::remove_reference_t<V>>) {
          c.elements.push_back(to_content_impl(e));
        } else {
          c.elements.push_back(to_content_impl(std::move(e)));
        }
      }
      break;
    case Value::Kind::object:
      c.members.reserve(v.as_object().size());
      for (auto& m : v.as_object()) {
        ContentMember cm;
        if constexpr (std::is_const_v<std::remove_reference_t<V>>) {
          cm.key = m.key;
          cm.value = to_content_impl(m.value);
        } else {
          cm.key = std::move(m.key);
          cm.value = to_content_impl(std::move(m.value));
        }
        c.members.push_back(std::move(cm));
      }
      break;
  }
  return c;
}

}  // namespace

size_t count_content_nodes(const Content& root) {
  size_t n = 0;
  std::vector<const Content*> pending{&root};
  while (!pending.empty()) {
    const Content* c = pending.back();
    pending.pop_back();
    ++n;
    for (const auto& e : c->elements) pending.push_back(&e);
    for (const auto& m : c->members) pending.push_back(&m.value);
  }
  return n;
}

size_t count_value_nodes(const Value& root) {
  size_t n = 0;
  std::vector<const Value*> pending{&root};
  while (!pending.empty()) {
    const Value* v = pending.back();
    pending.pop_back();
    ++n;
    if (v->is_array()) {
      for (const Value& e : v->as_array()) pending.push_back(&e);
    } else if (v->is_object()) {
      for (const auto& m : v->as_object()) pending.push_back(&m.value);
    }
  }
  return n;
}

bool value_deeper_than(const Value& root, int max_depth) {
  std::vector<std::pair<const Value*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_array() && !v->is_object()) continue;
    if (depth + 1 > max_depth) return true;
    if (v->is_array()) {
      for (const Value& e : v->as_array()) pending.emplace_back(&e, depth + 1);
    } else {
      for (const auto& m : v->as_object()) pending.emplace_back(&m.value, depth + 1);
    }
  }
  return false;
}

Value content_to_value(const Content& c) { return to_value_impl(c); }
Value content_to_value(Content&& c) { return to_value_impl(std::move(c)); }
Content value_to_content(const Value& v) { return to_content_impl(v); }
Content value_to_content(Value&& v) { return to_content_impl(std::move(v)); }

Result<Value, ReadError> parse_value(std::string_view text) {
  QMD_TRY_ASSIGN(Content c, parse_content(text));
  return content_to_value(std::move(c));
}

// The cursor takes each step with a parser resumed where it stands.

Result<Ok, ReadError> TextCursor::open() {
  TextParser p(text_, index_, depth_);
  QMD_TRY(p.open_container());
  index_ = p.index();
  depth_ = p.depth();
  return Ok{};
}

Result<bool, ReadError> TextCursor::refused_element(bool first) {
  TextParser p(text_, index_, depth_);
  auto more = p.next_element(first);
  index_ = p.index();
  if (more && !*more) --depth_;
  return more;
}

Result<bool, ReadError> TextCursor::next_key(bool first, std::string& key) {
  TextParser p(text_, index_, depth_);
  auto more = p.next_key(first, key);
  index_ = p.index();
  if (more && !*more) --depth_;
  return more;
}

Result<Ok, ReadError> TextCursor::refused_colon() {
  TextParser p(text_, index_, depth_);
  auto r = p.take_colon();
  index_ = p.index();
  return r;
}

std::optional<ReadError> TextCursor::parse_value(Content& out) {
  // A one-pass reader parses a value for each element it buffers (every primitive of a display
  // list): the stacks' room is made once per thread instead of again for each of them, and
  // given back after a value that needed more than an ordinary record does.
  // A scalar needs no stacks.
  constexpr size_t kKeptRoom = 256;
  const int next = skip_ws();
  if (next != '[' && next != '{') {
    TextParser p(text_, index_, depth_);
    auto r = p.parse_value(out);
    index_ = p.index();
    if (!r) return std::move(r).error();
    return std::nullopt;
  }
  ParseStacks& stacks = thread_scratch<ParseStacks>();
  TextParser p(text_, index_, depth_, &stacks);
  auto r = p.parse_value(out);
  index_ = p.index();
  if (stacks.elements.capacity() > kKeptRoom) stacks.elements = {};
  if (stacks.members.capacity() > kKeptRoom) stacks.members = {};
  if (!r) return std::move(r).error();
  return std::nullopt;
}

Result<bool, ReadError> TextCursor::next_key(bool first, std::string& room, std::string_view& key) {
  // Most keys are short runs of plain ASCII after a comma: taken here as a slice, without the
  // parser's steps. Anything else (an escape, a byte past ASCII, a control character, a refusal)
  // is taken by the parser from where the member began.
  const char* s = text_.data();
  const size_t n = text_.size();
  size_t k = index_;
  while (k < n && is_ws(s[k])) ++k;
  if (k < n && s[k] == '}') {
    index_ = k + 1;
    --depth_;
    return false;
  }
  if (!first && k < n && s[k] == ',') {
    ++k;
    while (k < n && is_ws(s[k])) ++k;
  } else if (!first) {
    k = n;
  }
  if (k < n && s[k] == '"') {
    const size_t begin = k + 1;
    size_t e = begin;
    while (e < n) {
      const auto c = static_cast<unsigned char>(s[e]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++e;
    }
    if (e < n && s[e] == '"') {
      key = text_.substr(begin, e - begin);
      index_ = e + 1;
      return true;
    }
  }
  TextParser p(text_, index_, depth_);
  auto more = p.next_key(first, room, key);
  index_ = p.index();
  if (more && !*more) --depth_;
  return more;
}

std::optional<ReadError> TextCursor::number_value(TextNumber& out) {
  // A plain number (no sign, no leading zero, no exponent, at most 15 digits) is read here as
  // the parser reads it (its digits fit a double exactly, and one division by an exact power of
  // ten rounds a fraction correctly); any other is left to the parser.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const auto digit = [this](size_t k) { return k < text_.size() && text_[k] >= '0' && text_[k] <= '9'; };
  size_t k = index_;
  if (digit(k) && text_[k] != '0') {
    uint64_t digits = 0;
    int count = 0;
    for (; digit(k) && count < 16; ++k, ++count) digits = digits * 10 + static_cast<uint64_t>(text_[k] - '0');
    int fraction = 0;
    if (k < text_.size() && text_[k] == '.') {
      for (++k; digit(k) && count < 16; ++k, ++count, ++fraction) {
        digits = digits * 10 + static_cast<uint64_t>(text_[k] - '0');
      }
    }
    const bool ends = k >= text_.size() || (text_[k] != '.' && text_[k] != 'e' && text_[k] != 'E' && !digit(k));
    if (count <= 15 && ends && (fraction > 0 || text_[k - 1] != '.')) {
      if (fraction == 0) {
        out.kind = Value::Kind::unsigned_integer;
        out.u64 = digits;
      } else {
        out.kind = Value::Kind::floating;
        out.f64 = static_cast<double>(digits) / kPowers[fraction];
      }
      index_ = k;
      return std::nullopt;
    }
  }
  TextParser p(text_, index_, depth_);
  auto r = p.number_value(out);
  index_ = p.index();
  if (!r) return std::move(r).error();
  return std::nullopt;
}

std::optional<ReadError> TextCursor::string_value(std::string& room, std::string_view& out) {
  TextParser p(text_, index_, depth_);
  if (p.plain_ascii_string(out)) {
    index_ = p.index();
    return std::nullopt;
  }
  auto r = p.string_view_value(room, out);
  index_ = p.index();
  if (!r) return std::move(r).error();
  return std::nullopt;
}

std::optional<ReadError> TextCursor::string_value(std::string& out) {
  TextParser p(text_, index_, depth_);
  auto r = p.string_value(out);
  index_ = p.index();
  if (!r) return std::move(r).error();
  return std::nullopt;
}

}  // namespace qmd::json
