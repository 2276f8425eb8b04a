#include "docx_read/part_tree.hpp"

#include <algorithm>
#include <new>

#include "base/unicode.hpp"
#include "docx_read/block_prescan.hpp"
#include "docx_read/paragraph_identity.hpp"

namespace qmd::docx {

using namespace qmd::xml;

const NamespaceBinding kCanonicalBindings[20] = {
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
    {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
};

namespace {

constexpr std::string_view kDeclarationPrefix = "xmlns:";

// Attributes of markup compatibility whose values list prefixes.
bool lists_prefixes(std::string_view attribute_name) {
  std::string_view local = local_name(attribute_name);
  return local == "Ignorable" || local == "Requires" || local == "MustUnderstand" ||
         local == "ProcessContent" || local == "PreserveElements" || local == "PreserveAttributes";
}

std::string_view prefix_or_empty(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name.substr(0, 0) : name.substr(0, colon);
}

}  // namespace

PartTreeHooks::PartTreeHooks(FieldCharMarks* field_chars, BodyBlockSink* body, const BlockPrescanOptions& prescan)
    : field_chars_(field_chars ? field_chars : &own_field_chars_), body_(body), prescan_options_(prescan) {}

PartTreeHooks::~PartTreeHooks() = default;

void PartTreeHooks::reading_ended() {
  if (streaming_body_) streaming_body_->input_ending();
  prescan_.reset();
}

bool is_canonical_declaration(std::string_view declaration_name, std::string_view uri) {
  return is_binding_declaration(declaration_name, uri, kCanonicalBindings);
}

bool is_drawing_element(std::string_view name) {
  std::string_view local = local_name(name);
  return local == "pict" || local == "object";
}

// --- DrawingPrefixUse --------------------------------------------------------------------------

void DrawingPrefixUse::use(std::string_view prefix) {
  Frame& f = frames_.back();
  if (f.used.find(prefix) != f.used.end()) return;
  f.used.emplace(prefix);
  f.direct.emplace_back(prefix);
}

void DrawingPrefixUse::element_started(const XmlElement& element, bool drawing) {
  if (drawing) frames_.emplace_back();
  if (frames_.empty()) return;
  use(prefix_or_empty(element.name));
  for (const XmlAttribute& a : element.attributes) {
    if (lists_prefixes(a.name)) {
      size_t i = 0;
      const std::string_view v = a.value;
      while (i < v.size()) {
        size_t start = i, end = i;
        // Split at White_Space; the value is valid UTF-8.
        while (end < v.size()) {
          size_t next = end;
          if (is_unicode_white_space(next_code_point(v, next))) break;
          end = next;
        }
        // A piece names a prefix, or is "prefix:name".
        if (end > start) {
          std::string_view piece = v.substr(start, end - start);
          use(piece.substr(0, piece.find(':')));
        }
        i = end;
        if (i < v.size()) next_code_point(v, i);
      }
    }
    size_t colon = a.name.find(':');
    if (colon != std::string_view::npos) {
      std::string_view prefix = a.name.substr(0, colon);
      if (prefix != "xmlns") use(prefix);
    }
  }
}

XmlStatus DrawingPrefixUse::drawing_closed(XmlElement& element, const NamespaceScope& scope,
                                           XmlTreeBuilder& tree, XmlBudget& budget,
                                           std::string_view part) {
  Frame f = std::move(frames_.back());
  frames_.pop_back();

  // The prefixes that may be aliased here, each once.
  std::vector<std::string_view> candidates;
  std::unordered_set<std::string_view, NameHash> seen;
  auto consider = [&](std::string_view prefix) {
    if (candidates.size() < 8) {  // the usual handful needs no index
      for (std::string_view c : candidates)
        if (c == prefix) return;
      candidates.push_back(prefix);
      if (candidates.size() == 8) seen.insert(candidates.begin(), candidates.end());
      return;
    }
    if (seen.insert(prefix).second) candidates.push_back(prefix);
  };
  if (scope.alias_count() > 0) {
    for (const std::string& p : f.direct) consider(p);
    for (const std::string& p : f.nested_hits) consider(p);
    for (std::string_view name : f.popped) {
      std::string_view p = declared_prefix(name);
      if (f.used.find(p) != f.used.end()) consider(p);
    }
  }
  std::vector<NamespaceScope::Alias> wanted;
  std::vector<std::string> hits;
  std::string name;
  for (std::string_view p : candidates) {
    NamespaceScope::Alias a;
    size_t before = wanted.size();
    name.assign(kDeclarationPrefix).append(p);
    if (scope.alias(name, a)) wanted.push_back(a);
    if (p.empty() && scope.alias("xmlns", a)) wanted.push_back(a);
    if (wanted.size() > before) hits.emplace_back(p);
  }
  std::sort(wanted.begin(), wanted.end(),
            [](const auto& x, const auto& y) { return x.order < y.order; });

  if (!frames_.empty()) {
    Frame& outer = frames_.back();
    if (outer.used.size() < f.used.size()) std::swap(outer.used, f.used);
    for (auto it = f.used.begin(); it != f.used.end();)
      outer.used.insert(f.used.extract(it++));
    for (std::string& h : hits) outer.nested_hits.push_back(std::move(h));
  }

  const XmlLimits& limits = *budget.xml_limits;
  uint64_t total = 0;
  for (const XmlAttribute& a : element.attributes) total += a.name.size() + a.value.size();
  // The wanted declarations have distinct names; they are added together once all are counted.
  std::vector<XmlAttribute> added;
  for (const NamespaceScope::Alias& a : wanted) {
    if (element.attributes.contains(a.declaration_name)) continue;
    if (element.attributes.size() + added.size() >= limits.attributes_per_element)
      return make_err(xml_limit_error(kDrawingNamespaceAliasesLimit, part));
    uint64_t bytes = a.declaration_name.size() + a.uri.size();
    total += bytes;
    if (total > limits.attribute_bytes)
      return make_err(xml_limit_error(kDrawingNamespaceAliasesLimit, part));
    QMD_TRY(budget.count_xml_text_bytes(bytes, part));
    // The scope's names and URIs change as it moves on: the tree keeps copies.
    added.push_back(XmlAttribute{tree.store(a.declaration_name), tree.store(a.uri)});
  }
  tree.append_attributes(element, added);
  return Ok{};
}

// --- FieldCharMarks ----------------------------------------------------------------------------

bool FieldCharMarks::may_hold(const XmlElement& block) const {
  if (!any_) return false;
  if (block.name == "w:p" && block.ordinal()) return block.marked();
  return true;
}

// --- PartTreeHooks -----------------------------------------------------------------------------

std::span<const NamespaceBinding> PartTreeHooks::known_bindings() const {
  return kCanonicalBindings;
}

void PartTreeHooks::element_opened(XmlElement& element, const NamespaceScope& scope) {
  if (element.name == "w:p") {
    number_paragraph(element, scope);
  } else if (element.name.ends_with(":p") &&
             is_wordprocessing_prefix(element.name.substr(0, element.name.size() - 2), scope)) {
    // A paragraph of a part that writes WordprocessingML under another prefix learns which
    // attribute carries its identity as a w:p does. It is not numbered: the ordinals count the
    // w:p start tags, as the passes over a part's text do.
    const std::span<const XmlAttribute> attributes(element.attributes.begin(), element.attributes.size());
    if (auto key = paragraph_key_attribute(attributes, scope)) element.set_key_attribute(*key);
  }
  // The suffix test settles nearly every element cheaply.
  if (element.name.ends_with("fldChar") && local_name(element.name) == "fldChar") mark_field_char();
  bool drawing = is_drawing_element(element.name);
  if (drawing || drawing_prefixes_.tracking()) drawing_prefixes_.element_started(element, drawing);
}

std::vector<std::string_view>* PartTreeHooks::popped_declarations() {
  return drawing_prefixes_.popped_declarations();
}

XmlStatus PartTreeHooks::element_closed(XmlElement& element, const NamespaceScope& scope,
                                        XmlTreeBuilder& tree, XmlBudget& budget,
                                        std::string_view part) {
  if (element.name == "w:p") open_paragraphs_.pop_back();
  // The body's children have all been read: nothing more is scanned ahead.
  if (&element == body_element_) {
    prescan_.reset();
    body_element_ = nullptr;
  }
  if (drawing_prefixes_.tracking() && is_drawing_element(element.name))
    return drawing_prefixes_.drawing_closed(element, scope, tree, budget, part);
  return Ok{};
}

bool PartTreeHooks::streams_children(const XmlElement& root, const XmlElement& child) {
  if (!body_ || local_name(root.name) != "document" || local_name(child.name) != "body") return false;
  // Only the first body is the story's; a later one stays in the tree, unread.
  BodyBlockSink* body = body_;
  body_ = nullptr;
  body->body_opened();
  streaming_body_ = body;
  body_element_ = &child;
  return true;
}

void PartTreeHooks::streamed_child_closed(const XmlElement& child) {
  if (streaming_body_) streaming_body_->block_closed(child);
}

void PartTreeHooks::mark_field_char() {
  field_chars_->any_ = true;
  // Every open paragraph holds it. Marking stops at the first one marked before, whose own open
  // ancestors were marked with it, so each paragraph is marked once however deep they nest.
  for (auto it = open_paragraphs_.rbegin(); it != open_paragraphs_.rend(); ++it) {
    if ((*it)->marked()) break;
    (*it)->set_marked();
  }
}

size_t PartTreeHooks::take_streamed_child(std::string_view rest, size_t depth, const NamespaceScope& scope,
                                          XmlBudget& budget) {
  if (!streaming_body_) return 0;
  stretch_scope_ = &scope;
  stretch_depth_ = depth;
  stretches_taken_ = false;
  paragraphs_before_block_ = paragraphs_;
  PlainBlock* block = scan_block(rest, depth, budget);
  // Numbered before the body is asked, which builds the last rows of a table taken in stretches.
  if (block) number_paragraphs(*block, scope);
  if (!block || !streaming_body_->can_take_plain_block(*block)) {
    // The block is read from its tree after all, its paragraphs numbered as it is built.
    paragraphs_ = paragraphs_before_block_;
    if (stretches_taken_) streaming_body_->plain_stretches_dropped();
    return 0;
  }
  // The reader goes on at the next block, whose bytes another core scanned ahead, if any: asked
  // for now, they are at hand once this block is read.
  if (block->length < rest.size()) __builtin_prefetch(rest.data() + block->length);
  // What the reader would have counted, the scan having found that it fits.
  budget.xml_events += block->events;
  budget.xml_text_bytes += block->text_bytes;
  streaming_body_->plain_block_read(*block);
  return block->length;
}

void PartTreeHooks::number_paragraphs(PlainBlock& block, const NamespaceScope& scope, bool leave_pending) {
  block.first_ordinal = paragraphs_;
  block.ordinals_pending = true;
  paragraphs_ += static_cast<uint32_t>(block.paragraphs.size());
  // Only a paragraph with attributes may have an identity: with none, a stretch's records are
  // left for the thread that builds them, whose cache they go to anyway.
  if (block.attributes.empty() && leave_pending) return;
  block.number_pending();
  if (block.attributes.empty()) return;
  // No paragraph declares a namespace: each opens in the scope of the body.
  for (PlainParagraph& paragraph : block.paragraphs)
    if (auto key = paragraph_key_attribute(block.attributes_of(paragraph), scope))
      paragraph.key_attribute = static_cast<uint32_t>(*key);
}

bool PartTreeHooks::take_stretch(PlainBlock& stretch, bool refilled) {
  if (!streaming_body_->can_take_plain_stretch(stretch)) return false;
  number_paragraphs(stretch, *stretch_scope_, true);
  stretches_taken_ = true;
  streaming_body_->plain_stretch_read(stretch, refilled);
  return true;
}

bool PartTreeHooks::take_scanned_rows(const char* at, PlainBlock& pending, size_t& length) {
  length = 0;
  PlainBlock* rows = nullptr;
  const size_t scanned = prescan_ ? prescan_->take_rows(at, stretch_depth_, rows) : 0;
  if (scanned == 0) return true;
  // The rows scanned here before them go first.
  if (!pending.rows.empty() && !take_stretch(pending)) return false;
  pending.events += rows->events;
  pending.text_bytes += rows->text_bytes;
  // Their buffers go back to the worker as they are: it grows them itself as it needs.
  if (!take_stretch(*rows, false)) return false;
  length = scanned;
  return true;
}

PlainBlock* PartTreeHooks::scan_block(std::string_view rest, size_t depth, const XmlBudget& budget) {
  if (!prescan_considered_) {
    // The first child: the rest of the body is known, and whether it is long enough.
    prescan_considered_ = true;
    if (prescan_options_.workers > 0 && rest.size() >= prescan_options_.min_body_bytes) {
      try {
        prescan_ = std::make_unique<BlockPrescan>(rest, depth, *budget.xml_limits, prescan_options_);
      } catch (const std::bad_alloc&) {
        // Read on this thread alone.
      }
    }
  }
  if (prescan_) {
    // The same bytes from here to the end, the same depth and the same static limits give the
    // same block: only the budget's own check is left.
    switch (prescan_->take(rest, depth, plain_)) {
      case PrescannedBlock::plain: return plain_block_fits(plain_, budget) ? &plain_ : nullptr;
      case PrescannedBlock::not_plain: return nullptr;
      case PrescannedBlock::unknown: break;
    }
  }
  // A long table's rows go to the body in stretches, whose records are built while the scan
  // reads on.
  const size_t stretch_bytes = std::max<size_t>(prescan_options_.table_stretch_bytes, 1);
  const bool stretches = rest.size() / 2 >= stretch_bytes && streaming_body_->takes_plain_stretches();
  return scan_plain_block(rest, depth, budget, plain_, stretches ? this : nullptr, stretch_bytes) ? &plain_
                                                                                                     : nullptr;
}

const char* PartTreeHooks::first_input_byte_in_use() const {
  const char* scanned = prescan_ ? prescan_->first_byte_in_use() : nullptr;
  const char* held = streaming_body_ ? streaming_body_->first_input_byte_held() : nullptr;
  if (!scanned || !held) return scanned ? scanned : held;
  return std::min(scanned, held);
}

void PartTreeHooks::number_paragraph(XmlElement& e, const NamespaceScope& scope) {
  open_paragraphs_.push_back(&e);
  e.set_ordinal(paragraphs_++);
  const std::span<const XmlAttribute> attributes(e.attributes.begin(), e.attributes.size());
  if (auto key = paragraph_key_attribute(attributes, scope)) e.set_key_attribute(*key);
}

std::optional<size_t> PartTreeHooks::paragraph_key_attribute(std::span<const XmlAttribute> attributes,
                                                             const NamespaceScope& scope) {
  std::optional<size_t> fallback;
  for (size_t i = 0; i < attributes.size(); ++i) {
    std::string_view name = attributes[i].name;
    size_t colon = name.find(':');
    if (colon == std::string_view::npos || name.substr(colon + 1) != "paraId") continue;
    std::string_view prefix = name.substr(0, colon);
    const PrefixBinding binding = identity_prefix_binding(prefix, scope);
    if (binding == PrefixBinding::identity) return i;
    if (binding == PrefixBinding::unbound && prefix == "w14") fallback = i;
  }
  return fallback;
}

bool PartTreeHooks::is_wordprocessing_prefix(std::string_view prefix, const NamespaceScope& scope) {
  // DrawingML's a:p asks as often as the rare other prefix does: the last answer stands until the
  // declarations in scope change.
  if (wordprocessing_asked_at_changes_ == scope.changes() && wordprocessing_asked_prefix_ == prefix) {
    return wordprocessing_answer_;
  }
  scratch_.assign(kDeclarationPrefix).append(prefix);
  const std::string_view* uri = scope.binding(scratch_);
  wordprocessing_answer_ = uri && *uri == kWordprocessingNamespace;
  wordprocessing_asked_prefix_.assign(prefix);
  wordprocessing_asked_at_changes_ = scope.changes();
  return wordprocessing_answer_;
}

PartTreeHooks::PrefixBinding PartTreeHooks::identity_prefix_binding(std::string_view prefix,
                                                                    const NamespaceScope& scope) {
  // Every paragraph of a part asks about the same prefix, and the declarations in scope seldom
  // change between two paragraphs: the last answer stands until they do.
  if (asked_at_changes_ == scope.changes() && asked_prefix_ == prefix) return asked_binding_;
  scratch_.assign(kDeclarationPrefix).append(prefix);
  const std::string_view* uri = scope.binding(scratch_);
  asked_binding_ = !uri                            ? PrefixBinding::unbound
                   : *uri == kParagraphIdNamespace ? PrefixBinding::identity
                                                   : PrefixBinding::other;
  asked_prefix_.assign(prefix);
  asked_at_changes_ = scope.changes();
  return asked_binding_;
}

XmlReadResult parse_part_tree(XmlSource bytes, std::string_view part, XmlBudget& budget,
                              FieldCharMarks* field_chars, BodyBlockSink* body,
                              const BlockPrescanOptions& prescan) {
  if (field_chars) *field_chars = FieldCharMarks();
  PartTreeHooks hooks(field_chars, body, prescan);
  return parse_xml_part(std::move(bytes), part, budget, &hooks);
}

}  // namespace qmd::docx
