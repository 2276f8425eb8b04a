/*
 * Turns header and footer records into whole WordprocessingML parts, drawing a record's watermark
 * as VML markup ahead of its other blocks, and stores those parts in the output table. Saving runs
 * in two phases: each entry's target is resolved, checked against the rest of the package and its
 * text built into a pending list, and the table changes only once no entry has been refused. One
 * StoryTargets instance serves both the header and the footer pass, so clashes between the two
 * kinds are seen. The selective-save check stands apart from this path and only reads the table
 * and the relationships.
 */
#include "docx_write/header_footer_parts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <span>
#include <variant>

#include "base/ascii.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_write/content_types_part.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "docx_write/run_writer.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/story_part_writers.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/part_names.hpp"
#include "base/unicode.hpp"

namespace qmd::docx {

namespace {

// An inch is 914400 EMU and 72 points, which gives 12700 EMU per point; being a double, it also
// keeps the divisions below from truncating.
constexpr double kEmuPerPoint = 12700;
// Width in points for a picture that records none; the height then follows the width, so a picture
// with neither size comes out square.
constexpr double kDefaultPictureWatermarkPoints = 311.4;
constexpr std::string_view kParagraphEndTag = "</w:p>";
// Ends in an open "width:", so the width value has to come directly after it; shape_style relies
// on that order.
constexpr std::string_view kShapePosition = "position:absolute;margin-left:0;margin-top:0;width:";
constexpr std::string_view kShapeCentred =
    ";mso-position-horizontal:center;mso-position-horizontal-relative:margin;mso-position-vertical:center;"
    "mso-position-vertical-relative:margin";

// The characters trimmed from a watermark text before its letters are counted: Unicode white
// space without U+0085, and the byte order mark.
bool is_watermark_trim_character(char32_t c) { return c == 0xFEFF || (c != 0x85 && is_unicode_white_space(c)); }

// UTF-16 code units of the text between the trimmed ends. Bytes that are not UTF-8 stop the trim
// and count one unit each, as the U+FFFD they stand for.
size_t trimmed_utf16_units(std::string_view text) {
  // Worked example: for " A B " the leading space is dropped, A counts 1, the inner space waits in
  // pending, B adds 1 + 1, and the trailing space is never added, giving 3.
  size_t units = 0;
  size_t pending = 0;  // units of trailing trim characters, counted only if a letter follows
  bool started = false;
  while (!text.empty()) {
    const Utf8Char c = decode_utf8_char(text);
    // A failed decode reports length 0; taking one byte anyway keeps the loop moving forward, so
    // malformed text cannot stall it.
    const size_t length = c.length == 0 ? 1 : c.length;
    // Code points from U+10000 up need a surrogate pair in UTF-16, hence two units.
    const size_t width = c.length != 0 && c.code_point >= 0x10000 ? 2 : 1;
    text.remove_prefix(length);
    if (c.length != 0 && is_watermark_trim_character(c.code_point)) {
      if (started) pending += width;
      continue;
    }
    started = true;
    units += pending + width;
    pending = 0;
  }
  return units;
}

// The order of the equations matters: "@n" in a formula or path means the result of the n-th
// formula counted from zero, so inserting or moving one shifts each later reference.
void write_formulas(XmlWriter& w, std::initializer_list<std::string_view> equations) {
  w.start_element("v:formulas");
  for (const std::string_view eqn : equations) {
    w.start_element("v:f");
    w.write_attribute("eqn", eqn);
    w.end_element();
  }
  w.end_element();
}

// The rotation is either empty or a complete ";rotation:..." fragment with its own leading
// semicolon, because the format string puts no separator before it.
std::string shape_style(double width, double height, std::string_view rotation, std::string_view z_index) {
  return fmt::format("{}{}pt;height:{}pt{};z-index:{}{}", kShapePosition, format_xml_number(width),
                     format_xml_number(height), rotation, z_index, kShapeCentred);
}

void write_text_watermark(XmlWriter& w, const TextWatermark& mark) {
  // 26 points per UTF-16 unit, with blank text counted as one unit. The result is held between 120
  // and 468: four units give 104, raised to 120; five give 130; eighteen give exactly 468, and
  // longer text stays there.
  double width = 26.0 * static_cast<double>(std::max<size_t>(trimmed_utf16_units(mark.text), 1));
  if (width < 121) width = 120;
  if (width > 468) width = 468;
  // Only the exact layout "diagonal" rotates the shape; any other value leaves it horizontal.
  const std::string_view rotation = mark.layout == "diagonal" ? ";rotation:315" : "";

  w.start_element("v:shapetype");
  w.write_attribute("id", "_x0000_t136");
  w.write_attribute("coordsize", "21600,21600");
  w.write_attribute("o:spt", "136");
  // This is the "#0" of the formulas. With 10800, formula 0 gives 10800 + 0 - 10800 = 0 and
  // formula 1 gives 10800 * 2 / 1 = 21600; following the rest, @7 and @5 are 0 and @8 and @6 are
  // 21600, so the path is two full-width lines, top and bottom, between which the text is
  // stretched.
  w.write_attribute("adj", "10800");
  w.write_attribute("path", "m@7,l@8,m@5,21600l@6,21600e");
  write_formulas(w, {"sum #0 0 10800", "prod #0 2 1", "sum 21600 0 @1", "sum 0 0 @2", "sum 21600 0 @3", "if @0 @3 0",
                     "if @0 21600 @1", "if @0 0 @2", "if @0 @4 21600", "mid @5 @6", "mid @8 @5", "mid @7 @8",
                     "mid @6 @7", "sum @6 0 @5"});
  w.start_element("v:path");
  w.write_attribute("textpathok", "t");
  w.write_attribute("o:connecttype", "custom");
  w.write_attribute("o:connectlocs", "@9,0;@10,10800;@9,21600;@11,10800");
  w.write_attribute("o:connectangles", "270,180,90,0");
  w.end_element();
  w.start_element("v:textpath");
  w.write_attribute("on", "t");
  w.write_attribute("fitshape", "t");
  w.end_element();
  w.start_element("v:handles");
  w.start_element("v:h");
  w.write_attribute("position", "#0,bottomRight");
  w.write_attribute("xrange", "6629,14971");
  w.end_element();
  w.end_element();
  w.start_element("o:lock");
  w.write_attribute("v:ext", "edit");
  w.write_attribute("text", "t");
  w.write_attribute("shapetype", "t");
  w.end_element();
  w.end_element();  // v:shapetype

  w.start_element("v:shape");
  w.write_attribute("id", "PowerPlusWaterMarkObject1");
  w.write_attribute("o:spid", "_x0000_s2049");
  // Refers to the shapetype by the id written above; the two strings must stay equal or the shape
  // loses its text path definition.
  w.write_attribute("type", "#_x0000_t136");
  // The height is half the width, so a 130 point wide mark is 65 points high. The negative z-index
  // puts the shape behind the text.
  w.write_attribute("style", shape_style(width, width * 0.5, rotation, "-251658240"));
  w.write_attribute("o:allowincell", "f");
  w.write_attribute("fillcolor", mark.color);
  w.write_attribute("stroked", "f");
  if (mark.semitransparent) {
    w.start_element("v:fill");
    w.write_attribute("opacity", ".5");
    w.end_element();
  }
  w.start_element("v:textpath");
  // A record without a font size writes 1pt; since the shapetype sets fitshape, the drawn size
  // comes from the shape's box rather than from this number.
  w.write_attribute("style", fmt::format("font-family:\"{}\";font-size:{}pt", mark.font,
                                         format_xml_number(mark.font_size.value_or(1))));
  w.write_attribute("string", mark.text);
  w.end_element();
  w.end_element();  // v:shape
}

// Requires a relationship id: it is dereferenced below without a test, and write_watermark_run
// returns before calling here when the id is absent or empty.
void write_picture_watermark(XmlWriter& w, const PictureWatermark& mark) {
  // A scale of 0 is taken as unscaled, which avoids a shape of no size.
  const double scale = mark.scale == 0 ? 1 : mark.scale;
  // For example, 1270000 EMU becomes 100 points; at scale 0.5 the shape is then written 50 points
  // wide.
  const double base_width = mark.width_emu ? *mark.width_emu / kEmuPerPoint : kDefaultPictureWatermarkPoints;
  // A missing height copies the width, not the default constant, so a picture with only a width is
  // drawn square.
  const double base_height = mark.height_emu ? *mark.height_emu / kEmuPerPoint : base_width;

  w.start_element("v:shapetype");
  w.write_attribute("id", "_x0000_t75");
  w.write_attribute("coordsize", "21600,21600");
  w.write_attribute("o:spt", "75");
  w.write_attribute("o:preferrelative", "t");
  w.write_attribute("path", "m@4@5l@4@11@9@11@9@5xe");
  w.write_attribute("filled", "f");
  w.write_attribute("stroked", "f");
  w.start_element("v:stroke");
  w.write_attribute("joinstyle", "miter");
  w.end_element();
  write_formulas(w, {"if lineDrawn pixelLineWidth 0", "sum @0 1 0", "sum 0 0 @1", "prod @2 1 2",
                     "prod @3 21600 pixelWidth", "prod @3 21600 pixelHeight", "sum @0 0 1", "prod @6 1 2",
                     "prod @7 21600 pixelWidth", "sum @8 21600 0", "prod @7 21600 pixelHeight", "sum @10 21600 0"});
  w.start_element("v:path");
  w.write_attribute("o:extrusionok", "f");
  w.write_attribute("gradientshapeok", "t");
  w.write_attribute("o:connecttype", "rect");
  w.end_element();
  w.start_element("o:lock");
  w.write_attribute("v:ext", "edit");
  w.write_attribute("aspectratio", "t");
  w.end_element();
  w.end_element();  // v:shapetype

  w.start_element("v:shape");
  w.write_attribute("id", "WordPictureWatermark1");
  w.write_attribute("o:spid", "_x0000_s2050");
  w.write_attribute("type", "#_x0000_t75");
  w.write_attribute("style", shape_style(scale * base_width, scale * base_height, "", "-251657216"));
  w.write_attribute("o:allowincell", "f");
  w.start_element("v:imagedata");
  w.write_attribute("r:id", *mark.rel_id);
  w.write_attribute("o:title", "watermark");
  if (mark.washout) {
    w.write_attribute("gain", "19661f");
    w.write_attribute("blacklevel", "22938f");
  }
  w.end_element();
  w.end_element();  // v:shape
}

// The argument is placed as it stands, without escaping, so it must already be finished run
// markup.
std::string paragraph_of(std::string_view run) { return fmt::format("<w:p>{}</w:p>", run); }

// Gives the relationship's target only if the relationship exists, has exactly the wanted type, is
// internal and has a non-empty target; otherwise nothing, which write_entries takes as a reason to
// skip the entry without an error. The view points into the relationship, which must outlive it.
std::optional<std::string_view> story_type_of(const opc::Relationship* r, std::string_view wanted) {
  if (!r || r->type != wanted || r->target.empty() || r->target_mode == opc::TargetMode::External) {
    return std::nullopt;
  }
  return r->target;
}


// Parts the package rests on, or that other steps of the save own: the main part and its
// relationships under any spelling, the content types and every relationships part.
bool is_structural_part(const OutputPartTable& table, std::string_view name) {
  for (const std::string_view fixed : {std::string_view(table.main_part_name()), std::string_view(table.main_rels_name()),
                                       kMainPartAlias, kMainRelsAlias, kContentTypesPart}) {
    if (opc::ascii_iequals(name, fixed)) return true;
  }
  // Lowercased first so that "word/_RELS/document.xml.rels" is caught too. Both the extension and
  // a "_rels" folder are needed: "word/notes.rels" does not count as a relationships part.
  const std::string lowered = ascii_lowered(name);
  return lowered.ends_with(".rels") && (lowered.starts_with("_rels/") || lowered.find("/_rels/") != std::string::npos);
}

// Where each story part goes, checked before any is written: a story is written over a part
// only when the package has it as a story of that kind (or the save creates it), and once.
class StoryTargets {
 public:
  StoryTargets(const RelationshipIndex& relationships, const OutputPartTable& table,
               const std::optional<ContentTypesPart>& types)
      : relationships_(relationships), table_(table), types_(types) {}

  // The name to write the story under, or the refusal naming the part.
  Result<std::string, opc::PackageError> check(std::string_view resolved, bool header) {
    const std::string_view kind = header ? "header" : "footer";
    // Uses the spelling the table already has for this part, if any, so that a target differing
    // only in spelling replaces the stored part instead of adding a second one.
    const std::string name(table_.stored_name(resolved).value_or(resolved));
    auto refuse = [&](std::string why) {
      return make_err(opc::unsupported_part(name, fmt::format("cannot write the {} part {}: {}", kind, name, why)));
    };
    if (is_structural_part(table_, name)) return refuse("the package rests on it");
    // A part that is already there may be overwritten only if its declared type fits the story's
    // kind. With no content types part, or no type listed for the name, this test is passed over
    // and the relationship test below still applies.
    if (table_.contains(name)) {
      const std::optional<std::string_view> type = types_ ? types_->type_of(name) : std::nullopt;
      if (type && *type != (header ? kHeaderContentType : kFooterContentType)) {
        return refuse(fmt::format("the package types it as {}", *type));
      }
    }
    // Looks for an internal relationship of another kind leading to the same part, such as an
    // image or the styles, whose content the story would replace. Header and footer relationships
    // are left out because kinds_ and texts_ settle clashes among those.
    for (const auto& [id, r] : relationships_.entries()) {
      if (r.target_mode == opc::TargetMode::External || r.type == kHeaderRelationshipType ||
          r.type == kFooterRelationshipType) {
        continue;
      }
      // A target that cannot be resolved names no part to compare with, so it is passed over
      // rather than failing the save.
      const auto other = resolve_target_or_none(table_.main_part_name(), r.target);
      if (other && opc::ascii_iequals(*other, name)) {
        return refuse(fmt::format("the relationship {} names it as {}", id, r.type));
      }
    }
    // The first story to claim a name fixes its kind; a later one of the same kind passes here and
    // is compared by text in first_write.
    const auto [it, inserted] = kinds_.try_emplace(ascii_lowered(name), header);
    if (!inserted && it->second != header) return refuse("both a header and a footer relationship name it");
    return name;
  }

  // A part two relationships of one kind name is written once; they must agree on its text.
  Result<bool, opc::PackageError> first_write(const std::string& name, const std::string& text, bool header) {
    const auto [it, inserted] = texts_.try_emplace(ascii_lowered(name), text);
    if (inserted) return true;
    if (it->second == text) return false;
    return make_err(opc::unsupported_part(
        name, fmt::format("cannot write the {} part {}: two relationships name it with different content",
                          header ? "header" : "footer", name)));
  }

 private:
  const RelationshipIndex& relationships_;
  const OutputPartTable& table_;
  const std::optional<ContentTypesPart>& types_;
  // Lowercased part name to whether a header claimed it; lowercasing makes names that differ only
  // in ASCII case meet in one entry.
  std::map<std::string, bool, std::less<>> kinds_;
  // Lowercased part name to the full text first accepted for it, kept so that a later duplicate
  // can be compared.
  std::map<std::string, std::string, std::less<>> texts_;
};

// A finished part held back from the table until every entry has passed.
struct PendingPart {
  std::string name;
  std::string text;
};

// Handles the entries of one kind. Nothing reaches the table from here: results are appended to
// pending, and the first failure returns at once, leaving the caller to drop what has gathered.
Status<opc::PackageError> write_entries(const HeaderFooterEntries& entries, std::string_view type,
                                        const RelationshipIndex& relationships, StoryTargets& targets,
                                        const OutputPartTable& table, SerializerContext& ctx,
                                        std::vector<PendingPart>& pending) {
  const bool header = type == kHeaderRelationshipType;
  for (const auto& [id, record] : entries) {
    const auto target = story_type_of(relationships.find(id), type);
    if (!target) continue;
    QMD_TRY_ASSIGN(const std::string resolved, opc::resolve_part_target(table.main_part_name(), *target));
    QMD_TRY_ASSIGN(std::string name, targets.check(resolved, header));
    // The text is built even for a part seen before, because first_write needs it to tell a
    // harmless repeat from a conflict.
    QMD_TRY_ASSIGN(std::string part, write_header_footer_part(record, ctx));
    QMD_TRY_ASSIGN(const bool first, targets.first_write(name, part, header));
    if (first) pending.push_back({std::move(name), std::move(part)});
  }
  return Ok{};
}

}  // namespace

Status<opc::PackageError> check_header_footer_targets(const OutputPartTable& table,
                                                      const RelationshipIndex& relationships) {
  for (const auto& [id, r] : relationships.entries()) {
    if (r.type != kHeaderRelationshipType && r.type != kFooterRelationshipType) continue;
    // An external target lies outside the package, so no part in the table can be expected for it.
    if (r.target_mode == opc::TargetMode::External) continue;
    QMD_TRY_ASSIGN(const std::string name, opc::resolve_part_target(table.main_part_name(), r.target));
    if (!table.contains(name)) {
      return make_err(save_error(fmt::format("selective save cannot register new header/footer part {}", name)));
    }
  }
  return Ok{};
}

std::string write_watermark_run(const Watermark& watermark) {
  const auto* picture = std::get_if<PictureWatermark>(&watermark);
  // The empty string is the signal for "nothing to draw"; the paragraph writer below and
  // write_header_footer_part both test for it.
  if (picture && (!picture->rel_id || picture->rel_id->empty())) return {};
  XmlWriter w(picture ? 1400 : 1600);
  w.start_element("w:r");
  w.start_element("w:rPr");
  // Turns off spelling and grammar marks for the run.
  w.start_element("w:noProof");
  w.end_element();
  w.end_element();
  w.start_element("w:pict");
  if (picture) {
    write_picture_watermark(w, *picture);
  } else {
    write_text_watermark(w, std::get<TextWatermark>(watermark));
  }
  w.end_element();  // w:pict
  w.end_element();  // w:r
  // The calls above always nest correctly; a writer error here would be this function's own.
  return std::move(w).finish().value();
}

std::string write_watermark_paragraph(const Watermark& watermark) {
  const std::string run = write_watermark_run(watermark);
  return run.empty() ? run : paragraph_of(run);
}

// The returned pointer leads into the record's own first block, so it is valid only while the
// record keeps that block.
const Paragraph* watermark_shell(const HeaderFooter& record) {
  if (!record.watermark || record.content.empty()) return nullptr;
  const auto* shared = std::get_if<json::Shared<Paragraph>>(&record.content.front());
  // A paragraph with no items at all is not taken as the shell: it stays an ordinary block, and
  // the watermark gets a new paragraph before it.
  if (!shared || (*shared)->content.empty()) return nullptr;
  for (const ParagraphContentItem& item : (*shared)->content) {
    const auto* node = std::get_if<InlineNode>(&item);
    const Run* run = node ? std::get_if<Run>(node) : nullptr;
    // One item of another sort, or one run with content, rules the paragraph out, because the part
    // writer discards the shell's items.
    if (!run || !run->content.empty()) return nullptr;
  }
  return &shared->get();
}

Result<std::string, opc::PackageError> write_header_footer_part(const HeaderFooter& record, SerializerContext& ctx) {
  XmlWriter w(4096);
  std::span<const BlockContent> blocks = record.content;
  const std::string run = record.watermark ? write_watermark_run(*record.watermark) : std::string();
  // The shell is looked for only when there is a run to put in it. A picture watermark without a
  // relationship id therefore leaves the first paragraph to be written as a normal block with its
  // runs.
  const Paragraph* shell = run.empty() ? nullptr : watermark_shell(record);
  if (shell) {
    // Works on a copy because the record is const; clearing the items drops the empty runs while
    // the paragraph's other data still goes through the writer.
    Paragraph emptied = *shell;
    emptied.content.clear();
    QMD_TRY_ASSIGN(std::string paragraph, write_paragraph(emptied, ctx));
    // The paragraph writer always closes with an end tag; were it not so, the run would stand
    // in a paragraph of its own before it.
    if (paragraph.ends_with(kParagraphEndTag)) {
      // Puts the run last inside the paragraph, after its properties: "<w:p><w:pPr/></w:p>"
      // becomes "<w:p><w:pPr/>", the run, then "</w:p>".
      paragraph.insert(paragraph.size() - kParagraphEndTag.size(), run);
    } else {
      paragraph.insert(0, paragraph_of(run));
    }
    w.write_raw(paragraph);
    // Steps past the shell, which has just been written; without this it would appear a second
    // time. The span cannot be empty here, since a shell exists only as the first block.
    blocks = blocks.subspan(1);
  } else if (!run.empty()) {
    w.write_raw(paragraph_of(run));
  }
  for (const BlockContent& block : blocks) {
    QMD_TRY(append_body_block(w, block, ctx));
  }
  QMD_TRY_ASSIGN(std::string body, finished_markup(std::move(w), Ok{}));
  if (body.empty()) body = kEmptyStoryParagraph;
  // The root follows the record's own type, not the relationship's: anything other than exactly
  // "header" becomes a footer root.
  const std::string_view root = record.type == "header" ? "w:hdr" : "w:ftr";
  // The ignorable attribute is written only if the record's bindings list one by that name;
  // otherwise an empty string fills its place in the format.
  const bool lists_ignorable = std::any_of(record.custom_root_bindings.begin(), record.custom_root_bindings.end(),
                                           [](const RawAttribute& b) { return b.name == kIgnorableName; });
  return fmt::format("{}\n<{} {}{}{}>{}</{}>", kXmlDeclaration, root, story_root_declarations(),
                     root_binding_attributes(record.custom_root_bindings),
                     lists_ignorable ? ignorable_attribute(record.custom_root_bindings) : std::string(), body, root);
}

Status<opc::PackageError> write_header_footer_parts(const HeaderFooterEntries& header_entries,
                                                    const HeaderFooterEntries& footer_entries,
                                                    const RelationshipIndex& relationships, OutputPartTable& table,
                                                    SerializerContext& ctx) {
  // With nothing to write, the content types are not even read, so a problem in them cannot fail
  // such a save.
  if (header_entries.empty() && footer_entries.empty()) return Ok{};
  QMD_TRY_ASSIGN(const std::optional<ContentTypesPart> types, ContentTypesPart::read(table));
  // Shared by both calls below, which is how a part claimed by a header is refused to a footer.
  StoryTargets targets(relationships, table, types);
  // Every part is checked and written before the first is stored: a refusal leaves the table
  // as it was.
  std::vector<PendingPart> pending;
  QMD_TRY(write_entries(header_entries, kHeaderRelationshipType, relationships, targets, table, ctx, pending));
  QMD_TRY(write_entries(footer_entries, kFooterRelationshipType, relationships, targets, table, ctx, pending));
  for (PendingPart& p : pending) table.put_part(p.name, std::move(p.text));
  return Ok{};
}

}  // namespace qmd::docx
