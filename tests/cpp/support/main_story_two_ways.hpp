// The main story read two ways, for the checks that the open's block-by-block reading (plain
// paragraphs straight from their bytes) ends exactly as the reading of the part's whole tree:
// each way gives one text holding the body's JSON or the failure, the generated-identity state
// and every count the read left in the budget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docx_model/parsed_document_json.hpp"
#include "docx_read/main_story_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_read/settings_styles_numbering.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"

namespace qmd::testing {

inline constexpr std::string_view kMainStoryPart = "word/document.xml";

// A style table and numbering definitions for the numbered paragraphs of a story: style
// "Listed" numbers its paragraphs, list 1 has a decimal level that lends indents and a bullet
// level that lends none.
class ListDefinitions {
 public:
  ListDefinitions() : budget_(limits_) {
    auto styles = docx::parse_part_tree(
        R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        R"(<w:style w:styleId="Listed"><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>)"
        R"(<w:style w:styleId="Heading1"><w:pPr><w:ind w:left="100"/></w:pPr></w:style></w:styles>)",
        "word/styles.xml", budget_);
    auto numbering = docx::parse_part_tree(
        R"(<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        R"(<w:abstractNum w:abstractNumId="4"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/>)"
        R"(<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl><w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/>)"
        R"(<w:lvlText w:val="o"/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="4"/></w:num>)"
        R"(</w:numbering>)",
        "word/numbering.xml", budget_);
    sheet_ = docx::read_styles_element(styles->root(), nullptr, "word/styles.xml", budget_).value();
    definitions_ = docx::read_numbering_element(numbering->root(), "word/numbering.xml", budget_).value();
    styles_.emplace(sheet_.styles);
    numbering_.emplace(definitions_);
  }
  ListDefinitions(const ListDefinitions&) = delete;
  ListDefinitions& operator=(const ListDefinitions&) = delete;

  const docx::StyleIndex* styles() const { return &*styles_; }
  const docx::NumberingIndex* numbering() const { return &*numbering_; }

 private:
  opc::ParseLimits limits_;
  opc::ParseBudget budget_;
  docx::StyleSheet sheet_;
  docx::NumberingDefinitions definitions_;
  std::optional<docx::StyleIndex> styles_;
  std::optional<docx::NumberingIndex> numbering_;
};

struct MainStoryReading {
  opc::ParseBudget budget;
  opc::RelationshipMap relationships;
  docx::FormattingInterner interner;
  docx::FieldCharMarks marks;
  uint32_t text_id_state = 7;
  const ListDefinitions* lists;

  MainStoryReading(const opc::ParseLimits& limits, bool ordinals, const ListDefinitions* list_definitions)
      : budget(limits), lists(list_definitions) {
    budget.record_source_ordinals = ordinals;
  }

  docx::StoryReadContext context() {
    docx::StoryReadContext ctx;
    ctx.inline_context = {&budget, kMainStoryPart, &relationships, nullptr};
    ctx.inline_context.formatting = &interner;
    ctx.text_id_state = &text_id_state;
    ctx.field_chars = &marks;
    if (lists) {
      ctx.styles = lists->styles();
      ctx.numbering = lists->numbering();
    }
    return ctx;
  }

  // Everything a read leaves behind that the rest of the open sees.
  std::string outcome(const Result<docx::ParsedDocumentBody, opc::PackageError>& body) const {
    std::string out = body.ok() ? json::to_json_text(*body) : "story: " + opc::package_error_display(body.error());
    return out + " ids " + std::to_string(text_id_state) + " events " + std::to_string(budget.xml_events) +
           " text " + std::to_string(budget.xml_text_bytes) + " blocks " + std::to_string(budget.blocks) +
           " paragraphs " + std::to_string(budget.paragraphs) + " braces " + std::to_string(budget.braces_read);
  }
};

// The story read from the part's whole tree: no paragraph is read from its bytes. With `lists`,
// its paragraphs' numbering is resolved in those definitions.
inline std::string main_story_from_whole_tree(std::string_view bytes, const opc::ParseLimits& limits,
                                              bool ordinals, const ListDefinitions* lists = nullptr) {
  MainStoryReading r(limits, ordinals, lists);
  auto tree = docx::parse_part_tree(bytes, kMainStoryPart, r.budget, &r.marks);
  if (!tree.ok()) return "xml: " + xml::xml_error_display(tree.error());
  if (tree->empty()) return "empty";
  docx::StoryReadContext ctx = r.context();
  ctx.release_read_blocks = &tree.value();
  return r.outcome(docx::read_main_story(tree->root(), ctx));
}

// A scan ahead by two workers in segments of `segment_bytes`, tables going out in stretches of
// `stretch_bytes`, from the first byte of any body: small enough that a few tags make a segment
// and a row or two a stretch, as a long body's and a long table's are cut.
inline docx::BlockPrescanOptions small_prescan(size_t segment_bytes, size_t stretch_bytes) {
  docx::BlockPrescanOptions prescan;
  prescan.min_body_bytes = 0;
  prescan.segment_bytes = segment_bytes;
  prescan.segments_ahead = 2;
  prescan.workers = 2;
  prescan.table_stretch_bytes = stretch_bytes;
  return prescan;
}

// The story read as the open reads it, block by block while the part is parsed; with `aside`,
// its plain blocks built on other threads as it says (a long body's are).
inline std::string main_story_streamed(std::string_view bytes, const opc::ParseLimits& limits, bool ordinals,
                                       const ListDefinitions* lists = nullptr,
                                       const docx::BuildAsideOptions& aside = {},
                                       const docx::BlockPrescanOptions& prescan = {}) {
  MainStoryReading r(limits, ordinals, lists);
  docx::MainStoryStream story(r.context(), aside);
  auto tree = docx::parse_part_tree(bytes, kMainStoryPart, r.budget, &r.marks, &story, prescan);
  if (!tree.ok()) return "xml: " + xml::xml_error_display(tree.error());
  if (tree->empty()) return "empty";
  return r.outcome(std::move(story).finish(tree->root()));
}

}  // namespace qmd::testing
