/*
 * Moves pictures held as data URLs into media parts and points the pictures at them by
 * relationship id. One MediaPass serves the whole save: its image counter and set of extensions
 * run on across story groups, while the relationships index is loaded and flushed for a single
 * group. Blocks are tested first and copied only if they hold such a picture. The content type
 * defaults are declared once, after the last group, when the extensions are known.
 */
#include "docx_write/media_embedding.hpp"

#include <fmt/format.h>

#include <set>
#include <string>
#include <utility>

#include "docx_model/drawing_image.hpp"
#include "docx_write/media_names.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_story_groups.hpp"

namespace qmd::docx {

namespace {

bool wants_media_part(const Image& image) {
  // Embedding sets r_id and leaves src in place, so the id test is what keeps a finished picture
  // from being embedded again.
  return image.src && image.src->get().starts_with("data:") && image.r_id.empty();
}

bool run_wants_media(const Run& run) {
  for (const RunContent& item : run.content) {
    const auto* drawing = std::get_if<DrawingItem>(&item);
    if (drawing && drawing->image && wants_media_part(*drawing->image)) return true;
  }
  return false;
}

// The runs the pass reaches: those standing in the paragraph and those of tracked inline
// content; runs inside hyperlinks, fields and inline controls are not visited.
template <class Para, class Fn>
bool for_each_reached_run(Para& paragraph, Fn&& fn) {
  // Para may be const or not, so the test and the edit share one walk and reach the same runs. A
  // true from fn ends the walk: the test uses it for a first match, embed_block for a failure.
  for (auto& item : paragraph.content) {
    if (auto* node = std::get_if<InlineNode>(&item)) {
      if (auto* run = std::get_if<Run>(node); run && fn(*run)) return true;
    } else if (auto* tracked = std::get_if<TrackedInline>(&item)) {
      for (auto& inner : tracked->content) {
        if (auto* run = std::get_if<Run>(&inner); run && fn(*run)) return true;
      }
    }
  }
  return false;
}

bool block_wants_media(const BlockContent& block) {
  if (const auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
    return for_each_reached_run(p->get(), [](const Run& r) { return run_wants_media(r); });
  }
  if (const auto* t = std::get_if<json::Shared<Table>>(&block)) return any_cell_block(t->get(), block_wants_media);
  return false;
}

class MediaPass {
 public:
  // Starts from the highest number in the table, so new names follow the existing ones: after
  // image7 comes image8, whatever its extension.
  explicit MediaPass(OutputPartTable& table) : table_(table), counter_(highest_media_image_number(table)) {}

  Status<opc::PackageError> embed_story_group(std::string_view rels_part, const StoryBlockLists& lists) {
    if (!any_group_block(lists, block_wants_media)) return Ok{};
    QMD_TRY_ASSIGN(RelsPartIndex index, load_rels_index(table_, rels_part));
    for (std::vector<BlockContent>* blocks : lists) {
      for (BlockContent& block : *blocks) QMD_TRY(embed_block(block, index, rels_part));
    }
    return flush_rels_part(table_, rels_part, index);
  }

  Status<opc::PackageError> declare_extensions() {
    // With nothing embedded, the content types are left untouched.
    if (extensions_.empty()) return Ok{};
    return add_media_content_type_defaults(table_, extensions_);
  }

 private:
  // Copies only what it changes, so untouched blocks stay shared with the document's model.
  Status<opc::PackageError> embed_block(BlockContent& block, RelsPartIndex& index, std::string_view rels_part) {
    if (!block_wants_media(block)) return Ok{};
    if (const auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
      Paragraph copy = p->get();
      // The walk reports only a bool, so the error travels out through this variable. The copy is
      // dropped on failure and the block keeps its old paragraph.
      Status<opc::PackageError> status = Ok{};
      for_each_reached_run(copy, [&](Run& run) {
        status = embed_run(run, index, rels_part);
        return !status.ok();
      });
      if (!status.ok()) return status;
      block = BlockContent(std::move(copy));
    } else if (const auto* t = std::get_if<json::Shared<Table>>(&block)) {
      const json::Shared<Table> table = *t;
      return change_cell_blocks(block, table, [&](BlockContent& inner) { return embed_block(inner, index, rels_part); });
    }
    return Ok{};
  }

  Status<opc::PackageError> embed_run(Run& run, RelsPartIndex& index, std::string_view rels_part) {
    if (!run_wants_media(run)) return Ok{};
    for (RunContent& item : run.content) {
      auto* drawing = std::get_if<DrawingItem>(&item);
      // Read through a const view first: asking the box for a mutable record copies a shared one.
      if (!drawing || !drawing->image || !wants_media_part(*std::as_const(drawing->image))) continue;
      Image& image = *drawing->image;
      // The three steps that can fail come before the table and the index are changed, so a
      // picture that fails adds neither a part nor a relationship. The counter may already have
      // moved on, which only leaves a gap in the numbers.
      QMD_TRY_ASSIGN(DataUrlImage data, parse_image_data_url(image.src->get()));
      QMD_TRY_ASSIGN(const std::string file_name, next_media_image_name(counter_, data.extension));
      QMD_TRY_ASSIGN(std::string id, next_relationship_id(index, rels_part));
      table_.put_part(fmt::format("word/media/{}", file_name), std::move(data.bytes));
      // The target is relative to the folder of the story part: "media/image8.png" names the part
      // "word/media/image8.png" for a story in "word/".
      index.append_relationship(id, kImageRelationshipType, fmt::format("media/{}", file_name), false);
      // Still readable after the bytes were moved out, as the extension is a view of a string
      // literal.
      extensions_.emplace(data.extension);
      image.r_id = std::move(id);
    }
    return Ok{};
  }

  OutputPartTable& table_;
  uint64_t counter_;  // the last media image number handed out
  // Shared by all groups and free of duplicates: ten PNG pictures leave one entry.
  std::set<std::string, std::less<>> extensions_;
};

}  // namespace

Status<opc::PackageError> embed_data_url_images(SaveRequest& request, const RelationshipIndex& relationships,
                                                OutputPartTable& table) {
  MediaPass pass(table);
  QMD_TRY(for_each_story_group(request, relationships, table,
                               [&](std::string_view rels_part, const StoryBlockLists& lists) {
                                 return pass.embed_story_group(rels_part, lists);
                               }));
  return pass.declare_extensions();
}

}  // namespace qmd::docx
