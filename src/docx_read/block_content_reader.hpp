// The blocks of a story container (the body, a header or footer, a note, a comment, a content
// control's content, a table cell): paragraphs, tables, block content controls, equations and
// foreign elements kept raw.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "opc/package_error.hpp"
#include "docx_read/inline_content_reader.hpp"
#include "docx_read/numbering_reader.hpp"
#include "docx_read/para_id_collection.hpp"
#include "docx_read/plain_paragraph_scan.hpp"
#include "docx_read/record_slabs.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_read/spanning_fields.hpp"
#include "docx_read/styles_reader.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// What every story reader hands down to the block, paragraph, table and inline readers.
struct StoryReadContext {
  InlineReadContext inline_context;  // budget, part name, relationships, theme
  // The state of the generator of replacement textIds, shared by every story of the open.
  uint32_t* text_id_state = nullptr;
  // The style table and the numbering definitions, for the paragraphs' list rendering; none
  // when the package has none.
  const StyleIndex* styles = nullptr;
  const NumberingIndex* numbering = nullptr;
  // Where the part's field characters are, when its tree reader noted them: blocks known to hold
  // none are not walked for them. None: every block is.
  const FieldCharMarks* field_chars = nullptr;
  // The part's tree, when its owner needs nothing of the story's top-level blocks once read
  // (they stand at the tree's releasable depth): each one's subtree is then freed as soon as it
  // is read, so the whole tree and the whole model are never held at once.
  xml::XmlDocument* release_read_blocks = nullptr;
  // Where the identities of the paragraphs read are noted, when the open wants to know whether
  // any repeats (para_id_collection.hpp).
  ReadParaIds* read_para_ids = nullptr;
  // Where the paragraph records of plain blocks are made; none: each on the heap.
  RecordSlabs* paragraph_slabs = nullptr;
  // How many text boxes hold the blocks being read.
  uint64_t text_box_depth = 0;
};

using BlockList = std::vector<BlockContent>;

// When a long body's plain blocks have their records built on other threads
// (BlockSequenceReader::build_paragraphs_aside).
struct BuildAsideOptions {
  // Plain paragraphs read on the reader's own thread first: a short body is read before
  // builders would have started.
  size_t after_paragraphs = 1024;
  // The paragraphs of a batch, handed over at once.
  size_t batch_paragraphs = 1024;
};

// A container's blocks read one child of it at a time, in document order, so that a story can be
// fed each child as soon as it has been parsed: what crosses blocks (the fields that span them)
// stays here between calls. `read_block_content` is this fed every child of the container after
// the nesting check.
struct PlainTableStretches;
struct PlainParagraphBuilders;

class BlockSequenceReader {
 public:
  BlockSequenceReader(const StoryReadContext& ctx, uint64_t depth, bool in_header_footer,
                      size_t open_around = 0);
  BlockSequenceReader(BlockSequenceReader&&) noexcept;
  ~BlockSequenceReader();

  // Reads the blocks of one child element of the container: a w:customXml or w:smartTag wrapper
  // gives those of its children. Fails as read_block_content does; nothing may be fed after a
  // failure.
  Status<opc::PackageError> feed(const xml::XmlElement& child);
  // One child that is no wrapper.
  Status<opc::PackageError> add(const xml::XmlElement& child);
  // Whether `add_plain_block` can read this block: the formatting markup of each of its
  // paragraphs, runs and cells is one the story's interner holds, whose record each is given.
  bool can_add_plain_block(PlainBlock& block) const;
  // A block read from its bytes (plain_paragraph_scan.hpp) as `add` reads it from its tree.
  // Only when `can_add_plain_block` says so.
  Status<opc::PackageError> add_plain_block(const PlainBlock& block);
  // One paragraph of such a block, as `add` reads its w:p.
  Status<opc::PackageError> add_plain_paragraph(const PlainBlock& block, const PlainParagraph& paragraph);
  // Whether a long plain table's rows may come in stretches (PartTreeHooks): their records
  // are then built on other threads while the rest of the table is scanned, and the table is
  // made of them once add_plain_block takes the rows after the last. Each stretch only when
  // `can_add_plain_block` said so; the records and failures are those of the table read whole.
  bool builds_plain_stretches() const;
  void add_plain_stretch(PlainBlock& stretch, bool refilled);
  // With stretches taken, `last` holding the table's rows after them: builds those, waits for
  // the stretches' records, and tells whether they make the table as `add_plain_block` would
  // read it whole, every count passing. When not, the table is to be read from its tree.
  bool plain_stretches_stand(const PlainBlock& last);
  // The stretches were not a plain table after all.
  void drop_plain_stretches();
  // Lets a long run of plain paragraphs have their records built on other threads while the
  // reader goes on: each paragraph is counted and placed as it comes, and its record is in its
  // place by `finish`. Only the records come later; what the records and failures are does not
  // change.
  void build_paragraphs_aside(const BuildAsideOptions& options = {});
  // The first byte of the part's input that records still to be built read from; none when no
  // record waits.
  const char* first_input_byte_held() const;
  // The part's input goes: every record still to be built is built now.
  void input_ending() noexcept;
  // The blocks, each field that runs past its paragraph given the later blocks it spans.
  BlockList finish() &&;
  // How many blocks were read so far, and those from `first` on, fields not yet linked. A
  // paragraph being built aside holds a null record until `finish`; every block a call to
  // `feed` or `add` has just read is complete.
  size_t block_count() const { return blocks_.size(); }
  std::span<const BlockContent> blocks_from(size_t first) const { return std::span(blocks_).subspan(first); }

 private:
  friend struct PlainTableStretches;
  friend struct PlainParagraphBuilders;

  // Rows [first, last) of a plain table, read with `ctx` into `rows` from `at` on (those past
  // its end appended); the widest of them widens `widest_row`.
  Status<opc::PackageError> add_plain_rows(const StoryReadContext& ctx, const PlainBlock& block, size_t first,
                                           size_t last, bool cells_nest, size_t open_around,
                                           std::vector<TableRow>& rows, size_t at, double& widest_row) const;
  // Gives the counted paragraph of a plain block a place whose record is built aside, when it
  // may be.
  bool build_aside(const PlainBlock& block);
  // The same for a plain table, counted here, when nothing of it can fail.
  bool build_table_aside(const PlainBlock& block);
  // The rows of the stretches, which stand, into `t`.
  void add_stretched_rows(PlainTableStretches& stretches, Table& t, double& widest_row);
  // Those rows split among several cores; false, reading nothing, where the table is too small
  // or what it holds would make the result depend on the order of reading.
  bool add_plain_rows_at_once(const PlainBlock& block, bool cells_nest, size_t open_around, Table& t,
                              double& widest_row) const;

  const StoryReadContext& ctx_;
  uint64_t depth_;
  bool in_header_footer_;
  size_t open_around_;
  // Whether the plain paragraphs' nesting check has passed at this reader's depth.
  bool nesting_checked_ = false;
  BlockList blocks_;
  SpanningFields fields_;
  // Whether plain paragraphs may be built aside, how many came before it began, and its
  // builders once it has.
  bool builds_aside_ = false;
  BuildAsideOptions aside_options_;
  size_t plain_paragraphs_ = 0;
  std::unique_ptr<PlainParagraphBuilders> builders_;
  // A long plain table's stretches while it is scanned; last, so that its threads stop first.
  std::unique_ptr<PlainTableStretches> stretches_;
};

// The blocks of `container`'s children at nesting `depth` (stories start at 0), with the complex
// fields that run past their paragraph given the later blocks they span. Fails with a
// resource-limit error of the budget ("blocks", "paragraphs", "tables", "tableRows",
// "tableCells", "nestingDepth") or of the inline readers; nothing is returned then.
Result<BlockList, opc::PackageError> read_block_content(const StoryReadContext& ctx, const xml::XmlElement& container,
                                                   uint64_t depth, bool in_header_footer);

// With `text_boxes`, the text boxes of the paragraph's runs are marked there
// (inline_content_reader.hpp); without, they give nothing.
Result<Paragraph, opc::PackageError> read_paragraph(const StoryReadContext& ctx, const xml::XmlElement& p,
                                               uint64_t depth, bool in_header_footer,
                                               TextBoxMarks* text_boxes = nullptr);

Result<Table, opc::PackageError> read_table(const StoryReadContext& ctx, const xml::XmlElement& tbl, uint64_t depth,
                                       bool in_header_footer);

// A w:pPr as a paragraph's own: its properties, explicit spacing, start and end indents, frame
// and the paragraph mark's run properties. Nothing when it sets nothing and holds none of
// w:shd, w:tabs, w:framePr and w:rPr.
std::optional<ParagraphFormatting> read_paragraph_pr_element(const xml::XmlElement& ppr, const Theme* theme);

// The insertion or deletion of a paragraph mark; nothing without a usable w:id.
std::optional<TrackedChangeInfo> paragraph_mark_change(const xml::XmlElement& change);

// The glyph a bullet level's text stands for: symbol-font and private-use characters become the
// Unicode bullet they show, an empty or blank text the round bullet; any other text is kept.
std::string normalize_bullet_marker(std::string_view marker);

// Advances the textId generator and gives its new identity text.
std::string next_generated_text_id(uint32_t& state);

}  // namespace qmd::docx
