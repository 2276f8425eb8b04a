/*
 * Reads a font text by finding its size token first: the tokens before it are style words, and the
 * text after it is the family list. FontShorthandCache::get puts a cache keyed by the exact text
 * in front of parse_font_shorthand, so two spellings of one font are two entries. Failed readings
 * are not kept, and the same bad text is parsed again each time.
 */
#include "raster/font_shorthand.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/unicode.hpp"
#include "raster/text_errors.hpp"
#include "text/font_family.hpp"

namespace qmd::raster {

namespace {

using namespace text_errors;

// The view points into the caller's text, and the offset lets the parser cut the families out of
// that text.
struct Token {
  size_t start = 0;
  std::string_view text;
};

// The pieces of `s` between runs of Unicode White_Space, with their byte offsets. A byte that is
// not UTF-8 belongs to a piece.
std::vector<Token> split_at_white_space(std::string_view s) {
  std::vector<Token> tokens;
  size_t i = 0, start = 0;
  bool in_token = false;
  while (i < s.size()) {
    const Utf8Char c = decode_utf8_char(s.substr(i));
    // An undecodable byte reports length 0; stepping over it as one byte keeps the loop moving.
    const size_t length = c.length == 0 ? 1 : c.length;
    const bool space = c.length != 0 && is_unicode_white_space(c.code_point);
    if (space && in_token) tokens.push_back({start, s.substr(start, i - start)});
    if (!space && !in_token) start = i;
    in_token = !space;
    i += length;
  }
  if (in_token) tokens.push_back({start, s.substr(start)});
  return tokens;
}

bool ends_with_px(std::string_view token) { return token.size() >= 2 && token.substr(token.size() - 2) == "px"; }

Result<float, std::string> read_size(std::string_view token) {
  const std::string_view digits = token.substr(0, token.size() - 2);
  float size = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(size) || !(size > 0)) {
    return make_err(fmt::format(fmt::runtime(kSize), token));
  }
  return size;
}

// The weight of an optional plus sign and decimal digits, none for any other token, and
// UINT32_MAX for digits past 65535 (read as a 16-bit number, they are no weight).
std::optional<uint32_t> read_weight(std::string_view token) {
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Tested after each digit, so value never passes 655359 and cannot wrap, however long the
    // token is.
    if (value > 65535) return UINT32_MAX;
  }
  return value;
}

struct Style {
  bool bold = false, italic = false, small_caps = false;
};

Status<std::string> read_style_token(std::string_view token, Style& style) {
  // Resets nothing: "bold normal" stays bold.
  if (token == "normal") return Ok{};
  if (token == "italic" || token == "oblique") {
    style.italic = true;
  } else if (token == "bold" || token == "bolder") {
    style.bold = true;
  } else if (token == "small-caps") {
    // A number past 65535 falls through to the unknown-token error, while 0 or 1001 gets the
    // weight error.
    style.small_caps = true;
  } else if (const auto weight = read_weight(token); weight && *weight != UINT32_MAX) {
    if (*weight < 1 || *weight > 1000) return make_err(fmt::format(fmt::runtime(kWeight), token));
    // Assigned rather than only set, so "bold 400" ends up not bold.
    style.bold = *weight >= 600;
  } else {
    return make_err(fmt::format(fmt::runtime(kToken), token));
  }
  return Ok{};
}

// The families' text up to the first comma outside quotes; a quote of the other kind inside a
// quoted stretch is an ordinary character.
std::string_view first_family(std::string_view families) {
  // Holds the quote character that opened the current stretch, or 0 outside one. A quote left
  // unclosed hides all later commas, and the whole text is returned.
  char open = 0;
  for (size_t i = 0; i < families.size(); ++i) {
    const char c = families[i];
    if (c == '"' || c == '\'') {
      if (open == 0) open = c;
      else if (open == c) open = 0;
    } else if (c == ',' && open == 0) {
      return families.substr(0, i);
    }
  }
  return families;
}

// Strips every quote at either end, matched or not, then trims again for spaces that were inside
// them. A family of quotes alone comes out empty, which the caller reports as an error.
std::string_view unquoted(std::string_view family) {
  family = trim_unicode_white_space(family);
  while (!family.empty() && (family.front() == '"' || family.front() == '\'')) family.remove_prefix(1);
  while (!family.empty() && (family.back() == '"' || family.back() == '\'')) family.remove_suffix(1);
  return trim_unicode_white_space(family);
}

}  // namespace

Result<FontShorthand, std::string> parse_font_shorthand(std::string_view font) {
  const std::vector<Token> tokens = split_at_white_space(font);
  size_t size_index = 0;
  while (size_index < tokens.size() && !ends_with_px(tokens[size_index].text)) ++size_index;
  if (size_index == tokens.size()) return make_err(fmt::format(fmt::runtime(kShorthand), font));
  const Token& size_token = tokens[size_index];
  QMD_TRY_ASSIGN(const float size, read_size(size_token.text));
  Style style;
  for (size_t i = 0; i < size_index; ++i) QMD_TRY(read_style_token(tokens[i].text, style));
  // Cut by offset from the original text, so spaces inside a family name survive: in "bold 12px
  // 'Serif Test', serif" the size starts at 5 and is 4 bytes long, so the families start at 9 and
  // yield Serif Test.
  const std::string_view families = font.substr(size_token.start + size_token.text.size());
  const std::string_view family = unquoted(first_family(trim_unicode_white_space(families)));
  if (family.empty()) return make_err(fmt::format(fmt::runtime(kNoFamily), font));
  FontShorthand shorthand;
  shorthand.family = std::string(family);
  shorthand.size = size;
  shorthand.bold = style.bold;
  shorthand.italic = style.italic;
  shorthand.small_caps = style.small_caps;
  shorthand.chain_key = text::font_chain_key(family, style.bold, style.italic);
  return shorthand;
}

Result<const FontShorthand*, std::string> FontShorthandCache::get(std::string_view font) {
  if (auto hit = entries_.find(font); hit != entries_.end()) return &hit->second;
  QMD_TRY_ASSIGN(FontShorthand read, parse_font_shorthand(font));
  // key_bytes_ never exceeds the limit, so the subtraction cannot wrap. With 65530 bytes held, a
  // 10-byte text is turned away but a 6-byte one still fits.
  if (entries_.size() < kMaxEntries && font.size() <= kMaxKeyBytes - key_bytes_) {
    // Map elements stay put through a rehash and are not erased here, so this pointer outlasts
    // later calls, unlike one to uncached_.
    const FontShorthand& kept = entries_.emplace(std::string(font), std::move(read)).first->second;
    key_bytes_ += font.size();
    return &kept;
  }
  uncached_ = std::move(read);
  return &uncached_;
}

}  // namespace qmd::raster
