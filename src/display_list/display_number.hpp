// The number of every coordinate, length and ratio of the display list. It keeps the form it was
// made or read in (an unsigned integer, a negative integer or a float), so that 7 and 7.0 are
// written back as they came; the builders decide the form, the writers never change it.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace qmd::display {

class OptionalNumber;

class DisplayNumber {
 public:
  enum class Form : uint8_t { unsigned_integer, negative_integer, floating };

  constexpr DisplayNumber() = default;
  static constexpr DisplayNumber from_unsigned(uint64_t v) { return DisplayNumber(Form::unsigned_integer, v, 0, 0); }
  // A non-negative value is held as unsigned, as the JSON reader holds it.
  static constexpr DisplayNumber from_signed(int64_t v) {
    return v < 0 ? DisplayNumber(Form::negative_integer, 0, v, 0) : from_unsigned(static_cast<uint64_t>(v));
  }
  static constexpr DisplayNumber from_double(double v) { return DisplayNumber(Form::floating, 0, 0, v); }

  constexpr Form form() const { return form_; }
  constexpr uint64_t as_unsigned() const { return bits(); }
  constexpr int64_t as_negative() const { return static_cast<int64_t>(bits()); }
  constexpr double as_double_exact() const { return std::bit_cast<double>(bits()); }
  // The value as the nearest double, whatever its form.
  constexpr double to_double() const {
    switch (form_) {
      case Form::unsigned_integer: return static_cast<double>(as_unsigned());
      case Form::negative_integer: return static_cast<double>(as_negative());
      case Form::floating: return as_double_exact();
    }
    return 0;
  }

  // Equal in form and value: 7 and 7.0 differ.
  friend constexpr bool operator==(const DisplayNumber& a, const DisplayNumber& b) {
    if (a.form_ != b.form_) return false;
    if (a.form_ != Form::floating) return a.bits() == b.bits();
    const double x = a.as_double_exact(), y = b.as_double_exact();
    return x == y || (x != x && y != y);
  }

 private:
  constexpr DisplayNumber(Form form, uint64_t u, int64_t i, double f) : form_(form) {
    switch (form) {
      case Form::unsigned_integer: set_bits(u); break;
      case Form::negative_integer: set_bits(static_cast<uint64_t>(i)); break;
      case Form::floating: set_bits(std::bit_cast<uint64_t>(f)); break;
    }
  }
  constexpr uint64_t bits() const { return (uint64_t{high_} << 32) | low_; }
  constexpr void set_bits(uint64_t v) {
    low_ = static_cast<uint32_t>(v);
    high_ = static_cast<uint32_t>(v >> 32);
  }

  friend class OptionalNumber;

  // The value's eight bytes as two halves: the number then takes twelve bytes at four-byte
  // alignment instead of sixteen at eight, and every primitive holds several.
  Form form_ = Form::unsigned_integer;
  bool held_ = true;  // false only inside an absent OptionalNumber; sits in what would be padding
  uint32_t low_ = 0;
  uint32_t high_ = 0;
};

// An optional display-list number in the number's own twelve bytes, where std::optional would
// take sixteen: most coordinates of a primitive are optional.
class OptionalNumber {
 public:
  using value_type = DisplayNumber;

  constexpr OptionalNumber() { value_.held_ = false; }
  constexpr OptionalNumber(std::nullopt_t) : OptionalNumber() {}  // NOLINT: as std::optional
  constexpr OptionalNumber(DisplayNumber value) : value_(value) { value_.held_ = true; }  // NOLINT

  constexpr bool has_value() const { return value_.held_; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr const DisplayNumber& operator*() const { return value_; }
  constexpr DisplayNumber& operator*() { return value_; }
  constexpr const DisplayNumber* operator->() const { return &value_; }
  DisplayNumber& emplace() {
    value_ = DisplayNumber();
    return value_;
  }
  void reset() { *this = OptionalNumber(); }

  friend constexpr bool operator==(const OptionalNumber& a, const OptionalNumber& b) {
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
    return a.value_ == b.value_;
  }

 private:
  DisplayNumber value_;
};

}  // namespace qmd::display
