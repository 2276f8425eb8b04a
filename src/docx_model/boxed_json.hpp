// The JSON descriptions of the records in docx_model/boxed.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed.hpp"
#include "json/record.hpp"

namespace qmd::json {

// Makes the boxes invisible in JSON: each is written and read as the value it holds. An optional
// box takes the shared codec for optionals, a required or plain box hands over to its record's
// codec, and a compact string goes through the string codec. The plain box and the compact string
// read into a local value and assign it only on success, so a failed read leaves their target as
// it was.
template <class T>
struct is_optional<docx::OptionalBox<T>> : std::true_type {};

template <class T>
struct Codec<docx::OptionalBox<T>> : OptionalCodec<docx::OptionalBox<T>> {
  using erased_as = ErasedAsOptional;
};

template <class T>
struct Codec<docx::RequiredBox<T>> {
  static std::string expecting() { return std::string(Codec<T>::expecting()); }
  template <class Sink>
  static bool write(Sink& s, const docx::RequiredBox<T>& v) { return v ? Codec<T>::write(s, *v) : write_null(s); }
  static Value to_value(const docx::RequiredBox<T>& v) { return v ? Codec<T>::to_value(*v) : Value(); }
  // Null reaches the record's own reader, which refuses it with the record's expectation.
  static ReadStatus read(const Content& c, ReadContext& ctx, docx::RequiredBox<T>& out) {
    // A new default-made record replaces the old one, so other holders of the old record keep it
    // unchanged while this one is filled in place.
    T& inner = out.emplace();
    auto r = Codec<T>::read(c, ctx, inner);
    // A failed read leaves the box empty, with neither a half-read record nor its earlier value.
    if (!r) out.reset();
    return r;
  }
};

template <class T>
struct Codec<docx::Boxed<T>> {
  static std::string expecting() { return std::string(Codec<T>::expecting()); }
  // Dereferences without a check, so a moved-from box must not get here.
  template <class Sink>
  static bool write(Sink& s, const docx::Boxed<T>& v) { return Codec<T>::write(s, *v); }
  static Value to_value(const docx::Boxed<T>& v) { return Codec<T>::to_value(*v); }
  static ReadStatus read(const Content& c, ReadContext& ctx, docx::Boxed<T>& out) {
    T value{};
    QMD_TRY(Codec<T>::read(c, ctx, value));
    out = docx::Boxed<T>(std::move(value));
    return Ok{};
  }
};

template <>
struct Codec<docx::CompactString> {
  static std::string_view expecting() { return Codec<std::string>::expecting(); }
  template <class Sink>
  static bool write(Sink& s, const docx::CompactString& v) { return Codec<std::string>::write(s, v.str()); }
  static Value to_value(const docx::CompactString& v) { return Codec<std::string>::to_value(v.str()); }
  static ReadStatus read(const Content& c, ReadContext& ctx, docx::CompactString& out) {
    std::string value;
    QMD_TRY(Codec<std::string>::read(c, ctx, value));
    out = docx::CompactString(std::move(value));
    return Ok{};
  }
};

}  // namespace qmd::json
