#include "structured_export/attribute_number.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "json/number_format.hpp"

namespace qmd::structured_export {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_folded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Digits, an optional fraction and an optional exponent, nothing else.
bool is_decimal_body(std::string_view s) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits();
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

}  // namespace

std::optional<double> parse_decimal_text(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  double v = 0;
  if (equals_folded(body, "inf") || equals_folded(body, "infinity")) {
    v = std::numeric_limits<double>::infinity();
  } else if (equals_folded(body, "nan")) {
    v = std::numeric_limits<double>::quiet_NaN();
  } else if (is_decimal_body(body)) {
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
      // from_chars leaves the value alone on overflow and underflow; strtod gives the infinity
      // or the zero that the text stands for. The text is already checked, so no locale or
      // white-space rule of strtod can reach it.
      const std::string copy(body);
      v = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc() || end != body.data() + body.size()) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  return negative ? -v : v;
}

std::optional<double> attribute_number(const crdt::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number()) return value->as_number();
  if (value->is_integer()) return static_cast<double>(value->as_integer());
  if (value->is_string()) return parse_decimal_text(value->as_string());
  return std::nullopt;
}

std::optional<double> attribute_number(AttributeLookup map, std::string_view key) {
  return attribute_number(map.find(key));
}

void MarkAttributes::add(std::string_view key, const crdt::Value* value) {
  // The document lists a map's entries in key order, so a key most often goes last; most keys
  // differ from the one before in their first byte, which then decides the order alone.
  const auto goes_last = [&] {
    const std::string_view last = seen_.back().first;
    if (!last.empty() && !key.empty() && last[0] != key[0]) {
      return static_cast<unsigned char>(last[0]) < static_cast<unsigned char>(key[0]);
    }
    return last < key;
  };
  if (seen_.empty() || goes_last()) {
    seen_.emplace_back(key, value);
    return;
  }
  const auto at = std::lower_bound(seen_.begin(), seen_.end(), key,
                                   [](const auto& entry, std::string_view k) { return entry.first < k; });
  if (at != seen_.end() && at->first == key) {
    at->second = value;
  } else {
    seen_.emplace(at, key, value);
  }
}

const crdt::Value* MarkAttributes::find(std::string_view key) const {
  if (seen_.empty()) return held_.find(key);
  // A mark holds a dozen keys or so, read several times a paragraph: a scan that compares the
  // bytes only of keys of the same length beats halving, whose every step compares bytes.
  if (seen_.size() <= kScannedKeys) {
    for (const auto& [k, value] : seen_) {
      if (k.size() == key.size() && (k.empty() || k[0] == key[0]) && k == key) return value;
    }
    return nullptr;
  }
  const auto at = std::lower_bound(seen_.begin(), seen_.end(), key,
                                   [](const auto& entry, std::string_view k) { return entry.first < k; });
  return at != seen_.end() && at->first == key ? at->second : nullptr;
}

std::optional<int64_t> attribute_whole_number(const crdt::ValueMap& map, std::string_view key) {
  const std::optional<double> v = attribute_number(map, key);
  if (!v) return std::nullopt;
  if (std::isnan(*v)) return 0;
  // 2^63 is exact as a double; anything at or past it (or below -2^63) cannot be cast.
  constexpr double kLimit = 9223372036854775808.0;
  if (*v >= kLimit) return std::numeric_limits<int64_t>::max();
  if (*v < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(*v);
}

std::optional<std::string> attribute_text(const crdt::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return std::string(value->as_string());
  std::string text;
  if (value->is_integer()) {
    json::append_i64(text, value->as_integer());
    return text;
  }
  if (value->is_number()) {
    json::append_plain_decimal(text, value->as_number(), json::NonFiniteText::short_words);
    return text;
  }
  return std::nullopt;
}

}  // namespace qmd::structured_export
