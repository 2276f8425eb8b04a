// One border line and a set of border sides, shared by paragraph, table, cell
// and page borders.
#pragma once

#include <optional>
#include <string>

#include "docx_model/run_formatting_colors.hpp"
#include "json/record.hpp"

namespace qmd::docx {

struct BorderSpec {
  std::string style;  // "none" when the side element gives no style
  std::optional<ColorValue> color;
  std::optional<double> size;   // eighths of a point
  std::optional<double> space;  // points
  std::optional<bool> shadow;
  std::optional<bool> frame;
  friend bool operator==(const BorderSpec&, const BorderSpec&) = default;
};

inline auto describe_json(json::type_tag<BorderSpec>) {
  return json::record<BorderSpec>("BorderSpec",
      json::field(&BorderSpec::style, "style"),
      json::field(&BorderSpec::color, "color"),
      json::field(&BorderSpec::size, "size"),
      json::field(&BorderSpec::space, "space"),
      json::field(&BorderSpec::shadow, "shadow"),
      json::field(&BorderSpec::frame, "frame"));
}

struct Borders {
  std::optional<BorderSpec> top;
  std::optional<BorderSpec> bottom;
  std::optional<BorderSpec> left;
  std::optional<BorderSpec> right;
  std::optional<BorderSpec> inside_h;
  std::optional<BorderSpec> inside_v;
  std::optional<BorderSpec> between;
  std::optional<BorderSpec> bar;
  std::optional<BorderSpec> start;
  std::optional<BorderSpec> end;
  std::optional<BorderSpec> tl2br;
  std::optional<BorderSpec> tr2bl;
  friend bool operator==(const Borders&, const Borders&) = default;
};

inline auto describe_json(json::type_tag<Borders>) {
  return json::record<Borders>("Borders",
      json::field(&Borders::top, "top"),
      json::field(&Borders::bottom, "bottom"),
      json::field(&Borders::left, "left"),
      json::field(&Borders::right, "right"),
      json::field(&Borders::inside_h, "insideH"),
      json::field(&Borders::inside_v, "insideV"),
      json::field(&Borders::between, "between"),
      json::field(&Borders::bar, "bar"),
      json::field(&Borders::start, "start"),
      json::field(&Borders::end, "end"),
      json::field(&Borders::tl2br, "tl2br"),
      json::field(&Borders::tr2bl, "tr2bl"));
}

}  // namespace qmd::docx
