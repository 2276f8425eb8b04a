// WordprocessingML parts read into trees: the XML reader with what this vocabulary adds while
// the tree is built. Each w:p is numbered among the w:p start tags of its part and learns which
// attribute carries its identity (the paraId bound to the 2010 namespace, under any prefix; a
// paragraph under another prefix bound to WordprocessingML learns it too, unnumbered), and
// a legacy drawing (`pict`, `object`) gets copies of the alias declarations its subtree uses, so
// that it still reads correctly when written out on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "docx_read/block_prescan_options.hpp"
#include "docx_read/plain_paragraph_scan.hpp"
#include "xml/xml_budget.hpp"
#include "xml/xml_namespace_scope.hpp"
#include "xml/xml_reader.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

class BlockPrescan;

// The twenty bindings that the engine's own writer declares on every root it writes.
extern const xml::NamespaceBinding kCanonicalBindings[20];

// The namespace whose "paraId" attribute carries a paragraph's identity.
inline constexpr std::string_view kParagraphIdNamespace =
    "http://schemas.microsoft.com/office/word/2010/wordml";

// Passed when copying aliases onto a drawing would pass the attribute limits.
inline constexpr std::string_view kDrawingNamespaceAliasesLimit = "drawingNamespaceAliases";

// A declaration "xmlns:p" whose prefix and URI are one of the canonical bindings.
bool is_canonical_declaration(std::string_view declaration_name, std::string_view uri);

bool is_drawing_element(std::string_view name);

// What the open drawings need to learn, when they close, which aliases their subtrees use.
//
// Each open drawing keeps the set of prefixes its subtree uses (a closing drawing hands its set
// to the enclosing one, the smaller set merged into the larger). It only looks up the prefixes
// that can have become aliases at its level: those its own elements use, those its nested
// drawings found aliased, and those whose declarations went out of scope while it was the
// innermost drawing (a nested drawing's miss can only turn into a hit here through one of
// those). Each use, declaration and hit is thus looked at a bounded number of times, however
// deeply drawings nest.
class DrawingPrefixUse {
 public:
  bool tracking() const { return !frames_.empty(); }
  // An element starts; `drawing` when it is a pict or object element.
  void element_started(const xml::XmlElement& element, bool drawing);
  // Where the scope puts the names of the declarations it drops while a drawing is open.
  std::vector<std::string_view>* popped_declarations() {
    return frames_.empty() ? nullptr : &frames_.back().popped;
  }
  // The innermost open drawing closes, after its own declarations have left `scope`: appends
  // to it each alias in scope that its subtree uses and that it does not declare itself.
  xml::XmlStatus drawing_closed(xml::XmlElement& element, const xml::NamespaceScope& scope,
                                xml::XmlTreeBuilder& tree, xml::XmlBudget& budget, std::string_view part);

 private:
  using PrefixSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
  struct Frame {
    PrefixSet used;                         // every prefix its subtree uses
    std::vector<std::string> direct;        // added to `used` by its own elements
    std::vector<std::string> nested_hits;   // prefixes its nested drawings found aliased
    std::vector<std::string_view> popped;   // declarations dropped while it was innermost
  };
  void use(std::string_view prefix);

  std::vector<Frame> frames_;
};

// Where a part's field characters are, learnt while its tree is built, so that the story reader
// walks only the blocks that hold one when it tallies them: each numbered paragraph whose
// subtree holds one is marked (XmlElement::marked).
class FieldCharMarks {
 public:
  // Whether the subtree of `block` may hold a field character (under any prefix): false when the
  // part holds none, or when `block` is a numbered paragraph of the part that holds none.
  bool may_hold(const xml::XmlElement& block) const;

 private:
  friend class PartTreeHooks;
  bool any_ = false;
};

// Takes the blocks of a main part's body while the part is read, so that its whole tree is never
// held: each child element of the first w:body of a w:document root is handed over as it
// closes, and dropped once this returns.
class BodyBlockSink {
 public:
  // The body has opened; its children follow.
  virtual void body_opened() = 0;
  // A child element of the body has closed; readable only until this returns.
  virtual void block_closed(const xml::XmlElement& block) = 0;
  // A child of the body was read from its bytes instead (plain_paragraph_scan.hpp): whether the
  // sink can take it as it is. When it cannot, the block is built as a tree and handed over
  // when it closes, like any other.
  virtual bool can_take_plain_block(PlainBlock& /*block*/) { return false; }
  // Takes the block, its paragraphs numbered among their part's w:p and told the attribute
  // carrying their identity; only when the sink said it can.
  virtual void plain_block_read(const PlainBlock& /*block*/) {}
  // Whether the sink takes a long table's rows in stretches while the table is scanned: each
  // goes to plain_stretch_read (its paragraphs numbered, once can_take_plain_stretch said yes
  // to it), and the block that can_take_plain_block and plain_block_read then see holds the
  // rows after the last. A scan that fails after some, or a block not taken, ends with
  // plain_stretches_dropped instead.
  virtual bool takes_plain_stretches() const { return false; }
  virtual bool can_take_plain_stretch(PlainBlock& /*stretch*/) { return false; }
  // A stretch that goes on being filled (the scan's own) is left room for as many records again;
  // one scanned apart is left what buffers it is given.
  virtual void plain_stretch_read(PlainBlock& /*stretch*/, bool /*refilled*/) {}
  virtual void plain_stretches_dropped() {}
  // The first byte of the part's input that blocks already taken still read from, when any do:
  // the input before it may go back to the system.
  virtual const char* first_input_byte_held() const { return nullptr; }
  // The part's input goes once this returns, whether the read ended or failed.
  virtual void input_ending() noexcept {}

 protected:
  ~BodyBlockSink() = default;
};

// The hooks of one WordprocessingML part's read. The field characters are noted in
// `field_chars` as the tree is built, when it is given; the body's blocks go to `body` when it
// is given, those of a long body scanned ahead as `prescan` says.
class PartTreeHooks final : public xml::XmlTreeHooks, TableStretchSink {
 public:
  explicit PartTreeHooks(FieldCharMarks* field_chars = nullptr, BodyBlockSink* body = nullptr,
                         const BlockPrescanOptions& prescan = {});
  // Out of line, as are the destructor and reading_ended: they hold the scan ahead
  // (block_prescan.hpp), whose workers and locks the units that only read a part need not parse.
  ~PartTreeHooks();
  PartTreeHooks(const PartTreeHooks&) = delete;
  PartTreeHooks& operator=(const PartTreeHooks&) = delete;

  std::span<const xml::NamespaceBinding> known_bindings() const override;
  void element_opened(xml::XmlElement& element, const xml::NamespaceScope& scope) override;
  std::vector<std::string_view>* popped_declarations() override;
  xml::XmlStatus element_closed(xml::XmlElement& element, const xml::NamespaceScope& scope,
                                xml::XmlTreeBuilder& tree, xml::XmlBudget& budget,
                                std::string_view part) override;
  bool streams_children(const xml::XmlElement& root, const xml::XmlElement& child) override;
  void streamed_child_closed(const xml::XmlElement& child) override;
  size_t take_streamed_child(std::string_view rest, size_t depth, const xml::NamespaceScope& scope,
                             xml::XmlBudget& budget) override;
  const char* first_input_byte_in_use() const override;
  void reading_ended() override;

 private:
  // The block at the start of `rest` scanned, by a worker or here, when it is plain and fits
  // the budget.
  PlainBlock* scan_block(std::string_view rest, size_t depth, const xml::XmlBudget& budget);
  // Numbers the paragraphs of a scanned block or stretch among the part's; with
  // `leave_pending`, leaves writing their ordinals to the block's next reader when it can.
  void number_paragraphs(PlainBlock& block, const xml::NamespaceScope& scope, bool leave_pending = false);
  bool take_stretch(PlainBlock& stretch) override { return take_stretch(stretch, true); }
  bool take_stretch(PlainBlock& stretch, bool refilled);
  bool take_scanned_rows(const char* at, PlainBlock& pending, size_t& length) override;
  void number_paragraph(xml::XmlElement& element, const xml::NamespaceScope& scope);
  // The attribute that carries the identity of a w:p with these attributes, opening in `scope`.
  std::optional<size_t> paragraph_key_attribute(std::span<const xml::XmlAttribute> attributes,
                                                const xml::NamespaceScope& scope);
  // What `prefix` stands for where a paragraph opens: the namespace of paragraph identities,
  // another one, or none.
  enum class PrefixBinding : uint8_t { identity, other, unbound };
  PrefixBinding identity_prefix_binding(std::string_view prefix, const xml::NamespaceScope& scope);
  // Whether `prefix` stands for WordprocessingML where an element opens.
  bool is_wordprocessing_prefix(std::string_view prefix, const xml::NamespaceScope& scope);

  void mark_field_char();

  uint32_t paragraphs_ = 0;
  // Open paragraphs, innermost last: an open element stays where it is until it closes.
  std::vector<xml::XmlElement*> open_paragraphs_;
  FieldCharMarks own_field_chars_;
  FieldCharMarks* field_chars_;
  BodyBlockSink* body_;            // until its body opens
  BodyBlockSink* streaming_body_ = nullptr;
  const xml::XmlElement* body_element_ = nullptr;  // while its children stream
  BlockPrescanOptions prescan_options_;
  bool prescan_considered_ = false;
  std::unique_ptr<BlockPrescan> prescan_;  // while the body's children stream
  DrawingPrefixUse drawing_prefixes_;
  std::string scratch_;
  PlainBlock plain_;  // the body block this thread scans, its buffers kept between blocks
  // While a long table is scanned here: the scope and depth it opens at, whether stretches of it
  // went to the body, and the paragraphs counted before it.
  const xml::NamespaceScope* stretch_scope_ = nullptr;
  size_t stretch_depth_ = 0;
  bool stretches_taken_ = false;
  uint32_t paragraphs_before_block_ = 0;
  // The last prefix asked about, its answer, and the scope's changes then.
  std::string asked_prefix_;
  PrefixBinding asked_binding_ = PrefixBinding::unbound;
  uint64_t asked_at_changes_ = UINT64_MAX;
  // The same for the last prefix asked whether it stands for WordprocessingML.
  std::string wordprocessing_asked_prefix_;
  bool wordprocessing_answer_ = false;
  uint64_t wordprocessing_asked_at_changes_ = UINT64_MAX;
};

// A part of the package read as WordprocessingML: `parse_xml_part` with the hooks above. With
// `body`, the tree keeps none of the body's children: `body` has read them.
xml::XmlReadResult parse_part_tree(xml::XmlSource bytes, std::string_view part, xml::XmlBudget& budget,
                                   FieldCharMarks* field_chars = nullptr, BodyBlockSink* body = nullptr,
                                   const BlockPrescanOptions& prescan = {});

}  // namespace qmd::docx
