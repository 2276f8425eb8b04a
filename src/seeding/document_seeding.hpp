// The seeding of a whole document: the parsed model, read through its JSON form, turned into
// the stories of its body, headers, footers and notes, with every record that the exports and
// the content-control listing read afterwards. Seeding writes nothing into an editing document;
// its stories become insertion lists there (story_insertions.hpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "docx_source/story_source_map.hpp"
#include "opc/relationship.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/story_drain.hpp"
#include "seeding/story_insertions.hpp"

// Named only: a caller that seeds a model holds its header already, and the exports that take a
// seeded document over need none of the model.
namespace qmd::docx {
struct ParsedDocument;
}  // namespace qmd::docx

namespace qmd::source {
struct PackagePartIndex;
}  // namespace qmd::source

namespace qmd::seeding {

enum class SeedStoryKind : uint8_t { body = 0, header = 1, footer = 2, footnote = 3, endnote = 4 };

struct TopLevelStory {
  std::string story_id;
  SeedStoryKind kind = SeedStoryKind::body;
  // The relationship id of a header or footer, the id text of a note; none for the body.
  std::optional<std::string> source_key;
  friend bool operator==(const TopLevelStory&, const TopLevelStory&) = default;
};

struct SeededDocument {
  // Every seeded story (the body, then each header, footer, footnote and endnote, each followed
  // by the cell and control stories made inside it), with a fresh working block.
  SeedContext context;
  std::vector<TopLevelStory> top_level_stories;
  // The main part's relationships as the model lists them, each under its key.
  std::vector<std::pair<std::string, opc::Relationship>> relationship_entries;
  // The story entries are registered once per story id, the first registration winning; the
  // source locator has completed the map only when a part index was given.
  source::StorySourceMap story_sources;
  // What seeding the top-level stories left: anchors, raw blocks, breaks, table layouts.
  SeedWorkingBlock working_block;
  // The families the font table and the document's formatting name; the stories' own follow
  // from their insertion lists.
  FontNames fonts;
  // With BodyContent::pieces, the content of the body and the stories inside it, whose entries
  // in the context's stories hold no segments.
  DrainedStories drained;

  // Defined once (seeded_document.cpp): the members' destruction is a deep nest of records that
  // every caller holding a seeded document would otherwise compile again. Never copied: a
  // session takes its seeded document over.
  SeededDocument();
  SeededDocument(const SeededDocument&) = delete;
  SeededDocument(SeededDocument&&) noexcept;
  SeededDocument& operator=(const SeededDocument&) = delete;
  SeededDocument& operator=(SeededDocument&&) noexcept;
  ~SeededDocument();
};

// Fails only when the model's text does not read back ("... at line {} column {}") or the JSON
// form has no package ("parsed DOCX has no package"); everything else of an unexpected shape is
// skipped or defaulted. The comment stories are seeded, the controls counted and the story
// sources completed only when `part_index` is given; the seeded stories are the same either way.
//
// Items whose payload is JSON text (shapes, charts, fields, content-control properties) keep the
// model's member order only with `ItemOrder::model`, which writes and reads the whole model once
// more and so is the largest fixed cost of seeding a document with controls. A caller that reads
// those texts only for their members, never for their bytes, may take `ItemOrder::sorted`: the
// same stories, with each such text's members sorted by key, and no failure but a missing package.
//
// The body's blocks are put in their JSON form `window_blocks` at a time, each window dropped
// once seeded, so the form of the whole body is never held; the seeding is the same at any size.
//
// The body's paragraphs of plain runs, those in its tables' cells included, are read from the
// model's records with `ParagraphRoad::direct`, with no JSON form of their runs;
// `ParagraphRoad::values` reads every block through its JSON form, the road the other stories
// take. The seeding is the same.
//
// With `BodyContent::pieces` the body and the stories inside it are made into their content for
// the editing document as the body is seeded (story_drain.hpp), for a caller that opens a session
// on the seeded document and reads no segment of those stories; their controls are counted first.
// Such a session reads no paragraph's record and no block's origin either, and those are not made
// (SeedContext::block_records): the context's paragraphs and the working block's origins are empty.
enum class ItemOrder : uint8_t { model, sorted };
enum class ParagraphRoad : uint8_t { direct, values };
enum class BodyContent : uint8_t { segments, pieces };
inline constexpr size_t kBodyWindowBlocks = 16384;
Result<SeededDocument, std::string> seed_document(docx::ParsedDocument document,
                                                  const source::PackagePartIndex* part_index,
                                                  ItemOrder item_order = ItemOrder::model,
                                                  size_t window_blocks = kBodyWindowBlocks,
                                                  ParagraphRoad road = ParagraphRoad::direct,
                                                  BodyContent body_content = BodyContent::segments);

// The seeding after the model is in its JSON form: `root` holds the document's JSON form under
// "package" and, optionally, its "warnings". Leaves the relationship entries and fonts empty.
Result<SeededDocument, std::string> seed_document_json(const json::Value& root,
                                                       std::shared_ptr<const FieldOrderTexts> field_order_texts,
                                                       const source::PackagePartIndex* part_index);

// The "compatibilityMode" of the settings' compatibility flags: a number from 0 to 255 taken
// whole, anything else the mode a document without settings runs in.
uint8_t compatibility_mode_of(const json::Value* settings);

}  // namespace qmd::seeding
