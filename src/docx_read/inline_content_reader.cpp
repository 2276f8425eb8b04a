#include "docx_read/inline_content_reader.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/thread_scratch.hpp"
#include "docx_read/content_control_reader.hpp"
#include "docx_read/custom_xml_reader.hpp"
#include "docx_read/drawing_element_reader.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/field_reader.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/run_content_reader.hpp"
#include "docx_read/run_reader.hpp"
#include "xml/xml_capture.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr size_t kMaxHyperlinkChildren = 10000;
constexpr size_t kMaxFollowedSimpleFields = 32;
constexpr uint64_t kSimpleFieldLevelLimit = 33;
constexpr size_t kMaxAnchor = 1024;
constexpr size_t kMaxTooltip = 2048;
constexpr size_t kMaxTargetFrame = 255;
constexpr size_t kMaxDocLocation = 2048;

double id_of(const XmlElement& e) {
  auto v = attribute_value(e, kWordPrefix, "id");
  return v ? parse_leading_number(*v).value_or(0.0) : 0.0;
}

std::optional<double> number_of(const XmlElement& e, std::string_view local) {
  auto v = attribute_value(e, kWordPrefix, local);
  return v ? parse_leading_number(*v) : std::nullopt;
}

std::string attribute_or_empty(const XmlElement& e, std::string_view local) {
  return std::string(attribute_value(e, kWordPrefix, local).value_or(""));
}

// A copy of a deleted run in which deleted text and instructions read as ordinary ones.
XmlDocument undeleted_copy(const XmlElement& run) {
  return copy_element(run, [](std::string_view name, XmlTreeBuilder& tree) -> std::string_view {
    const std::string_view local = local_name(name);
    const std::string_view prefix = name.substr(0, name.size() - local.size());
    if (local == "delText") return tree.store(std::string(prefix) + "t");
    if (local == "delInstrText") return tree.store(std::string(prefix) + "instrText");
    return tree.store(name);
  });
}

Result<std::vector<RunContent>, PackageError> drawing_items(const XmlElement& element, const InlineReadContext& ctx) {
  return docx::read_drawing(element, ctx.relationships, DrawingReadContext{ctx.media, ctx.charts, ctx.diagrams, ctx.budget});
}


// The joined items of the drawings directly inside one branch of an mc:AlternateContent.
Result<std::vector<RunContent>, PackageError> read_branch(const XmlElement& branch,
                                                          const InlineReadContext& ctx) {
  std::vector<RunContent> items;
  for (const XmlNode& n : branch.children) {
    if (!n.is_element() || !is_drawing_name(local_name(n.as_element().name))) continue;
    QMD_TRY_ASSIGN(auto got, drawing_items(n.as_element(), ctx));
    for (RunContent& item : got) items.push_back(std::move(item));
  }
  return items;
}

// The first Choice that gives something, else the first Fallback that does.
Result<std::vector<RunContent>, PackageError> read_alternate_content(const XmlElement& alternate,
                                                                     const InlineReadContext& ctx) {
  for (std::string_view branch_name : {"Choice", "Fallback"}) {
    for (const XmlNode& n : alternate.children) {
      if (!n.is_element() || local_name(n.as_element().name) != branch_name) continue;
      QMD_TRY_ASSIGN(auto items, read_branch(n.as_element(), ctx));
      if (!items.empty()) return items;
    }
  }
  return std::vector<RunContent>{};
}

bool holds_drawing_markup(const XmlElement& run) {
  for (const XmlNode& n : run.children) {
    if (!n.is_element()) continue;
    const std::string_view local = local_name(n.as_element().name);
    if (local == "drawing" || local == "AlternateContent") return true;
  }
  return false;
}

// Marks the text boxes of `source`, the w:r as written (a deleted run is read from a copy), at
// the end of `run`'s content: its w:drawing children and those of the first mc:Choice, else the
// first mc:Fallback, of each of its mc:AlternateContent children.
void mark_text_boxes(const XmlElement& source, Run& run, TextBoxMarks& marks, std::optional<uint32_t> ordinal) {
  auto mark = [&](const XmlElement& drawing) {
    if (!text_box_shape(drawing.children)) return;
    run.content.emplace_back(OpaqueDrawingItem{kTextBoxMarkKind, std::to_string(marks.boxes.size())});
    marks.boxes.push_back(TextBoxMarks::Box{&drawing, ordinal});
  };
  for (const XmlNode& n : source.children) {
    if (!n.is_element()) continue;
    const XmlElement& child = n.as_element();
    const std::string_view local = local_name(child.name);
    if (local == "drawing") {
      mark(child);
      continue;
    }
    if (local != "AlternateContent") continue;
    const XmlElement* branch = child_by_local_name(child.children, "Choice");
    if (!branch) branch = child_by_local_name(child.children, "Fallback");
    if (!branch) continue;
    for (const XmlNode& b : branch->children)
      if (b.is_element() && local_name(b.as_element().name) == "drawing") mark(b.as_element());
  }
}

bool keeps_in_control(const InlineNode& node) {
  return !std::holds_alternative<BookmarkStart>(node) && !std::holds_alternative<BookmarkEnd>(node) &&
         !std::holds_alternative<Boxed<RawInlineXml>>(node);
}

bool is_run_or_hyperlink(const InlineNode& node) {
  return std::holds_alternative<Run>(node) || std::holds_alternative<Boxed<Hyperlink>>(node);
}

// Fails with "fieldDepth" when a chain of w:fldSimple directly inside one another, starting at
// a child of the hyperlink (or of the content of a content control among them), reaches level
// 33, and with "nestingDepth" past the nesting limit.
Status<PackageError> check_hyperlink_fields(const XmlElement& hyperlink, const InlineReadContext& ctx) {
  std::vector<std::pair<const XmlElement*, uint64_t>> pending;
  auto consider = [&](const XmlElement& e) {
    if (local_name(e.name) == "fldSimple") pending.emplace_back(&e, 0);
  };
  size_t seen = 0;
  for (const XmlNode& n : hyperlink.children) {
    if (!n.is_element()) continue;
    if (seen++ == kMaxHyperlinkChildren) break;
    const XmlElement& child = n.as_element();
    consider(child);
    if (local_name(child.name) != "sdt") continue;
    for (const XmlNode& c : child.children) {
      if (!c.is_element() || local_name(c.as_element().name) != "sdtContent") continue;
      for (const XmlNode& g : c.as_element().children)
        if (g.is_element()) consider(g.as_element());
    }
  }
  // Depth first in document order, so the first offending chain decides the error.
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    auto [field, level] = pending.back();
    pending.pop_back();
    if (level >= kSimpleFieldLevelLimit)
      return make_err(limit_error(limit_name::kFieldDepth, ctx.part_name));
    QMD_TRY(ctx.budget->check_nesting_depth(level, ctx.part_name));
    std::vector<const XmlElement*> nested;
    for (const XmlNode& n : field->children) {
      if (nested.size() == kMaxFollowedSimpleFields) break;
      if (n.is_element() && local_name(n.as_element().name) == "fldSimple") nested.push_back(&n.as_element());
    }
    for (auto it = nested.rbegin(); it != nested.rend(); ++it) pending.emplace_back(*it, level + 1);
  }
  return Ok{};
}

// The UTF-16 length of UTF-8 text: four-byte sequences take two code units.
uint64_t utf16_length(std::string_view text) {
  uint64_t n = 0;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t run_length(const Run& run) {
  uint64_t n = 0;
  for (const RunContent& item : run.content) {
    if (const auto* t = std::get_if<TextItem>(&item)) n = saturating_add(n, utf16_length(t->text));
    else if (const auto* i = std::get_if<InstrTextItem>(&item)) n = saturating_add(n, utf16_length(i->text));
    else if (std::holds_alternative<TabItem>(item) || std::holds_alternative<SymbolItem>(item) ||
             std::holds_alternative<SoftHyphenItem>(item) || std::holds_alternative<NoBreakHyphenItem>(item))
      n = saturating_add(n, 1);
  }
  return n;
}

uint64_t runs_length(const std::vector<Run>& runs) {
  uint64_t n = 0;
  for (const Run& r : runs) n = saturating_add(n, run_length(r));
  return n;
}

// The runs among inline nodes (a hyperlink's children), counted in place.
uint64_t node_runs_length(const std::vector<InlineNode>& nodes) {
  uint64_t n = 0;
  for (const InlineNode& node : nodes)
    if (const Run* r = std::get_if<Run>(&node)) n = saturating_add(n, run_length(*r));
  return n;
}

bool takes_offset(const ParagraphContentItem& item) {
  if (const auto* node = std::get_if<InlineNode>(&item))
    return std::holds_alternative<BookmarkStart>(*node) || std::holds_alternative<BookmarkEnd>(*node);
  return std::holds_alternative<CommentRange>(item);
}

// Bookmarks and comment ranges take the offset of the content before them. Content after the
// last of them counts for nothing, so a paragraph without any is not measured at all.
void stamp_offsets(InlineItems& items) {
  size_t end = items.size();
  while (end > 0 && !takes_offset(items[end - 1])) --end;
  uint64_t offset = 0;
  for (size_t i = 0; i < end; ++i) {
    ParagraphContentItem& item = items[i];
    if (auto* node = std::get_if<InlineNode>(&item)) {
      if (auto* start = std::get_if<BookmarkStart>(node)) {
        start->position = ContentPosition{static_cast<double>(offset)};
      } else if (auto* end_mark = std::get_if<BookmarkEnd>(node)) {
        end_mark->position = ContentPosition{static_cast<double>(offset)};
      } else {
        offset = saturating_add(offset, walk_inline_nodes(*node));
      }
    } else if (auto* tracked = std::get_if<TrackedInline>(&item)) {
      for (const InlineNode& n : tracked->content) offset = saturating_add(offset, walk_inline_nodes(n));
    } else if (auto* range = std::get_if<CommentRange>(&item)) {
      range->offset = static_cast<double>(offset);
    }
  }
}

Result<std::optional<InlineSdt>, PackageError> read_inline_sdt(const XmlElement& sdt, const InlineReadContext& ctx,
                                                               uint64_t depth, bool deletion, const Theme* theme) {
  const XmlElement* content = child_by_local_name(sdt.children, "sdtContent");
  if (!content) return std::optional<InlineSdt>{};
  QMD_TRY_ASSIGN(InlineItems items, read_inline_content(*content, ctx, depth, deletion));
  InlineSdt control;
  control.properties = read_sdt_properties(child_named(sdt.children, kWordPrefix, "sdtPr"),
                                           child_named(sdt.children, kWordPrefix, "sdtEndPr"), theme);
  control.content = control_content(std::move(items));
  return std::optional<InlineSdt>(std::move(control));
}

std::vector<Run> run_copies(const std::vector<InlineNode>& nodes) {
  std::vector<Run> runs;
  for (const InlineNode& n : nodes)
    if (const Run* r = std::get_if<Run>(&n)) runs.push_back(*r);
  return runs;
}

std::string_view tracked_type(std::string_view local) {
  if (local == "ins") return "insertion";
  if (local == "del") return "deletion";
  if (local == "moveFrom") return "moveFrom";
  if (local == "moveTo") return "moveTo";
  return {};
}

}  // namespace

std::vector<InlineNode> control_content(InlineItems items) {
  std::vector<InlineNode> nodes;
  for (ParagraphContentItem& item : items) {
    auto* node = std::get_if<InlineNode>(&item);
    if (node && keeps_in_control(*node)) nodes.push_back(std::move(*node));
  }
  return nodes;
}

uint64_t walk_inline_nodes(const InlineNode& node) {
  if (const Run* run = std::get_if<Run>(&node)) return run_length(*run);
  uint64_t total = 0;
  // Only content controls hold nodes that count in full; they may nest, so keep a stack.
  std::vector<const InlineNode*> pending{&node};
  while (!pending.empty()) {
    const InlineNode* n = pending.back();
    pending.pop_back();
    if (const Run* run = std::get_if<Run>(n)) {
      total = saturating_add(total, run_length(*run));
    } else if (const auto* link = std::get_if<Boxed<Hyperlink>>(n)) {
      total = saturating_add(total, node_runs_length((*link)->children));
    } else if (const auto* simple = std::get_if<Boxed<SimpleField>>(n)) {
      total = saturating_add(total, runs_length((*simple)->content));
    } else if (const auto* complex = std::get_if<Boxed<ComplexField>>(n)) {
      total = saturating_add(total, runs_length((*complex)->field_result));
    } else if (const auto* sdt = std::get_if<Boxed<InlineSdt>>(n)) {
      for (const InlineNode& child : (*sdt)->content) pending.push_back(&child);
    } else if (const auto* math = std::get_if<MathEquation>(n)) {
      if (math->plain_text) total = saturating_add(total, utf16_length(*math->plain_text));
    }
  }
  return total;
}

Result<Run, PackageError> read_run_with_drawings(const XmlElement& element, const InlineReadContext& ctx) {
  Run run = read_run(element, ctx.theme, ctx.formatting);
  if (!ctx.budget->braces_read) {
    // Every run text of every story is read here, while it is still in the cache.
    ctx.budget->braces_read = std::any_of(run.content.begin(), run.content.end(), [](const RunContent& c) {
      const auto* t = std::get_if<TextItem>(&c);
      return t && t->text.find('{') != std::string::npos;
    });
  }
  const bool has_placeholder = std::any_of(run.content.begin(), run.content.end(), [](const RunContent& c) {
    return std::holds_alternative<OpaqueDrawingItem>(c);
  });
  if (!has_placeholder) return run;
  std::vector<std::vector<RunContent>> groups;
  for (const XmlNode& n : element.children) {
    if (!n.is_element()) continue;
    const XmlElement& child = n.as_element();
    const std::string_view local = local_name(child.name);
    if (is_drawing_name(local)) {
      QMD_TRY_ASSIGN(auto group, drawing_items(child, ctx));
      groups.push_back(std::move(group));
    } else if (local == "AlternateContent" && holds_drawing(child)) {
      QMD_TRY_ASSIGN(auto group, read_alternate_content(child, ctx));
      groups.push_back(std::move(group));
    }
  }
  RunContentList content;
  size_t next_group = 0;
  for (RunContent& item : run.content) {
    if (!std::holds_alternative<OpaqueDrawingItem>(item)) {
      content.push_back(std::move(item));
      continue;
    }
    if (next_group == groups.size()) continue;
    for (RunContent& drawn : groups[next_group]) content.push_back(std::move(drawn));
    ++next_group;
  }
  run.content = std::move(content);
  return run;
}

std::optional<std::string> safe_hyperlink_target(std::string_view target) {
  std::string test;
  bool leading = true;
  for (char c : target) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (leading && static_cast<unsigned char>(c) <= 0x20) continue;
    leading = false;
    test += c;
  }
  if (test.empty()) return std::nullopt;
  const size_t colon = test.find(':');
  auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto is_scheme_char = [&](char c) {
    return is_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  if (colon == std::string::npos || colon == 0 || !is_letter(test[0]) ||
      !std::all_of(test.begin(), test.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char))
    return std::string(target);  // a relative reference
  std::string scheme = test.substr(0, colon);
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel" || scheme == "ftp")
    return std::string(target);
  return std::nullopt;
}

namespace {

// The children of a hyperlink at `depth` into `link` (runs and bookmarks) and `structured`
// (every node read), after the check pass of its simple fields.
Status<PackageError> read_hyperlink_children(const XmlElement& element, const InlineReadContext& ctx, uint64_t depth,
                                             Hyperlink& link, std::vector<InlineNode>& structured, bool& only_runs) {
  QMD_TRY(check_hyperlink_fields(element, ctx));
  const uint64_t child_depth = depth + 1;
  size_t seen = 0;
  for (const XmlNode& n : element.children) {
    if (!n.is_element()) continue;
    if (seen++ == kMaxHyperlinkChildren) break;
    const XmlElement& child = n.as_element();
    const std::string_view local = local_name(child.name);
    if (local == "r") {
      QMD_TRY_ASSIGN(Run run, read_run_with_drawings(child, ctx));
      if (ctx.text_boxes && holds_drawing_markup(child)) mark_text_boxes(child, run, *ctx.text_boxes, std::nullopt);
      link.children.push_back(InlineNode(run));
      structured.push_back(InlineNode(std::move(run)));
    } else if (local == "bookmarkStart" || local == "bookmarkEnd") {
      InlineNode mark = local == "bookmarkStart" ? InlineNode(read_bookmark_start(child))
                                                 : InlineNode(read_bookmark_end(child));
      link.children.push_back(mark);
      structured.push_back(std::move(mark));
      only_runs = false;
    } else if (local == "fldSimple") {
      QMD_TRY_ASSIGN(SimpleField field, read_simple_field(child, ctx, child_depth));
      structured.push_back(InlineNode(Boxed<SimpleField>(std::move(field))));
      only_runs = false;
    } else if (local == "oMath" || local == "oMathPara") {
      structured.push_back(InlineNode(read_math(child)));
      only_runs = false;
    } else if (local == "hyperlink") {
      // A link inside a link cannot be followed on its own: its content reads as the outer
      // link's, and its target is dropped (the package gets a warning).
      QMD_TRY(ctx.budget->check_nesting_depth(child_depth, ctx.part_name));
      ctx.budget->nested_hyperlinks_read = true;
      QMD_TRY(read_hyperlink_children(child, ctx, child_depth, link, structured, only_runs));
    } else if (local == "sdt") {
      QMD_TRY_ASSIGN(auto control, read_inline_sdt(child, ctx, child_depth, false, nullptr));
      if (control) {
        structured.push_back(InlineNode(Boxed<InlineSdt>(std::move(*control))));
        only_runs = false;
      }
    }
  }
  return Ok{};
}

}  // namespace

Result<Hyperlink, PackageError> read_hyperlink(const XmlElement& element, const InlineReadContext& ctx,
                                               uint64_t depth) {
  QMD_TRY(ctx.budget->check_nesting_depth(depth, ctx.part_name));
  Hyperlink link;
  if (auto id = attribute_value(element, "r", "id")) {
    link.r_id = std::string(*id);
    if (ctx.relationships) {
      const Relationship* rel = ctx.relationships->find(*id);
      if (rel && !rel->target.empty()) link.href = safe_hyperlink_target(rel->target);
    }
  }
  auto cut_attribute = [&](std::string_view local, size_t characters) -> std::optional<std::string> {
    auto v = attribute_value(element, kWordPrefix, local);
    if (!v || v->empty()) return std::nullopt;
    return std::string(first_characters(*v, characters));
  };
  link.anchor = cut_attribute("anchor", kMaxAnchor);
  link.tooltip = cut_attribute("tooltip", kMaxTooltip);
  link.target = cut_attribute("tgtFrame", kMaxTargetFrame);
  link.history = true_or_false(attribute_value(element, kWordPrefix, "history"));
  link.doc_location = cut_attribute("docLocation", kMaxDocLocation);
  if (!link.href && link.anchor) link.href = "#" + *link.anchor;

  std::vector<InlineNode> structured;
  bool only_runs = true;
  QMD_TRY(read_hyperlink_children(element, ctx, depth, link, structured, only_runs));
  if (!only_runs) link.structured_children = std::move(structured);
  return link;
}

MathEquation read_math(const XmlElement& math) {
  MathEquation eq;
  eq.display = local_name(math.name) == "oMathPara" ? "block" : "inline";
  eq.omml_xml = element_xml_string(math);
  std::string text;
  std::vector<const XmlElement*> pending;
  for (auto it = math.children.rbegin(); it != math.children.rend(); ++it)
    if (it->is_element()) pending.push_back(&it->as_element());
  while (!pending.empty()) {
    const XmlElement* e = pending.back();
    pending.pop_back();
    if (local_name(e->name) == "t") {
      for (const XmlNode& n : e->children)
        if (!n.is_element()) text += n.text();
      continue;
    }
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
      if (it->is_element()) pending.push_back(&it->as_element());
  }
  if (!text.empty()) eq.plain_text = std::move(text);
  return eq;
}

BookmarkStart read_bookmark_start(const XmlElement& element) {
  BookmarkStart mark;
  mark.id = id_of(element);
  mark.name = attribute_or_empty(element, "name");
  mark.col_first = number_of(element, "colFirst");
  mark.col_last = number_of(element, "colLast");
  return mark;
}

BookmarkEnd read_bookmark_end(const XmlElement& element) {
  BookmarkEnd mark;
  mark.id = id_of(element);
  return mark;
}

namespace {

// One child of a container. Each kind is read in its own function, so that the frame of the
// recursion (container, content control, container...) holds only what that path needs: a
// sanitizer build keeps every local of a function apart, and one frame for all kinds would
// make each nesting level cost tens of kilobytes of stack.
struct ChildReader {
  const InlineReadContext& ctx;
  uint64_t inner;
  bool deletion;
  InlineItems& out;
  FieldAssembly& fields;
  uint32_t runs_read = 0;

  [[gnu::noinline]] Status<PackageError> run(const XmlElement& child) {
    const uint32_t ordinal = runs_read++;
    Result<Run, PackageError> run = deletion ? read_run_with_drawings(undeleted_copy(child).root(), ctx)
                                             : read_run_with_drawings(child, ctx);
    if (!run.ok()) return make_err(std::move(run.error()));
    if (ctx.text_boxes && holds_drawing_markup(child)) {
      const bool own = inner == ctx.text_boxes->paragraph_depth + 1;
      mark_text_boxes(child, run.value(), *ctx.text_boxes, own ? std::optional<uint32_t>(ordinal) : std::nullopt);
    }
    return fields.apply_run_to_fields(std::move(run.value()));
  }

  [[gnu::noinline]] Status<PackageError> hyperlink(const XmlElement& child) {
    QMD_TRY_ASSIGN(Hyperlink link, read_hyperlink(child, ctx, inner));
    if (fields.open()) {
      std::vector<Run> flat = run_copies(link.children);
      fields.push_into_open_field(InlineNode(Boxed<Hyperlink>(std::move(link))), std::move(flat));
    } else {
      out.push_back(InlineNode(Boxed<Hyperlink>(std::move(link))));
    }
    return Ok{};
  }

  [[gnu::noinline]] Status<PackageError> simple_field(const XmlElement& child) {
    QMD_TRY_ASSIGN(SimpleField field, read_simple_field(child, ctx, inner));
    if (fields.open()) {
      std::vector<Run> flat = field.content;
      fields.push_into_open_field(InlineNode(Boxed<SimpleField>(std::move(field))), std::move(flat));
    } else {
      out.push_back(InlineNode(Boxed<SimpleField>(std::move(field))));
    }
    return Ok{};
  }

  [[gnu::noinline]] Status<PackageError> content_control(const XmlElement& child) {
    QMD_TRY_ASSIGN(auto control, read_inline_sdt(child, ctx, inner, deletion, ctx.theme));
    if (control) out.push_back(InlineNode(Boxed<InlineSdt>(std::move(*control))));
    return Ok{};
  }

  [[gnu::noinline]] Status<PackageError> tracked(const XmlElement& child, std::string_view local,
                                                 std::string_view kind) {
    const bool removed = local == "del" || local == "moveFrom";
    QMD_TRY_ASSIGN(InlineItems items, read_inline_content(child, ctx, inner, removed));
    TrackedInline tracked;
    tracked.type = std::string(kind);
    tracked.info = read_tracked_change_info(child);
    for (ParagraphContentItem& item : items) {
      auto* node = std::get_if<InlineNode>(&item);
      if (node && is_run_or_hyperlink(*node)) tracked.content.push_back(std::move(*node));
    }
    out.push_back(std::move(tracked));
    return Ok{};
  }

  [[gnu::noinline]] void mark(const XmlElement& child, std::string_view local) {
    if (local == "bookmarkStart" || local == "bookmarkEnd") {
      InlineNode node = local == "bookmarkStart" ? InlineNode(read_bookmark_start(child))
                                                 : InlineNode(read_bookmark_end(child));
      if (fields.open()) fields.push_into_open_field(std::move(node), {});
      else out.push_back(std::move(node));
    } else if (local == "oMath" || local == "oMathPara") {
      out.push_back(InlineNode(read_math(child)));
    } else if (local == "moveFromRangeStart" || local == "moveToRangeStart") {
      out.push_back(RangeStart{std::string(local), id_of(child), attribute_or_empty(child, "name")});
    } else if (local == "moveFromRangeEnd" || local == "moveToRangeEnd") {
      out.push_back(RangeEnd{std::string(local), id_of(child)});
    } else if (local == "commentRangeStart" || local == "commentRangeEnd") {
      out.push_back(CommentRange{std::string(local), id_of(child), std::nullopt});
      ctx.budget->comment_ranges_read = true;
    } else if (local == "pPr" || local == "proofErr" || local == "permStart" || local == "permEnd") {
      return;
    } else if (auto raw = capture_raw_element(child, ctx.budget->record_source_ordinals)) {
      out.push_back(InlineNode(Boxed<RawInlineXml>(std::move(*raw))));
    }
  }

  Status<PackageError> read(const XmlElement& child) {
    const std::string_view local = local_name(child.name);
    if (local == "r") return run(child);
    if (local == "hyperlink") return hyperlink(child);
    if (local == "fldSimple") return simple_field(child);
    if (local == "sdt") return content_control(child);
    if (const std::string_view kind = tracked_type(local); !kind.empty()) return tracked(child, local, kind);
    mark(child, local);
    return Ok{};
  }
};

// The flattened children of a container while it is read. The containers being read, one
// inside another, keep theirs in one list of the thread, innermost last: each appends its own
// and takes them back when done, so a story's reads allocate no list per paragraph. Read by
// index: an inner container's appends may move the list.
class ChildrenInReading {
 public:
  // The thread's list is looked up once: in a shared library each lookup is a call.
  explicit ChildrenInReading(const XmlElement& container) : list_(thread_list()), start_(list_.size()) {
    try {
      flatten_custom_xml(container, FlattenMode::block, list_);
    } catch (...) {
      list_.resize(start_);  // no destructor runs for a construction that fails
      throw;
    }
    end_ = list_.size();
  }
  ~ChildrenInReading() {
    list_.resize(start_);
    // A large hostile container leaves nothing large behind.
    if (start_ == 0 && list_.capacity() > kKeptCapacity) list_ = {};
  }
  ChildrenInReading(const ChildrenInReading&) = delete;
  ChildrenInReading& operator=(const ChildrenInReading&) = delete;

  size_t size() const { return end_ - start_; }
  const XmlElement* operator[](size_t i) const { return list_[start_ + i]; }
  auto begin() const { return list_.begin() + static_cast<std::ptrdiff_t>(start_); }
  auto end() const { return list_.begin() + static_cast<std::ptrdiff_t>(end_); }

 private:
  static constexpr size_t kKeptCapacity = 4096;
  static std::vector<const XmlElement*>& thread_list() { return thread_scratch<std::vector<const XmlElement*>>(); }
  std::vector<const XmlElement*>& list_;
  size_t start_;
  size_t end_ = 0;
};

}  // namespace

InlineResult read_inline_content(const XmlElement& container, const InlineReadContext& ctx, uint64_t depth,
                                 bool deletion) {
  QMD_TRY(ctx.budget->check_nesting_depth(depth, ctx.part_name));
  const ChildrenInReading children(container);
  InlineItems out;
  // Sized for an item per child that can give one: the list is kept as the paragraph's content,
  // and grown by doubling it would hold a third again of its items' room unused.
  out.reserve(static_cast<size_t>(std::count_if(children.begin(), children.end(), [](const XmlElement* e) {
    const std::string_view local = local_name(e->name);
    return local != "pPr" && local != "proofErr" && local != "permStart" && local != "permEnd";
  })));
  FieldAssembly fields{{}, &out, ctx.part_name};
  ChildReader reader{ctx, depth + 1, deletion, out, fields};
  for (size_t i = 0; i < children.size(); ++i) QMD_TRY(reader.read(*children[i]));
  QMD_TRY(fields.close_open_fields());
  stamp_offsets(out);
  return out;
}

}  // namespace qmd::docx
