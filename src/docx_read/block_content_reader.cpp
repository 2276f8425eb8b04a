#include "docx_read/block_content_reader.hpp"
#include "docx_read/block_reading_parts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/split_across_cores.hpp"
#include "base/worker_threads.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_read/content_control_reader.hpp"
#include "docx_read/custom_xml_reader.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/row_cell_properties_reader.hpp"
#include "docx_read/run_formatting_reader.hpp"
#include "docx_read/run_content_reader.hpp"
#include "docx_read/run_reader.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "docx_read/spanning_fields.hpp"
#include "docx_read/table_properties_reader.hpp"
#include "docx_read/text_box_reader.hpp"
#include "base/unicode.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace block_reading;

namespace {

const XmlElement* first_child(const XmlElement& e, std::string_view local) {
  return child_by_local_name(e.children, local);
}

bool is_hex_digits(std::string_view s) {
  if (s.size() != 8) return false;
  for (char c : s) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// A textId Word accepts as written: eight hexadecimal digits below 0x7FFFFFFF.
bool is_usable_text_id(std::string_view s) {
  return is_hex_digits(s) && std::stoul(std::string(s), nullptr, 16) < 0x7FFFFFFFul;
}

// --- Rendered page break before the paragraph's first content -----------------------------

enum class PageBreakScan { page_break, content, nothing };

bool is_run_content(std::string_view local) {
  static constexpr std::string_view kContent[] = {
      "t", "tab", "sym", "cr", "pict", "ptab", "pgNum", "object", "drawing", "fldChar", "instrText",
      "separator", "continuationSeparator", "softHyphen", "noBreakHyphen", "footnoteRef", "endnoteRef",
      "footnoteReference", "endnoteReference", "dayShort", "dayLong", "monthShort", "monthLong",
      "yearShort", "yearLong"};
  for (std::string_view c : kContent) {
    if (c == local) return true;
  }
  return false;
}

bool is_inline_wrapper(std::string_view local) {
  static constexpr std::string_view kWrappers[] = {"sdt", "ins", "del", "moveTo", "moveFrom", "smartTag",
                                                   "hyperlink", "fldSimple", "customXml", "sdtContent"};
  for (std::string_view w : kWrappers) {
    if (w == local) return true;
  }
  return false;
}

// Walks the paragraph's children (and the wrappers' children) with an explicit stack, so deep
// wrappers cost no call stack. `seen` tells whether a rendered page break came first. The
// element being walked stays out of the stack, so a paragraph without wrappers (most of them)
// allocates nothing.
PageBreakScan starts_with_page_break(const XmlElement& p, bool& seen) {
  struct Frame {
    const XmlElement* element;
    size_t next;
  };
  // Wrappers are seldom nested more than a few deep: the stack lives here until they are.
  Frame shallow[8];
  std::vector<Frame> deep;
  size_t depth = 0;
  auto push = [&](const XmlElement* e) {
    if (depth < std::size(shallow))
      shallow[depth] = {e, 0};
    else if (depth - std::size(shallow) < deep.size())
      deep[depth - std::size(shallow)] = {e, 0};
    else
      deep.push_back({e, 0});
    ++depth;
  };
  auto top_frame = [&]() -> Frame& {
    return depth <= std::size(shallow) ? shallow[depth - 1] : deep[depth - 1 - std::size(shallow)];
  };
  push(&p);
  while (depth > 0) {
    Frame& top = top_frame();
    if (top.next >= top.element->children.size()) {
      --depth;
      continue;
    }
    const XmlNode& node = top.element->children[top.next++];
    if (!node.is_element()) continue;
    const XmlElement& child = node.as_element();
    const std::string_view local = local_name(child.name);
    if (local == "r") {
      for (const XmlNode& n : child.children) {
        if (!n.is_element()) continue;
        const XmlElement& item = n.as_element();
        const std::string_view item_local = local_name(item.name);
        if (item_local == "br") {
          return attribute_value(item, "w", "type") == std::optional<std::string_view>("page")
                     ? PageBreakScan::page_break
                     : PageBreakScan::content;
        }
        if (item_local == "lastRenderedPageBreak") {
          seen = true;
        } else if (is_run_content(item_local)) {
          return PageBreakScan::content;
        }
      }
    } else if (is_inline_wrapper(local)) {
      push(&child);
    } else if (local == "lastRenderedPageBreak") {
      seen = true;
    }
  }
  return PageBreakScan::nothing;
}

std::optional<bool> rendered_page_break_before(const XmlElement& p) {
  bool seen = false;
  switch (starts_with_page_break(p, seen)) {
    case PageBreakScan::page_break: return true;
    case PageBreakScan::content: return seen ? std::optional<bool>(true) : std::nullopt;
    case PageBreakScan::nothing: return std::nullopt;
  }
  return std::nullopt;
}

// --- Field characters that close fields of earlier blocks ---------------------------------

bool is_lone_field_end_run(const ParagraphContentItem& item) {
  const auto* node = std::get_if<InlineNode>(&item);
  if (!node) return false;
  const auto* run = std::get_if<Run>(node);
  if (!run) return false;
  bool any = false;
  for (const RunContent& c : run->content) {
    if (std::holds_alternative<InstrTextItem>(c)) continue;
    const auto* fc = std::get_if<FieldCharItem>(&c);
    if (!fc || fc->char_type != "end") return false;
    any = true;
  }
  return any;
}

// Drops the runs that only carry the end character of a field begun in an earlier block: the
// field itself lives there.
void remove_closing_runs(Paragraph& p, uint64_t n) {
  if (n == 0) return;
  std::vector<ParagraphContentItem> kept;
  kept.reserve(p.content.size());
  for (ParagraphContentItem& item : p.content) {
    if (n > 0 && is_lone_field_end_run(item)) {
      --n;
      continue;
    }
    kept.push_back(std::move(item));
  }
  p.content = std::move(kept);
}

// Built apart from the recursion: a Paragraph is large, and its temporaries would otherwise
// take room on every frame of the nesting.
[[gnu::noinline]] BlockContent math_paragraph(const XmlElement& math) {
  Paragraph p;
  p.content.push_back(InlineNode{read_math(math)});
  return BlockContent(std::move(p));
}

}  // namespace

namespace block_reading {

[[gnu::noinline]] BlockContent empty_paragraph() { return BlockContent(Paragraph{}); }

}  // namespace block_reading

namespace {

// --- List rendering of a numbered paragraph ----------------------------------------------

// Which indents a paragraph sets itself, so that its level's indents do not replace them.
struct OwnIndents {
  bool left = false;
  bool first_line = false;
};

OwnIndents indents_of_ind(const XmlElement* ind) {
  OwnIndents own;
  if (!ind) return own;
  for (std::string_view name : {"left", "start", "leftChars", "startChars"}) {
    if (attribute_value(*ind, "w", name)) own.left = true;
  }
  // A zero first-line or hanging indent is no indent of the paragraph's own.
  for (std::string_view name : {"firstLine", "hanging", "firstLineChars", "hangingChars"}) {
    const auto value = attribute_value(*ind, "w", name);
    if (value && parse_leading_number(*value) != std::optional<double>(0)) own.first_line = true;
  }
  return own;
}

// A numPr that came from the paragraph style leaves the indents to that style's chain too.
// Styles are held merged over their ancestors, so the first style already tells what the chain
// sets; the walk is bounded so that a long chain costs no more per paragraph than a short one.
void add_style_chain_indents(OwnIndents& own, const StyleIndex& styles, const std::string& style_id) {
  std::unordered_set<const Style*> visited;
  for (const Style* style = styles.find(style_id); style && !(own.left && own.first_line);) {
    if (visited.size() > kNestingDepthCeiling || !visited.insert(style).second) break;
    if (const auto& f = style->p_pr) {
      own.left = own.left || f->indent_left || f->indent_left_chars;
      own.first_line = own.first_line || f->indent_first_line || f->hanging_indent || f->indent_first_line_chars;
    }
    if (!style->based_on) break;
    style = styles.find(*style->based_on);
  }
}

// The numPr a paragraph takes from its style (that style alone: the style table holds every
// style already merged over its ancestors) and the list marker of its numbering level.
[[gnu::noinline]] void resolve_numbering(Paragraph& out, const XmlElement& ppr, const StoryReadContext& ctx) {
  if (!out.formatting) return;
  ParagraphFormatting& f = *out.formatting;
  const StyleIndex* styles = ctx.styles;
  bool from_style = false;
  if (!f.num_pr && styles && f.style_id) {
    const Style* style = styles->find(*f.style_id);
    if (style && style->p_pr && style->p_pr->num_pr) {
      f.num_pr = style->p_pr->num_pr;
      f.num_pr_from_style = style->p_pr->num_pr;
      from_style = true;
    }
  }
  if (!f.num_pr || !ctx.numbering) return;
  std::optional<ListRendering> rendering = list_rendering(f.num_pr->num_id, f.num_pr->ilvl, *ctx.numbering);
  if (!rendering) return;
  if (rendering->is_bullet) rendering->marker = normalize_bullet_marker(rendering->marker);
  const std::optional<ListLevel> level = find_numbering_level(*ctx.numbering, rendering->num_id, rendering->level);
  if (level && level->p_pr) {
    OwnIndents own = indents_of_ind(first_child(ppr, "ind"));
    if (from_style && f.style_id) add_style_chain_indents(own, *styles, *f.style_id);
    if (!own.left) rendering->indent_left = level->p_pr->indent_left;
    if (!own.first_line) {
      rendering->indent_first_line = level->p_pr->indent_first_line;
      rendering->hanging_indent = level->p_pr->hanging_indent;
    }
  }
  out.list_rendering = std::move(rendering);
}

// The glyph of a bullet, keyed by the first UTF-16 code unit of the level text.
std::optional<std::string_view> bullet_glyph(char32_t c) {
  switch (c) {
    case U'-': return "-";
    case U'>': return ">";
    case U'n': case 0x00A7: case 0x25A0: case 0xF06E: case 0xF0A7: return "\u25A0";
    case 0x25A1: return "\u25A1";
    case U'o': case U'q': case 0x25CB: case 0xF06F: return "\u25CB";
    case U'u': case 0x25C6: return "\u25C6";
    case 0x25C7: return "\u25C7";
    case 0x25CF: return "\u25CF";
    case U'v': return "\u2756";
    case 0x00A8: case 0x00FB: case 0x00FC: case 0x00FE: case 0xF0FC: return "\u2713";
    case 0x00B7: case 0x2022: case 0xF0B7: return "\u2022";
    case 0x2013: return "\u2013";
    case 0x2014: return "\u2014";
    default: break;
  }
  // Control characters and private-use symbol-font codes show no glyph of their own.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF)) return "\u2022";
  return std::nullopt;
}

}  // namespace

std::string normalize_bullet_marker(std::string_view marker) {
  if (find_invalid_utf8(marker) != std::string_view::npos) return std::string(marker);
  if (is_blank(marker)) return "\u2022";
  size_t at = 0;
  const char32_t first = next_code_point(marker, at);
  // Past the basic plane the first UTF-16 unit is a high surrogate, which maps to nothing.
  if (first > 0xFFFF) return std::string(marker);
  const auto glyph = bullet_glyph(first);
  return glyph ? std::string(*glyph) : std::string(marker);
}

std::string next_generated_text_id(uint32_t& state) {
  uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return fmt::format("{:08X}", x % 0x7FFFFFFFu);
}

std::optional<TrackedChangeInfo> paragraph_mark_change(const XmlElement& change) {
  const auto id_text = attribute_value(change, "w", "id");
  if (!id_text) return std::nullopt;
  const auto id = parse_leading_number(*id_text);
  if (!id) return std::nullopt;
  TrackedChangeInfo info;
  info.id = *id;
  if (auto author = attribute_value(change, "w", "author")) info.author = std::string(*author);
  if (auto date = attribute_value(change, "w", "date"); date && !date->empty()) info.date = std::string(*date);
  return info;
}

std::optional<ParagraphFormatting> read_paragraph_pr_element(const XmlElement& ppr, const Theme* theme) {
  ParagraphFormatting f = read_paragraph_properties(&ppr, theme).value_or(ParagraphFormatting{});
  if (const XmlElement* spacing = first_child(ppr, "spacing")) {
    if (auto explicit_spacing = read_spacing_explicit(spacing)) f.spacing_explicit = explicit_spacing;
  }
  if (const XmlElement* ind = first_child(ppr, "ind")) {
    auto number = [&](std::string_view local) -> std::optional<double> {
      auto v = attribute_value(*ind, "w", local);
      return v ? parse_leading_number(*v) : std::nullopt;
    };
    if (!f.indent_left) f.indent_left = number("start");
    if (!f.indent_right) f.indent_right = number("end");
  }
  const XmlElement* frame = first_child(ppr, "framePr");
  if (frame) f.frame = read_paragraph_frame(frame);
  const XmlElement* rpr = first_child(ppr, "rPr");
  if (rpr) f.run_properties = read_run_formatting(rpr, theme);
  const bool keeps_empty = rpr || frame || first_child(ppr, "shd") || first_child(ppr, "tabs");
  if (f == ParagraphFormatting{} && !keeps_empty) return std::nullopt;
  return f;
}

namespace {

}  // namespace

namespace block_reading {

ParagraphMarkupContext paragraph_markup_context(const StoryReadContext& ctx) {
  return ParagraphMarkupContext{ctx.inline_context.theme, ctx.styles, ctx.numbering};
}

}  // namespace block_reading

namespace {

const std::string_view* find_attribute(std::span<const XmlAttribute> attributes, std::string_view name) {
  for (const XmlAttribute& a : attributes)
    if (same_name(a.name, name)) return &a.value;
  return nullptr;
}

// The attribute that gives a w:p its identity: the one its part's reader found to carry it
// (`key_attribute_index`), else "paraId" or "w:paraId", the first of those present deciding; and
// the identity, when that attribute holds a valid one.
struct ParaIdAttribute {
  std::string_view name;
  std::string_view value;
  std::optional<uint32_t> id;
};

std::optional<ParaIdAttribute> para_id_attribute(std::span<const XmlAttribute> attributes,
                                                 std::optional<size_t> key_attribute_index) {
  std::optional<std::string_view> key_attribute;
  if (key_attribute_index) key_attribute = attributes[*key_attribute_index].name;
  const std::string_view candidates[] = {key_attribute.value_or(std::string_view()), "paraId", "w:paraId"};
  for (std::string_view name : std::span(candidates).subspan(key_attribute ? 0 : 1)) {
    if (const std::string_view* value = find_attribute(attributes, name))
      return ParaIdAttribute{name, *value, parse_para_id(*value)};
  }
  return std::nullopt;
}

}  // namespace

namespace block_reading {

// The identity that reading a w:p with these attributes notes in ReadParaIds.
std::optional<uint32_t> noted_para_id(std::span<const XmlAttribute> attributes,
                                      std::optional<size_t> key_attribute_index) {
  if (attributes.empty()) return std::nullopt;
  if (attributes.size() == 1 && key_attribute_index == size_t{0})
    if (const std::optional<uint32_t> id = parse_para_id(attributes[0].value)) return id;
  const std::optional<ParaIdAttribute> found = para_id_attribute(attributes, key_attribute_index);
  return found ? found->id : std::nullopt;
}

}  // namespace block_reading

namespace {

}  // namespace

namespace block_reading {

// Whether a w:p with these attributes is given a made-up textId.
bool makes_text_id(std::span<const XmlAttribute> attributes) {
  if (attributes.empty()) return false;
  std::optional<std::string_view> text_id = attribute_value(attributes, "w14", "textId");
  if (!text_id) text_id = attribute_value(attributes, "w", "textId");
  return text_id && !is_usable_text_id(*text_id);
}

}  // namespace block_reading

namespace {

}  // namespace

namespace block_reading {

// What a w:p's attributes say of it: its identity, textId and the attributes kept as written.
// `key_attribute` is the attribute its part's reader found to carry its identity, `ordinal` its
// position among the part's w:p.
void read_paragraph_identity(Paragraph& out, std::span<const XmlAttribute> attributes,
                             std::optional<size_t> key_attribute_index, std::optional<uint32_t> ordinal,
                             const StoryReadContext& ctx) {
  if (ctx.inline_context.budget->record_source_ordinals && ordinal) out.source_ordinal = ordinal;
  // As the paragraphs of most tables are written.
  if (attributes.empty()) return;
  // As most other paragraphs are: the identity alone, which leaves nothing else to look for.
  if (attributes.size() == 1 && key_attribute_index == size_t{0}) {
    if (const std::optional<uint32_t> id = parse_para_id(attributes[0].value)) {
      if (ctx.read_para_ids) ctx.read_para_ids->note(*id);
      out.para_id = attributes[0].value;
      return;
    }
  }
  // An invalid identity stays an extra attribute.
  std::optional<std::string_view> para_id_key;
  if (const std::optional<ParaIdAttribute> found = para_id_attribute(attributes, key_attribute_index);
      found && found->id) {
    if (ctx.read_para_ids) ctx.read_para_ids->note(*found->id);
    out.para_id = found->value;
    para_id_key = found->name;
  }
  std::optional<std::string_view> key_attribute;
  if (key_attribute_index) key_attribute = attributes[*key_attribute_index].name;
  if (key_attribute && *key_attribute != "w14:paraId" && key_attribute != para_id_key) {
    out.para_id_attribute = *key_attribute;
  }

  auto text_id = attribute_value(attributes, "w14", "textId");
  if (!text_id) text_id = attribute_value(attributes, "w", "textId");
  if (text_id) {
    if (is_usable_text_id(*text_id)) {
      out.text_id = std::string(*text_id);
    } else {
      out.text_id = next_generated_text_id(*ctx.text_id_state);
    }
  }
  for (const XmlAttribute& a : attributes) {
    if (a.name == "w:textId" || a.name == "w14:textId") continue;
    if (para_id_key && a.name == *para_id_key) continue;
    out.extra_attributes.push_back(RawAttribute{std::string(a.name), std::string(a.value)});
  }
}

}  // namespace block_reading

namespace {

}  // namespace

Result<Paragraph, PackageError> read_paragraph(const StoryReadContext& ctx, const XmlElement& p,
                                               uint64_t depth, bool in_header_footer, TextBoxMarks* text_boxes) {
  const InlineReadContext& ic = ctx.inline_context;
  QMD_TRY(ic.budget->check_nesting_depth(depth, ic.part_name));
  QMD_TRY(ic.budget->count_paragraph(ic.part_name));
  Paragraph out;
  read_paragraph_identity(out, std::span<const XmlAttribute>(p.attributes.begin(), p.attributes.size()),
                          p.key_attribute_index(), p.ordinal(), ctx);
  if (!in_header_footer) out.rendered_page_break_before = rendered_page_break_before(p);

  if (const XmlElement* ppr = first_child(p, "pPr")) {
    out.formatting = read_paragraph_pr_element(*ppr, ic.theme);
    // Most paragraphs have no change: their formatting is not copied for one.
    std::optional<ParagraphChangeContext> change_ctx;
    std::vector<ParagraphPropertyChange> changes;
    for (const XmlNode& n : ppr->children) {
      if (!n.is_element() || local_name(n.as_element().name) != "pPrChange") continue;
      if (!change_ctx) {
        change_ctx.emplace();
        const Theme* theme = ic.theme;
        change_ctx->read_paragraph_pr_element = [theme](const XmlElement& e) {
          return read_paragraph_pr_element(e, theme);
        };
        if (out.formatting) change_ctx->current_formatting = json::Shared<ParagraphFormatting>(*out.formatting);
      }
      if (auto change = read_paragraph_property_change(*change_ctx, n.as_element())) changes.push_back(std::move(*change));
    }
    if (!changes.empty()) out.property_changes = std::move(changes);
    if (const XmlElement* mark = first_child(*ppr, "rPr")) {
      if (const XmlElement* ins = first_child(*mark, "ins")) out.p_pr_ins = paragraph_mark_change(*ins);
      if (const XmlElement* del = first_child(*mark, "del")) out.p_pr_del = paragraph_mark_change(*del);
    }
    if (const XmlElement* sect = first_child(*ppr, "sectPr")) out.section_properties = read_section_properties(*sect);
  }
  if (text_boxes) text_boxes->paragraph_depth = depth;
  InlineReadContext marking = ic;
  marking.text_boxes = text_boxes;
  QMD_TRY_ASSIGN(out.content, read_inline_content(p, marking, depth, false));
  const XmlElement* ppr = first_child(p, "pPr");
  if (ppr) resolve_numbering(out, *ppr, ctx);
  if (ic.formatting) {
    out.formatting = ic.formatting->share(std::move(out.formatting));
    // Only what the markup alone decides is kept for paragraphs read from their bytes.
    if (ppr && !out.property_changes && !out.p_pr_ins && !out.p_pr_del && !out.section_properties)
      ic.formatting->keep_paragraph_markup(*ppr, paragraph_markup_context(ctx),
                                           ParagraphMarkupRead{out.formatting, out.list_rendering});
  }
  return out;
}

namespace {

// What a table, row or cell holds besides its content, read apart from the recursion into the
// cells so that their temporaries take no room on its frames.
[[gnu::noinline]] void read_row_head(TableRow& row, const XmlElement& tr) {
  const XmlElement* tr_pr = first_child(tr, "trPr");
  if (tr_pr) {
    row.formatting = read_row_properties(tr_pr);
    std::vector<TableRowPropertyChange> changes;
    for (const XmlNode& n : tr_pr->children) {
      if (!n.is_element() || local_name(n.as_element().name) != "trPrChange") continue;
      if (auto c = read_row_property_change(n.as_element(), row.formatting)) changes.push_back(std::move(*c));
    }
    if (!changes.empty()) row.property_changes = std::move(changes);
    row.structural_change = read_row_structural_change(tr_pr);
  }
}

[[gnu::noinline]] void read_cell_formatting(TableCell& cell, const XmlElement* tc_pr, FormattingInterner* interner) {
  if (interner && tc_pr) {
    // Most cells repeat the markup of a formatting already read.
    cell.formatting = interner->share_cell_markup(*tc_pr, [&] { return read_cell_properties(tc_pr); });
    return;
  }
  std::optional<TableCellFormatting> own = read_cell_properties(tc_pr);
  cell.formatting = interner ? interner->share_unboxed(std::move(own)) : OptionalBox<TableCellFormatting>(std::move(own));
}

[[gnu::noinline]] void read_cell_changes(TableCell& cell, const XmlElement* tc_pr) {
  if (tc_pr) {
    std::vector<TableCellPropertyChange> changes;
    for (const XmlNode& n : tc_pr->children) {
      if (!n.is_element() || local_name(n.as_element().name) != "tcPrChange") continue;
      if (auto c = read_cell_property_change(n.as_element(), cell.formatting)) changes.push_back(std::move(*c));
    }
    if (!changes.empty()) cell.property_changes = std::move(changes);
    cell.structural_change = read_cell_structural_change(tc_pr);
  }
}


[[gnu::noinline]] void read_table_head(Table& t, const XmlElement& tbl) {
  const XmlElement* tbl_pr = first_child(tbl, "tblPr");
  t.formatting = read_table_properties(tbl_pr);
  t.property_changes = read_table_property_change(tbl_pr, t.formatting);
  if (const XmlElement* grid = first_child(tbl, "tblGrid")) {
    GridWidths widths;
    for (const XmlNode& n : grid->children)
      if (n.is_element() && local_name(n.as_element().name) == "gridCol") widths.add(attribute_value(n.as_element(), "w", "w"));
    widths.put_in(t);
  }
}

// The blocks of a container inside `open_around` fields that are open for linking in the
// containers around it (see spanning_fields.hpp).
Result<BlockList, PackageError> read_blocks(const StoryReadContext& ctx, const XmlElement& container, uint64_t depth,
                                            bool in_header_footer, size_t open_around);

bool is_cell(const XmlElement& e) { return e.name == "w:tc" || local_name(e.name) == "tc"; }
bool is_row(const XmlElement& e) { return local_name(e.name) == "tr"; }

// Rows and cells are read in place, in lists sized before the first is read: a long table
// would otherwise pay for a record built apart and moved, and for every regrowth of its lists.
// The records live on the heap, so this frame, which is on the path of every nested table,
// stays small however large they grow.
Status<PackageError> read_table_row(const StoryReadContext& ctx, const XmlElement& tr, TableRow& row, uint64_t depth,
                                    bool in_header_footer, size_t open_around) {
  const InlineReadContext& ic = ctx.inline_context;
  read_row_head(row, tr);
  const std::vector<const XmlElement*> children = flatten_custom_xml(tr, FlattenMode::table);
  row.cells.reserve(static_cast<size_t>(std::count_if(children.begin(), children.end(),
                                                      [](const XmlElement* e) { return is_cell(*e); })));
  for (const XmlElement* tc : children) {
    if (!is_cell(*tc)) continue;
    QMD_TRY(ic.budget->count_table_cell(ic.part_name));
    TableCell& cell = row.cells.emplace_back();
    const XmlElement* tc_pr = first_child(*tc, "tcPr");
    read_cell_formatting(cell, tc_pr, ic.formatting);
    QMD_TRY(ic.budget->check_nesting_depth(depth + 1, ic.part_name));
    QMD_TRY_ASSIGN(cell.content, read_blocks(ctx, *tc, depth + 1, in_header_footer, open_around));
    if (cell.content.empty()) {
      QMD_TRY(ic.budget->count_block(ic.part_name));
      QMD_TRY(ic.budget->count_paragraph(ic.part_name));
      cell.content.push_back(empty_paragraph());
    }
    read_cell_changes(cell, tc_pr);
  }
  return Ok{};
}

// The grid columns a row leaves empty before and after its cells (the row reader keeps only
// counts from 0 to 16384).
double empty_grid_columns(const TableRow& row) {
  if (!row.formatting) return 0;
  double sum = 0;
  for (const std::optional<double>& n : {row.formatting->grid_before, row.formatting->grid_after})
    if (n && *n > 0) sum += *n;
  return sum;
}

}  // namespace

namespace block_reading {

// Full-width rows written as one cell without a span get the table's width as their span, less
// the columns the row leaves empty before and after it: the row never covers more than the grid.
// A span left at 1 or below is no span. `widest_row` is the largest of the rows' cell_span sums
// (0 without rows), which a reader that builds the rows can add up while each cell is at hand.
void repair_single_cell_spans(Table& t, double widest_row) {
  double width = t.column_widths ? static_cast<double>(t.column_widths->size()) : 0;
  if (widest_row > width) width = widest_row;
  if (width <= 1) return;
  for (TableRow& row : t.rows) {
    if (row.cells.size() != 1) continue;
    TableCell& c = row.cells.front();
    if (c.formatting && (c.formatting->grid_span || c.formatting->v_merge)) continue;
    const double span = width - empty_grid_columns(row);
    if (!(span > 1)) continue;
    if (!c.formatting) c.formatting.emplace();
    c.formatting->grid_span = span;
  }
}

}  // namespace block_reading

namespace {

}  // namespace

namespace block_reading {

// The grid columns a cell covers, as the span repair counts them.
double cell_span(const TableCell& c) { return (c.formatting && c.formatting->grid_span) ? *c.formatting->grid_span : 1; }

}  // namespace block_reading

namespace {

}  // namespace

namespace block_reading {

void repair_single_cell_spans(Table& t) {
  double widest_row = 0;
  for (const TableRow& row : t.rows) {
    double sum = 0;
    for (const TableCell& c : row.cells) sum += cell_span(c);
    if (sum > widest_row) widest_row = sum;
  }
  repair_single_cell_spans(t, widest_row);
}

}  // namespace block_reading

namespace {

Result<std::unique_ptr<Table>, PackageError> read_table_on_heap(const StoryReadContext& ctx, const XmlElement& tbl,
                                                                uint64_t depth, bool in_header_footer,
                                                                size_t open_around) {
  const InlineReadContext& ic = ctx.inline_context;
  QMD_TRY(ic.budget->count_table(ic.part_name));
  auto table_holder = std::make_unique<Table>();
  Table& t = *table_holder;
  read_table_head(t, tbl);
  const std::vector<const XmlElement*> children = flatten_custom_xml(tbl, FlattenMode::table);
  t.rows.reserve(static_cast<size_t>(std::count_if(children.begin(), children.end(),
                                                  [](const XmlElement* e) { return is_row(*e); })));
  for (const XmlElement* tr : children) {
    if (!is_row(*tr)) continue;
    QMD_TRY(ic.budget->count_table_row(ic.part_name));
    QMD_TRY(read_table_row(ctx, *tr, t.rows.emplace_back(), depth, in_header_footer, open_around));
  }
  repair_single_cell_spans(t);
  return table_holder;
}

}  // namespace

Result<Table, PackageError> read_table(const StoryReadContext& ctx, const XmlElement& tbl, uint64_t depth,
                                       bool in_header_footer) {
  QMD_TRY_ASSIGN(std::unique_ptr<Table> t, read_table_on_heap(ctx, tbl, depth, in_header_footer, 0));
  return std::move(*t);
}

namespace {

// Each kind is read in a frame of its own, so the records being built never sit on the stack of
// the recursion through content controls and table cells.
[[gnu::noinline]] Result<BlockContent, PackageError> read_paragraph_block(const StoryReadContext& ctx,
                                                                          const XmlElement& e, uint64_t depth,
                                                                          bool in_header_footer,
                                                                          uint64_t closing_ends) {
  TextBoxMarks text_boxes;
  QMD_TRY_ASSIGN(Paragraph p, read_paragraph(ctx, e, depth, in_header_footer, &text_boxes));
  // Before the clean-up: a run given a text box no longer holds only a field's end.
  if (!text_boxes.boxes.empty()) QMD_TRY(read_text_boxes(ctx, p, text_boxes, depth));
  remove_closing_runs(p, closing_ends);
  // Shared straight away: through the block's own constructor the record would move once more.
  return BlockContent(json::Shared<Paragraph>(std::move(p)));
}

}  // namespace

namespace block_reading {

[[gnu::noinline]] BlockContent table_block(std::unique_ptr<Table> t) { return BlockContent(std::move(*t)); }

}  // namespace block_reading

namespace {

[[gnu::noinline]] Result<BlockContent, PackageError> read_table_block(const StoryReadContext& ctx,
                                                                      const XmlElement& e, uint64_t depth,
                                                                      bool in_header_footer, size_t open_around) {
  QMD_TRY_ASSIGN(std::unique_ptr<Table> t, read_table_on_heap(ctx, e, depth, in_header_footer, open_around));
  return table_block(std::move(t));
}

[[gnu::noinline]] BlockContent make_block_sdt(const XmlElement& e, BlockList content, const Theme* theme) {
  BlockSdt sdt;
  sdt.content = std::move(content);
  sdt.properties = read_sdt_properties(first_child(e, "sdtPr"), first_child(e, "sdtEndPr"), theme);
  return BlockContent(std::move(sdt));
}

Result<BlockContent, PackageError> read_block(const StoryReadContext& ctx, const XmlElement& e, std::string_view local,
                                              uint64_t depth, bool in_header_footer, uint64_t closing_ends,
                                              size_t open_around) {
  const InlineReadContext& ic = ctx.inline_context;
  if (local == "p") return read_paragraph_block(ctx, e, depth, in_header_footer, closing_ends);
  if (local == "tbl") return read_table_block(ctx, e, depth, in_header_footer, open_around);
  if (local == "sdt") {
    QMD_TRY(ic.budget->check_nesting_depth(depth + 1, ic.part_name));
    BlockList content;
    if (const XmlElement* inner = first_child(e, "sdtContent")) {
      QMD_TRY_ASSIGN(content, read_blocks(ctx, *inner, depth + 1, in_header_footer, open_around));
    }
    return make_block_sdt(e, std::move(content), ic.theme);
  }
  QMD_TRY(ic.budget->count_paragraph(ic.part_name));
  return math_paragraph(e);
}

// Kept out of the recursion's frames like the records: the tally's walk needs a stack of its
// own.
[[gnu::noinline]] FieldCharTally tally_block(const StoryReadContext& ctx, const XmlElement& e,
                                             std::string_view local, const SpanningFields& fields) {
  if (ctx.field_chars && !ctx.field_chars->may_hold(e)) return {};
  // A table's or content control's subtree is walked only while a field of this container is
  // open: nothing else depends on it, and its paragraphs are tallied where they are read.
  if ((local == "tbl" || local == "sdt") && !fields.tracking()) return {};
  return tally_field_chars(e);
}

Result<BlockList, PackageError> read_blocks(const StoryReadContext& ctx, const XmlElement& container, uint64_t depth,
                                            bool in_header_footer, size_t open_around) {
  const InlineReadContext& ic = ctx.inline_context;
  QMD_TRY(ic.budget->check_nesting_depth(depth, ic.part_name));
  BlockSequenceReader reader(ctx, depth, in_header_footer, open_around);
  for (const XmlElement* child : flatten_custom_xml(container, FlattenMode::block)) QMD_TRY(reader.add(*child));
  return std::move(reader).finish();
}

}  // namespace


Status<PackageError> BlockSequenceReader::feed(const XmlElement& child) {
  if (!is_custom_xml_wrapper(child)) return add(child);
  for (const XmlElement* inner : flatten_custom_xml(child, FlattenMode::block)) QMD_TRY(add(*inner));
  return Ok{};
}

Status<PackageError> BlockSequenceReader::add(const XmlElement& child) {
  const InlineReadContext& ic = ctx_.inline_context;
  const std::string_view local = local_name(child.name);
  const bool is_block =
      local == "p" || local == "tbl" || local == "sdt" || local == "oMath" || local == "oMathPara";
  if (!is_block) {
    // Raw blocks take a position but no part in the fields around them.
    if (auto raw = capture_raw_element(child, ic.budget->record_source_ordinals)) blocks_.push_back(std::move(*raw));
    return Ok{};
  }
  const FieldCharTally tally = tally_block(ctx_, child, local, fields_);
  QMD_TRY(ic.budget->count_block(ic.part_name));
  QMD_TRY_ASSIGN(BlockContent block, read_block(ctx_, child, local, depth_, in_header_footer_, tally.orphan_ends,
                                                open_around_ + fields_.linked_open()));
  const auto* paragraph = std::get_if<json::Shared<Paragraph>>(&block);
  fields_.note_block(blocks_.size(), tally, paragraph ? &paragraph->get() : nullptr);
  blocks_.push_back(std::move(block));
  if (ctx_.release_read_blocks && depth_ == 0) ctx_.release_read_blocks->release_read(child);
  return Ok{};
}


Result<BlockList, PackageError> read_block_content(const StoryReadContext& ctx, const XmlElement& container,
                                                   uint64_t depth, bool in_header_footer) {
  return read_blocks(ctx, container, depth, in_header_footer, 0);
}

}  // namespace qmd::docx
