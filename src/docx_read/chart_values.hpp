// The common ground of the chart part reader: how it looks elements and values up, the three
// value parsers, the default series colours, and the allowances that bound the work one chart
// part can buy.
//
// Every element name in a chart part is compared by its local name, exactly: any prefix reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Shared by every plot group and series of one chart part, never restored, never below 0.
struct ChartAllowances {
  static constexpr uint64_t kSeries = 1024;
  static constexpr uint64_t kPoints = 200000;

  uint64_t series = kSeries;
  // Cache points examined and gap slots filled, dPt and dLbl elements examined, points added
  // for colours that vary by point.
  uint64_t points = kPoints;

  void spend_points(uint64_t n) { points -= n < points ? n : points; }
};

// No list of a chart part examines or holds more elements than this, whatever the allowances.
inline constexpr uint64_t kChartListCap = 100000;

// The attribute whose local name is `local`: written without prefix first, else the first one
// under any prefix.
std::optional<std::string_view> chart_attribute(const xml::XmlElement& element, std::string_view local);
// The element's "val" as written.
std::optional<std::string_view> val_attribute(const xml::XmlElement& element);
// The val of the first child named `local`; none without that child or its val.
std::optional<std::string_view> child_val(const xml::XmlChildren& children, std::string_view local);

// The val of the child when it is exactly one of `accepted`: a closed vocabulary, where any other
// spelling reads as absent.
template <size_t N>
std::optional<std::string> child_val_among(const xml::XmlChildren& children, std::string_view local,
                                           const std::string_view (&accepted)[N]) {
  auto v = child_val(children, local);
  if (!v) return std::nullopt;
  for (std::string_view a : accepted)
    if (*v == a) return std::string(a);
  return std::nullopt;
}

// A finite number: decimal (sign, fraction, exponent), or 0x / 0o / 0b digits that fit in 64
// bits; white space around is ignored.
std::optional<double> parse_chart_number(std::string_view text);
// Decimal digits only, no sign, at most 4294967295; white space around is ignored.
std::optional<uint32_t> parse_chart_u32(std::string_view text);
// The text without white space at either end; none when nothing remains.
std::optional<std::string> trimmed_text(std::string_view text);
// The text of the element's subtree.
std::string subtree_text(const xml::XmlElement& element);

// "#RRGGBB" of the series palette: position modulo its eight entries.
std::string default_series_color(uint64_t position);

inline bool is_named(const xml::XmlNode& n, std::string_view local) {
  return n.is_element() && xml::same_name(xml::local_name(n.as_element().name), local);
}
inline const xml::XmlElement* child(const xml::XmlElement* e, std::string_view local) {
  return e ? xml::child_by_local_name(e->children, local) : nullptr;
}
inline std::optional<double> child_number(const xml::XmlChildren& children, std::string_view local) {
  auto v = child_val(children, local);
  return v ? parse_chart_number(*v) : std::nullopt;
}

}  // namespace qmd::docx
