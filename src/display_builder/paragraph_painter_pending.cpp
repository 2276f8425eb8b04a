// Stand-ins until the paragraph painter and the border-line and content-control rules it brings
// are merged: paragraphs draw nothing, and the shared rules behave as they will there.
#include <algorithm>
#include <cmath>
#include <variant>

#include "display_builder/border_lines.hpp"
#include "display_builder/paragraph_painting.hpp"
#include "display_builder/sdt_stamping.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {

void paint_paragraph_fragment(std::vector<display::Primitive>&, const build_input::ParagraphFragmentIn&,
                              const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                              const PagePaintContext&, const build_input::ParaBordersIn*, double, double,
                              const build_input::ParaBordersIn*, bool) {}

// Absent and unrecognized names both give a solid line, and the match is exact and case-sensitive,
// so "Dotted" is solid too.
display::BorderLineStyle border_style_name(std::optional<std::string_view> style) {
  using Style = display::BorderLineStyle;
  if (!style) return Style::solid;
  if (*style == "dotted") return Style::dotted;
  if (*style == "dashed" || *style == "dash") return Style::dashed;
  return Style::solid;
}

std::optional<std::vector<display::DisplayNumber>> border_dash_pattern(display::BorderLineStyle style, double width) {
  const double u = std::isnan(width) ? 1 : std::max(width, 1.0);
  std::vector<double> dash;
  switch (style) {
    case display::BorderLineStyle::dotted: dash = {u, 1.5 * u}; break;
    case display::BorderLineStyle::dashed: dash = {4 * u, 2 * u}; break;
    default: return std::nullopt;
  }
  std::vector<display::DisplayNumber> out;
  for (double d : dash) out.push_back(display::rounded_display_number(d));
  return out;
}

// Stamps the primitives from index `first` to the end, leaving earlier ones alone. The last group
// is taken as the innermost and the path covers the whole list.
void apply_sdt_groups(std::vector<display::Primitive>& primitives, size_t first,
                      std::span<const build_input::SdtGroupIn> groups) {
  if (groups.empty()) return;
  const display::SdtAttrs innermost = sdt_attrs_from_group(groups.back(), groups.size());
  const std::vector<display::SdtAttrs> path = sdt_path_from_groups(groups);
  for (size_t i = first; i < primitives.size(); ++i) {
    display::Primitive& p = primitives[i];
    // Lines carry no content-control metadata.
    if (std::holds_alternative<display::OutOfLine<display::LinePrimitive>>(p.kind)) continue;
    // A primitive that already names a control keeps it, so nested content stamped earlier is not
    // overwritten by the control around it.
    if (const display::PrimitiveMetadata* whole = p.metadata.whole(); whole && whole->sdt) continue;
    display::PrimitiveMetadata m = p.metadata.value();
    m.sdt = innermost;
    m.sdtPath = path;
    p.metadata = display::HeldMetadata(std::move(m));
  }
}

}  // namespace qmd::display_builder
