#include "seeding/document_seeding.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <span>
#include <string_view>

#include "base/split_across_cores.hpp"
#include "base/worker_threads.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_source/story_ids.hpp"
#include "docx_source/story_sources.hpp"
#include "json/member_writers.hpp"
#include "json/script_text.hpp"
#include "opc/relationship_json.hpp"
#include "seeding/comment_records.hpp"
#include "seeding/control_counts.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/story_block_seeding.hpp"
#include "seeding/story_insertions.hpp"
#include "docx_source/part_index.hpp"

namespace qmd::seeding {
namespace {

constexpr std::string_view kDefaultMainPart = "word/document.xml";

struct HeaderFooterList {
  std::string_view key;
  SeedStoryKind kind;
  std::string_view category;
};
constexpr HeaderFooterList kHeaderFooterLists[] = {{"headerEntries", SeedStoryKind::header, "header"},
                                                   {"footerEntries", SeedStoryKind::footer, "footer"}};

struct NoteList {
  std::string_view key;
  std::string_view prefix;
  std::string_view part;
  SeedStoryKind kind;
  std::string_view kind_word;
};
constexpr NoteList kNoteLists[] = {
    {"footnotes", "fn", source::kFootnotesPart, SeedStoryKind::footnote, "footnote"},
    {"endnotes", "en", source::kEndnotesPart, SeedStoryKind::endnote, "endnote"}};

// The relationship id of a header or footer entry ([id, record]); nothing when it has none, or
// when its story id would read as a story nested in another ("hf:a:sdt0" inside "hf:a"): such a
// story could collide with a nested one, which fails the whole editing document, and it could
// not be traced to its own part.
const std::string* header_footer_id(const json::Value& entry) {
  const json::Array* pair = array_of(&entry);
  if (pair == nullptr || pair->empty()) return nullptr;
  const std::string* id = string_of(&pair->front());
  if (id == nullptr || id->find(":t") != std::string::npos || id->find(":sdt") != std::string::npos) return nullptr;
  return id;
}

// The one id text a note is registered and seeded under: a non-empty string as it is, a number
// in its plain text. Registration and seeding must agree, or a note would be seeded without a
// source or a source registered for no story.
std::optional<std::string> note_id_text(const json::Value& note) {
  const json::Value* id = member(note, "id");
  if (id == nullptr) return std::nullopt;
  if (id->is_string()) {
    if (id->as_string().empty()) return std::nullopt;
    return id->as_string();
  }
  if (id->is_number()) return json::json_scalar_text(*id);
  return std::nullopt;
}

std::string note_story_id(const NoteList& list, std::string_view id_text) {
  return std::string(list.prefix) + ":" + std::string(id_text);
}

// The document's JSON form without the body's blocks, which are made a window at a time as
// the body is seeded (BodyWindows): the form of a long body is most of the whole form.
json::Value root_value(docx::ParsedDocument& document) {
  std::vector<docx::BlockContent>& content = document.package.document.content;
  std::vector<docx::BlockContent> blocks = std::move(content);
  content.clear();
  json::Value package = docx::whole_document_to_value(document.package);
  content = std::move(blocks);
  json::Object root;
  root.put("package", std::move(package));
  if (document.template_variables)
    json::put_string_list_field_value(root, "templateVariables", document.template_variables);
  if (document.warnings) json::put_string_list_field_value(root, "warnings", document.warnings);
  return json::Value(std::move(root));
}

source::PartRelationships relationship_targets(const json::Value& package, std::string_view main_part) {
  source::PartRelationships targets;
  for (const json::Value& entry : elements_of(member(package, "relationshipEntries"))) {
    const json::Array* pair = array_of(&entry);
    if (pair == nullptr || pair->size() < 2) continue;
    auto read = json::read_json_value<opc::Relationship>((*pair)[1]);
    if (read.ok()) source::add_part_relationship(targets, main_part, std::move(read.value()));
  }
  return targets;
}

void register_headers_and_footers(const json::Value& package, const source::PartRelationships& targets,
                                  source::StorySourceMap& sources) {
  for (const HeaderFooterList& list : kHeaderFooterLists) {
    for (const json::Value& entry : elements_of(member(package, list.key))) {
      const std::string* id = header_footer_id(entry);
      if (id == nullptr) continue;
      std::string story_id = "hf:" + *id;
      if (sources.header_footer_index.contains(story_id)) continue;
      std::optional<std::string> part;
      if (auto t = targets.find(*id); t != targets.end() && !t->second.external) part = t->second.target;
      sources.header_footer_index.emplace(story_id, sources.header_footer_entries.size());
      sources.header_footer_entries.push_back({std::move(story_id), std::move(part), std::string(list.category)});
    }
  }
}

void register_notes(const json::Value& package, source::StorySourceMap& sources) {
  for (const NoteList& list : kNoteLists) {
    for (const json::Value& note : elements_of(member(package, list.key))) {
      std::optional<std::string> id = note_id_text(note);
      if (!id) continue;
      std::string story_id = note_story_id(list, *id);
      if (sources.note_index.contains(story_id)) continue;
      sources.note_index.emplace(story_id, sources.note_entries.size());
      sources.note_entries.push_back({std::move(story_id), std::move(*id), std::string(list.kind_word)});
    }
  }
}

// Empty lists unless the whole record reads: a half-read numbering would number lists wrongly.
std::shared_ptr<const docx::NumberingDefinitions> numbering_of(const json::Value* numbering) {
  if (numbering != nullptr) {
    auto read = json::read_json_value<docx::NumberingDefinitions>(*numbering);
    if (read.ok()) return std::make_shared<const docx::NumberingDefinitions>(std::move(read.value()));
  }
  return std::make_shared<const docx::NumberingDefinitions>();
}

std::optional<json::Value> non_null(const json::Value* v) {
  if (v == nullptr || v->is_null()) return std::nullopt;
  return *v;
}

uint64_t count_of(const json::Value* list) { return array_of(list) != nullptr ? list->as_array().size() : 0; }

SeedStyles styles_of(const json::Value* styles) {
  SeedStyles out;
  if (styles == nullptr || !styles->is_object()) return out;
  if (const json::Value* defaults = member(styles, "docDefaults")) out.document_defaults = *defaults;
  for (const json::Value& style : elements_of(member(styles, "styles"))) {
    if (const std::string* id = string_of(member(style, "styleId"))) out.styles.insert_or_assign(*id, style);
  }
  out.default_paragraph_style = find_default_style(out, "paragraph");
  if (!out.default_paragraph_style && out.styles.contains("Normal")) out.default_paragraph_style = "Normal";
  out.default_table_style = find_default_style(out, "table");
  out.default_character_style = find_default_style(out, "character");
  out.has_styles = true;
  return out;
}

std::span<const json::Value> content_of(const json::Value* holder) { return elements_of(member(holder, "content")); }

// Seeds one top-level story and adds its id and those of the stories made inside it to `seeded`,
// when given.
Status<std::string> seed_top_level(SeedContext& context, std::vector<TopLevelStory>& top,
                                   std::set<std::string, std::less<>>* seeded, TopLevelStory story,
                                   std::vector<SourceStep> path, StoryBlockSource& blocks, StoryBlockOptions options) {
  context.current_story_id = story.story_id;
  context.source_paths.insert_or_assign(story.story_id, std::move(path));
  std::string id = story.story_id;
  top.push_back(std::move(story));
  const size_t first = context.stories.size();
  QMD_TRY(seed_story_blocks(context, std::move(id), blocks, options));
  if (seeded != nullptr)
    for (size_t i = first; i < context.stories.size(); ++i) seeded->insert(context.stories[i].story_id);
  return Ok{};
}

void seed_top_level(SeedContext& context, std::vector<TopLevelStory>& top, std::set<std::string, std::less<>>& seeded,
                    TopLevelStory story, std::vector<SourceStep> path, std::span<const json::Value> blocks,
                    StoryBlockOptions options) {
  HeldBlocks held(blocks);
  // Held values need no making: this cannot fail.
  (void)seed_top_level(context, top, &seeded, std::move(story), std::move(path), held, options);
}

source::SourcePathStep to_source_step(const SourceStep& step) {
  return std::visit(
      [](const auto& s) -> source::SourcePathStep {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, source_step::Body>) return source::step::Body{};
        else if constexpr (std::is_same_v<S, source_step::Comment>) return source::step::Comment{s.id};
        else if constexpr (std::is_same_v<S, source_step::Note>) return source::step::Element{s.kind, s.id};
        else if constexpr (std::is_same_v<S, source_step::Block>) return source::step::InlineChild{s.index};
        else if constexpr (std::is_same_v<S, source_step::Row>) return source::step::Row{s.index};
        else if constexpr (std::is_same_v<S, source_step::Cell>) return source::step::Cell{s.index};
        else return source::step::SdtContent{};
      },
      step);
}

std::vector<source::RawBlock> to_source_raw_blocks(const std::vector<RawBlockRecord>& records) {
  std::vector<source::RawBlock> out;
  out.reserve(records.size());
  for (const RawBlockRecord& r : records) {
    source::RawBlock block;
    block.story_id = r.story_id;
    block.source_path.reserve(r.source_path.size());
    for (const SourceStep& s : r.source_path) block.source_path.push_back(to_source_step(s));
    block.xml = r.xml;
    block.ordinal = r.name_position;
    out.push_back(std::move(block));
  }
  return out;
}

// The comment stories are seeded only for where their raw XML lies; their bodies reach the
// exports another way, so the rest of this context is dropped.
std::vector<source::RawBlock> comment_raw_blocks(const SeedStyles& styles,
                                                 const std::vector<source::SeededComment>& comments) {
  SeedContext context = new_seed_context(styles);
  for (const source::SeededComment& comment : comments) {
    std::string story_id = "comment:" + comment.id;
    context.source_paths.insert_or_assign(story_id, std::vector<SourceStep>{source_step::Comment{comment.id}});
    seed_story_blocks(context, std::move(story_id), comment.blocks, StoryBlockOptions{});
  }
  return to_source_raw_blocks(context.working.raw_blocks);
}

// Below this many body blocks a window's form is built on the calling thread alone.
constexpr size_t kBlocksPerPiece = 2048;

// The body's blocks in their JSON form, each as the whole document's form would hold it, made a
// window at a time: the pieces of a window on the cores to be had, each block alone, so which
// thread builds one changes nothing. Each window is walked for the fonts it names as it is made;
// the first holding an item whose members keep the model's order calls `on_ordered` before any
// of its blocks is seeded, so the field-order table is in place for every block that reads it.
// With the direct road a paragraph of plain runs, in the body, a table's cell or a block content
// control, is put in its form without runs, and what the road reads of it kept beside; a body
// paragraph repeating a shell has no form of its own (ParagraphForm::none).
class BodyWindows final : public StoryBlockSource {
 public:
  BodyWindows(const std::vector<docx::BlockContent>& blocks, size_t window_blocks, ParagraphRoad road,
              FontNames& fonts, std::function<Status<std::string>()> on_ordered)
      : blocks_(blocks), window_blocks_(std::max<size_t>(window_blocks, 1)), road_(road), fonts_(fonts),
        on_ordered_(std::move(on_ordered)) {}

  size_t size() const override { return blocks_.size(); }

  Result<std::span<const json::Value>, std::string> window(size_t first) override {
    // The seeded window's values go before the next is made, so one window is held at a time.
    nested_.clear();
    values_.clear();
    directs_.clear();
    const size_t count = std::min(window_blocks_, blocks_.size() - first);
    values_.resize(count);
    directs_.resize(count);
    first_ = first;
    std::vector<FontNames> piece_fonts(std::max<size_t>(usable_cores(), 1));
    std::vector<char> piece_ordered(piece_fonts.size(), 0);
    std::vector<DirectForms> piece_nested(piece_fonts.size());
    split_across_cores(count, kBlocksPerPiece, piece_fonts.size(), [&](size_t begin, size_t end, size_t piece) {
      // The forms of the runs read directly are walked for their fonts as they are made.
      FormattingForms forms(&piece_fonts[piece]);
      for (size_t i = begin; i < end; ++i) {
        const docx::BlockContent& block = blocks_[first + i];
        const bool nests = std::holds_alternative<json::Shared<docx::Table>>(block) ||
                           std::holds_alternative<json::Shared<docx::BlockSdt>>(block);
        bool repeated = false;
        if (nests && road_ == ParagraphRoad::direct) {
          direct_block_form(block, values_[i], forms, piece_nested[piece]);
        } else if (!make_direct(block, i, forms, repeated)) {
          values_[i] = json::to_json_value(block);
        }
        // A repeated form names the fonts and items of the one it repeats, walked into this
        // piece's names when that one was made.
        if (!repeated && collect_fonts_finding_ordered(values_[i], piece_fonts[piece])) piece_ordered[piece] = 1;
      }
      if (forms.ordered()) piece_ordered[piece] = 1;
    });
    for (FontNames& names : piece_fonts) fonts_.merge(names);
    for (DirectForms& forms : piece_nested) nested_.merge(forms);
    const bool ordered = std::find(piece_ordered.begin(), piece_ordered.end(), 1) != piece_ordered.end();
    if (ordered && on_ordered_) {
      QMD_TRY(on_ordered_());
      on_ordered_ = nullptr;
    }
    return std::span<const json::Value>(values_);
  }

  const json::Value& ahead(size_t index) override {
    if (index >= first_ && index - first_ < values_.size()) {
      const std::optional<DirectParagraph>& d = directs_[index - first_];
      if (!(d && d->formless())) return values_[index - first_];
    }
    lookahead_ = json::to_json_value(blocks_[index]);
    return lookahead_;
  }

  const DirectParagraph* direct(size_t index) const override {
    if (index < first_ || index - first_ >= directs_.size()) return nullptr;
    const std::optional<DirectParagraph>& d = directs_[index - first_];
    return d ? &*d : nullptr;
  }

  const DirectForms* direct_forms() const override { return &nested_; }

 private:
  // Puts the form of a paragraph of plain runs in place at `at`, with what the direct road reads.
  // `repeated` as direct_paragraph_form sets it.
  bool make_direct(const docx::BlockContent& block, size_t at, FormattingForms& forms, bool& repeated) {
    if (road_ != ParagraphRoad::direct) return false;
    const auto* paragraph = std::get_if<json::Shared<docx::Paragraph>>(&block);
    if (paragraph == nullptr) return false;
    // Read into its place: a record read beside the list and moved in was one more to destroy.
    std::optional<DirectParagraph>& direct = directs_[at];
    std::optional<json::Value> form =
        direct_paragraph_form(**paragraph, direct.emplace(), forms, &repeated, ParagraphForm::none);
    if (!form) {
      direct.reset();
      return false;
    }
    // A paragraph without a form of its own leaves its slot null, as it was made.
    if (!form->is_null()) values_[at] = std::move(*form);
    return true;
  }

  const std::vector<docx::BlockContent>& blocks_;
  size_t window_blocks_;
  ParagraphRoad road_;
  FontNames& fonts_;
  std::function<Status<std::string>()> on_ordered_;
  std::vector<json::Value> values_;
  std::vector<std::optional<DirectParagraph>> directs_;
  // The paragraphs of plain runs inside the window's tables and block controls, whose forms lie in
  // values_.
  DirectForms nested_;
  size_t first_ = 0;
  json::Value lookahead_;
};

// The seeding after the model is in its JSON form; the body's blocks are read from `body_blocks`
// when given, from the form otherwise.
Result<SeededDocument, std::string> seed_form(const json::Value& root,
                                              std::shared_ptr<const FieldOrderTexts> field_order_texts,
                                              const source::PackagePartIndex* part_index,
                                              StoryBlockSource* body_blocks, BodyContent body_content);

}  // namespace

uint8_t compatibility_mode_of(const json::Value* settings) {
  const json::Value* mode = member(member(settings, "compatibilityFlags"), "compatibilityMode");
  if (mode == nullptr || !mode->is_number()) return kDefaultCompatibilityMode;
  const double x = mode->to_double();
  if (x == 0.0) return 0;
  if (!(x > 0.0 && x <= 255.0)) return kDefaultCompatibilityMode;
  return static_cast<uint8_t>(std::trunc(x));
}

Result<SeededDocument, std::string> seed_document(docx::ParsedDocument document,
                                                  const source::PackagePartIndex* part_index, ItemOrder item_order,
                                                  size_t window_blocks, ParagraphRoad road,
                                                  BodyContent body_content) {
  // No media bytes enter the JSON form.
  document.package.media_entries.clear();
  FontNames fonts;
  for (const docx::FontTableEntry& font : document.package.font_table.fonts) {
    add_font_name(font.name, fonts);
    if (font.alt_name) add_font_name(*font.alt_name, fonts);
  }
  const json::Value root = root_value(document);
  // Filled, at most once, before the first block that reads it is seeded; the context shares it.
  auto field_order_texts = std::make_shared<FieldOrderTexts>();
  bool texts_built = item_order != ItemOrder::model;
  const auto build_texts = [&]() -> Status<std::string> {
    if (texts_built) return Ok{};
    texts_built = true;
    QMD_TRY_ASSIGN(*field_order_texts, build_field_order_texts(document));
    return Ok{};
  };
  if (collect_fonts_finding_ordered(root, fonts)) QMD_TRY(build_texts());
  BodyWindows body(document.package.document.content, window_blocks, road, fonts, build_texts);
  QMD_TRY_ASSIGN(SeededDocument out, seed_form(root, field_order_texts, part_index, &body, body_content));
  out.relationship_entries = std::move(document.package.relationship_entries);
  out.fonts.merge(fonts);
  return out;
}

Result<SeededDocument, std::string> seed_document_json(const json::Value& root,
                                                       std::shared_ptr<const FieldOrderTexts> field_order_texts,
                                                       const source::PackagePartIndex* part_index) {
  return seed_form(root, std::move(field_order_texts), part_index, nullptr, BodyContent::segments);
}

namespace {

Result<SeededDocument, std::string> seed_form(const json::Value& root,
                                              std::shared_ptr<const FieldOrderTexts> field_order_texts,
                                              const source::PackagePartIndex* part_index,
                                              StoryBlockSource* body_blocks, BodyContent body_content) {
  SeededDocument out;
  const json::Value* package = member(root, "package");
  if (package == nullptr) return make_err(std::string("parsed DOCX has no package"));
  const json::Value* body = member(package, "document");

  source::StorySourceMap& sources = out.story_sources;
  sources.main_part_path = part_index != nullptr ? part_index->main_part : std::string(kDefaultMainPart);
  for (const json::Value& warning : elements_of(member(root, "warnings")))
    if (warning.is_string()) sources.warnings.push_back(warning.as_string());
  source::PartRelationships targets = relationship_targets(*package, sources.main_part_path);
  register_headers_and_footers(*package, targets, sources);
  register_notes(*package, sources);
  for (const json::Value& comment : elements_of(member(body, "comments")))
    if (auto record = read_comment_record(comment)) sources.seeded_comments.push_back(std::move(*record));
  sources.numbering = numbering_of(member(package, "numbering"));
  sources.footnote_separator_count = count_of(member(package, "footnoteSeparators"));
  sources.endnote_separator_count = count_of(member(package, "endnoteSeparators"));
  sources.final_section_properties = non_null(member(body, "finalSectionProperties"));
  sources.settings = non_null(member(package, "settings"));
  sources.part_relationships.insert_or_assign(sources.main_part_path, std::move(targets));

  SeedContext& context = out.context;
  context.styles = styles_of(member(package, "styles"));
  if (const json::Value* theme = member(package, "theme")) context.theme = *theme;
  context.field_order_texts =
      field_order_texts != nullptr ? std::move(field_order_texts) : std::make_shared<const FieldOrderTexts>();
  context.compatibility_mode = compatibility_mode_of(member(package, "settings"));
  context.block_records = body_content == BodyContent::segments;

  // Every story id seeded so far, nested ones included: a later top-level story of the same id
  // is not seeded again.
  std::set<std::string, std::less<>> seeded;
  HeldBlocks held_body(content_of(body));
  // The stories are registered with their parts by now, so the drain counts the body's controls.
  std::optional<StoryDrain> drain;
  if (body_content == BodyContent::pieces) drain.emplace(part_index != nullptr ? &sources : nullptr);
  // The body's stories are not among them: its own id and those of the stories inside it
  // ("body:" and their blocks' keys) never read as a header's, footer's or note's ("hf:", "fn:",
  // "en:"), the only ids looked up there, and a long body's cells made most of the entries.
  QMD_TRY(seed_top_level(context, out.top_level_stories, nullptr, {"body", SeedStoryKind::body, std::nullopt},
                         {source_step::Body{}}, body_blocks != nullptr ? *body_blocks : held_body,
                         StoryBlockOptions{.break_embeds = true,
                                           .trailing_paragraph = true,
                                           .range_groups = true,
                                           .drain = drain ? &*drain : nullptr}));
  if (drain) out.drained = std::move(*drain).take();
  for (const HeaderFooterList& list : kHeaderFooterLists) {
    for (const json::Value& entry : elements_of(member(package, list.key))) {
      const std::string* id = header_footer_id(entry);
      if (id == nullptr || entry.as_array().size() < 2) continue;
      std::string story_id = "hf:" + *id;
      if (seeded.contains(story_id)) continue;
      seed_top_level(context, out.top_level_stories, seeded, {std::move(story_id), list.kind, *id}, {},
                     content_of(&entry.as_array()[1]), StoryBlockOptions{.range_groups = true});
    }
  }
  // A note whose story id repeats an earlier one is not seeded again: the editing document
  // holds one story per id, and a second would fail every export of the document.
  for (const NoteList& list : kNoteLists) {
    for (const json::Value& note : elements_of(member(package, list.key))) {
      std::optional<std::string> id = note_id_text(note);
      if (!id) continue;
      std::string story_id = note_story_id(list, *id);
      if (seeded.contains(story_id)) continue;
      std::vector<SourceStep> path{source_step::Note{*id, std::string(list.kind_word)}};
      seed_top_level(context, out.top_level_stories, seeded, {std::move(story_id), list.kind, *id}, std::move(path),
                     content_of(&note), StoryBlockOptions{.range_groups = true});
    }
  }

  out.working_block = std::exchange(context.working, SeedWorkingBlock{});
  for (const SeededStory& story : context.stories)
    for (const RangeGroup& group : story.range_groups) sources.range_group_keys.insert(group.key);
  sources.story_block_sequences = out.working_block.block_keys;
  sources.raw_blocks = to_source_raw_blocks(out.working_block.raw_blocks);

  if (part_index != nullptr) {
    std::vector<source::RawBlock> comment_blocks = comment_raw_blocks(context.styles, sources.seeded_comments);
    // The drained stories' counts, often most of them, are taken whole and the others added.
    ControlOccurrenceCounts counts = std::exchange(out.drained.control_counts, {});
    add_story_controls(context.stories, sources, counts);
    source::build_story_sources(sources, part_index->parts, std::move(comment_blocks), std::move(counts),
                                part_index->scans_ahead.get(), &part_index->bytes_again);
  }
  return out;
}

}  // namespace
}  // namespace qmd::seeding
