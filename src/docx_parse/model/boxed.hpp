// A record held out of line and owned alone: copies are deep, unlike json::Shared. Keeps the
// unions that hold large or recursive records (inline nodes) small.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "json/record.hpp"

namespace qmd::docx_parse {

template <class T>
class Boxed {
 public:
  Boxed() : value_(std::make_unique<T>()) {}
  explicit Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : value_(std::make_unique<T>(*other.value_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  // A moved-from box holds nothing; only assigning to it is allowed.
  T& get() { return *value_; }
  const T& get() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.value_ || !b.value_) return a.value_ == b.value_;
    return *a.value_ == *b.value_;
  }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace qmd::docx_parse

namespace qmd::json {

template <class T>
struct Codec<docx_parse::Boxed<T>> {
  static std::string expecting() { return std::string(Codec<T>::expecting()); }
  template <class Sink>
  static bool write(Sink& s, const docx_parse::Boxed<T>& v) { return Codec<T>::write(s, *v); }
  static Value to_value(const docx_parse::Boxed<T>& v) { return Codec<T>::to_value(*v); }
  static ReadStatus read(const Content& c, ReadContext& ctx, docx_parse::Boxed<T>& out) {
    T value{};
    QMD_TRY(Codec<T>::read(c, ctx, value));
    out = docx_parse::Boxed<T>(std::move(value));
    return Ok{};
  }
};

}  // namespace qmd::json
