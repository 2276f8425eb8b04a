// The watermark of a header: a text or a picture drawn behind the page content, held by the
// header and footer record under "watermark". Tagged by "kind" ("text" or "picture").
//
// Texts are kept as given: the value sets noted below are what the header reader produces, not
// what the JSON reader checks.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "json/shared.hpp"

namespace qmd::docx {

struct TextWatermark {
  std::string text;
  std::string font;   // font family; "Calibri" when the shape names none
  std::string color;  // colour text such as "#C0C0C0" or "silver"
  bool semitransparent = false;
  std::string layout;  // "diagonal" or "horizontal"
  // Never filled from a header part; a size given in the JSON form is carried through. Its
  // unit is the JSON author's.
  std::optional<double> font_size;
  friend bool operator==(const TextWatermark&, const TextWatermark&) = default;
};

struct PictureWatermark {
  std::optional<std::string> rel_id;  // the header's relationship id of the picture
  std::optional<std::string> media_path;
  std::optional<std::string> content_type;
  // The media entry's own data URL, shared rather than copied: many headers may show one image.
  std::optional<json::Shared<std::string>> data_url;
  double scale = 1.0;
  bool washout = false;
  std::optional<double> width_emu;
  std::optional<double> height_emu;
  friend bool operator==(const PictureWatermark&, const PictureWatermark&) = default;
};

struct Watermark : std::variant<TextWatermark, PictureWatermark> {
  using variant::variant;
};

}  // namespace qmd::docx
