// Reads a record of the display list as a primitive's reader hands it over (a buffered value),
// and a metadata bundle from an object's entries, each either to its written-back text or to
// its refusal's message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display_list/display_number_json.hpp"
#include "display_list/primitive_metadata_json.hpp"
#include "json/content.hpp"
#include "json/record.hpp"

namespace qmd::display::testing {

// The written-back text, or "error: " and the message.
template <class T>
std::string round_trip(std::string_view text) {
  auto content = json::parse_content(text);
  if (!content.ok()) return "unparsed: " + content.error().to_string();
  auto read = read_display_record<T>(*content);
  if (!read.ok()) return "error: " + read.error().to_string();
  return json::to_json_text(*read);
}

inline std::vector<const json::ContentMember*> entries_of(const json::Content& object) {
  std::vector<const json::ContentMember*> entries;
  for (const json::ContentMember& m : object.members) entries.push_back(&m);
  return entries;
}

// A primitive's metadata written after its kind, as the primitive writer places it.
inline std::string primitive_text(const PrimitiveMetadata& m) {
  std::string out = "{\"kind\":\"rect\"";
  json::TextSink sink{out};
  json::ByteSink bytes(sink);
  json::OpenObject<json::ByteSink> object{bytes, true};
  write_primitive_metadata(m, object);
  out += '}';
  return out;
}

// The object text's metadata written back inside a primitive, or "error: " and the message.
inline std::string metadata_round_trip(std::string_view object_text) {
  auto content = json::parse_content(object_text);
  if (!content.ok()) return "unparsed: " + content.error().to_string();
  auto read = read_primitive_metadata(entries_of(*content));
  if (!read.ok()) return "error: " + read.error().to_string();
  return primitive_text(*read);
}

}  // namespace qmd::display::testing
