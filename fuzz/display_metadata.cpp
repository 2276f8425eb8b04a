// A primitive's metadata object from hostile text: read from the object's entries as the
// primitive reader hands them over, written back inside a primitive, read again: the same
// bundle, or one refusal with a message. The records inside it (revisions, content controls,
// tables, cells, comments, clips, free-form values) are read on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "display_list/primitive_metadata_json.hpp"
#include "json/content.hpp"
#include "registry.hpp"

namespace qmd::fuzz::display_metadata_fuzz {
namespace {

namespace json = qmd::json;
namespace display = qmd::display;

std::vector<const json::ContentMember*> entries_of(const json::Content& object) {
  std::vector<const json::ContentMember*> entries;
  entries.reserve(object.members.size());
  for (const json::ContentMember& m : object.members) entries.push_back(&m);
  return entries;
}

std::string written(const display::PrimitiveMetadata& m) {
  std::string out = "{\"kind\":\"shape\"";
  json::TextSink sink{out};
  json::ByteSink bytes(sink);
  json::OpenObject<json::ByteSink> object{bytes, true};
  if (!display::write_primitive_metadata(m, object)) std::abort();
  out += '}';
  return out;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto content = json::parse_content(text);
  if (!content.ok() || content->kind != json::Content::Kind::object) return 0;
  auto first = display::read_primitive_metadata(entries_of(*content));
  if (!first.ok()) {
    if (first.error().message.empty()) std::abort();
    return 0;
  }
  const std::string once = written(*first);
  auto reparsed = json::parse_content(once);
  if (!reparsed.ok()) std::abort();
  auto second = display::read_primitive_metadata(entries_of(*reparsed));
  if (!second.ok() || !(*second == *first)) std::abort();
  if (written(*second) != once) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::display_metadata_fuzz
