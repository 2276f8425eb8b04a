/*
 * Walks the JSON form of the stories to rewrite paragraph identities or to gather them. A
 * paragraph object is matched to the plan by its own source ordinal, while a verbatim fragment's
 * ordinal is that of its first paragraph and the rest count on from there. The typed remap
 * functions convert a record, walk it and read it back; the collecting ones only convert and walk,
 * adding to the caller's set, so several calls build up one set.
 */
#include "docx_write/story_json_walks.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "docx_model/document_body_json.hpp"
#include "docx_model/notes_headers_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

namespace {

// collect_story_para_ids spells out the same two keys itself, so a new key has to be added in both
// places.
constexpr std::string_view kVerbatimKeys[] = {"xml", "verbatimXml"};

// Only an integer written as one counts: 2.0 read from a JSON text is held as floating.
std::optional<uint32_t> source_ordinal_of(const json::Object& object) {
  const json::Value* ordinal = object.find("sourceOrdinal");
  if (ordinal == nullptr || ordinal->kind() != json::Value::Kind::unsigned_integer) return std::nullopt;
  // Refused instead of cut to 32 bits, where 4294967296 would turn into ordinal 0 and pick up
  // another paragraph's identity.
  if (ordinal->as_u64() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(ordinal->as_u64());
}

// Turns the plan's ordinals into positions within the fragment. With a first ordinal of 10 and
// three paragraphs the range is 10 up to but not including 13, so of plan entries 9, 11 and 13
// only 11 is taken, as position 1.
void remap_fragment(std::string& xml, uint32_t first, const ParaIdRemap& plan) {
  auto paragraphs = scan_fragment_para_ids(xml);
  if (!paragraphs) return;
  // Added in 64 bits and then capped, since a wrapped end would lie below the first ordinal and
  // select nothing.
  const uint64_t sum = uint64_t{first} + paragraphs->size();
  const uint32_t end = sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                   : static_cast<uint32_t>(sum);
  ParaIdRemap local;
  for (auto it = plan.lower_bound(first); it != plan.end() && it->first < end; ++it) {
    local.emplace_hint(local.end(), it->first - first, it->second);
  }
  if (local.empty()) return;
  if (auto repaired = repair_xml_para_ids(xml, local, false)) xml = std::move(*repaired);
}

// Objects without a usable ordinal are left alone. A paragraph takes the identity planned for its
// own ordinal, and its verbatim keys are not looked at; any other object has its verbatim texts
// remapped.
void remap_object(json::Object& object, const ParaIdRemap& plan) {
  const auto first = source_ordinal_of(object);
  if (!first) return;
  const json::Value* type = object.find("type");
  if (type != nullptr && type->is_string() && type->as_string() == "paragraph") {
    auto planned = plan.find(*first);
    if (planned == plan.end()) return;
    object.put("paraId", json::Value(planned->second));
    object.erase("repeatedParaId");
    return;
  }
  for (std::string_view key : kVerbatimKeys) {
    json::Value* xml = object.find(key);
    if (xml != nullptr && xml->is_string()) remap_fragment(xml->as_string(), *first, plan);
  }
}

// Paragraphs without an identity, or with one that does not parse, are passed over; text that
// cannot be scanned adds nothing.
void add_fragment_para_ids(std::string_view xml, UsedParaIds& used) {
  auto paragraphs = scan_fragment_para_ids(xml);
  if (!paragraphs) return;
  for (const ParagraphTagInfo& paragraph : *paragraphs) {
    if (!paragraph.para_id) continue;
    if (auto value = parse_para_id(*paragraph.para_id)) used.insert(*value);
  }
}

}  // namespace

// Both walks keep their own stack: a story's JSON nests as deep as its tables and content
// controls, and the thread's stack is not the place to pay for that.
void remap_paragraph_ids_in_json(json::Value& value, const ParaIdRemap& plan) {
  std::vector<json::Value*> pending{&value};
  while (!pending.empty()) {
    json::Value* current = pending.back();
    pending.pop_back();
    if (current->is_array()) {
      // Members come off the stack last first, which does no harm: each object is remapped by its
      // own ordinal, whatever was visited before.
      for (json::Value& element : current->as_array()) pending.push_back(&element);
    } else if (current->is_object()) {
      // The object's own keys change before its members are handed out, so the pointers to
      // them stay valid.
      remap_object(current->as_object(), plan);
      for (auto& member : current->as_object()) pending.push_back(&member.value);
    }
  }
}

namespace {

// Through the record's JSON form; a form that cannot be read back leaves the record as it was.
template <class Record>
Status<opc::PackageError> remap_record_paragraph_ids(Record& record, const ParaIdRemap& plan) {
  json::Value value = json::to_json_value(record);
  remap_paragraph_ids_in_json(value, plan);
  auto read_back = json::read_json_value<Record>(std::move(value));
  if (!read_back.ok()) return make_err(opc::canonical_encoding(read_back.error().to_string()));
  record = std::move(*read_back);
  return Ok{};
}

}  // namespace

// The whole list is converted as one record, so a single comment that cannot be read back leaves
// all of them unchanged.
Status<opc::PackageError> remap_comment_paragraph_ids(std::vector<Comment>& comments, const ParaIdRemap& plan) {
  return remap_record_paragraph_ids(comments, plan);
}

Status<opc::PackageError> remap_note_paragraph_ids(std::vector<Note>& notes, const ParaIdRemap& plan) {
  return remap_record_paragraph_ids(notes, plan);
}

Status<opc::PackageError> remap_header_footer_paragraph_ids(HeaderFooter& story, const ParaIdRemap& plan) {
  return remap_record_paragraph_ids(story, plan);
}

void collect_story_para_ids(const json::Value& value, UsedParaIds& used) {
  std::vector<const json::Value*> pending{&value};
  while (!pending.empty()) {
    const json::Value* current = pending.back();
    pending.pop_back();
    if (current->is_array()) {
      for (const json::Value& element : current->as_array()) pending.push_back(&element);
      continue;
    }
    if (!current->is_object()) continue;
    for (const auto& member : current->as_object()) {
      const bool text = member.value.is_string();
      // Strings are handled here, where their key is still known; once on the stack a string has
      // lost its key and is dropped. Unlike the remap, this asks for no type or ordinal, so a
      // paraId on any object counts.
      if (text && member.key == "paraId") {
        if (auto id = parse_para_id(member.value.as_string())) used.insert(*id);
      } else if (text && (member.key == "xml" || member.key == "verbatimXml")) {
        add_fragment_para_ids(member.value.as_string(), used);
      } else {
        pending.push_back(&member.value);
      }
    }
  }
}

void collect_note_para_ids(const std::vector<Note>& notes, UsedParaIds& used) {
  collect_story_para_ids(json::to_json_value(notes), used);
}

void collect_header_footer_para_ids(const HeaderFooterEntries& entries, UsedParaIds& used) {
  json::Array pairs;
  pairs.reserve(entries.size());
  for (const auto& [id, record] : entries) {
    // The entry's id goes in as a bare array element without a key, so the walk never takes it for
    // a paragraph identity.
    pairs.emplace_back(json::Array{json::Value(id), json::to_json_value(record)});
  }
  collect_story_para_ids(json::Value(std::move(pairs)), used);
}

// The converted value is a temporary that lives until the call ends, long enough for the walk's
// pointers into it.
void collect_body_para_ids(const DocumentBody& body, UsedParaIds& used) {
  collect_story_para_ids(json::to_json_value(body), used);
}

}  // namespace qmd::docx
