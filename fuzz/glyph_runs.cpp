// Hostile layout inputs built into the display list with the builder's input naming chains of
// registered faces for the default family in its four weights and slants (DejaVu Sans Mono before
// DejaVu Sans, so that text falls into stretches of either face): every text item of that family
// goes through face choice, shaping and glyph placement. The list has one page per laid-out page
// and its text reads back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_input/build_input_wire.hpp"
#include "display_builder/build_display_list.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "installed_faces.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "text/font_family.hpp"
#include "text/font_store.hpp"
#include "registry.hpp"

namespace qmd::fuzz::glyph_runs_fuzz {
namespace {

// The faces, registered once; a face that is not installed is left out of the chain.
struct Faces {
  qmd::text::FontStore store;
  std::vector<uint32_t> chain;

  Faces() {
    for (const char* name : {"DejaVuSansMono.ttf", "DejaVuSans.ttf"}) {
      const std::optional<std::string> bytes = qmd::fuzzing::dejavu_face(name);
      if (!bytes) continue;
      if (auto id = store.register_face(*bytes); id.ok()) chain.push_back(*id);
    }
  }
};

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  static Faces faces;
  auto input = qmd::layout::read_layout_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input.ok()) return 0;
  auto laid = qmd::pagination::layout_document(std::move(input).value());
  if (!laid.ok()) return 0;
  auto read = qmd::display_builder::encode_resident_layout({*laid->measured, laid->options, laid->result}, "{}");
  if (!read.ok()) return 0;
  for (const bool bold : {false, true}) {
    for (const bool italic : {false, true}) read->font_chains[qmd::text::font_chain_key("Calibri", bold, italic)] = faces.chain;
  }
  const size_t pages = read->layout.pages.size();
  const auto list =
      qmd::display::DisplayList::from_records(qmd::display_builder::build_display_list(*read, faces.store));
  if (list.pages().size() != pages) std::abort();
  auto again = qmd::display::DisplayList::from_json(list.json());
  if (!again.ok() || again->json() != list.json()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::glyph_runs_fuzz
