// A byte buffer for texts written in one pass whose length is not known beforehand. It grows
// with realloc (base/realloc_buffer.hpp), so a long text needs no sizing walk ahead of the
// writing one and leaves no smaller buffers behind.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/realloc_buffer.hpp"

namespace qmd::document {

class TextBuffer {
 public:
  void append(std::string_view text) { bytes_.append(text.data(), text.size()); }
  void push_back(char c) { bytes_.push_back(c); }
  // `n` more bytes, left unwritten for the caller to fill.
  char* extend(size_t n) { return bytes_.extend(n); }
  // Only ever shortens.
  void resize(size_t size) { bytes_.resize(size); }
  void clear() { bytes_.clear(); }

  const char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  size_t capacity() const { return bytes_.capacity(); }
  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }

 private:
  ReallocBuffer<char> bytes_;
};

}  // namespace qmd::document
