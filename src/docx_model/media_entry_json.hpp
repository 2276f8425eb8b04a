// The JSON forms of a media entry. Written by hand rather than described field by field: the
// entry keeps its Base64 text only as the tail of its data URL, so that a picture is not held
// as Base64 twice. Media entries are never read back from JSON.
#pragma once

#include <memory>
#include <string_view>

#include "opc/media.hpp"
#include "json/record.hpp"

namespace qmd::json {

template <>
struct Codec<opc::MediaEntry> {
  static std::string_view expecting() { return "struct opc::MediaEntry"; }

  template <class Sink>
  static bool write(Sink& s, const opc::MediaEntry& e) {
    if (!s.put('{')) return false;
    OpenObject<Sink> o{s};
    if (!o.key("path") || !write_string(s, e.path)) return false;
    if (e.filename && (!o.key("filename") || !write_string(s, *e.filename))) return false;
    if (!o.key("mimeType") || !write_string(s, e.mime_type)) return false;
    if (!o.key("base64") || !write_string(s, e.base64())) return false;
    if (!o.key("dataUrl") || !write_string(s, e.data_url)) return false;
    return s.put('}');
  }

  static Value to_value(const opc::MediaEntry& e) {
    Object o;
    o.append_sorted("base64", Value(e.base64()));
    o.append_sorted("dataUrl", Value(e.data_url));
    if (e.filename) o.append_sorted("filename", Value(*e.filename));
    o.append_sorted("mimeType", Value(e.mime_type));
    o.append_sorted("path", Value(e.path));
    return Value(std::move(o));
  }
};

// A shared entry is written as the entry itself, once per holder.
template <>
struct Codec<opc::SharedMediaEntry> {
  static std::string_view expecting() { return "struct opc::MediaEntry"; }

  template <class Sink>
  static bool write(Sink& s, const opc::SharedMediaEntry& e) {
    return Codec<opc::MediaEntry>::write(s, *e);
  }
  static Value to_value(const opc::SharedMediaEntry& e) {
    return Codec<opc::MediaEntry>::to_value(*e);
  }
};

}  // namespace qmd::json
