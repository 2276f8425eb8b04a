// Which header and footer variant a page takes, and where its band lies. Later variants win over
// earlier ones, as later definitions in a document do.
#include <algorithm>
#include <string_view>

#include "display_builder/page_furniture_painters.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {
namespace {

using build_input::HfKind;
using build_input::HfVariantIn;
using build_input::HfVariantType;

// Used only when neither the document's distance nor the page's margin is given.
constexpr double kDefaultHfDistance = 48;
// Keeps a band for an empty or very short story.
constexpr double kSmallestHfBand = 24;

// A page without a section index is in no list.
bool listed(const std::vector<json::Usize>& sections, const std::optional<uint64_t>& section) {
  return section && std::find(sections.begin(), sections.end(), json::Usize(*section)) != sections.end();
}

// A variant without a section index suits every section. One with an index needs a page of that
// same section, so a page without an index takes only the unbound ones.
bool fits(const HfVariantIn& variant, HfKind kind, const build_input::PageIn& page) {
  return variant.kind == kind && (!variant.section_index || (page.section_index && variant.section_index->value == *page.section_index));
}

// Walks from the back so the last match wins, or gives null. The pointer leads into hf and holds
// only while its variants are unchanged.
template <class Match>
const HfVariantIn* last_fitting(const build_input::HeadersFootersIn& hf, HfKind kind, const build_input::PageIn& page,
                                Match match) {
  for (auto it = hf.variants.rbegin(); it != hf.variants.rend(); ++it) {
    if (fits(*it, kind, page) && match(*it)) return &*it;
  }
  return nullptr;
}

const HfVariantIn* last_of_type(const build_input::HeadersFootersIn& hf, HfKind kind, const build_input::PageIn& page,
                                HfVariantType type) {
  return last_fitting(hf, kind, page, [type](const HfVariantIn& v) { return v.type == type; });
}

// The result refers into refs and may be an empty optional, which the caller must test.
const std::optional<std::string>& reference(const build_input::PageHeaderFooterRefsIn& refs, HfKind kind,
                                            HfVariantType type) {
  const bool header = kind == HfKind::header;
  switch (type) {
    case HfVariantType::first_page: return header ? refs.header_first : refs.footer_first;
    case HfVariantType::even_page: return header ? refs.header_even : refs.footer_even;
    case HfVariantType::default_page: break;
  }
  return header ? refs.header_default : refs.footer_default;
}

}  // namespace

double measure_height(const build_input::MeasureIn& measure) {
  // The lambda names its return type because std::visit needs the same one from every alternative,
  // and the bare 0 would otherwise be an int.
  return std::visit(
      [](const auto& m) -> double {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, build_input::ParagraphExtentIn> || std::is_same_v<M, build_input::TableExtentIn>) {
          return m.total_height;
        } else if constexpr (std::is_same_v<M, build_input::UnsupportedMeasureIn>) {
          return 0;
        } else {
          return m.height;
        }
      },
      static_cast<const build_input::MeasureIn::variant&>(measure));
}

// A stored height wins over adding up the blocks. The sum does not collapse paragraph spacing, and
// an empty story gives 0.
double hf_story_height(const std::optional<double>& flow_height, const std::optional<double>& height,
                       const std::vector<build_input::MeasuredBlockIn>& measured) {
  if (flow_height) return *flow_height;
  if (height) return *height;
  double sum = 0;
  for (const build_input::MeasuredBlockIn& block : measured) sum += measure_height(block.measure);
  return sum;
}

// A given distance of 0 counts as given and does not fall back to the margin.
double hf_distance(const std::optional<double>& given, const std::optional<double>& page_margin) {
  return given ? *given : page_margin.value_or(kDefaultHfDistance);
}

// Tries the page's own reference first, then the variant's type. Null means the page has no band
// of this kind.
const HfVariantIn* choose_hf_variant(const build_input::HeadersFootersIn& hf, const build_input::PageIn& page,
                                     HfKind kind, uint64_t page_number) {
  const bool title = listed(hf.title_page_sections, page.section_index) || hf.title_pg.value_or(false);
  const bool even_odd = listed(hf.even_and_odd_sections, page.section_index) || hf.even_and_odd_headers.value_or(false);
  // Without a section page index the page number stands in, counted from 1; the test for 0 keeps
  // the unsigned subtraction from wrapping.
  const uint64_t section_page = page.section_page_index ? *page.section_page_index : (page_number ? page_number - 1 : 0);
  const bool first = title && section_page == 0;
  const bool even = even_odd && page_number % 2 == 0;
  // First page wins over even: a title page numbered 2 takes the first-page variant.
  const HfVariantType wanted = first ? HfVariantType::first_page : even ? HfVariantType::even_page : HfVariantType::default_page;

  if (page.header_footer_refs) {
    const std::optional<std::string>& r_id = reference(*page.header_footer_refs, kind, wanted);
    if (r_id) {
      // Matched by id, kind and section only; the variant's own type is not looked at.
      if (const HfVariantIn* hit = last_fitting(hf, kind, page, [&](const HfVariantIn& v) { return v.r_id == *r_id; })) {
        return hit;
      }
    }
    // A title page never falls back to the default variant: without its own it stays bare.
    if (first) return nullptr;
  } else if (first) {
    return last_of_type(hf, kind, page, HfVariantType::first_page);
  }
  // An even page without an even variant goes on to the default one.
  if (even) {
    if (const HfVariantIn* hit = last_of_type(hf, kind, page, HfVariantType::even_page)) return hit;
  }
  return last_of_type(hf, kind, page, HfVariantType::default_page);
}

display::HfRegion place_hf_region(const HfVariantIn& variant, HfKind kind, const build_input::HeadersFootersIn& hf,
                                  const build_input::PageIn& page) {
  const double story = hf_story_height(variant.flow_height, variant.height, variant.measured);
  const double visual_top = variant.visual_top.value_or(0);
  // A negative visual top lengthens the band upward; a positive one does not shorten it. A story
  // of 40 with a visual top of -10 gives 50.
  const double band = std::max(story - std::min(visual_top, 0.0), kSmallestHfBand);

  display::HfRegion region;
  region.rId = variant.r_id;
  region.height = display::rounded_display_number(band);
  if (kind == HfKind::header) {
    const double distance = hf_distance(hf.header_distance, page.margins.header);
    region.kind = display::HfRegionKind::header;
    // The same story at a distance of 48 puts the band at 38, so it still ends at 88, where the
    // story does.
    region.y = display::rounded_display_number(distance + visual_top);
  } else {
    const double distance = hf_distance(hf.footer_distance, page.margins.footer);
    region.kind = display::HfRegionKind::footer;
    // The footer's band keeps its lower edge at the distance and grows upward: 1056 - 48 - 50
    // gives 958.
    region.y = display::rounded_display_number(page.size.h - distance - band);
  }
  return region;
}

}  // namespace qmd::display_builder
