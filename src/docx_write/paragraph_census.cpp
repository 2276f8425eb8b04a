/*
 * Counts paragraphs by two routes: a lexical scan that indexes the w:p elements of XML text by
 * w14:paraId, and a walk over model blocks that counts paragraphs and copies those with a changed
 * identity. Both rest on one markup scanner, since the walk also runs it over the raw XML
 * fragments it meets inside blocks and runs. The walk adds to a census owned by the caller, and a
 * false return leaves partial counts behind that mean nothing. The census's refusal flag is
 * separate: the walk carries on after setting it, so a caller has to test it as well as the
 * result.
 */
#include "docx_write/paragraph_census.hpp"

#include "docx_model/chart.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/xml_fragments.hpp"
#include "json/record.hpp"
#include "xml/xml_tag_scanner.hpp"

namespace qmd::docx {

namespace {

// The four XML white-space characters, written out so that no locale can change the answer.
bool is_name_end_space(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Deeper block nesting than this is refused rather than walked: no opened document comes near.
constexpr int kMaxCensusDepth = 512;

// Paragraph tags by the lexical rules of the patch: comments and CDATA skipped, every other
// markup ending at its first ">" outside quotes. `on_tag` sees each paragraph start or
// empty-element tag, `on_end` each exact "</w:p>"; either returning false stops the scan as
// unscannable.
template <class OnTag, class OnEnd>
bool scan_paragraph_markup(std::string_view text, OnTag&& on_tag, OnEnd&& on_end) {
  size_t pos = 0;
  while (true) {
    const size_t p = text.find('<', pos);
    if (p == std::string_view::npos) return true;
    const std::string_view rest = text.substr(p);
    // Comments and CDATA are tested before ordinary markup, because a "<w:p>" or a lone ">" inside
    // them is text. The search for the close starts behind the four-character opener, so "<!-->"
    // does not close itself with its own dashes.
    if (rest.starts_with("<!--")) {
      const size_t q = text.find("-->", p + 4);
      if (q == std::string_view::npos) return false;
      pos = q + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      const size_t q = text.find("]]>", p + 9);
      if (q == std::string_view::npos) return false;
      pos = q + 3;
      continue;
    }
    // A ">" inside a quoted attribute value does not end the tag, so this cannot be a plain search
    // for the next ">".
    const size_t gt = xml::find_tag_end(text, p + 1);
    if (gt == std::string_view::npos) return false;
    pos = gt + 1;
    const std::string_view markup = text.substr(p, pos - p);
    // The character after "<w:p" decides: "<w:p>" and "<w:p/>" pass, while "<w:pPr>" has a "P" at
    // index 4 and is skipped.
    if (markup.size() >= 5 && markup.starts_with("<w:p") &&
        (is_name_end_space(markup[4]) || markup[4] == '/' || markup[4] == '>')) {
      if (!on_tag(p, pos)) return false;
    } else if (markup == "</w:p>") {
      // A close tag with white space, "</w:p >", does not get here. Its paragraph then stays open
      // on the stack of scan_paragraph_spans, which returns nothing.
      if (!on_end(pos)) return false;
    }
  }
}

bool valid_utf8(std::string_view bytes) { return !first_utf8_failure(bytes).has_value(); }

// The raw value of the first w14:paraId attribute of a paragraph tag [start, end).
std::optional<std::string_view> tag_para_id(std::string_view tag) {
  // Index 4 is just past "<w:p"; the caller has already matched those characters.
  size_t i = 4;
  const size_t n = tag.size();
  while (true) {
    while (i < n && is_name_end_space(tag[i])) ++i;
    // A "/" inside a quoted value never reaches this test, because values are jumped over whole
    // below.
    if (i >= n || tag[i] == '/' || tag[i] == '>') return std::nullopt;
    const size_t name_start = i;
    while (i < n && !is_name_end_space(tag[i]) && tag[i] != '=' && tag[i] != '/' && tag[i] != '>') ++i;
    const std::string_view name = tag.substr(name_start, i - name_start);
    while (i < n && is_name_end_space(tag[i])) ++i;
    // A name without "=" is passed over: i already stands on the next name or on the end of the
    // tag, so the loop still advances.
    if (i >= n || tag[i] != '=') continue;
    ++i;
    while (i < n && is_name_end_space(tag[i])) ++i;
    // An unquoted value ends the search. The paragraph is still counted but has no identity, so it
    // cannot be patched.
    if (i >= n || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    // The value closes at the same kind of quote that opened it, so a double quote inside single
    // quotes belongs to the value.
    const size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view value = tag.substr(i + 1, close - i - 1);
    i = close + 1;
    if (name == "w14:paraId") {
      // The value is returned as written, with character references left undecoded, and it is a
      // view into the scanned text.
      if (!valid_utf8(value)) return std::nullopt;
      return value;
    }
  }
}

// White space between "/" and ">" is stepped over, so "<w:p/ >" is empty too. The tag must be
// non-empty and end in ">".
bool is_empty_element(std::string_view tag) {
  size_t back = tag.size() - 1;  // the ">"
  while (back > 0 && is_name_end_space(tag[back - 1])) --back;
  return back > 0 && tag[back - 1] == '/';
}

bool count_fragment(ParagraphCensus& census, std::string_view xml) {
  const auto count = count_paragraph_start_tags(xml);
  if (!count) return false;
  census.paragraph_count += *count;
  return true;
}

// The replay comes first, so a fragment it rejects adds nothing to the count.
bool census_replayed(ParagraphCensus& census, std::string_view xml) {
  return replay_xml_fragment(xml).ok() && count_fragment(census, xml);
}

// Start and end properties are checked against their own root element names before they are
// counted. A failure in the second leaves the first already added, which is harmless only because
// false ends the whole census.
bool census_sdt_properties(ParagraphCensus& census, const SdtProperties& properties) {
  if (properties.raw_properties_xml) {
    if (!validate_xml_fragment(*properties.raw_properties_xml, "w", "sdtPr").ok()) return false;
    if (!count_fragment(census, *properties.raw_properties_xml)) return false;
  }
  if (properties.raw_end_properties_xml) {
    if (!validate_xml_fragment(*properties.raw_end_properties_xml, "w", "sdtEndPr").ok()) return false;
    if (!count_fragment(census, *properties.raw_end_properties_xml)) return false;
  }
  return true;
}

// Block lists and inline nodes share one depth counter, so tables, content controls, fields and
// text boxes nested in one another all draw on the same limit. Each false return travels straight
// up to census_blocks, and for that reason failure paths need not restore the counter.
class CensusWalk {
 public:
  explicit CensusWalk(ParagraphCensus& census) : census_(census) {}

  bool blocks(const std::vector<BlockContent>& list) {
    // The outermost list is level 1, so 512 levels pass and the 513th fails.
    if (++depth_ > kMaxCensusDepth) return false;
    for (const BlockContent& block : list) {
      if (!std::visit([&](const auto& b) { return this->block(b.get()); }, block)) return false;
    }
    --depth_;
    return true;
  }

 private:
  bool block(const Paragraph& p) { return paragraph(p); }

  bool block(const Table& table) {
    for (const TableRow& row : table.rows) {
      for (const TableCell& cell : row.cells) {
        // A cell without content still counts as one paragraph, because a WordprocessingML cell
        // has to contain one and the census counts what would be written. A two by two table of
        // empty cells adds 4.
        if (cell.content.empty()) ++census_.paragraph_count;
        if (!blocks(cell.content)) return false;
      }
    }
    return true;
  }

  bool block(const BlockSdt& sdt) { return census_sdt_properties(census_, sdt.properties) && blocks(sdt.content); }

  bool block(const RawInlineXml& raw) { return census_replayed(census_, raw.xml); }

  bool paragraph(const Paragraph& p) {
    ++census_.paragraph_count;
    std::optional<std::string_view> id;
    if (p.para_id && !p.para_id->empty()) {
      // A non-empty para_id wins. Otherwise the first w14:paraId among the extra attributes is
      // taken, even if its value is empty.
      id = *p.para_id;
    } else {
      for (const RawAttribute& a : p.extra_attributes) {
        if (a.name == "w14:paraId") {
          id = a.value;
          break;
        }
      }
    }
    const ChangedParaIdSet* changed = census_.changed_ids;
    if (id && changed && !changed->empty() && changed->contains(std::string(*id))) {
      auto it = census_.paragraphs.find(*id);
      if (it == census_.paragraphs.end()) it = census_.paragraphs.emplace(std::string(*id), std::vector<Paragraph>{}).first;
      // This has to be a copy and not a pointer: paragraphs of a text box live in a vector local
      // to shape_item and are gone when it returns. A second paragraph with the same identity is
      // appended, and the patch refuses on seeing two.
      it->second.push_back(p);
    }
    for (const ParagraphContentItem& item : p.content) {
      if (const auto* node = std::get_if<InlineNode>(&item)) {
        if (!inline_node(*node)) return false;
      } else if (const auto* tracked = std::get_if<TrackedInline>(&item)) {
        if (!tracked_inline(*tracked)) return false;
      }
    }
    return true;
  }

  bool tracked_inline(const TrackedInline& tracked) {
    const std::string& t = tracked.type;
    // Tracked content of another type passes with nothing counted. Within the four known types
    // only runs and hyperlinks are looked into.
    if (t != "insertion" && t != "deletion" && t != "moveFrom" && t != "moveTo") return true;
    for (const InlineNode& node : tracked.content) {
      if (const auto* r = std::get_if<Run>(&node)) {
        if (!run(*r)) return false;
      } else if (const auto* link = std::get_if<Boxed<Hyperlink>>(&node)) {
        if (!hyperlink_runs(link->get())) return false;
      }
    }
    return true;
  }

  bool hyperlink_runs(const Hyperlink& link) {
    for (const InlineNode& child : link.children) {
      if (const auto* r = std::get_if<Run>(&child); r && !run(*r)) return false;
    }
    return true;
  }

  bool runs(const std::vector<Run>& list) {
    for (const Run& r : list) {
      if (!run(r)) return false;
    }
    return true;
  }

  bool inline_nodes(const std::vector<InlineNode>& nodes) {
    for (const InlineNode& node : nodes) {
      if (!inline_node(node)) return false;
    }
    return true;
  }

  bool inline_node(const InlineNode& node) {
    // Inline nodes need the depth check as well, since content controls and fields can hold
    // further inline nodes without passing through blocks().
    if (++depth_ > kMaxCensusDepth) return false;
    const bool ok = std::visit([&](const auto& item) { return inline_item(item); }, node);
    --depth_;
    return ok;
  }

  bool inline_item(const Run& r) { return run(r); }
  bool inline_item(const Boxed<Hyperlink>& link) { return hyperlink_runs(link.get()); }
  bool inline_item(const BookmarkStart&) { return true; }
  bool inline_item(const BookmarkEnd&) { return true; }
  bool inline_item(const Boxed<SimpleField>& field) { return runs(field.get().content); }
  bool inline_item(const Boxed<ComplexField>& boxed) {
    const ComplexField& field = boxed.get();
    if (!runs(field.field_code)) return false;
    const auto& structured = field.structured_result;
    // The structured result is used only when it has inline nodes and no blocks; in every other
    // case the flat result runs are counted. Counting both would count the same result twice.
    if (structured && structured->inline_nodes && !structured->blocks) return inline_nodes(*structured->inline_nodes);
    return runs(field.field_result);
  }
  bool inline_item(const Boxed<InlineSdt>& sdt) {
    return census_sdt_properties(census_, sdt.get().properties) && inline_nodes(sdt.get().content);
  }
  bool inline_item(const MathEquation& math) {
    const std::string_view xml = math.omml_xml;
    if (xml.empty()) return true;
    return validate_math_fragment(xml).ok() && count_fragment(census_, xml);
  }
  bool inline_item(const Boxed<RawInlineXml>& raw) { return census_replayed(census_, raw.get().xml); }

  bool run(const Run& r) {
    for (const RunContent& content : r.content) {
      if (const auto* drawing = std::get_if<DrawingItem>(&content)) {
        // A picture without an id marks the census as refused but does not stop the walk.
        if (!drawing->image->id || drawing->image->id->empty()) census_.refused = true;
      } else if (const auto* shape = std::get_if<ShapeItem>(&content)) {
        if (!shape_item(*shape->shape)) return false;
      } else if (const auto* rule = std::get_if<HorizontalRuleItem>(&content)) {
        if (!census_replayed(census_, rule->rule->xml)) return false;
      } else if (const auto* opaque = std::get_if<OpaqueDrawingItem>(&content)) {
        if (!census_replayed(census_, std::string_view(opaque->xml))) return false;
      } else if (const auto* chart = std::get_if<ChartRunItem>(&content)) {
        const auto& xml = chart->chart->drawing_xml;
        // The drawing XML is optional in the model, and a chart without it fails the census.
        if (!xml || !validate_xml_fragment(*xml, "w", "drawing").ok() || !count_fragment(census_, *xml)) return false;
      }
    }
    return true;
  }

  bool shape_item(const Shape& shape) {
    if (!shape.id || shape.id->empty()) census_.refused = true;
    if (!shape.text_body) return true;
    // The text body is held as JSON values, so it is parsed into temporary blocks first. One value
    // that does not parse fails the whole census.
    std::vector<BlockContent> body;
    for (const json::Value& value : shape.text_body->content) {
      auto block = json::read_json_value<BlockContent>(value);
      if (!block.ok()) return false;
      body.push_back(std::move(block).value());
    }
    // Going back through blocks() counts the text box's paragraphs, collects the changed ones and
    // keeps the depth limit in force.
    return blocks(body);
  }

  ParagraphCensus& census_;
  int depth_ = 0;
};

}  // namespace

std::optional<ParagraphSpanIndex> scan_paragraph_spans(std::string_view text) {
  ParagraphSpanIndex index;
  struct Open {
    size_t start;
    std::optional<std::string_view> id;
  };
  // The innermost open paragraph is last, so an end tag closes the newest one. For A containing B,
  // B is recorded first and A after it, with a range that encloses B's.
  std::vector<Open> open;
  auto record = [&](std::optional<std::string_view> id, size_t start, size_t end) {
    // A paragraph without an identity is counted but gets no range.
    if (!id) return;
    auto it = index.spans.find(*id);
    if (it == index.spans.end()) it = index.spans.emplace(std::string(*id), std::vector<std::pair<size_t, size_t>>{}).first;
    // Ranges are half-open byte offsets from the "<" of the start tag to just past the end: a text
    // of only "<w:p></w:p>" would give 0 to 11.
    it->second.emplace_back(start, end);
  };
  const bool scanned = scan_paragraph_markup(
      text,
      [&](size_t start, size_t end) {
        ++index.paragraph_count;
        const std::string_view tag = text.substr(start, end - start);
        const auto id = tag_para_id(tag);
        if (is_empty_element(tag)) {
          record(id, start, end);
        } else {
          open.push_back(Open{start, id});
        }
        return true;
      },
      [&](size_t end) {
        if (open.empty()) return false;
        record(open.back().id, open.back().start, end);
        open.pop_back();
        return true;
      });
  if (!scanned || !open.empty()) return std::nullopt;
  return index;
}

// End tags are accepted without matching them to starts, so unbalanced w:p tags do not make the
// count fail; only unterminated markup does.
std::optional<uint64_t> count_paragraph_start_tags(std::string_view text) {
  uint64_t count = 0;
  const bool scanned = scan_paragraph_markup(
      text, [&](size_t, size_t) { return ++count, true; }, [](size_t) { return true; });
  if (!scanned) return std::nullopt;
  return count;
}

// Each call starts at depth zero and adds to what the census already holds.
bool census_blocks(ParagraphCensus& census, const std::vector<BlockContent>& blocks) {
  return CensusWalk(census).blocks(blocks);
}

}  // namespace qmd::docx
