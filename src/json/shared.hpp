// An immutable value that many records hold at once. Copies share the one
// value instead of copying it, so a part repeated across many records of a
// file costs its size once; equality and every JSON form see the value itself.
#pragma once

#include <memory>
#include <utility>

#include "json/record.hpp"

namespace qmd::json {

template <class T>
class Shared {
 public:
  Shared() : value_(std::make_shared<const T>()) {}
  explicit Shared(T value) : value_(std::make_shared<const T>(std::move(value))) {}

  const T& get() const { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  // True when both hold the very same value, not an equal one.
  bool shares_with(const Shared& other) const { return value_ == other.value_; }

  friend bool operator==(const Shared& a, const Shared& b) {
    return a.value_ == b.value_ || *a.value_ == *b.value_;
  }

 private:
  std::shared_ptr<const T> value_;
};

template <class T>
struct Codec<Shared<T>> {
  // Spelled out so that asking whether a holder of a record not yet complete has a codec
  // does not need that record's codec.
  static std::string expecting() { return std::string(Codec<T>::expecting()); }
  template <class Sink>
  static bool write(Sink& s, const Shared<T>& v) { return Codec<T>::write(s, *v); }
  static Value to_value(const Shared<T>& v) { return Codec<T>::to_value(*v); }
  static ReadStatus read(const Content& c, ReadContext& ctx, Shared<T>& out) {
    T value{};
    QMD_TRY(Codec<T>::read(c, ctx, value));
    out = Shared<T>(std::move(value));
    return Ok{};
  }
};

}  // namespace qmd::json
