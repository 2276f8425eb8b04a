// An immutable value that many records hold at once. Copies share the one
// value instead of copying it, so a part repeated across many records of a
// file costs its size once; equality and every JSON form see the value itself
// (its codec is in json/record.hpp).
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <utility>

namespace qmd::json {

template <class T>
class Shared {
 public:
  Shared() : value_(std::make_shared<const T>()) {}
  explicit Shared(T value) : value_(std::make_shared<const T>(std::move(value))) {}
  // A shared text from a literal, so that records holding one are written like records holding a
  // plain text.
  Shared(const char* text)  // NOLINT: converts as the text itself does
    requires std::same_as<T, std::string>
      : value_(std::make_shared<const T>(text)) {}
  // Holds a value that another owner keeps, such as one member of a larger shared record
  // (std::shared_ptr's aliasing form); a null pointer is the caller's error.
  explicit Shared(std::shared_ptr<const T> held) : value_(std::move(held)) {}

  const T& get() const { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  // The owning pointer, for holders that keep the value alive apart from any record.
  const std::shared_ptr<const T>& pointer() const { return value_; }
  // True when both hold the very same value, not an equal one.
  bool shares_with(const Shared& other) const { return value_ == other.value_; }

  friend bool operator==(const Shared& a, const Shared& b) {
    return a.value_ == b.value_ || *a.value_ == *b.value_;
  }

 private:
  std::shared_ptr<const T> value_;
};

}  // namespace qmd::json
