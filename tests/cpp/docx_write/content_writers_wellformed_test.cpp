// Property: whatever paragraphs and tables the content writers are given, an outside XML reader
// (expat, in namespace mode) reads their markup inside a root that declares only the engine's own
// root bindings: every prefix they use is bound there or by themselves, every text is escaped,
// every element closed, no attribute repeated.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "docx_model/chart.hpp"
#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_shape_json.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_write/body_block_writer.hpp"
#include "support/content_writer_fixtures.hpp"
#include "support/outside_xml_reader.hpp"
#include "support/property_record_helpers.hpp"

namespace qmd::docx::content_writers_wellformed_test {

namespace {

// Used as the value of generated xmlns: attributes. Half the time a declaration such as xmlns:v14
// gets this URI, so a second prefix can name the same namespace as w14.
constexpr std::string_view kW14Namespace = "http://schemas.microsoft.com/office/word/2010/wordml";

// Builds random document models by recursive descent. block() is the entry point and paragraphs,
// tables, runs, images and shapes hang below it. The depth argument bounds the recursion: each
// cycle of calls lowers it at least once, and at depth 0 the case ranges shrink to choices that do
// not recurse. Fields are mostly drawn independently, so a model may be contradictory as a
// document; the property concerns the markup, not the meaning. All draws come from one random
// stream, so adding or moving a draw changes the models generated after it.
class Generator : public testing::FieldGenerator {
 public:
  using FieldGenerator::FieldGenerator;

  std::string any_text() override {
    // Mixes characters that need escaping with multi-byte UTF-8, significant spaces and words the
    // model uses as values elsewhere, such as "page" or "inline". The sequence ]]> is here because
    // XML forbids it literally in character data, so the > has to be escaped there too.
    static const char* kTexts[] = {"",      "a<b>&c", "\"q\" 'a'", " two  spaces ", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                                   "\t\n",  "none",   "page",      "textWrapping",  "]]>",
                                   "<w:t>", "checkbox", "richText", "inline",       "behind"};
    return kTexts[below(std::size(kTexts))];
  }
  double any_number() override {
    // Text-box blocks are kept as JSON, where a non-finite number reads back as null.
    if (json_safe_) return static_cast<double>(below(1000)) - 2.5;
    switch (below(7)) {
      case 0: return static_cast<double>(below(100000));
      // Scales by a power of two from 2^-100 to 2^99, which reaches both tiny fractions and huge
      // values.
      case 1: return std::ldexp(static_cast<double>(bits()), static_cast<int>(below(200)) - 100);
      case 2: return -0.0;
      case 3: return std::numeric_limits<double>::quiet_NaN();
      case 4: return coin() ? std::numeric_limits<double>::infinity() : -1e300;
      case 5: return 1e21;
      default: return -2.5;
    }
  }
  std::string str() { return any_text(); }

  // Braced initialisers evaluate left to right, so the number is drawn first, then the string,
  // then the text.
  TrackedChangeInfo info() { return TrackedChangeInfo{any_number(), str(), text()}; }

  RunContent run_item(int depth) {
    // At depth 0 the draw stops at 15, which leaves out drawings and shapes. A new item that does
    // not recurse belongs below 16, with both bounds and the later case numbers raised to match;
    // otherwise some case is never drawn or a shape is built with depth -1.
    switch (below(depth > 0 ? 18 : 16)) {
      case 0: return TextItem{str(), flag()};
      case 1: return TabItem{};
      case 2: return BreakItem{text(), text()};
      case 3: return SymbolItem{str(), str()};
      case 4: return FootnoteRefItem{any_number(), flag()};
      case 5: return EndnoteRefItem{any_number(), flag()};
      case 6: return CommentReferenceItem{number()};
      case 7: return FieldCharItem{str(), flag(), flag(), {}};
      case 8: return InstrTextItem{str()};
      case 9: return SoftHyphenItem{};
      case 10: return SeparatorItem{};
      case 11: return FootnoteRefMarkItem{};
      case 12: {
        // The first fragment leans on the root's w binding, while the second declares v itself.
        // Both ways of binding a prefix in stored markup are therefore tried.
        static const char* kFragments[] = {"<w:pict/>", "<v:shape xmlns:v=\"urn:v\"><v:textbox/></v:shape>"};
        return OpaqueDrawingItem{"pict", kFragments[below(2)]};
      }
      case 13: {
        HorizontalRule rule;
        rule.xml = "<w:pict><w:t>rule</w:t></w:pict>";
        return HorizontalRuleItem(std::move(rule));
      }
      case 14: {
        Chart chart;
        // Uses w: and wp: without declaring them, so copied as it stands it is readable only where
        // the surrounding root binds both.
        chart.drawing_xml = "<w:drawing><wp:inline/></w:drawing>";
        return ChartRunItem(std::move(chart));
      }
      case 15: return NoBreakHyphenItem{};
      case 16: return DrawingItem(image());
      default: return ShapeItem(shape(depth - 1));
    }
  }

  Run run(int depth) {
    Run r;
    if (coin()) {
      TextFormatting f;
      f.bold = flag();
      f.style_id = text();
      f.color = maybe<ColorValue>([&] { return ColorValue{text(), text()}; });
      r.formatting = f;
    }
    if (below(4) == 0) {
      r.property_changes = list<RunPropertyChange>([&] {
        RunPropertyChange c;
        c.info = PropertyChangeInfo{any_number(), str(), text(), text()};
        if (coin()) c.previous_formatting = TextFormatting{};
        return c;
      });
    }
    // The initialiser runs once, so the run gets zero to three items; an empty run is a valid
    // outcome.
    for (size_t n = below(4); n > 0; --n) r.content.push_back(run_item(depth));
    return r;
  }
  std::vector<Run> runs(int depth) { return list<Run>([&] { return run(depth); }); }

  SdtProperties sdt() {
    static const char* kKinds[] = {"richText", "plainText", "date", "picture", "comboBox", "dropDownList", "checkbox", "x"};
    SdtProperties p;
    p.sdt_type = kKinds[below(std::size(kKinds))];
    if (coin()) p.id = any_number();
    p.alias = text();
    p.tag = text();
    p.lock = text();
    p.placeholder = text();
    p.showing_placeholder = flag();
    p.date_format = text();
    p.checked = flag();
    p.multi_line = flag();
    p.list_items = maybe<std::vector<SdtListItem>>([&] { return list<SdtListItem>([&] { return SdtListItem{str(), str()}; }); });
    // The stored XML is set beside the separately drawn fields and may disagree with them: its tag
    // says "stored" while p.tag holds something else or nothing. The end properties below are
    // drawn on their own, so either fragment can occur without the other.
    if (below(4) == 0) p.raw_properties_xml = "<w:sdtPr><w:tag w:val=\"stored\"/></w:sdtPr>";
    if (below(4) == 0) p.raw_end_properties_xml = "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>";
    return p;
  }

  InlineNode inline_node(int depth) {
    // Runs take two cases, so they make up half the nodes at depth 0 and two in nine above it.
    // Cases 4 to 7 call back with depth - 1 and must stay out of reach at depth 0.
    switch (below(depth > 0 ? 9 : 4)) {
      case 0:
      case 1: return run(depth);
      // Ids are random, so a bookmark start need not have a matching end. Each is a separate node,
      // and pairing is not part of the property.
      case 2: return BookmarkStart{{}, any_number(), str(), number(), number(), std::nullopt};
      case 3: return BookmarkEnd{{}, any_number(), std::nullopt};
      case 4: {
        Hyperlink h;
        h.r_id = text();
        h.href = text();
        h.anchor = text();
        h.tooltip = text();
        h.target = text();
        h.history = flag();
        h.doc_location = text();
        h.children = list<InlineNode>([&] { return inline_node(depth - 1); });
        return Boxed<Hyperlink>(std::move(h));
      }
      case 5: {
        SimpleField f;
        f.instruction = str();
        f.fld_lock = flag();
        f.dirty = flag();
        f.content = runs(depth - 1);
        return Boxed<SimpleField>(std::move(f));
      }
      case 6: {
        ComplexField f;
        f.instruction = str();
        if (coin()) f.formatting.emplace().bold = flag();
        f.fld_lock = flag();
        f.field_code = runs(depth - 1);
        f.field_result = runs(depth - 1);
        if (coin()) {
          // Gives four combinations: neither list, inline nodes alone, blocks alone, or both. The
          // blocks list is at most present and empty, never filled, so block content inside a
          // field result is not exercised here.
          StructuredFieldContent s;
          if (coin()) s.inline_nodes = list<InlineNode>([&] { return inline_node(depth - 1); });
          if (coin()) s.blocks = std::vector<BlockContent>{};
          f.structured_result = std::move(s);
        }
        return Boxed<ComplexField>(std::move(f));
      }
      case 7: {
        InlineSdt s;
        s.properties = sdt();
        s.content = list<InlineNode>([&] { return inline_node(depth - 1); });
        return Boxed<InlineSdt>(std::move(s));
      }
      default:
        if (coin()) return MathEquation{{}, "inline", coin() ? "" : "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>", {}};
        return Boxed<RawInlineXml>(RawInlineXml{{}, "<w:proofErr w:type=\"spellStart\"/>", std::nullopt});
    }
  }

  // Attribute names a stored w:p may carry, good and bad, repeats included.
  RawAttribute extra_attribute() {
    // The bad names fail in different ways: a space or a leading digit breaks XML itself, while
    // a:b:c, :x and x: break the namespace rules that the reader applies. The name with the
    // non-ASCII letter is legal XML. Names can also repeat within one paragraph, or coincide with
    // the paragraph's own id attributes.
    static const char* kNames[] = {"w:rsidR", "w:rsidRDefault", "w14:paraId", "w:paraId", "w14:textId", "xmlns:w14",
                                   "xmlns:v14", "xmlns:w14p0", "a b", "w\xc3\xa9", "", "a:b:c", ":x", "x:", "1a"};
    const std::string name = kNames[below(std::size(kNames))];
    if (name.starts_with("xmlns:")) {
      // With the first value, two prefixes can share one namespace, and XML then treats equal
      // local names under them as the same attribute. With the second, even w14 may be rebound to
      // a foreign URI, whose & and < also need escaping.
      return RawAttribute{name, coin() ? std::string(kW14Namespace) : " urn:other&<> "};
    }
    return RawAttribute{name, str()};
  }

  Paragraph paragraph(int depth) {
    Paragraph p;
    // These ids are drawn independently of the extra attributes. A paragraph can have para_id
    // 1A2B3C4D and also an extra w14:paraId, yet the written element may carry that attribute once
    // at most.
    if (coin()) p.para_id = coin() ? "1A2B3C4D" : "";
    if (coin()) p.text_id = std::string(coin() ? "77777777" : "");
    // The x prefix is not among those extra_attribute() declares, so this name tests a stored
    // prefix that the paragraph itself does not bind.
    if (coin()) p.para_id_attribute = std::string(coin() ? "w14:paraId" : "x:paraId");
    p.extra_attributes = list<RawAttribute>([&] { return extra_attribute(); });
    if (coin()) p.formatting = ParagraphFormatting{};
    if (below(4) == 0) p.p_pr_ins = info();
    p.rendered_page_break_before = flag();
    for (size_t n = below(6); n > 0; --n) {
      switch (below(5)) {
        case 0: {
          static const char* kTypes[] = {"insertion", "deletion", "moveFrom", "moveTo", "other"};
          // Inside text boxes the range is 4, which drops "other", because those blocks must
          // survive the trip through JSON. Elsewhere one tracked change in five has that type.
          TrackedInline t{kTypes[below(json_safe_ ? 4 : 5)], info(), list<InlineNode>([&] { return inline_node(depth); })};
          p.content.push_back(std::move(t));
          break;
        }
        case 1:
          // Range starts and ends are drawn separately, so either may appear alone or in the wrong
          // order.
          p.content.push_back(RangeStart{coin() ? "moveToRangeStart" : "moveFromRangeStart", any_number(), str()});
          break;
        case 2: p.content.push_back(RangeEnd{coin() ? "moveToRangeEnd" : "moveFromRangeEnd", any_number()}); break;
        case 3:
          p.content.push_back(CommentRange{coin() ? "commentRangeStart" : "commentRangeEnd", any_number(), std::nullopt});
          break;
        default: p.content.push_back(inline_node(depth)); break;
      }
    }
    return p;
  }

  Image image() {
    static const char* kWraps[] = {"inline", "square", "tight", "through", "topAndBottom", "behind", "inFront", ""};
    Image i;
    i.type = "image";
    i.id = text();
    i.name = text();
    i.title = text();
    i.filename = text();
    i.alt = text();
    i.r_id = str();
    i.size = ImageSize{any_number(), any_number()};
    i.wrap.type = kWraps[below(std::size(kWraps))];
    i.wrap.wrap_text = text();
    i.wrap.dist_t = number();
    i.wrap.dist_l = number();
    // Position does not depend on the wrap type: an inline image may have one, and a
    // square-wrapped image may lack one.
    if (coin()) {
      ImagePosition pos;
      pos.relative_height = number();
      pos.horizontal = PositionAxis{str(), text(), number(), std::nullopt};
      pos.vertical = PositionAxis{str(), text(), number(), std::nullopt};
      i.position = pos;
    }
    i.transform = maybe<Transform2D>([&] { return Transform2D{number(), flag(), flag()}; });
    i.padding = maybe<ImagePadding>([&] { return ImagePadding{number(), number(), number(), number()}; });
    i.crop = maybe<ImageCrop>([&] { return ImageCrop{number(), number(), number(), number()}; });
    i.opacity = number();
    i.shape_type = text();
    if (coin()) i.outline = outline();
    i.decorative = flag();
    i.layout_in_cell = flag();
    i.allow_overlap = flag();
    return i;
  }

  ColorValue color() { return ColorValue{text(), text(), text(), text()}; }

  ShapeOutline outline() {
    ShapeOutline o;
    o.width = number();
    o.color = maybe<ColorValue>([&] { return color(); });
    o.style = text();
    o.cap = text();
    o.head_end = maybe<LineEnd>([&] { return LineEnd{str(), text(), text()}; });
    o.tail_end = maybe<LineEnd>([&] { return LineEnd{str(), text(), text()}; });
    return o;
  }

  Shape shape(int depth) {
    static const char* kFills[] = {"none", "solid", "gradient", "pattern"};
    Shape s;
    s.type = "shape";
    // The type name and the text_box flag are drawn apart, so they can disagree about whether this
    // is a text box.
    s.shape_type = coin() ? "textBox" : str();
    s.text_box = flag();
    s.id = text();
    s.name = text();
    s.size = ImageSize{any_number(), any_number()};
    if (coin()) s.wrap = ImageWrap{coin() ? "inline" : "square", text(), number(), number(), number(), number(), {}};
    if (coin()) {
      ShapeFill f;
      // The type does not decide which details follow, so "solid" may come without a color and
      // "gradient" without a gradient.
      f.type = kFills[below(4)];
      f.color = maybe<ColorValue>([&] { return color(); });
      f.gradient = maybe<GradientFill>([&] {
        return GradientFill{coin() ? "linear" : "path", number(),
                            list<GradientStop>([&] { return GradientStop{any_number(), color()}; })};
      });
      s.fill = f;
    }
    if (coin()) s.outline = outline();
    if (coin()) {
      ShapeTextBody body;
      body.rotation = number();
      body.vertical = flag();
      body.anchor = text();
      body.anchor_center = flag();
      body.auto_fit = coin() ? std::optional<std::string>("normal") : text();
      if (coin()) body.margins = RelativeRect{number(), number(), number(), number()};
      if (depth > 0) {
        // The old value is saved rather than assumed false, so that a text box nested in another
        // would not switch the outer one back to unsafe values halfway through. From the test's
        // starting depth of 3, an outer shape has depth 2 at most and a nested one arrives with
        // depth 0, which skips this branch; a deeper start would reach it.
        const bool was_safe = std::exchange(json_safe_, true);
        for (size_t n = below(3); n > 0; --n) body.content.push_back(json::to_json_value(block(depth - 1)));
        json_safe_ = was_safe;
      }
      s.text_body = body;
    }
    // Drawn whether or not text_body was set, so these properties can occur on a shape without
    // text.
    if (coin()) {
      ShapeTextBodyProperties props;
      props.vertical = text();
      props.wrap = text();
      props.font_scale = number();
      props.line_spacing_reduction = number();
      s.text_body_properties = props;
    }
    return s;
  }

  TableCell cell(int depth) {
    TableCell c;
    if (coin()) {
      TableCellFormatting f;
      f.grid_span = number();
      if (coin()) f.width = TableMeasurement{any_number(), str()};
      c.formatting = f;
    }
    // A cell may end up with no blocks at all. The depth here is at least 1, because block()
    // builds tables only above depth 0, so the nested call never goes negative.
    for (size_t n = below(3); n > 0; --n) c.content.push_back(block(depth - 1));
    return c;
  }

  Table table(int depth) {
    Table t;
    // The number of widths is unrelated to the number of cells in the rows, which may also differ
    // from row to row.
    if (coin()) t.column_widths = list<double>([&] { return any_number(); });
    if (coin()) {
      TableFormatting f;
      f.style_id = text();
      if (coin()) f.width = TableMeasurement{any_number(), coin() ? "dxa" : str()};
      t.formatting = f;
    }
    t.rows = list<TableRow>([&] {
      TableRow r;
      r.cells = list<TableCell>([&] { return cell(depth); });
      return r;
    });
    return t;
  }

  // Only what the JSON forms read back: the models of text boxes.
  bool json_safe_ = false;

  BlockContent block(int depth) {
    // At depth 0 a paragraph is the sole outcome, which ends the block recursion. From depth 3, a
    // table can hold a content control, that one another table, and its cells then hold
    // paragraphs.
    switch (below(depth > 0 ? 5 : 2)) {
      case 0:
      case 1: return paragraph(depth);
      case 2: return table(depth);
      case 3: {
        BlockSdt s;
        s.properties = sdt();
        for (size_t n = below(3); n > 0; --n) s.content.push_back(block(depth - 1));
        return s;
      }
      default: return RawInlineXml{{}, "<w:customXml w:element=\"x\"/>", std::nullopt};
    }
  }
};

::testing::AssertionResult outside_reader_accepts(const std::string& fragment) {
  // A fragment may have several top-level elements or none, which is not a document by itself, so
  // it needs a single root around it.
  std::string doc = "<root";
  for (const auto& b : kCanonicalBindings) doc.append(" xmlns:").append(b.prefix).append("=\"").append(b.uri).append("\"");
  doc.append(">").append(fragment).append("</root>");
  return testing::outside_reader_accepts_document(doc);
}

TEST(ContentWritersOutput, ReadsInAnOutsideReaderForGeneratedModels) {
  // The fixed seed makes a failure repeatable. Because the generator carries on across iterations,
  // model 400 is reached only by generating the ones before it.
  Generator g(20261215);
  size_t written = 0;
  for (int i = 0; i < 600; ++i) {
    const BlockContent block = g.block(3);
    // A fresh context for each block keeps state left by one model from hiding or causing a
    // failure in the next.
    SerializerContext ctx = testing::fresh_context();
    auto text = write_body_blocks(block, ctx);
    // The failing model is printed as JSON, so a null where a number belongs may stand for NaN or
    // infinity.
    ASSERT_TRUE(text.ok()) << opc::package_error_display(text.error()) << "\n" << json::to_json_text(block);
    ASSERT_TRUE(outside_reader_accepts(*text)) << json::to_json_text(block);
    // Page breaks queued during writing must be used up by the time the block is finished, or they
    // would remain in the context for whatever is written next.
    ASSERT_TRUE(ctx.pending_page_breaks.empty());
    written += text->size();
  }
  // Over 600 blocks this asks for an average of about 167 bytes each, so the test cannot pass on
  // nearly empty output.
  EXPECT_GT(written, 100000u);  // the models are not all trivial
}

}  // namespace

}  // namespace qmd::docx::content_writers_wellformed_test
