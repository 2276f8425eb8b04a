// Run properties, shading, change identities and the theme read from arbitrary XML: no reader may
// crash, and whatever they build must survive its JSON forms unchanged.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx_read/property_values.hpp"
#include "docx_read/run_properties_reader.hpp"
#include "docx_read/theme_reader.hpp"
#include "docx_read/theme_colors.hpp"
#include "docx_read/part_tree.hpp"
#include "json/record.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/theme_json.hpp"
#include "docx_model/tracked_change_info_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::formatting_properties_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

// abort() rather than assert(), so a broken rule still ends the run in a build with NDEBUG
// defined.
void check(bool condition) {
  if (!condition) std::abort();
}

// Takes the record through both JSON forms, text and value tree, and compares each result with the
// original, so T needs an equality operator as well as a JSON description. json_size must give the
// exact byte count of the text the writer produced.
template <class T>
void check_round_trip(const T& record) {
  const std::string text = json::to_json_text(record);
  check(json::json_size(record) == text.size());
  auto back = json::read_json_text<T>(text);
  check(back.ok() && *back == record);
  auto from_value = json::read_json_value<T>(json::to_json_value(record));
  check(from_value.ok() && *from_value == record);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The theme part, as the opener reads it (with a language setting that picks script fonts).
  {
    // The theme has limits and a budget of its own in this block, so nothing it uses up is taken
    // from the document parse below, which reads the same bytes.
    ParseLimits limits;
    ParseBudget budget(limits);
    std::vector<PackageEntry> entries{{"word/theme/theme1.xml", std::make_shared<const std::string>(bytes)}};
    auto theme = read_theme_part(entries, budget, ThemeFontLanguages{"zh-TW", "ar"});
    if (theme.ok()) {
      for (const ColorSchemeSlot& slot : kColorSchemeSlots) {
        (void)lookup_scheme_color(&*theme, slot.name);
        (void)resolve_chart_color(ColorValue{.rgb = (*theme).color_scheme.*slot.member,
                                             .theme_shade = "80",
                                             .luminance_modulation = 0.5});
      }
    }
  }

  ParseLimits limits;
  ParseBudget budget(limits);
  auto roots = parse_part_tree(bytes, "word/document.xml", budget);
  // Only the first root is walked, and front() needs the list to be non-empty.
  if (!roots.ok() || roots->empty()) return 0;
  const Theme theme = read_theme_element(roots->front());

  // An explicit stack instead of recursion, so deeply nested input cannot exhaust the call stack.
  // The pointers lead into roots, which must stay alive and unchanged until the loop ends. The
  // last child is visited first: for children a and b, b and its whole subtree come before a.
  std::vector<const XmlElement*> pending{&roots->front()};
  while (!pending.empty()) {
    const XmlElement* e = pending.back();
    pending.pop_back();
    // Every element is offered to every reader whatever its name, so the readers also meet
    // elements they were not written for.
    if (auto f = read_run_properties(e, &theme)) {
      check_round_trip(*f);
      if (f->font_family && f->font_family->ascii_theme) (void)resolve_theme_font(&theme, *f->font_family->ascii_theme);
      if (f->color) (void)resolve_chart_color(f->color);
    }
    if (auto s = read_shading(e)) check_round_trip(*s);
    // These two results go to the round trip without a test for presence, so elements that carry
    // no change attributes are covered too.
    check_round_trip(read_tracked_change_info(*e));
    check_round_trip(read_property_change_info(*e));
    for (const XmlNode& n : e->children)
      if (n.is_element()) pending.push_back(&n.as_element());
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::formatting_properties_fuzz
