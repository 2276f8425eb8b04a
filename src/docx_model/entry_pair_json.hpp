// The entries of the root's keyed lists (headers, footers, relationships, media, charts): a
// (lookup key, record) pair, written as a two-element array, the key first.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "json/record.hpp"

namespace qmd::json {

// Converts a keyed list entry to and from a two-element array, leaving the key to the string codec
// and the record to Codec<T>. Writing to a sink and building a Value give the same shape, which
// read accepts back.
template <class T>
struct Codec<std::pair<std::string, T>> {
  static std::string_view expecting() { return "a tuple of size 2"; }

  template <class Sink>
  static bool write(Sink& s, const std::pair<std::string, T>& entry) {
    // The && chain stops at the first part that reports false, so nothing more is put after a
    // failure.
    return s.put('[') && write_string(s, entry.first) && s.put(',') && Codec<T>::write(s, entry.second) &&
           s.put(']');
  }

  static Value to_value(const std::pair<std::string, T>& entry) {
    Array a;
    a.reserve(2);
    a.emplace_back(entry.first);
    a.push_back(Codec<T>::to_value(entry.second));
    return Value(std::move(a));
  }

  // Kind and length are checked before either element is read. The key is read first, straight
  // into out, so a record that then fails leaves the new key behind.
  static ReadStatus read(const Content& c, ReadContext& ctx, std::pair<std::string, T>& out)
    requires Readable<T>
  {
    if (c.incomplete && !detail::is_container(c)) return detail::interrupted(ctx);
    if (c.kind != Content::Kind::array) return detail::type_error(ctx, c, expecting());
    if (c.elements.size() != 2) {
      return detail::fail_at(ctx, messages::invalid_length(c.elements.size(), expecting()), c.end);
    }
    detail::DepthGuard guard(ctx);
    if (guard.exceeded()) return detail::fail_at(ctx, std::string(messages::recursion_limit), c.begin + 1);
    QMD_TRY(Codec<std::string>::read(c.elements[0], ctx, out.first));
    QMD_TRY(Codec<T>::read(c.elements[1], ctx, out.second));
    if (c.incomplete) return detail::interrupted(ctx);
    return Ok{};
  }
};

}  // namespace qmd::json
