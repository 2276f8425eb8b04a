// The fixed text form of a session's records. Only what two sessions over one package must
// share appears: no guid, seed or other per-document value.
#include <string>

#include "docx_source/story_source_map.hpp"
#include "export_session/export_session.hpp"
#include "json/value_writer.hpp"
#include "structured/structured_io.hpp"

namespace qmd::session {
namespace {

// Gathers the dump as newline-ended lines, with one space before each further part. Parts go in as
// they are, without escaping.
class Dump {
 public:
  void line(std::string_view text) {
    out_.append(text);
    out_.push_back('\n');
  }
  // The fold writes a space and then the part, so `line("move", key)` with key `k` gives `move k`.
  // An empty part still leaves its space.
  template <typename... Parts>
  void line(std::string_view first, const Parts&... parts) {
    out_.append(first);
    ((out_.push_back(' '), out_.append(parts)), ...);
    out_.push_back('\n');
  }
  // Moves the text out, so it has to be the last call on a dump.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// The quotes keep a present but empty string, `""`, apart from an absent one, `-`.
std::string opt(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : std::string("-"); }
std::string num(uint64_t n) { return std::to_string(n); }
// A bare `-` is no JSON text, so an absent value cannot be taken for a stored null.
std::string json_text(const std::optional<json::Value>& v) { return v ? json::value_to_text(*v) : std::string("-"); }

std::string anchor_text(const std::optional<structured::Anchor>& anchor) {
  if (!anchor) return "-";
  std::string out;
  structured::write_anchor(*anchor, out);
  return out;
}

// Story `s`, offset 12, anchored after unit 40 of client 7 gives `s@12=unit:7:40>`; without an
// anchor it gives `s@12=unanchored`. The closing `>` or `<` is the side the position holds to.
std::string position_text(const MovingPosition& p) {
  std::string out = p.story_id + "@" + num(p.recorded_offset);
  if (!p.position) return out + "=unanchored";
  const crdt::RelativePosition& r = *p.position;
  return out + "=" + (r.scope == crdt::RelativePosition::Scope::unit ? "unit:" : "text:") + num(r.id.client) + ":" +
         num(r.id.clock) + (r.assoc == crdt::Assoc::after ? ">" : "<");
}

// The kind is written as its enum number, so reordering that enum changes the dump. A mark of kind
// 1 with id 5 and neither author nor date gives `rev1("5",-,-)`.
std::string revision_text(const std::optional<seeding::RevisionMark>& mark) {
  if (!mark) return "-";
  return "rev" + num(static_cast<uint64_t>(mark->kind)) + "(" + opt(mark->id) + "," + opt(mark->author) + "," +
         opt(mark->date) + ")";
}

// A comma follows each index, so 0 and 2 give `[0,2,]`. An empty path gives `[]`, which differs
// from the `-` of an unknown one.
std::string path_text(const std::optional<std::vector<uint32_t>>& path) {
  if (!path) return "-";
  std::string out = "[";
  for (uint32_t i : *path) out += num(i) + ",";
  return out + "]";
}

// The last `std::get` relies on the rule having just three alternatives; a fourth would throw
// there until it gets a branch of its own.
std::string rule_text(const PlacementRule& rule) {
  if (std::holds_alternative<placement::Always>(rule)) return "always";
  if (std::holds_alternative<placement::WhilePageBreakBeforeRun>(rule)) return "while-pageBreakBeforeRun";
  const auto& embed = std::get<placement::WhileBreakEmbed>(rule);
  return "while-break-embed#" + num(embed.break_record) + "@" + position_text(embed.position);
}

// An element `x` recorded at offset 3 of story `s`, unanchored and without a path, gives `element
// x at s@3=unanchored -`. The word `inside` comes before the path when the item lies in an embed.
std::string item_text(const PackageOnlyItem& item) {
  std::string out;
  if (const auto* element = std::get_if<UnsupportedElement>(&item.item)) {
    out = "element " + element->name;
  } else {
    const auto& b = std::get<PackageBreak>(item.item);
    out = std::string(b.kind == seeding::BreakKind::page ? "page-break " : "column-break ") +
          revision_text(b.revision) + " " + rule_text(b.placement);
  }
  return out + " at " + position_text(item.position) + (item.inside_embed ? " inside " : " ") + path_text(item.path);
}

void dump_sources(Dump& d, const source::StorySourceMap& m) {
  d.line("main-part", m.main_part_path);
  for (const std::string& w : m.warnings) d.line("warning", w);
  d.line("settings", json_text(m.settings));
  d.line("final-section", json_text(m.final_section_properties));
  for (const source::SeededComment& c : m.seeded_comments) {
    std::string blocks;
    // Block texts are joined without a separator, so they form one part of the comment's line
    // however many there are.
    for (const json::Value& b : c.blocks) blocks += json::value_to_text(b);
    d.line("comment", c.id, opt(c.author), opt(c.date), opt(c.parent_id), c.done ? "done" : "open", blocks);
  }
  for (const auto& [id, anchor] : m.comment_anchors) d.line("comment-anchor", id, anchor_text(anchor));
  for (const auto& [part, relationships] : m.part_relationships)
    for (const auto& [id, r] : relationships) d.line("relationship", part, id, r.target, r.external ? "ext" : "int");
}

}  // namespace

// Writes the records section by section in the order their containers yield them, so two sessions
// match only when their lists also agree in order.
std::string debug_dump(const SessionData& session) {
  Dump d;
  // A session without sources starts at the default paragraph style line.
  if (session.sources) dump_sources(d, *session.sources);
  const SeedData& seed = session.seed_data;
  d.line("default-paragraph-style", opt(seed.styles.default_paragraph_style));
  d.line("document-defaults", json_text(seed.styles.document_defaults));
  for (const auto& [id, style] : seed.styles.styles) d.line("style", id, json::value_to_text(style));
  d.line("theme", json_text(seed.theme), "compatibility", num(seed.compatibility_mode));
  for (const StorySourceRecord& r : session.story_sources)
    d.line("story-source", r.story_id, opt(r.part_path), opt(r.note_id), num(static_cast<uint64_t>(r.kind)));
  d.line("separators", num(session.footnote_separator_count), num(session.endnote_separator_count));
  for (const auto& [story, positions] : session.positions.by_story)
    for (const MovingPosition& p : positions) d.line("position", position_text(p));
  // The indented lines below a `source-records` line belong to that story, up to the next line
  // without indentation.
  for (const auto& [story, records] : session.source_records) {
    d.line("source-records", story);
    for (const SourceBlock& block : records.blocks) {
      if (const auto* key = std::get_if<std::string>(&block)) {
        d.line("  block", *key);
      } else {
        const SourceGap& gap = std::get<SourceGap>(block);
        d.line("  gap", gap.element_kind, anchor_text(gap.anchor));
      }
    }
    for (const auto& [paragraph, items] : records.package_only_items)
      for (const PackageOnlyItem& item : items) d.line("  item", paragraph, item_text(item));
    for (const BreakEmbedSource& b : records.break_records) d.line("  break", b.paragraph_id, position_text(b.position));
    // Each number counts this story's `break` lines above from 0.
    for (uint64_t i : records.leave_aside) d.line("  leave-aside", num(i));
  }
  d.line("package-only-usable", session.package_only_usable ? "yes" : "no");
  for (const auto& [key, grid] : session.package_grids) {
    d.line("grid", key, num(grid.column_count));
    for (const seeding::TableStructureRow& row : grid.rows) {
      std::string cells;
      // A visible cell of story `c`, starting at column 0 with span 2 and merge value 1, gives
      // `"c":0+2vm1`; a hidden one drops the `v`. Each cell brings its own leading space, so two
      // spaces stand before the first cell of a row.
      for (const seeding::TableStructureCell& c : row.cells)
        cells += " " + opt(c.story_id) + ":" + num(c.start_column) + "+" + num(c.span) + (c.visible ? "v" : "") +
                 "m" + num(static_cast<uint64_t>(c.vertical_merge));
      d.line("  row", num(row.grid_before), num(row.grid_after), cells);
    }
  }
  for (const auto& [story, paragraph] : session.tracked_run_formatting) d.line("tracked-runs", story, paragraph);
  for (const std::string& key : session.move_keys) d.line("move", key);
  for (const std::string& id : session.session_comment_ids) d.line("session-comment", id);
  d.line("seeded-here", session.seeded_here ? "yes" : "no");
  return d.take();
}

}  // namespace qmd::session
