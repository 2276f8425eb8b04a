// A growing array of plain records whose final length is not known beforehand, grown with
// realloc: a large block is moved by remapping its pages rather than copying them, so a buffer
// that grows to many megabytes touches its memory once instead of once per doubling.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace qmd {

template <class T>
class ReallocBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "records are moved as bytes and never destroyed");

 public:
  ReallocBuffer() = default;
  ReallocBuffer(const ReallocBuffer&) = delete;
  ReallocBuffer& operator=(const ReallocBuffer&) = delete;
  ReallocBuffer(ReallocBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ReallocBuffer& operator=(ReallocBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~ReallocBuffer() { std::free(data_); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (capacity_ == size_) grow(1);
    T* slot = ::new (static_cast<void*>(data_ + size_)) T{std::forward<Args>(args)...};
    ++size_;
    return *slot;
  }
  void push_back(const T& item) { emplace_back(item); }
  void append(const T* items, size_t count) {
    if (capacity_ - size_ < count) grow(count);
    if (count != 0) std::memcpy(static_cast<void*>(data_ + size_), items, count * sizeof(T));
    size_ += count;
  }
  // `count` more records, left unwritten for the caller to fill.
  T* extend(size_t count) {
    if (capacity_ - size_ < count) grow(count);
    T* added = data_ + size_;
    size_ += count;
    return added;
  }
  // Room for `count` records in all, made at once.
  void reserve(size_t count) {
    if (count > capacity_) grow(count - size_);
  }
  // Only ever shortens.
  void resize(size_t size) {
    if (size < size_) size_ = size;
  }
  void clear() { size_ = 0; }
  // Gives the memory back.
  void release() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

 private:
  void grow(size_t more) {
    constexpr size_t kFirstBytes = 256;
    constexpr size_t kFirst = kFirstBytes / sizeof(T) > 0 ? kFirstBytes / sizeof(T) : 1;
    size_t capacity = capacity_ < kFirst ? kFirst : capacity_;
    while (capacity - size_ < more) {
      if (capacity > (static_cast<size_t>(-1) >> 2) / sizeof(T)) throw std::bad_alloc();
      capacity *= 2;
    }
    void* grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(T));
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace qmd
