// Shared checks of the property-record tests: read outcomes as text, and random field values for
// round trips through every JSON form (support/json_forms.hpp).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "support/json_forms.hpp"

namespace qmd::testing {

using namespace qmd::docx;

namespace json = qmd::json;

// "ok " and the compact text of what was read from a JSON value, or the refusal.
template <class T>
std::string read_from_value(std::string_view text) {
  auto v = json::parse_value(text);
  if (!v.ok()) return "bad test input";
  auto r = json::read_json_value<T>(*v);
  if (!r.ok()) return r.error().to_string();
  return "ok " + json::to_json_text(*r);
}

// The same from buffered content, where a too-long array is worded apart.
template <class T>
std::string read_from_content(std::string_view text) {
  auto c = json::parse_content(text);
  if (!c.ok()) return "bad test input";
  auto r = json::read_json_content<T>(*c);
  if (!r.ok()) return r.error().to_string();
  return "ok " + json::to_json_text(*r);
}

// Random field values: absent about half of the time. A test that needs other texts or numbers
// overrides the two value makers; the shapes (optional, flag, list) stay shared.
class FieldGenerator {
 public:
  explicit FieldGenerator(uint32_t seed) : rng_(seed) {}
  virtual ~FieldGenerator() = default;
  bool coin() { return (rng_() & 1) != 0; }
  size_t below(size_t n) { return rng_() % n; }
  uint32_t bits() { return rng_(); }
  virtual std::string any_text() {
    static const char* kTexts[] = {"", "single", "dxa", "q\"\\\n\t\x01", "\xc3\xa9\xe2\x82\xac", "04A0"};
    return kTexts[below(6)];
  }
  std::optional<std::string> text() { return coin() ? std::nullopt : std::optional<std::string>(any_text()); }
  virtual double any_number() {
    switch (below(4)) {
      case 0: return static_cast<double>(below(100000));
      case 1: return std::ldexp(static_cast<double>(rng_()), static_cast<int>(below(200)) - 100);
      case 2: return -0.0;
      default: return -1.5 * static_cast<double>(below(9));
    }
  }
  std::optional<double> number() { return coin() ? std::nullopt : std::optional<double>(any_number()); }
  std::optional<bool> flag() { return coin() ? std::nullopt : std::optional<bool>(coin()); }
  template <class T, class Make>
  std::optional<T> maybe(Make make) {
    return coin() ? std::nullopt : std::optional<T>(make());
  }
  template <class T, class Make>
  std::vector<T> list(Make make) {
    std::vector<T> v(below(4));
    for (auto& e : v) e = make();
    return v;
  }

 private:
  std::mt19937 rng_;
};

}  // namespace qmd::testing
