// A Document's whole read side: the engine-side open, then every query and view built from
// what it opened, each repr included.
#include <cstddef>
#include <cstdint>
#include <string>

#include "python/core/document_queries.hpp"
#include "python/core/opened_document.hpp"

namespace py = qmd::python;

namespace {

void show_paragraphs(const std::vector<py::SharedParagraphView>& paragraphs) {
  for (const auto& p : paragraphs) {
    (void)py::view_repr(*p);
    std::string joined;
    for (const auto& r : p->runs) {
      (void)py::view_repr(r);
      joined += r.text;
    }
    if (joined != p->text) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmd::docx_parse::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = py::open_document(std::string(reinterpret_cast<const char*>(data), size), limits);
  if (!opened.ok()) return 0;
  const py::DocumentStories d = py::document_stories(**opened);

  const auto paragraphs = py::body_paragraph_views(d);
  show_paragraphs(paragraphs);
  if (paragraphs.size() != py::body_paragraph_count(d)) __builtin_trap();
  for (const auto& t : py::body_table_views(d)) {
    (void)py::view_repr(*t);
    for (const auto& row : t->rows) {
      (void)py::view_repr(row);
      for (const auto& cell : row.cells) {
        (void)py::view_repr(cell);
        show_paragraphs(cell.paragraphs);
      }
    }
  }
  for (const auto& s : py::section_views(d)) (void)py::view_repr(*s);
  for (const auto& h : py::header_views(d)) (void)py::view_repr(*h);
  for (const auto& f : py::footer_views(d)) (void)py::view_repr(*f);
  (void)py::view_repr(py::document_structure(d));
  (void)py::document_text(d);
  (void)py::document_repr(d);
  const auto ids = py::body_paragraph_ids(d);
  if (ids.size() != paragraphs.size()) __builtin_trap();
  for (const auto& id : ids) {
    if (id) (void)py::paragraph_view_by_id(d, *id);
  }
  (void)py::paragraph_view_by_index(d, paragraphs.size());
  return 0;
}
