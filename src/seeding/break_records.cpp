#include "seeding/break_records.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "seeding/content_markers.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

bool has_type(const Value& item, std::string_view type) { return is_string_equal(member(item, "type"), type); }

uint32_t units_of(const std::vector<SeededSegment>& segments) {
  uint32_t units = 0;
  for (const SeededSegment& s : segments) units += s.length;
  return units;
}

// What a container's element that is not a run occupies: as many segments as a hyperlink made
// of it would give (none for most items). The count does not depend on formatting.
std::vector<SeededSegment> as_hyperlink(const Value& element, const StyleContext& context,
                                        const FormattingKeyTable& table) {
  return seed_hyperlink(element, nullptr, context.styles, {}, table);
}

// The break records of a run's elements; returns the number of segments they give.
uint32_t breaks_in(std::span<const Value> elements, uint32_t base, BreakContext context,
                   const std::optional<RevisionMark>& revision, const FormattingKeyTable& table,
                   std::vector<BreakRecord>& out) {
  uint32_t n = 0;
  for (const Value& element : elements) {
    if (const auto kind = break_kind(element)) {
      out.push_back({base + n, *kind, context, revision, std::nullopt});
    } else {
      n += segment_count(seed_inline_item(element, {}, std::nullopt, table).size());
    }
  }
  return n;
}

// The same records for a caller that needs no segment count: what follows the run's last break
// is not seeded to be counted, so a run without breaks, as most are, is only looked at.
void append_run_breaks(const Value& run, uint32_t base, BreakContext context, const FormattingKeyTable& table,
                       std::vector<BreakRecord>& out) {
  std::span<const Value> elements = elements_of(member(run, "content"));
  size_t end = elements.size();
  while (end > 0 && !break_kind(elements[end - 1])) --end;
  if (end > 0) breaks_in(elements.first(end), base, context, std::nullopt, table, out);
}

void locate(const Value& item, uint32_t base, const StyleContext& context, const FormattingKeyTable& table,
            std::vector<BreakRecord>& out, bool top_level, bool inside_control) {
  const std::string* type_text = string_of(member(item, "type"));
  if (type_text == nullptr) return;
  const std::string_view type = *type_text;
  if (type == "run") {
    append_run_breaks(item, base, BreakContext::plain, table, out);
  } else if (type == "hyperlink") {
    uint32_t n = 0;
    for (const Value& child : elements_of(member(item, "children"))) {
      if (has_type(child, "run")) n += locate_run_breaks(child, base + n, BreakContext::plain, std::nullopt, table, out);
    }
  } else if (type == "insertion" || type == "deletion" || type == "moveFrom" || type == "moveTo") {
    const std::optional<RevisionMark> mark = seed_revision_mark(item);
    uint32_t n = 0;
    for (const Value& element : elements_of(member(item, "content"))) {
      if (has_type(element, "run")) {
        n += locate_run_breaks(element, base + n, BreakContext::plain, mark, table, out);
      } else {
        n += segment_count(as_hyperlink(element, context, table).size());
      }
    }
  } else if (type == "simpleField" || type == "complexField") {
    const size_t start = out.size();
    auto runs_of = [&](const Value* list) {
      for (const Value& element : elements_of(list)) {
        if (has_type(element, "run")) append_run_breaks(element, base, BreakContext::field, table, out);
      }
    };
    if (type == "simpleField") {
      runs_of(member(item, "content"));
    } else {
      runs_of(member(item, "fieldCode"));
      runs_of(member(item, "fieldResult"));
    }
    // Whatever precedes them in the field, its breaks stand where the field's embed stands.
    for (size_t k = start; k < out.size(); ++k) out[k].position = base;
  } else if (type == "inlineSdt") {
    // Nested controls append straight to `out`: only the outermost one rewrites the records, so a
    // break deep inside is touched once, not once per level.
    const size_t start = out.size();
    for (const Value& element : elements_of(member(item, "content"))) {
      locate(element, base, context, table, out, false, true);
    }
    if (inside_control) return;
    std::vector<std::vector<uint32_t>> paths;
    if (top_level) {
      auto found = control_break_paths(item, table);
      if (found.first.size() == out.size() - start) paths = std::move(found.first);
    }
    for (size_t k = start; k < out.size(); ++k) {
      BreakRecord& r = out[k];
      r.position = base;
      if (r.context != BreakContext::field) r.context = BreakContext::content_control;
      if (!paths.empty()) r.path = std::move(paths[k - start]);
    }
  }
}

// Paths with the innermost position first, so that each enclosing control appends its own
// position rather than copying every path to put it in front.
std::pair<std::vector<std::vector<uint32_t>>, size_t> reversed_control_paths(const Value& control,
                                                                             const FormattingKeyTable& table) {
  static const StyleContext kNoStyles;
  std::vector<std::vector<uint32_t>> paths;
  size_t total = 0;
  uint32_t offset = 0;
  auto walk_run = [&](const Value& run, uint32_t& at) {
    for (const Value& element : elements_of(member(run, "content"))) {
      if (break_kind(element)) {
        paths.push_back({at});
      } else {
        at += units_of(seed_inline_item(element, {}, std::nullopt, table));
      }
    }
  };
  for (const Value& element : elements_of(member(control, "content"))) {
    if (has_type(element, "inlineSdt")) {
      // Counted bottom-up: the nested control's total is the number of markers of its subtree.
      auto [inner, inner_total] = reversed_control_paths(element, table);
      total += inner_total;
      if (inner.size() == inner_total) {
        for (std::vector<uint32_t>& p : inner) {
          p.push_back(offset);
          paths.push_back(std::move(p));
        }
      } else {
        for (size_t k = 0; k < inner_total; ++k) paths.push_back({offset});
      }
      offset += 1;
      continue;
    }
    std::vector<ContentMarker> markers;
    collect_content_markers(std::span<const Value>(&element, 1), markers);
    total += static_cast<size_t>(std::count_if(markers.begin(), markers.end(),
                                               [](ContentMarker m) { return m != ContentMarker::visible; }));
    if (has_type(element, "run")) {
      walk_run(element, offset);
    } else if (has_type(element, "hyperlink")) {
      uint32_t at = offset;
      for (const Value& child : elements_of(member(element, "children"))) {
        if (has_type(child, "run")) walk_run(child, at);
      }
      offset += units_of(as_hyperlink(element, kNoStyles, table));
    } else {
      offset += units_of(as_hyperlink(element, kNoStyles, table));
    }
  }
  return {std::move(paths), total};
}

}  // namespace

uint32_t locate_run_breaks(const Value& run, uint32_t base, BreakContext context,
                           const std::optional<RevisionMark>& revision, const FormattingKeyTable& table,
                           std::vector<BreakRecord>& out) {
  return breaks_in(elements_of(member(run, "content")), base, context, revision, table, out);
}

void locate_content_breaks(const Value& item, uint32_t base, const StyleContext& context,
                           const FormattingKeyTable& table, std::vector<BreakRecord>& out, bool top_level) {
  locate(item, base, context, table, out, top_level, false);
}

std::pair<std::vector<std::vector<uint32_t>>, size_t> control_break_paths(const Value& control,
                                                                          const FormattingKeyTable& table) {
  auto found = reversed_control_paths(control, table);
  for (std::vector<uint32_t>& p : found.first) std::reverse(p.begin(), p.end());
  return found;
}

}  // namespace qmd::seeding
