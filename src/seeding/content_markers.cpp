/*
 * Flattens paragraph content into a list of markers that says, in document order, where something
 * visible stands and where a hard page or column break stands. Containers are unwrapped down to
 * their runs, and each run's content then decides the markers. Both collectors only append to the
 * caller's list, so results from several calls can follow one another in it.
 */
#include "seeding/content_markers.hpp"

#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// A missing or non-array value reads as an empty list, so callers loop without checks. The span
// borrows the array, which must outlive it.
std::span<const Value> array_items(const Value* v) {
  if (v == nullptr || !v->is_array()) return {};
  return v->as_array();
}

void collect_runs_of(const Value* list, std::vector<ContentMarker>& markers) {
  for (const Value& element : array_items(list)) {
    if (is_run(element)) collect_run_markers(element, markers);
  }
}

}  // namespace

std::string_view content_marker_text(ContentMarker marker) {
  switch (marker) {
    case ContentMarker::visible: return "visible";
    case ContentMarker::page_break: return "pageBreak";
    case ContentMarker::column_break: return "columnBreak";
  }
  // Reached only by a value outside the enumerators, which then reads as visible.
  return "visible";
}

void collect_run_markers(const Value& run, std::vector<ContentMarker>& markers) {
  if (!run.is_object() || run.as_object().empty()) return;
  for (const Value& element : array_items(member(run, "content"))) {
    const Value* type = member(element, "type");
    if (is_string_equal(type, "break")) {
      const Value* kind = member(element, "breakType");
      if (is_string_equal(kind, "page")) {
        markers.push_back(ContentMarker::page_break);
        continue;
      }
      if (is_string_equal(kind, "column")) {
        markers.push_back(ContentMarker::column_break);
        continue;
      }
    } else if (is_string_equal(type, "text")) {
      const std::string* text = string_of(member(element, "text"));
      // Empty text leaves no marker, so it cannot separate two breaks.
      if (text != nullptr && !text->empty()) markers.push_back(ContentMarker::visible);
      continue;
    }
    // Everything else shows, including a break that is neither page nor column: text "a", a page
    // break, then a plain break give visible, page_break, visible.
    markers.push_back(ContentMarker::visible);
  }
}

void collect_content_markers(std::span<const Value> items, std::vector<ContentMarker>& markers) {
  // Content controls nest inside content controls as deep as the model goes: the lists still to
  // scan wait on an explicit stack rather than on the call stack.
  struct Pending {
    std::span<const Value> items;
    size_t next = 0;
  };
  std::vector<Pending> stack{{items, 0}};
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next == top.items.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before a nested list is pushed, so the outer list resumes after the
    // control. The item lives in the model, not on the stack, and outlasts a push.
    const Value& item = top.items[top.next++];
    const std::string* type_text = string_of(member(item, "type"));
    if (type_text == nullptr) continue;
    const std::string_view type = *type_text;
    if (type == "run") {
      collect_run_markers(item, markers);
    } else if (type == "insertion" || type == "deletion" || type == "moveFrom" || type == "moveTo" ||
               type == "simpleField") {
      collect_runs_of(member(item, "content"), markers);
    } else if (type == "hyperlink") {
      collect_runs_of(member(item, "children"), markers);
    } else if (type == "complexField") {
      for (const Value& run : array_items(member(item, "fieldCode"))) collect_run_markers(run, markers);
      for (const Value& run : array_items(member(item, "fieldResult"))) collect_run_markers(run, markers);
    } else if (type == "inlineSdt") {
      std::span<const Value> inner = array_items(member(item, "content"));
      if (!inner.empty()) stack.push_back({inner, 0});  // `top` may dangle from here on
    } else if (type == "mathEquation") {
      markers.push_back(ContentMarker::visible);
    }
  }
}

}  // namespace qmd::seeding
