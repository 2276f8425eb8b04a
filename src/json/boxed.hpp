// An optional value held out of line: a record that most of its holders lack costs an absent
// holder one pointer, not its own size. It reads and writes as std::optional does (absent writes
// null or is left out, null reads as absent); copies copy the value, and equality compares it.
#pragma once

#include <utility>

namespace qmd::json {

template <class T>
class Boxed {
 public:
  using value_type = T;

  Boxed() = default;
  Boxed(T value) : value_(new T(std::move(value))) {}  // NOLINT: converts as optional does
  Boxed(const Boxed& other) : value_(other.value_ ? new T(*other.value_) : nullptr) {}
  Boxed(Boxed&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Boxed& operator=(const Boxed& other) {
    if (this != &other) replace(other.value_ ? new T(*other.value_) : nullptr);
    return *this;
  }
  Boxed& operator=(Boxed&& other) noexcept {
    if (this != &other) replace(std::exchange(other.value_, nullptr));
    return *this;
  }
  ~Boxed() {
    static_assert(sizeof(T) > 0, "a box is destroyed where its record is complete");
    delete value_;
  }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return value_; }
  T* operator->() { return value_; }
  T& emplace() {
    replace(new T());
    return *value_;
  }
  void reset() { replace(nullptr); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
    return *a.value_ == *b.value_;
  }

 private:
  // A raw owner rather than a unique_ptr: the box is instantiated for each of the many records
  // it holds, in every unit that sees them, and unique_ptr's class costs several times the box's
  // own. The old value goes once the new one is in place, as unique_ptr's reset does.
  void replace(T* value) noexcept { delete std::exchange(value_, value); }

  T* value_ = nullptr;
};

}  // namespace qmd::json
