/*
 * Serialises the model's abstract definitions, then the instances that refer to them by number,
 * into one XmlWriter buffer, with write_list_level shared by plain levels and level overrides. The
 * finished text goes into the output table first, and the content types and main relationships
 * parts are edited after it. With no definitions, or with a numbering part already in the table,
 * the code does nothing, so calling it again after a success changes nothing.
 */
#include "docx_write/numbering_part_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "docx_read/paragraph_identity.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/run_writer.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/story_part_writers.hpp"

namespace qmd::docx {

namespace {

constexpr std::string_view kNumberingContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
constexpr std::string_view kNumberingRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
// Relative to the main part's folder, as relationship targets are, whereas kNumberingPart is a
// full part name.
constexpr std::string_view kNumberingTarget = "numbering.xml";

void write_rounded(XmlWriter& w, std::string_view name, double value) { w.write_rounded_attribute(name, value); }

void write_value_element(XmlWriter& w, std::string_view name, std::string_view value) {
  w.start_element(name);
  w.write_attribute("w:val", value);
  w.end_element();
}

void write_rounded_value_element(XmlWriter& w, std::string_view name, double value) {
  w.start_element(name);
  write_rounded(w, "w:val", value);
  w.end_element();
}

bool present_and_not_empty(const std::optional<std::string>& s) { return s && !s->empty(); }

// An element with nothing inside is written with an explicit end tag rather than as "<x/>".
void end_with_end_tag(XmlWriter& w, bool wrote_children) {
  if (!wrote_children) w.write_raw("");
  w.end_element();
}

// Writes no w:pPr when it would carry no indentation; a first-line indent of 0 that is not hanging
// counts as none. A first-line value of -360 becomes w:hanging="360" when hanging is set and
// w:firstLine="-360" when it is not.
void write_level_indentation(XmlWriter& w, const ParagraphFormatting& p) {
  const bool hanging = p.hanging_indent.value_or(false);
  if (!p.indent_left && !p.indent_right &&
      (!p.indent_first_line || (!hanging && *p.indent_first_line == 0))) {
    return;
  }
  w.start_element("w:pPr");
  w.start_element("w:ind");
  if (p.indent_left) write_rounded(w, "w:left", *p.indent_left);
  if (p.indent_right) write_rounded(w, "w:right", *p.indent_right);
  if (p.indent_first_line) {
    if (hanging) {
      // The attribute name already says which way the line moves, so the sign is dropped. Zero is
      // still written here, unlike for w:firstLine.
      write_rounded(w, "w:hanging", std::fabs(*p.indent_first_line));
    } else if (*p.indent_first_line != 0) {
      write_rounded(w, "w:firstLine", *p.indent_first_line);
    }
  }
  w.end_element();
  w.end_element();
}

// Bookkeeping: the override in the content types part, then the main part's relationship. Both
// are read before anything is stored, so that a part that cannot be edited refuses the save
// with the table as it was.
Status<opc::PackageError> register_numbering_part(OutputPartTable& table) {
  QMD_TRY_ASSIGN(std::optional<ContentTypesPart> types, ContentTypesPart::read(table));
  // Without a content types part to edit the override is skipped, and the relationship is still
  // added.
  if (types) types->add_override(kNumberingPart, kNumberingContentType);
  QMD_TRY_ASSIGN(RelsPartIndex index, load_rels_index(table, kMainRelsAlias));
  // The relationships may already name this part even though the package had no such entry; that
  // relationship is then reused instead of gaining a twin.
  if (!relationship_names_part(index, table.main_part_name(), kNumberingPart)) {
    QMD_TRY_ASSIGN(const std::string id, next_relationship_id(index, table.resolve(kMainRelsAlias)));
    index.append_relationship(id, kNumberingRelationshipType, kNumberingTarget, false);
  }
  store_content_types(table, types);
  return flush_rels_part(table, kMainRelsAlias, index);
}

}  // namespace

// The children follow the order the WordprocessingML schema fixes for w:lvl, so a new one must go
// in at its schema place. The number format and level text are written even when empty, while an
// empty suffix or justification is treated as unset.
void write_list_level(XmlWriter& w, const ListLevel& level) {
  w.start_element("w:lvl");
  write_rounded(w, "w:ilvl", level.ilvl);
  if (level.start) write_rounded_value_element(w, "w:start", *level.start);
  write_value_element(w, "w:numFmt", level.num_fmt);
  if (present_and_not_empty(level.suffix)) write_value_element(w, "w:suff", *level.suffix);
  write_value_element(w, "w:lvlText", level.lvl_text);
  if (present_and_not_empty(level.lvl_jc)) write_value_element(w, "w:lvlJc", *level.lvl_jc);
  if (level.p_pr) write_level_indentation(w, *level.p_pr);
  w.end_element();
}

Status<opc::PackageError> write_numbering_part(const NumberingDefinitions* definitions, OutputPartTable& table) {
  if (!definitions || (definitions->abstract_nums.empty() && definitions->nums.empty())) return Ok{};
  // An existing part is kept as it is; the model's definitions are not merged into it.
  if (table.contains(kNumberingPart)) return Ok{};

  XmlWriter w(256 + 128 * definitions->abstract_nums.size());
  w.write_raw(kXmlDeclaration);
  w.write_raw("\n");
  w.start_element("w:numbering");
  w.write_attribute("xmlns:w", kWordprocessingNamespace);
  // The schema puts every w:abstractNum before the first w:num, hence two separate loops.
  for (const AbstractNumbering& a : definitions->abstract_nums) {
    w.start_element("w:abstractNum");
    write_rounded(w, "w:abstractNumId", a.abstract_num_id);
    const bool has_type = present_and_not_empty(a.multi_level_type);
    if (has_type) write_value_element(w, "w:multiLevelType", *a.multi_level_type);
    // Pointers are sorted, which leaves the const model alone and copies no level. Levels stored
    // as 2, 0, 1 come out as 0, 1, 2, and levels with the same index keep their model order.
    std::vector<const ListLevel*> levels;
    levels.reserve(a.levels.size());
    for (const ListLevel& l : a.levels) levels.push_back(&l);
    // The IEEE 754 total order, so that a NaN level index cannot break the sort.
    std::stable_sort(levels.begin(), levels.end(), [](const ListLevel* x, const ListLevel* y) {
      return std::strong_order(x->ilvl, y->ilvl) < 0;
    });
    for (const ListLevel* l : levels) write_list_level(w, *l);
    end_with_end_tag(w, has_type || !levels.empty());
  }
  for (const NumberingInstance& n : definitions->nums) {
    w.start_element("w:num");
    write_rounded(w, "w:numId", n.num_id);
    write_rounded_value_element(w, "w:abstractNumId", n.abstract_num_id);
    if (n.level_overrides) {
      for (const LevelOverride& o : *n.level_overrides) {
        w.start_element("w:lvlOverride");
        write_rounded(w, "w:ilvl", o.ilvl);
        if (o.start_override) write_rounded_value_element(w, "w:startOverride", *o.start_override);
        if (o.lvl) write_list_level(w, *o.lvl);
        // An override with neither a start nor a level is still written, carrying just its w:ilvl.
        end_with_end_tag(w, o.start_override || o.lvl);
      }
    }
    w.end_element();
  }
  w.end_element();
  // An error in finishing the markup returns here, before the table has been changed.
  QMD_TRY_ASSIGN(std::string part, finished_markup(std::move(w), Ok{}));
  table.put_part(kNumberingPart, std::move(part));
  return register_numbering_part(table);
}

}  // namespace qmd::docx
