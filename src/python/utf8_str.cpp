#include "python/utf8_str.hpp"

namespace qmd::python {

namespace {

// Longer texts beyond ASCII go to the interpreter's decoder, which needs no second copy of them.
constexpr size_t kMaxNarrowed = 64 * 1024;

}  // namespace

PyObject* Utf8Str::beyond_ascii(std::string_view s, size_t ascii) {
  if (s.size() > kMaxNarrowed) return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), nullptr);
  narrowed_.resize(s.size());
  char* out = narrowed_.data();
  const char* in = s.data();
  const size_t n = s.size();
  size_t at = 0;
  size_t i = 0;
  for (;;) {
    // `ascii` is where the run of ASCII from `i` ends: copied whole.
    std::memcpy(out + at, in + i, ascii - i);
    at += ascii - i;
    i = ascii;
    if (i == n) break;
    // U+0080 to U+00FF are the two-byte forms led by C2 and C3; anything else is wider (or not
    // UTF-8 at all) and is the decoder's.
    const auto lead = static_cast<unsigned char>(in[i]);
    const auto next = i + 1 < n ? static_cast<unsigned char>(in[i + 1]) : 0;
    if ((lead != 0xC2 && lead != 0xC3) || (next & 0xC0) != 0x80) {
      return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), nullptr);
    }
    out[at++] = static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    i += 2;
    ascii = ascii_prefix(in, i, n);
  }
  return PyUnicode_DecodeLatin1(out, static_cast<Py_ssize_t>(at), nullptr);
}

}  // namespace qmd::python
