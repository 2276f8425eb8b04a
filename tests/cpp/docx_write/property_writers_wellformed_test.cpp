// Property: whatever records the property writers are given, an outside XML reader (expat, in
// namespace mode) reads their output inside a root that declares only the engine's own root
// bindings. An unbound prefix, a bad escape or an unbalanced element fails it, and the values it
// decodes are the records' own texts.
#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "docx_read/part_tree.hpp"
#include "support/property_record_helpers.hpp"
#include "docx_write/paragraph_properties_writer.hpp"
#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_properties_writer.hpp"
#include "docx_write/section_properties_writer.hpp"
#include "docx_write/table_properties_writer.hpp"
#include "base/unicode.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::property_writers_wellformed_test {

using qmd::testing::made;

namespace {

// Texts an XML document can carry: the five escaped characters, white space that attribute
// values keep as characters, non-ASCII text and the values the writers compare against.
class Generator : public testing::FieldGenerator {
 public:
  using FieldGenerator::FieldGenerator;

  // Feeds string members that must hold a value, which call it directly, as in border() and
  // info(). Optional string members go through text() instead.
  std::string any_text() override {
    // Each entry uses only characters XML 1.0 allows. A control character such as \x01 would make
    // the whole document unreadable however it was escaped, so a new entry has to stay within that
    // set. The white space entry has its carriage return followed by a space, not by a line feed.
    static const char* kTexts[] = {"",         "a<b>&c",  "\"q\" 'a'", "&amp;",   "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                                   " \t\n\r ", "none",    "landscape", "restart", "baseline",
                                   "yellow",   "#a1B2c3", "auto",      "]]>",     "tableCellMerge"};
    // The bound follows the table's size, so an entry can be added without touching this line.
    return kTexts[below(std::size(kTexts))];
  }
  // Draws one of eight kinds of number, picked for how hard they are to write as text: whole
  // values, arbitrary magnitudes, negative zero, non-finite values, a tiny value, a negative
  // fraction and a huge value.
  double any_number() override {
    switch (below(8)) {
      case 0: return static_cast<double>(below(100000));
      // The exponent runs from -1100 to 1099, wider than a double's own range, so a result can
      // also overflow to infinity or underflow to zero. The cast to int comes before the
      // subtraction, so a draw of 0 gives -1100 and not a wrapped unsigned value.
      case 1: return std::ldexp(static_cast<double>(bits()), static_cast<int>(below(2200)) - 1100);
      // Equal to 0 in a comparison but printed with a sign by the usual formatters, so a check
      // against zero and the printed text can disagree.
      case 2: return -0.0;
      case 3: return std::numeric_limits<double>::quiet_NaN();
      case 4: return coin() ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      // The smallest positive double; halving it gives zero.
      case 5: return 5e-324;
      case 6: return -2.5;
      // Beyond the range of a 64-bit integer, so a conversion to one would be undefined.
      default: return 1e21;
    }
  }

  // The values are matched to members by position. Braces evaluate them left to right, so the
  // draws come in a fixed order; parentheses around function arguments would not promise that.
  ColorValue color() { return ColorValue{text(), text(), text(), text(), flag(), number(), number(), number(), number()}; }
  std::optional<ColorValue> opt_color() { return maybe<ColorValue>([&] { return color(); }); }
  ShadingProperties shading() { return ShadingProperties{opt_color(), opt_color(), text()}; }
  BorderSpec border() { return BorderSpec{any_text(), opt_color(), number(), number(), flag(), flag()}; }
  OptionalBox<BorderSpec> side() { return maybe<BorderSpec>([&] { return border(); }); }
  // All twelve sides are drawn independently, so a record can have any mixture of present and
  // absent sides.
  Borders borders() {
    return Borders{side(), side(), side(), side(), side(), side(), side(), side(), side(), side(), side(), side()};
  }
  // The author, the second value, is a plain string that can be empty or only white space, and the
  // author check in the test depends on such cases turning up.
  TrackedChangeInfo info() { return TrackedChangeInfo{any_number(), any_text(), text()}; }

  // Fills the record member by member, each with its own draw. A member added to TextFormatting
  // keeps its default here until it gets a line of its own, and a line put in the middle shifts
  // the draws of everything after it.
  TextFormatting run() {
    TextFormatting f;
    f.bold = flag();
    f.bold_cs = flag();
    f.italic = flag();
    f.italic_cs = flag();
    f.underline = maybe<UnderlineValue>([&] { return UnderlineValue{any_text(), opt_color()}; });
    f.strike = flag();
    f.double_strike = flag();
    f.vert_align = text();
    f.small_caps = flag();
    f.all_caps = flag();
    f.hidden = flag();
    f.color = opt_color();
    f.highlight = text();
    f.shading = maybe<ShadingProperties>([&] { return shading(); });
    f.font_size = number();
    f.font_size_cs = number();
    f.font_family = maybe<FontFamily>(
        [&] { return FontFamily{text(), text(), text(), text(), text(), text(), text(), text(), text()}; });
    f.language = maybe<RunLanguage>([&] { return RunLanguage{text(), text(), text()}; });
    f.spacing = number();
    f.position = number();
    f.scale = number();
    f.kerning = number();
    f.effect = text();
    f.emphasis_mark = text();
    f.emboss = flag();
    f.imprint = flag();
    f.outline = flag();
    f.shadow = flag();
    f.rtl = flag();
    f.cs = flag();
    f.snap_to_grid = flag();
    f.style_id = text();
    return f;
  }

  ParagraphFormatting paragraph() {
    ParagraphFormatting p;
    p.alignment = text();
    p.bidi = flag();
    p.space_before = number();
    p.space_after = number();
    p.space_before_lines = number();
    p.space_after_lines = number();
    p.line_spacing = number();
    p.line_spacing_rule = text();
    p.before_autospacing = flag();
    p.after_autospacing = flag();
    p.indent_left = number();
    p.indent_right = number();
    p.indent_first_line = number();
    p.hanging_indent = flag();
    p.indent_left_chars = number();
    p.indent_right_chars = number();
    p.indent_first_line_chars = number();
    p.hanging_indent_chars = flag();
    p.borders = maybe<Borders>([&] { return borders(); });
    p.shading = maybe<ShadingProperties>([&] { return shading(); });
    // Two layers of choice: maybe() decides whether the list is there, then list() decides what it
    // holds, with each tab stop drawn afresh.
    p.tabs = maybe<std::vector<TabStop>>([&] { return list<TabStop>([&] { return TabStop{any_number(), any_text(), text()}; }); });
    p.keep_next = flag();
    p.keep_lines = flag();
    p.widow_control = flag();
    p.page_break_before = flag();
    p.contextual_spacing = flag();
    p.num_pr = maybe<NumberingProperties>([&] { return NumberingProperties{number(), number()}; });
    // Drawn apart from num_pr, so the two can differ, or one can be present without the other.
    p.num_pr_from_style = maybe<NumberingProperties>([&] { return NumberingProperties{number(), number()}; });
    p.outline_level = number();
    p.style_id = text();
    p.frame = maybe<ParagraphFrame>(
        [&] { return ParagraphFrame{number(), number(), text(), text(), number(), number(), text(), text(), text()}; });
    p.suppress_line_numbers = flag();
    p.suppress_auto_hyphens = flag();
    p.snap_to_grid = flag();
    p.auto_space_de = flag();
    p.auto_space_dn = flag();
    // Nests a complete run record. run() does not call back into paragraph(), so the recursion
    // ends here.
    p.run_properties = maybe<TextFormatting>([&] { return run(); });
    return p;
  }

  std::optional<TableMeasurement> measurement() {
    return maybe<TableMeasurement>([&] { return TableMeasurement{any_number(), any_text()}; });
  }
  OptionalBox<CellMargins> margins() {
    return maybe<CellMargins>([&] {
      return CellMargins{measurement(), measurement(), measurement(), measurement(), measurement(), measurement()};
    });
  }
  std::optional<ConditionalFormatStyle> cnf() {
    return maybe<ConditionalFormatStyle>([&] {
      return ConditionalFormatStyle{flag(), flag(), flag(), flag(), flag(), flag(),
                                    flag(), flag(), flag(), flag(), flag(), flag()};
    });
  }
  TableFormatting table() {
    return made<TableFormatting>([&](TableFormatting& r) {
      r.width = measurement();
      r.justification = text();
      r.cell_spacing = measurement();
      r.indent = measurement();
      r.borders = maybe<Borders>([&] { return borders(); });
      r.cell_margins = margins();
      r.layout = text();
      r.style_id = text();
      r.look = maybe<TableLook>([&] { return TableLook{flag(), flag(), flag(), flag(), flag(), flag(), text()}; });
      r.shading = maybe<ShadingProperties>([&] { return shading(); });
      r.overlap = text();
      r.floating = maybe<FloatingTableProperties>([&] { return FloatingTableProperties{text(),   text(),   number(), text(),   number(), text(),   number(), number(), number(), number()}; });
      r.bidi = flag();
      r.style_row_band_size = number();
      r.style_col_band_size = number();
    });
  }
  TableRowFormatting row() {
    return made<TableRowFormatting>([&](TableRowFormatting& r) {
      r.height = measurement();
      r.height_rule = text();
      r.header = flag();
      r.cant_split = flag();
      r.justification = text();
      r.hidden = flag();
      r.conditional_format = cnf();
      r.grid_before = number();
      r.grid_after = number();
      r.width_before = measurement();
      r.width_after = measurement();
    });
  }
  TableCellFormatting cell() {
    return made<TableCellFormatting>([&](TableCellFormatting& r) {
      r.width = measurement();
      r.borders = maybe<Borders>([&] { return borders(); });
      r.margins = margins();
      r.shading = maybe<ShadingProperties>([&] { return shading(); });
      r.vertical_align = text();
      r.text_direction = text();
      r.grid_span = number();
      r.v_merge = text();
      r.fit_text = flag();
      r.no_wrap = flag();
      r.hide_mark = flag();
      r.conditional_format = cnf();
    });
  }
  std::optional<TableStructuralChangeInfo> structural() {
    // The last entry is a kind outside the table names, so the writers also meet a value that
    // matches none of them.
    static const char* kTypes[] = {"tableRowInsertion", "tableRowDeletion", "tableCellInsertion",
                                   "tableCellDeletion", "tableCellMerge",   "other"};
    // The 6 has to equal the number of entries in kTypes, as it is the bound of the index.
    return maybe<TableStructuralChangeInfo>(
        [&] { return TableStructuralChangeInfo{kTypes[below(6)], info(), text(), text()}; });
  }
  // Builds tracked changes for a record type F from a callable that draws one F. The callable is
  // used twice per change, so the two records are independent and either or both can be absent.
  // The change's type is arbitrary text.
  template <class F, class Make>
  std::vector<FormattingChange<F>> changes(Make make) {
    return list<FormattingChange<F>>([&] { return FormattingChange<F>{any_text(), info(), maybe<F>(make), maybe<F>(make)}; });
  }

  NoteProperties notes() { return made<NoteProperties>([&](NoteProperties& r) {
    r.position = text();
    r.num_fmt = text();
    r.num_start = number();
    r.num_restart = text();
    r.custom_number_format = text();
    // Left empty on purpose of the draw: no generated note record carries separators.
    r.separators = std::nullopt;
  }); }
  SectionProperties section() {
    SectionProperties s;
    s.section_id = text();
    s.page_width = number();
    s.page_height = number();
    s.orientation = text();
    s.margin_top = number();
    s.margin_bottom = number();
    s.margin_left = number();
    s.margin_right = number();
    s.header_distance = number();
    s.footer_distance = number();
    s.gutter = number();
    s.column_count = number();
    s.column_space = number();
    s.equal_width = flag();
    s.separator = flag();
    s.columns = maybe<std::vector<Column>>([&] { return list<Column>([&] { return Column{number(), number()}; }); });
    s.footnote_columns = number();
    s.section_start = text();
    s.vertical_align = text();
    s.bidi = flag();
    // One recipe serves headers and footers, but each use draws its own list. Types and ids are
    // arbitrary texts, so the same pair can appear more than once.
    auto refs = [&] {
      return StoryReferenceList(list<StoryReference>([&] { return StoryReference{any_text(), any_text()}; }));
    };
    s.header_references = maybe<StoryReferenceList>(refs);
    s.footer_references = maybe<StoryReferenceList>(refs);
    s.title_pg = flag();
    s.even_and_odd_headers = flag();
    s.line_numbers = maybe<LineNumbering>([&] { return LineNumbering{number(), number(), number(), text()}; });
    s.page_numbering = maybe<PageNumberingProperties>([&] { return PageNumberingProperties{number(), text(), number(), text()}; });
    s.page_borders = maybe<PageBorders>([&] {
      return made<PageBorders>([&](PageBorders& r) {
        r.top = maybe<BorderSpec>([&] { return border(); });
        r.bottom = maybe<BorderSpec>([&] { return border(); });
        r.left = maybe<BorderSpec>([&] { return border(); });
        r.right = maybe<BorderSpec>([&] { return border(); });
        r.display = text();
        r.offset_from = text();
        r.z_order = text();
      });
    });
    s.footnote_pr = maybe<NoteProperties>([&] { return notes(); });
    s.endnote_pr = maybe<NoteProperties>([&] { return notes(); });
    s.doc_grid = maybe<DocumentGrid>([&] { return DocumentGrid{text(), number(), number()}; });
    s.paper_src_first = number();
    s.paper_src_other = number();
    return s;
  }

};

// Each attribute expat decoded, by "element local name/attribute local name", in document order.
using DecodedAttributes = std::multimap<std::string, std::string>;

// In namespace mode expat joins the namespace URI and the local name with the separator given to
// the parser, so "uri\x01rStyle" becomes "rStyle". A name in no namespace has no separator and
// comes back whole.
std::string local_of(const XML_Char* name) {
  std::string s(name);
  const size_t sep = s.rfind('\x01');
  return sep == std::string::npos ? s : s.substr(sep + 1);
}

// Reads `fragment` inside a root declaring the engine's root bindings; the decoded attributes,
// or a failure naming expat's error.
::testing::AssertionResult outside_reader_accepts(const std::string& fragment, DecodedAttributes* decoded) {
  std::string doc = "<root";
  // The URIs are inserted unescaped, so a binding must not contain a quote, an ampersand or a
  // less-than sign. A prefix outside this list stays unbound, and expat then rejects the fragment
  // that uses it.
  for (const auto& b : kCanonicalBindings) {
    doc.append(" xmlns:").append(b.prefix).append("=\"").append(b.uri).append("\"");
  }
  doc.append(">").append(fragment).append("</root>");
  DecodedAttributes unused;
  // \x01 cannot occur in an XML 1.0 document, so it cannot be mistaken for part of a URI or name.
  // With a null encoding and no XML declaration, expat reads the bytes as UTF-8.
  XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
  XML_SetUserData(parser, decoded ? decoded : &unused);
  // Expat takes a plain function pointer, so the lambda captures nothing and reaches the map
  // through the user data pointer.
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* out = static_cast<DecodedAttributes*>(data);
    const std::string element = local_of(name);
    // The array alternates names and values and ends with a null name, hence the step of two.
    // Namespace declarations are not reported as attributes in this mode, so the root adds nothing
    // to the map.
    for (size_t i = 0; attributes[i]; i += 2) out->emplace(element + "/" + local_of(attributes[i]), attributes[i + 1]);
  });
  // The final 1 marks this as the whole input, which makes an element still open at the end an
  // error.
  const bool ok = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
  // The error code lives in the parser, so it is read before the parser is freed.
  std::string error = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error << " in " << fragment;
}

// What a reader makes of an attribute value the writers leave raw: line ends normalised, then
// each tab and line feed read as a space.
std::string as_read_in_attribute(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Drops the first half of a CR LF pair and lets the line feed become the space, so "a\r\nb"
    // gives "a b". A lone carriage return gives a space too. Runs are not collapsed, so the
    // five-character white space text becomes five spaces.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> values_of(const DecodedAttributes& decoded, const std::string& key) {
  std::vector<std::string> out;
  // Entries with equal keys keep their insertion order in a multimap, so the values come back in
  // document order; an unknown key gives an empty vector.
  auto [begin, end] = decoded.equal_range(key);
  for (auto it = begin; it != end; ++it) out.push_back(it->second);
  return out;
}

TEST(PropertyWritersOutput, ReadsInAnOutsideReaderForGeneratedRecords) {
  // The fixed seed makes each run draw the same records, so a failure can be repeated. All rounds
  // share this generator, so an extra draw anywhere changes every later record.
  Generator g(20261214);
  for (int i = 0; i < 400; ++i) {
    {
      const TextFormatting f = g.run();
      const std::string text = write_run_properties(std::optional<TextFormatting>(f));
      DecodedAttributes decoded;
      // Stops the test on failure, because the handler fills the map while parsing and a rejected
      // fragment leaves it only partly filled.
      ASSERT_TRUE(outside_reader_accepts(text, &decoded));
      // Escaped texts decode to the record's own: the style is stored as given.
      const auto styles = values_of(decoded, "rStyle/val");
      if (is_set(f.style_id)) {
        ASSERT_EQ(styles.size(), 1u) << text;
        EXPECT_EQ(styles[0], as_read_in_attribute(*f.style_id)) << text;
      } else {
        EXPECT_TRUE(styles.empty()) << text;
      }
    }
    {
      const ParagraphFormatting f = g.paragraph();
      const TrackedChangeInfo ins = g.info();
      const SectionProperties section = g.section();
      std::vector<ParagraphPropertyChange> changes;
      // Gives zero, one or two changes, so the cases of no change and of more than one both arise.
      for (size_t n = g.below(3); n > 0; --n) {
        changes.push_back({"paragraphPropertyChange", g.info(),
                           g.maybe<json::Shared<ParagraphFormatting>>([&] { return json::Shared<ParagraphFormatting>(g.paragraph()); }),
                           std::nullopt});
      }
      // The input holds pointers to the locals above, which must outlive the write call. The same
      // tracked change can fill both of its slots, with a separate coin for each.
      ParagraphPropertiesInput input{&f, changes, g.coin() ? &ins : nullptr, g.coin() ? &ins : nullptr,
                                     g.coin() ? &section : nullptr, g.coin()};
      const std::string text = write_paragraph_properties(input);
      DecodedAttributes decoded;
      ASSERT_TRUE(outside_reader_accepts(text, &decoded));
      // A change element is expected only when the input is not base_only and there is a change to
      // report.
      if (!input.base_only && !changes.empty()) {
        const auto authors = values_of(decoded, "pPrChange/author");
        // Two changes still yield a single pPrChange, and it carries the first one's author.
        ASSERT_EQ(authors.size(), 1u) << text;
        const std::string_view trimmed = trim_unicode_white_space(changes[0].info.author);
        // The author is trimmed before it is written. Both the empty text and the white space one
        // trim to nothing and must read back as "Unknown", while "a<b>&c" must come back
        // unchanged.
        EXPECT_EQ(authors[0], trimmed.empty() ? "Unknown" : as_read_in_attribute(trimmed)) << text;
      }
    }
    {
      const TableFormatting t = g.table();
      const auto changes = g.changes<TableFormatting>([&] { return g.table(); });
      // A null map asks only whether the reader accepts the output. The record itself may also be
      // null, which leaves the writer with just the changes.
      ASSERT_TRUE(outside_reader_accepts(write_table_properties(g.coin() ? &t : nullptr, changes), nullptr));
      const TableRowFormatting r = g.row();
      const auto row_changes = g.changes<TableRowFormatting>([&] { return g.row(); });
      const auto row_structural = g.structural();
      // The structural change is passed as a pointer into the optional, or null when none was
      // drawn, so the optional has to stay alive during the call.
      ASSERT_TRUE(outside_reader_accepts(
          write_row_properties(g.coin() ? &r : nullptr, row_changes, row_structural ? &*row_structural : nullptr), nullptr));
      const TableCellFormatting c = g.cell();
      const auto cell_changes = g.changes<TableCellFormatting>([&] { return g.cell(); });
      const auto cell_structural = g.structural();
      ASSERT_TRUE(outside_reader_accepts(
          write_cell_properties(g.coin() ? &c : nullptr, cell_changes, cell_structural ? &*cell_structural : nullptr),
          nullptr));
    }
    {
      const SectionProperties s = g.section();
      const std::string text = write_section_properties(s);
      DecodedAttributes decoded;
      ASSERT_TRUE(outside_reader_accepts(text, &decoded));
      // Counts what the record holds, with an absent list counting as zero, to compare with what
      // the reader found.
      size_t references = 0;
      if (s.header_references) references += s.header_references->size();
      if (s.footer_references) references += s.footer_references->size();
      // Every reference must come out with its own id attribute. The multimap keeps repeated ids,
      // so duplicates count separately, and the header and footer counts are compared as one sum.
      EXPECT_EQ(values_of(decoded, "headerReference/id").size() + values_of(decoded, "footerReference/id").size(),
                references)
          << text;
    }
  }
}

}  // namespace
}  // namespace qmd::docx::property_writers_wellformed_test
