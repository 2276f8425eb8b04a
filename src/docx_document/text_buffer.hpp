// A byte buffer for texts written in one pass whose length is not known beforehand. It grows
// with realloc: a large block is moved by remapping its pages rather than copying them, so a
// long text needs no sizing walk ahead of the writing one and leaves no smaller buffers behind.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace qmd::document {

class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  TextBuffer(TextBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  TextBuffer& operator=(TextBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~TextBuffer() { std::free(data_); }

  void append(std::string_view text) {
    if (capacity_ - size_ < text.size()) grow(text.size());
    if (!text.empty()) std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void push_back(char c) {
    if (capacity_ == size_) grow(1);
    data_[size_++] = c;
  }
  // Only ever shortens.
  void resize(size_t size) {
    if (size < size_) size_ = size;
  }
  void clear() { size_ = 0; }

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  void grow(size_t more) {
    constexpr size_t kFirst = 256;
    size_t capacity = capacity_ < kFirst ? kFirst : capacity_;
    while (capacity - size_ < more) {
      if (capacity > (static_cast<size_t>(-1) >> 2)) throw std::bad_alloc();
      capacity *= 2;
    }
    void* grown = std::realloc(data_, capacity);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
  }

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace qmd::document
