#include "markdown/markdown_text.hpp"

#include <unicode/uchar.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace qmd::markdown {

namespace {

constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;

bool is_line_end(char32_t c) { return c == '\n' || c == '\r' || c == kLineSeparator || c == kParagraphSeparator; }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_hex(char c) { return is_hex_digit(c); }
uint32_t hex_value(char c) { return static_cast<uint32_t>(hex_digit_value(c)); }
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Which bytes copy as they are: ASCII bytes only (a table of all 256 bytes, none past ASCII
// plain, so that a byte is judged by one look-up).
using PlainBytes = std::array<bool, 256>;

// Copies the bytes of `text` that need no escape in runs, handing every other character to
// `escape_char` (which appends its form). `plain` says which ASCII bytes copy as they are; a
// well-formed two-byte character copies as it is too (no escape changes one: the line separators
// take three bytes), and every other non-ASCII character goes through `escape_char`, which sees
// it decoded.
//
// `skip` gives how many bytes from a place on are surely plain, in fewer steps than the table
// takes (it may stop short of the first byte that is not).
struct NoSkip {
  size_t operator()(const char*, size_t) const { return 0; }
};

//
// With `surplus`, the bytes of U+0085 and U+00A0 beyond one each are added to it (the other white
// space past ASCII goes through `escape_char`).
template <class EscapeChar, class Skip = NoSkip>
void append_escaped(std::string& out, std::string_view text, const PlainBytes& plain, EscapeChar&& escape_char,
                    Skip skip = {}, size_t* surplus = nullptr) {
  const auto plain_at = [&](size_t at) { return unsigned{plain[static_cast<unsigned char>(text[at])]}; };
  size_t run = 0;
  size_t i = 0;
  while (i < text.size()) {
    i += skip(text.data() + i, text.size() - i);
    // Most text is plain: four bytes are judged at a time, with one branch, while all four are.
    while (text.size() - i >= 4 && (plain_at(i) & plain_at(i + 1) & plain_at(i + 2) & plain_at(i + 3)) != 0) i += 4;
    if (i == text.size()) break;
    if (plain_at(i) != 0) {
      ++i;
      continue;
    }
    if (const auto lead = static_cast<unsigned char>(text[i]);
        lead >= 0xC2 && lead <= 0xDF && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      if (surplus != nullptr && lead == 0xC2 && (text[i + 1] == '\x85' || text[i + 1] == '\xA0')) ++*surplus;
      i += 2;
      continue;
    }
    out.append(text.data() + run, i - run);
    const size_t at = i;
    const char32_t c = next_char(text, i);
    escape_char(c, text.substr(at, i - at));
    run = i;
  }
  out.append(text.data() + run, text.size() - run);
}

// A character as it stands: its own bytes when they are well formed, U+FFFD otherwise.
void append_char(std::string& out, char32_t c, std::string_view bytes) {
  if (c == kReplacementCharacter && bytes != "\xEF\xBF\xBD") {
    append_utf8(out, c);
  } else {
    out.append(bytes);
  }
}

constexpr PlainBytes plain_except(std::string_view specials) {
  PlainBytes plain{};
  for (size_t b = 0x20; b < 0x7F; ++b) plain[b] = true;
  plain['\t'] = true;
  for (char c : specials) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}

// Control bytes other than TAB go through the slow path only for the line ends; the rest copy.
constexpr PlainBytes with_controls(PlainBytes plain) {
  for (size_t b = 0; b < 0x20; ++b) plain[b] = b != '\n' && b != '\r';
  plain[0x7F] = true;
  return plain;
}

constexpr auto kMarkdownPlain = with_controls(plain_except("*<>[\\]_`|~&"));

// The plain bytes of kMarkdownPlain sixteen at a time: a block of them stops at the first byte
// that is not ASCII, a control byte (the tab and the others the table lets pass, which it then
// judges), one of "&*<>|~", or within "[" to "`" (which holds the plain "^" too).
struct MarkdownPlainSkip {
  size_t operator()(const char* p, size_t n) const {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i below_space = _mm_set1_epi8(' '), amp = _mm_set1_epi8('&'), star = _mm_set1_epi8('*'),
                  angle = _mm_set1_epi8('>'), bar_or_tilde = _mm_set1_epi8('~'), two = _mm_set1_epi8(2),
                  below_bracket = _mm_set1_epi8('[' - 1), past_grave = _mm_set1_epi8('`' + 1);
    const auto hits = [&](size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      // Signed compares: a byte past ASCII is negative, so it falls below the space as well.
      __m128i hit = _mm_cmplt_epi8(v, below_space);
      // "<" and ">", "|" and "~" differ only in the bit of 2.
      const __m128i folded = _mm_or_si128(v, two);
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(folded, angle), _mm_cmpeq_epi8(folded, bar_or_tilde)));
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, star)));
      hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpgt_epi8(v, below_bracket), _mm_cmplt_epi8(v, past_grave)));
      return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    // A well-formed two-byte character copies as it is, and only those led by 0xC2 hold white
    // space (which the caller counts), so the others (most accented letters) are stepped over
    // here rather than ending the block.
    const auto plain_pair = [&](size_t at) {
      const auto lead = static_cast<unsigned char>(p[at]);
      return lead >= 0xC3 && lead <= 0xDF && at + 1 < n && (static_cast<unsigned char>(p[at + 1]) & 0xC0) == 0x80;
    };
    while (n - i >= 16) {
      const unsigned mask = hits(i);
      if (mask == 0) {
        i += 16;
        continue;
      }
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (!plain_pair(at)) return at;
      i = at + 2;
    }
    // The last bytes as the block that ends with them: the ones before `i` in it passed already.
    while (i != n && n >= 16) {
      const size_t from = n - 16;
      const unsigned mask = hits(from) & (~0u << (i - from));
      if (mask == 0) return n;
      const size_t at = from + static_cast<size_t>(__builtin_ctz(mask));
      if (!plain_pair(at)) return at;
      i = at + 2;
    }
#else
    (void)p;
    (void)n;
#endif
    return i;
  }
};
constexpr auto kHtmlTextPlain = with_controls(plain_except("&<>"));
constexpr auto kHtmlAttributePlain = with_controls(plain_except("&<>\"'"));

void append_html_char(std::string& out, char32_t c, std::string_view bytes) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    default: break;
  }
  if (is_line_end(c)) {
    out.push_back(' ');
  } else {
    append_char(out, c, bytes);
  }
}

// ---- The normal form of an href ----

struct NamedReference {
  std::string_view name;
  char32_t c;
};

constexpr NamedReference kNamedReferences[] = {
    {"lt", '<'},     {"gt", '>'},     {"tab", '\t'},    {"amp", '&'},     {"sol", '/'},
    {"num", '#'},    {"ast", '*'},    {"hat", '^'},     {"nbsp", 0xA0},   {"quot", '"'},
    {"apos", '\''},  {"lpar", '('},   {"rpar", ')'},    {"bsol", '\\'},   {"plus", '+'},
    {"dash", '-'},   {"excl", '!'},   {"semi", ';'},    {"vert", '|'},    {"lsqb", '['},
    {"rsqb", ']'},   {"lcub", '{'},   {"rcub", '}'},    {"colon", ':'},   {"quest", '?'},
    {"comma", ','},  {"grave", '`'},  {"percnt", '%'},  {"period", '.'},  {"hyphen", '-'},
    {"commat", '@'}, {"equals", '='}, {"lowbar", '_'},  {"dollar", '$'},  {"verbar", '|'},
    {"lbrack", '['}, {"rbrack", ']'}, {"lbrace", '{'},  {"rbrace", '}'},  {"newline", '\n'},
};
constexpr size_t kLongestReferenceName = 7;

std::optional<char32_t> named_character_reference(std::string_view name) {
  for (const auto& ref : kNamedReferences) {
    if (ascii_iequals(ref.name, name)) return ref.c;
  }
  return std::nullopt;
}

// Appends `text` with every ill-formed UTF-8 sequence as U+FFFD.
void append_well_formed(std::string& out, std::string_view text) {
  static constexpr auto kAll = with_controls(plain_except(""));
  append_escaped(out, text, kAll, [&](char32_t c, std::string_view bytes) { append_char(out, c, bytes); });
}

// The control characters and blanks that the normal form drops: U+0000..U+0020, U+007F..U+009F.
void drop_controls(std::string_view t, std::string& r) {
  for (size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b <= 0x20 || b == 0x7F) continue;
    if (b == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) <= 0x9F) {
      ++i;  // U+0080..U+009F (a well-formed text has a continuation byte here)
      continue;
    }
    r.push_back(t[i]);
  }
}

// A numeric reference's value: the digits after "&#" (and "x"), saturating just past U+10FFFF so
// no run of digits can overflow. Gives the number of bytes consumed, 0 when there are no digits.
size_t numeric_reference(std::string_view t, size_t at, char32_t& value) {
  size_t i = at;
  const bool hex = i < t.size() && (t[i] == 'x' || t[i] == 'X') && i + 1 < t.size() && is_ascii_hex(t[i + 1]);
  if (hex) ++i;
  const size_t digits_start = i;
  uint32_t v = 0;
  constexpr uint32_t kPastLast = 0x110000;
  while (i < t.size() && (hex ? is_ascii_hex(t[i]) : is_ascii_digit(t[i]))) {
    v = std::min<uint32_t>(kPastLast, v * (hex ? 16 : 10) + hex_value(t[i]));
    ++i;
  }
  if (i == digits_start) return 0;
  const bool scalar = v < kPastLast && !(v >= 0xD800 && v <= 0xDFFF);
  value = scalar ? v : kReplacementCharacter;
  return i - at;
}

void decode_references(std::string_view t, std::string& r) {
  size_t i = 0;
  while (i < t.size()) {
    const size_t amp = t.find('&', i);
    if (amp == std::string_view::npos) {
      r.append(t.substr(i));
      return;
    }
    r.append(t.substr(i, amp - i));
    i = amp + 1;
    std::optional<char32_t> decoded;
    size_t consumed = 0;
    if (i < t.size() && t[i] == '#') {
      char32_t v = 0;
      if (const size_t n = numeric_reference(t, i + 1, v)) {
        decoded = v;
        consumed = 1 + n;
      }
    } else if (i < t.size() && is_ascii_alnum(t[i])) {
      size_t run = 0;
      while (run < kLongestReferenceName && i + run < t.size() && is_ascii_alnum(t[i + run])) ++run;
      for (size_t len = run; len >= 1 && !decoded; --len) {
        if ((decoded = named_character_reference(t.substr(i, len)))) consumed = len;
      }
    }
    if (!decoded) {
      r.push_back('&');
      continue;
    }
    i += consumed;
    if (i < t.size() && t[i] == ';') ++i;
    append_utf8(r, *decoded);
  }
}

void decode_percent_escapes(std::string_view t, std::string& r) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 2 < t.size() && is_ascii_hex(t[i + 1]) && is_ascii_hex(t[i + 2])) {
      r.push_back(static_cast<char>(hex_value(t[i + 1]) * 16 + hex_value(t[i + 2])));
      i += 2;
    } else {
      r.push_back(t[i]);
    }
  }
}

bool scheme_allowed(std::string_view normal) {
  static constexpr std::string_view kAllowed[] = {"#", "http:", "https:", "mailto:"};
  for (std::string_view prefix : kAllowed) {
    if (normal.size() >= prefix.size() && ascii_iequals(normal.substr(0, prefix.size()), prefix)) return true;
  }
  return false;
}

void append_percent_escaped(std::string& out, char32_t c) {
  std::string bytes;
  append_utf8(bytes, c);
  static constexpr char kHexUpper[] = "0123456789ABCDEF";
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    out.push_back('%');
    out.push_back(kHexUpper[u >> 4]);
    out.push_back(kHexUpper[u & 15]);
  }
}

}  // namespace

char32_t next_char(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i++]);
  if (b0 < 0x80) return b0;
  size_t need = 0;
  char32_t c = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return kReplacementCharacter;
  }
  for (size_t k = 0; k < need; ++k) {
    if (i >= text.size()) return kReplacementCharacter;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < lo || b > hi) return kReplacementCharacter;
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  return c;
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  // Of the two-byte characters, which most accented letters are, only these two are white space.
  if (c < 0x800) return c == 0x85 || c == 0xA0;
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

size_t leading_white_space(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // An ASCII byte is a character of its own: judged without decoding.
    if (const auto b = static_cast<unsigned char>(text[i]); b < 0x80) {
      if (b != ' ' && (b < '\t' || b > '\r')) break;
      ++i;
      continue;
    }
    size_t next = i;
    if (!is_white_space(next_char(text, next))) break;
    i = next;
  }
  return i;
}

size_t trailing_white_space_start(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    // An ASCII byte never ends a longer character, so it is the last character whole.
    if (const auto b = static_cast<unsigned char>(text[end - 1]); b < 0x80) {
      if (b != ' ' && (b < '\t' || b > '\r')) break;
      --end;
      continue;
    }
    // Back to the lead byte of the last character; bytes that do not end in one character at
    // `end` leave the last byte standing alone (as U+FFFD, which is not white space).
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    char32_t c = next_char(text, i);
    if (i != end) {
      start = end - 1;
      c = kReplacementCharacter;
    }
    if (!is_white_space(c)) break;
    end = start;
  }
  return end;
}

// The lead bytes of the white space past ASCII are never continuation bytes, so each place where
// one is spelt out is that character.
size_t wide_white_space_surplus(std::string_view text) {
  const size_t size = text.size();
  const auto u = [&](size_t at) { return at < size ? static_cast<unsigned char>(text[at]) : 0u; };
  size_t surplus = 0;
  // `at` holds one of the lead bytes 0xC2, 0xE1, 0xE2, 0xE3.
  const auto judge = [&](size_t at) {
    const unsigned lead = u(at), second = u(at + 1), third = u(at + 2);
    if (lead == 0xC2) {
      surplus += second == 0x85 || second == 0xA0 ? 1 : 0;
    } else if (lead == 0xE1) {
      surplus += second == 0x9A && third == 0x80 ? 2 : 0;
    } else if (lead == 0xE2) {
      const bool space = (second == 0x80 && ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 ||
                                             third == 0xAF)) ||
                         (second == 0x81 && third == 0x9F);
      surplus += space ? 2 : 0;
    } else {
      surplus += second == 0x80 && third == 0x80 ? 2 : 0;
    }
  };
  const auto is_lead = [](unsigned char b) { return b == 0xC2 || (b >= 0xE1 && b <= 0xE3); };
  size_t i = 0;
#if defined(__SSE2__)
  if (size >= 16) {
    const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2)), e1 = _mm_set1_epi8(static_cast<char>(0xE1)),
                  e2 = _mm_set1_epi8(static_cast<char>(0xE2)), e3 = _mm_set1_epi8(static_cast<char>(0xE3));
    const auto leads = [&](size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, c2), _mm_cmpeq_epi8(v, e1)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, e2), _mm_cmpeq_epi8(v, e3)));
      return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    for (; size - i >= 16; i += 16) {
      for (unsigned mask = leads(i); mask != 0; mask &= mask - 1) judge(i + static_cast<size_t>(__builtin_ctz(mask)));
    }
    // The last bytes as the block that ends with them, less the ones judged already.
    if (i != size) {
      const size_t from = size - 16;
      for (unsigned mask = leads(from) & (~0u << (i - from)); mask != 0; mask &= mask - 1) {
        judge(from + static_cast<size_t>(__builtin_ctz(mask)));
      }
    }
    return surplus;
  }
#endif
  for (; i < size; ++i) {
    if (is_lead(static_cast<unsigned char>(text[i]))) judge(i);
  }
  return surplus;
}

namespace {

void append_markdown_escaped_with(std::string& out, std::string_view text, bool ends_the_text, size_t* surplus) {
  // One pass: an ampersand is one of the characters the table sends here, which looks at the byte
  // after it.
  const char* const text_end = text.data() + text.size();
  append_escaped(
      out, text, kMarkdownPlain,
      [&](char32_t c, std::string_view bytes) {
        switch (c) {
          case '&': {
            const char* const after = bytes.data() + bytes.size();
            if (after < text_end && (is_ascii_alnum(*after) || *after == '#')) out.push_back('\\');
            out.push_back('&');
            return;
          }
          case '*': case '<': case '>': case '[': case '\\': case ']': case '_': case '`': case '|': case '~':
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            return;
          default: break;
        }
        if (surplus != nullptr && bytes.size() == 3 && is_white_space(c)) *surplus += 2;
        if (is_line_end(c)) {
          out.push_back(' ');
        } else {
          append_char(out, c, bytes);
        }
      },
      MarkdownPlainSkip{}, surplus);
  // A final "!" would make an image of a link that follows.
  if (ends_the_text && !text.empty() && text.back() == '!') out.insert(out.size() - 1, 1, '\\');
}

}  // namespace

void append_markdown_escaped(std::string& out, std::string_view text, bool ends_the_text) {
  append_markdown_escaped_with(out, text, ends_the_text, nullptr);
}

void append_markdown_escaped_counting(std::string& out, std::string_view text, bool ends_the_text, size_t& surplus) {
  append_markdown_escaped_with(out, text, ends_the_text, &surplus);
}

void append_link_title_escaped(std::string& out, std::string_view title) {
  static constexpr auto kTitlePlain = with_controls(plain_except("\"&<>\\"));
  append_escaped(out, title, kTitlePlain, [&](char32_t c, std::string_view bytes) {
    if (c < 0x80 && kTitlePlain[c] == false && !is_line_end(c)) {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (is_line_end(c)) {
      out.push_back(' ');
    } else {
      append_char(out, c, bytes);
    }
  });
}

void append_html_escaped(std::string& out, std::string_view text) {
  // The quotes are plain here, so they never reach append_html_char.
  append_escaped(out, text, kHtmlTextPlain,
                 [&](char32_t c, std::string_view bytes) { append_html_char(out, c, bytes); });
}

void append_html_attribute_escaped(std::string& out, std::string_view text) {
  append_escaped(out, text, kHtmlAttributePlain,
                 [&](char32_t c, std::string_view bytes) { append_html_char(out, c, bytes); });
}

void append_comment_safe(std::string& out, std::string_view text) {
  // The HTML escapes never write a hyphen, so only the text's own hyphens can meet.
  size_t i = 0;
  while (i < text.size()) {
    const size_t pair = text.find("--", i);
    if (pair == std::string_view::npos) {
      append_html_escaped(out, text.substr(i));
      return;
    }
    append_html_escaped(out, text.substr(i, pair + 1 - i));
    out.push_back(' ');
    i = pair + 1;
  }
}

void append_note_label(std::string& out, std::string_view note_id) {
  size_t i = 0;
  while (i < note_id.size()) {
    const size_t at = i;
    const char32_t c = next_char(note_id, i);
    bool keep = false;
    if (c < 0x80) {
      keep = is_ascii_alnum(static_cast<char>(c));
    } else if (c != kReplacementCharacter || note_id.substr(at, i - at) == "\xEF\xBF\xBD") {
      const auto u = static_cast<UChar32>(c);
      const int8_t category = u_charType(u);
      keep = u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || category == U_DECIMAL_DIGIT_NUMBER ||
             category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
    }
    if (keep) {
      out.append(note_id.substr(at, i - at));
    } else {
      out.push_back('-');
    }
  }
}

namespace {

// Whether the spaces and tabs that start a line reach the fourth column, where a line that
// starts a block is indented code (a tab advances to the next multiple of four).
bool indents_as_code(std::string_view line) {
  size_t column = 0;
  for (char c : line) {
    if (c == ' ') {
      ++column;
    } else if (c == '\t') {
      column += 4 - column % 4;
    } else {
      break;
    }
    if (column >= 4) return true;
  }
  return false;
}

// A line's text after its blanks, with a backslash where it would start a block: inside a
// list number, or before "-", "=", "#" or "+".
void protect_block_start(std::string& out, std::string_view rest) {
  size_t digits = 0;
  while (digits < rest.size() && digits <= 9 && is_ascii_digit(rest[digits])) ++digits;
  if (digits >= 1 && digits <= 9 && digits + 1 < rest.size() && (rest[digits] == '.' || rest[digits] == ')') &&
      (rest[digits + 1] == ' ' || rest[digits + 1] == '\t')) {
    out.append(rest.substr(0, digits));
    out.push_back('\\');
    out.append(rest.substr(digits));
  } else if (!rest.empty() && (rest[0] == '-' || rest[0] == '=' || rest[0] == '#' || rest[0] == '+')) {
    out.push_back('\\');
    out.append(rest);
  } else {
    out.append(rest);
  }
}

}  // namespace

void append_protected_line_starts(std::string& out, std::string_view text, bool strip_leading_white_space) {
  static constexpr std::string_view kHardBreak = "\\\n";
  size_t start = 0;
  bool first = true;
  for (;;) {
    const size_t end = text.find(kHardBreak, start);
    std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (first && strip_leading_white_space) piece.remove_prefix(leading_white_space(piece));
    if (indents_as_code(piece)) {
      // A backslash before a blank escapes nothing; a character reference is read as the
      // character itself, after the line's indentation was measured.
      out += piece[0] == '\t' ? "&#9;" : "&#32;";
      out.append(piece.substr(1));
    } else {
      // Up to three columns of blanks still let the line start a block.
      const size_t blank = std::min(piece.find_first_not_of(" \t"), piece.size());
      out.append(piece.substr(0, blank));
      protect_block_start(out, piece.substr(blank));
    }
    if (end == std::string_view::npos) return;
    out.append(kHardBreak);
    start = end + kHardBreak.size();
    first = false;
  }
}

void protect_line_starts_in_place(std::string& out, size_t from, bool strip_leading_white_space) {
  const std::string_view text(out.data() + from, out.size() - from);
  const bool one_line = text.find('\n') == std::string_view::npos;
  // A line that starts with none of the blanks, digits or signs that could start a block, and
  // strips nothing, stays as it is: most paragraphs.
  if (one_line && !strip_leading_white_space) {
    if (text.empty()) return;
    const char c = text[0];
    if (c != ' ' && c != '\t' && !is_ascii_digit(c) && c != '-' && c != '=' && c != '#' && c != '+') return;
  }
  if (!one_line) {
    // Lines after hard breaks: rewritten as a copy, which is rare.
    const std::string lines(text);
    out.resize(from);
    append_protected_line_starts(out, lines, strip_leading_white_space);
    return;
  }
  if (strip_leading_white_space) out.erase(from, leading_white_space(text));
  const std::string_view piece = std::string_view(out).substr(from);
  if (indents_as_code(piece)) {
    out.replace(from, 1, piece[0] == '\t' ? "&#9;" : "&#32;");
    return;
  }
  const size_t blank = std::min(piece.find_first_not_of(" \t"), piece.size());
  const std::string_view rest = piece.substr(blank);
  size_t digits = 0;
  while (digits < rest.size() && digits <= 9 && is_ascii_digit(rest[digits])) ++digits;
  if (digits >= 1 && digits <= 9 && digits + 1 < rest.size() && (rest[digits] == '.' || rest[digits] == ')') &&
      (rest[digits + 1] == ' ' || rest[digits + 1] == '\t')) {
    out.insert(from + blank + digits, 1, '\\');
  } else if (!rest.empty() && (rest[0] == '-' || rest[0] == '=' || rest[0] == '#' || rest[0] == '+')) {
    out.insert(from + blank, 1, '\\');
  }
}

std::optional<std::string> safe_link_target(std::string_view href) {
  static constexpr int kMaxPasses = 8;
  std::string t;
  append_well_formed(t, href);
  std::string stage, decoded, next;
  bool settled = false;
  for (int pass = 0; pass < kMaxPasses && !settled; ++pass) {
    stage.clear();
    decoded.clear();
    next.clear();
    drop_controls(t, stage);
    decode_references(stage, decoded);
    stage.clear();
    decode_percent_escapes(decoded, stage);
    append_well_formed(next, stage);
    settled = next == t;
    t.swap(next);
  }
  if (!settled || !scheme_allowed(t)) return std::nullopt;

  std::string destination;
  destination.reserve(href.size());
  size_t i = 0;
  while (i < href.size()) {
    const size_t at = i;
    const char32_t c = next_char(href, i);
    switch (c) {
      case '(': destination += "%28"; continue;
      case ')': destination += "%29"; continue;
      case '<': destination += "%3C"; continue;
      case '>': destination += "%3E"; continue;
      case '\\': destination += "%5C"; continue;
      case '|': destination += "%7C"; continue;
      default: break;
    }
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || is_white_space(c)) {
      append_percent_escaped(destination, c);
    } else {
      append_char(destination, c, href.substr(at, i - at));
    }
  }
  return destination;
}

}  // namespace qmd::markdown
