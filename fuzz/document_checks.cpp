// The package-level targets' checks of an opened document (document_checks.hpp).
#include "document_checks.hpp"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx_document/document_queries.hpp"
#include "docx_document/opened_document.hpp"
#include "docx_read/paragraph_text.hpp"
#include "opc/package_digest.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"
#include "opc/zip_container.hpp"
#include "support/model_round_trip.hpp"

namespace fuzz_document {

namespace doc = qmd::document;

namespace {

// Each repr is built only to see that it can be, and the text is dropped. The run texts joined in
// order must equal the paragraph's own text, so a paragraph without runs must have an empty one. A
// mismatch traps, which the fuzzer reports as a crash.
void show_paragraphs(std::span<const doc::ParagraphView> paragraphs) {
  for (const auto& p : paragraphs) {
    (void)doc::view_repr(p);
    std::string joined;
    for (const auto& r : p.runs()) {
      (void)doc::view_repr(r);
      joined += r.text();
    }
    if (joined != p.text()) __builtin_trap();
  }
}

// Every level of a table is shown, and the cells' paragraphs go through the same run-text check as
// body paragraphs.
void show_tables(const std::vector<doc::SharedTableView>& tables) {
  for (const auto& t : tables) {
    (void)doc::view_repr(*t);
    for (const auto& row : t->rows) {
      (void)doc::view_repr(row);
      for (const auto& cell : row.cells) {
        (void)doc::view_repr(cell);
        show_paragraphs(cell.paragraphs);
        // Nested tables are listed again by their own view, which this loop also reaches.
        for (const auto& nested : cell.tables) (void)doc::view_repr(*nested);
      }
    }
  }
}

void show_stories(const std::vector<doc::SharedHeaderFooterView>& stories) {
  for (const auto& s : stories) {
    (void)doc::view_repr(*s);
    show_paragraphs(s->paragraphs);
    // Any header or footer listed under another kind is a fault.
    if (s->kind != "default") __builtin_trap();
  }
}

}  // namespace

// The stories are gathered once and handed to every query, so all the results compared here
// describe the same content. The number of body paragraph views is the reference that the
// sections, structure, records and ids are held to.
void check_views(const doc::OpenedDocument& opened) {
  const doc::DocumentStories d = doc::document_stories(opened);

  const auto paragraphs = doc::body_paragraph_views(d);
  show_paragraphs(paragraphs);
  const auto found = doc::collect_paragraphs(*d.body);
  // The sizes must agree first, since the loop below uses one index for both lists.
  if (paragraphs.size() != found.size()) __builtin_trap();
  // A view's text is built from its runs; the reader's plain text of the same paragraph must
  // read the same.
  for (size_t i = 0; i < found.size(); ++i) {
    if (paragraphs[i].text() != qmd::docx::paragraph_plain_text(found[i]->content)) {
      __builtin_trap();
    }
  }
  show_tables(doc::body_table_views(d));
  // Sections whose ranges follow each other give each body paragraph once at most.
  size_t in_sections = 0;
  for (const auto& s : doc::section_views(d)) {
    (void)doc::view_repr(*s);
    show_paragraphs(s->paragraphs);
    in_sections += s->paragraphs.size();
  }
  // Only an upper bound: a paragraph that no section lists is accepted. With five body paragraphs,
  // sections giving 3 and 2 pass, while 3 and 3 would mean one was given twice.
  if (in_sections > paragraphs.size()) __builtin_trap();
  show_stories(doc::header_views(d));
  show_stories(doc::footer_views(d));
  const doc::StructureView structure = doc::document_structure(d);
  (void)doc::view_repr(structure);
  if (structure.body_paragraphs != paragraphs.size()) __builtin_trap();
  // The text written in one pass into a grown buffer reads as the exact-size join.
  doc::TextBuffer one_pass;
  doc::append_document_text(one_pass, d);
  if (one_pass.view() != doc::document_text(d)) __builtin_trap();
  const auto records = doc::body_paragraph_records(d);
  if (records.size() != paragraphs.size()) __builtin_trap();
  for (size_t i = 0; i < records.size(); ++i) {
    // This compares addresses, not contents: the record must be the very object the view refers
    // to, and an equal copy would trap.
    if (&**records[i] != &paragraphs[i].record()) __builtin_trap();
  }
  (void)doc::document_repr(d);
  const auto ids = doc::body_paragraph_ids(d);
  if (ids.size() != paragraphs.size()) __builtin_trap();
  // Each lookup walks the whole body, so a few of them are enough.
  size_t looked_up = 0;
  for (const auto& id : ids) {
    if (!id) continue;
    // Paragraphs without an id were skipped before this count. The 17th id ends the loop before
    // its lookup, so at most 16 are made.
    if (++looked_up > 16) break;
    (void)doc::paragraph_view_by_id(d, *id);
  }
  (void)doc::paragraph_view_by_index(d, paragraphs.size());
  // The index one past the end has just been asked for. The last valid one is asked for only when
  // it exists, since size() - 1 on an empty list would wrap to the largest size_t.
  if (!paragraphs.empty()) (void)doc::paragraph_view_by_index(d, paragraphs.size() - 1);
}

// The failure text is printed before the trap, because the trap itself says nothing about what
// differed.
void check_model_round_trip(const qmd::docx::ParsedDocument& model) {
  if (const auto failure = qmd::testing::model_round_trip_failure(model.package)) {
    std::fprintf(stderr, "model round trip: %s\n", failure->c_str());
    __builtin_trap();
  }
}

// This only keeps a log, so anything that goes wrong here returns quietly and is not counted as a
// fault.
void note_opened_main_part(std::string_view package) {
  const char* log = std::getenv("FUZZ_OPENED_MAIN_PARTS");
  if (!log || !*log) return;
  auto entries = qmd::opc::read_zip_container(package);
  if (!entries.ok()) return;
  const qmd::opc::ParseLimits limits;
  qmd::opc::ParseBudget budget(limits);
  auto name = qmd::opc::locate_main_document(*entries, budget);
  if (!name.ok()) return;
  const qmd::opc::PackageEntry* main = qmd::opc::find_entry_by_fixed_name(*entries, *name);
  if (!main) return;
  // Append mode keeps the lines of earlier inputs. Each line is the package's hash, a space and
  // the main part's hash.
  if (FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%s %s\n", qmd::opc::package_sha256_hex(package).c_str(),
                 qmd::opc::package_sha256_hex(main->data()).c_str());
    std::fclose(f);
  }
}

// A package that does not open is a valid outcome. The note comes last, so an input that traps in
// a check leaves no line in the log.
void open_and_check(std::string_view package) {
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = doc::open_document(std::string(package), limits);
  if (!opened.ok()) return;
  check_views(**opened);
  check_model_round_trip((*opened)->model);
  note_opened_main_part(package);
}

}  // namespace fuzz_document
