// Whole-document seeding on opened packages: the open, the seeding with the package's part
// index, and every story's insertion list. Every seeded story id must be unique, or writing
// the stories into an editing document would fail. The body's blocks, put in their JSON form a
// few at a time, must seed the stories the whole document's form seeds; and the body's
// paragraphs of plain runs and inline controls, its tables' cells' and block controls' included,
// read from the model's records, what the road through their JSON form seeds of them: stories,
// paragraph records, anchors, breaks, moves, table layouts and fonts alike.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/parsed_document_json.hpp"
#include "docx_source/part_index.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/story_insertions.hpp"
#include "opened_package.hpp"
#include "registry.hpp"

namespace qmd::fuzz::seed_document_fuzz {

// The segments as the editing document is given them: their content, comment, length and
// attributes, whether held or shared with their run's look; a text segment's marks are left out,
// which nothing reads once its run's record is made (the road from the model carries none).
bool same_segments(const std::vector<qmd::seeding::SeededSegment>& a,
                   const std::vector<qmd::seeding::SeededSegment>& b) {
  if (a.size() != b.size()) return false;
  const auto attributes = [](const qmd::seeding::SeededSegment& s) -> const qmd::json::Object& {
    return s.shared_attributes != nullptr ? s.shared_attributes->attributes : s.attributes;
  };
  for (size_t i = 0; i < a.size(); ++i) {
    const qmd::seeding::SeededSegment& x = a[i];
    const qmd::seeding::SeededSegment& y = b[i];
    if (x.content != y.content || x.comment_id != y.comment_id || x.length != y.length ||
        x.measured != y.measured || !(attributes(x) == attributes(y)) || (!x.is_text() && x.marks != y.marks)) {
      return false;
    }
  }
  return true;
}

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto package = open_fuzz_package(bytes);
  if (!package) return 0;
  const qmd::source::PackagePartIndex index = qmd::source::package_part_index(std::move(package->entries));
  const qmd::docx::ParsedDocument& model = package->opened.model;
  auto seeded = qmd::seeding::seed_document(model, &index, qmd::seeding::ItemOrder::model, 3);
  if (!seeded.ok()) return 0;
  {
    auto values = qmd::seeding::seed_document(model, &index, qmd::seeding::ItemOrder::model, 3,
                                              qmd::seeding::ParagraphRoad::values);
    if (!values.ok() || values->context.stories.size() != seeded->context.stories.size()) __builtin_trap();
    for (size_t i = 0; i < values->context.stories.size(); ++i) {
      const qmd::seeding::SeededStory& a = values->context.stories[i];
      const qmd::seeding::SeededStory& b = seeded->context.stories[i];
      if (a.story_id != b.story_id || !same_segments(a.segments, b.segments) || a.range_groups != b.range_groups)
        __builtin_trap();
    }
    const qmd::seeding::SeedWorkingBlock& a = values->working_block;
    const qmd::seeding::SeedWorkingBlock& b = seeded->working_block;
    if (values->context.paragraphs != seeded->context.paragraphs || a.anchors != b.anchors ||
        a.break_embeds != b.break_embeds || a.move_keys != b.move_keys || a.raw_blocks != b.raw_blocks ||
        a.table_layouts != b.table_layouts ||
        values->context.tracked_run_formatting != seeded->context.tracked_run_formatting ||
        values->fonts != seeded->fonts) {
      __builtin_trap();
    }
  }
  auto order_texts = qmd::seeding::build_field_order_texts(model);
  if (order_texts.ok()) {
    qmd::json::Object root;
    qmd::docx::ParsedDocument bare = model;
    bare.package.media_entries.clear();
    root.put("package", qmd::docx::whole_document_to_value(bare.package));
    auto whole = qmd::seeding::seed_document_json(
        qmd::json::Value(std::move(root)),
        std::make_shared<const qmd::seeding::FieldOrderTexts>(std::move(order_texts.value())), &index);
    if (!whole.ok() || whole->context.stories.size() != seeded->context.stories.size()) __builtin_trap();
    for (size_t i = 0; i < whole->context.stories.size(); ++i) {
      const qmd::seeding::SeededStory& a = whole->context.stories[i];
      const qmd::seeding::SeededStory& b = seeded->context.stories[i];
      if (a.story_id != b.story_id || !same_segments(a.segments, b.segments) || a.range_groups != b.range_groups)
        __builtin_trap();
    }
  }
  std::set<std::string, std::less<>> ids;
  for (qmd::seeding::SeededStory& story : seeded.value().context.stories) {
    if (!ids.insert(story.story_id).second) __builtin_trap();
    (void)qmd::seeding::build_story_insertions(std::move(story));
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::seed_document_fuzz
