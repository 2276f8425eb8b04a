// A str from UTF-8 bytes, the one PyUnicode_DecodeUTF8 gives, made with less work for the texts a
// result mostly holds. The interpreter's decoder leaves its quick road at the first byte outside
// ASCII and grows the rest through a writer; a short text whose characters all fit in one byte
// (Western text with an accent here and there) is instead narrowed here to those bytes and handed
// over in one piece, which the interpreter copies into a str of the same kind. Any other text,
// and bytes that are not UTF-8, go to the interpreter's decoder: the same str, or the same
// UnicodeDecodeError.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qmd::python {

class Utf8Str {
 public:
  // A new reference, or null with the Python error set.
  PyObject* operator()(std::string_view s) {
    const size_t ascii = ascii_prefix(s.data(), 0, s.size());
    if (ascii == s.size()) return PyUnicode_DecodeLatin1(s.data(), static_cast<Py_ssize_t>(s.size()), nullptr);
    return beyond_ascii(s, ascii);
  }

  // Where the run of ASCII bytes from `from` ends.
  static size_t ascii_prefix(const char* p, size_t from, size_t n) {
    size_t i = from;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ull) != 0) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
  }

 private:
  PyObject* beyond_ascii(std::string_view s, size_t ascii);

  std::string narrowed_;  // reused from text to text, and only for short ones
};

}  // namespace qmd::python
