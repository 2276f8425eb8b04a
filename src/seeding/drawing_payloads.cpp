/*
 * Turns the JSON form of pictures, charts and shapes into the attribute entries that their seeded
 * items carry, and filters the marks a drawing keeps. Each payload function looks up members of
 * its source value, converts the EMU lengths it needs to pixels, builds one JSON object and hands
 * it to json::to_attribute_entries. Pictures are spelled out member by member, with their wrapping
 * reduced to a float side and a display mode. Charts and shapes travel mainly as one text made by
 * formatting_key. No state is kept between calls.
 */
#include "seeding/drawing_payloads.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/attribute_entries.hpp"
#include "json/number_format.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// A pixel value of the model's EMU number, or null (left out) when it is no number.
Value px_of(const Value* emu) {
  if (emu == nullptr || !emu->is_number()) return Value();
  return Value::floating(emu_to_px(emu->to_double()));
}

// As px_of, but a zero size means "not given".
Value px_of_nonzero(const Value* emu) {
  // The test is on the raw EMU number, so only an exact zero counts as not given; a tiny size
  // still converts.
  if (emu == nullptr || !emu->is_number() || emu->to_double() == 0.0) return Value();
  return px_of(emu);
}

struct Placement {
  std::string css_float;
  std::string display_mode;
};

// An unknown or empty wrap type ends as an unfloated block. For the three side-wrapping types the
// text side is asked first and the alignment only when it is neither left nor right: "square" with
// text kept "right" gives float left even if the alignment says "right".
Placement placement(std::string_view wrap_type, const std::string* wrap_text, const std::string* alignment) {
  if (wrap_type == "inline") return {"none", "inline"};
  if (wrap_type == "square" || wrap_type == "tight" || wrap_type == "through") {
    // The picture floats to the side opposite the one the text is kept to.
    std::string side = "none";
    if (wrap_text != nullptr && *wrap_text == "right") {
      side = "left";
    } else if (wrap_text != nullptr && *wrap_text == "left") {
      side = "right";
    } else if (alignment != nullptr && (*alignment == "left" || *alignment == "right")) {
      side = *alignment;
    }
    // The mode is worked out before `side` is moved into the result, since a moved-from string
    // could no longer be compared.
    std::string mode = side != "none" ? "float" : "block";
    return {std::move(side), std::move(mode)};
  }
  // These pictures have no float side yet still report the display mode "float", so the mode can't
  // be derived from css_float alone.
  if (wrap_type == "behind" || wrap_type == "inFront") return {"none", "float"};
  return {"none", "block"};
}

// Builds a CSS transform list, or null when nothing applies. A rotation of 90 with flipH gives
// "rotate(90deg) scaleX(-1)"; CSS applies the rightmost function to the picture first, so changing
// the order would change how a turned and flipped picture looks.
Value transform_text(const Value* transform) {
  if (transform == nullptr || !transform->is_object()) return Value();
  std::string text;
  if (const Value* r = member(transform, "rotation"); r != nullptr && r->is_number() && r->to_double() != 0.0) {
    text = "rotate(";
    json::append_plain_decimal(text, r->to_double());
    text += "deg)";
  }
  auto add = [&](std::string_view part) {
    if (!text.empty()) text.push_back(' ');
    text += part;
  };
  if (is_truthy(member(transform, "flipH"))) add("scaleX(-1)");
  if (is_truthy(member(transform, "flipV"))) add("scaleY(-1)");
  if (text.empty()) return Value();
  return Value(std::move(text));
}

// Any style not listed, or none, falls back to "solid". The returned views point at string
// literals, so they outlive the value that was read.
std::string_view border_style(const Value* style) {
  const std::string* s = string_of(style);
  if (s == nullptr) return "solid";
  if (*s == "dot" || *s == "sysDot") return "dotted";
  for (std::string_view dashed : {"dash", "lgDash", "dashDot", "sysDash", "lgDashDot", "sysDashDot", "lgDashDotDot",
                                  "sysDashDotDot"}) {
    if (*s == dashed) return "dashed";
  }
  return "solid";
}

}  // namespace

// There are 914400 EMU to an inch and 96 CSS pixels to an inch, so 9525 EMU make one pixel.
double emu_to_px(double emu) { return emu / 914400.0 * 96.0; }

// The marks kept stay in their original order, and all others are dropped.
SeededMarks drawing_marks(const SeededMarks& marks) {
  SeededMarks kept;
  for (const SeededMark& m : marks) {
    if (m.name == "insertion" || m.name == "deletion" || m.name == "hidden") kept.push_back(m);
  }
  return kept;
}

// The offset is copied in the model's own unit, not turned into pixels like the sizes, and the
// model's "alignment" is renamed "align".
Value position_axis_payload(const Value& axis) {
  return Value(json::make_object({
      {"relativeTo", copy_or_null(member(axis, "relativeTo"))},
      {"posOffset", copy_or_null(member(axis, "posOffset"))},
      {"align", copy_or_null(member(axis, "alignment"))},
  }));
}

// Absent groups such as wrap or size come back as null pointers and go straight into further
// lookups, so member and string_of must accept null.
json::Object seed_image_payload(const Value& picture) {
  const Value* wrap = member(picture, "wrap");
  const Value* position = member(picture, "position");
  const Value* size = member(picture, "size");
  const std::string* wrap_type = string_of(member(wrap, "type"));
  const std::string* wrap_text = string_of(member(wrap, "wrapText"));
  const std::string* alignment = string_of(member(member(position, "horizontal"), "alignment"));
  Placement place = placement(wrap_type != nullptr ? std::string_view(*wrap_type) : std::string_view(), wrap_text, alignment);

  Value border_width;
  Value border_colour;
  Value border_style_text;
  if (const Value* outline = member(picture, "outline"); outline != nullptr && outline->is_object()) {
    const Value* width = member(outline, "width");
    // Width decides the style too: without a nonzero width both stay null, while the colour below
    // is still set. For 12700 EMU the pixel value 1.333... becomes 133.33, rounds to 133 and is
    // stored as 1.33.
    if (width != nullptr && width->is_number() && width->to_double() != 0.0) {
      // Two decimals of a pixel; std::round takes halves away from zero.
      border_width = Value::floating(std::round(emu_to_px(width->to_double()) * 100.0) / 100.0);
      border_style_text = Value(border_style(member(outline, "style")));
    }
    if (const std::string* rgb = string_of(member(member(outline, "color"), "rgb"))) border_colour = Value("#" + *rgb);
  }

  Value position_payload;
  // A missing position leaves the whole entry null, whereas a position lacking one axis keeps the
  // object with null for that axis.
  if (position != nullptr) {
    const Value* horizontal = member(position, "horizontal");
    const Value* vertical = member(position, "vertical");
    position_payload = Value(json::make_object({
        {"horizontal", horizontal != nullptr ? position_axis_payload(*horizontal) : Value()},
        {"vertical", vertical != nullptr ? position_axis_payload(*vertical) : Value()},
        {"relativeHeight", copy_or_null(member(position, "relativeHeight"))},
    }));
  }

  const Value* crop = member(picture, "crop");
  const Value* padding = member(picture, "padding");
  const std::string* src = string_of(member(picture, "src"));
  // Distances go through px_of, so a distance of 0 stays 0, while sizes and effect extents treat 0
  // as absent. Crop values are copied without conversion. A missing src or wrap type becomes an
  // empty string, not null.
  Value payload = json::make_object({
      {"src", src != nullptr ? *src : std::string()},
      {"alt", copy_or_null(member(picture, "alt"))},
      {"title", copy_or_null(member(picture, "title"))},
      {"width", px_of_nonzero(member(size, "width"))},
      {"height", px_of_nonzero(member(size, "height"))},
      {"rId", copy_or_null(member(picture, "rId"))},
      {"wrapType", wrap_type != nullptr ? *wrap_type : std::string()},
      {"displayMode", place.display_mode},
      {"cssFloat", place.css_float},
      {"transform", transform_text(member(picture, "transform"))},
      {"distTop", px_of(member(wrap, "distT"))},
      {"distBottom", px_of(member(wrap, "distB"))},
      {"distLeft", px_of(member(wrap, "distL"))},
      {"distRight", px_of(member(wrap, "distR"))},
      {"position", std::move(position_payload)},
      {"borderWidth", std::move(border_width)},
      {"borderColor", std::move(border_colour)},
      {"borderStyle", std::move(border_style_text)},
      {"wrapText", wrap_text != nullptr ? Value(*wrap_text) : Value()},
      {"hlinkHref", copy_or_null(member(picture, "hlinkHref"))},
      {"cropTop", copy_or_null(member(crop, "top"))},
      {"cropRight", copy_or_null(member(crop, "right"))},
      {"cropBottom", copy_or_null(member(crop, "bottom"))},
      {"cropLeft", copy_or_null(member(crop, "left"))},
      {"shapeType", copy_or_null(member(picture, "shapeType"))},
      {"opacity", copy_or_null(member(picture, "opacity"))},
      {"effectExtentTop", px_of_nonzero(member(padding, "top"))},
      {"effectExtentBottom", px_of_nonzero(member(padding, "bottom"))},
      {"effectExtentLeft", px_of_nonzero(member(padding, "left"))},
      {"effectExtentRight", px_of_nonzero(member(padding, "right"))},
      {"layoutInCell", copy_or_null(member(picture, "layoutInCell"))},
      {"allowOverlap", copy_or_null(member(picture, "allowOverlap"))},
  });
  return json::to_attribute_entries(std::move(payload));
}

// Each dimension falls back by itself when missing, not a number or zero: a width of 4572000 EMU
// with no height gives 480 by 220 pixels.
json::Object seed_chart_payload(const Value& chart, const FormattingKeyTable& table) {
  const Value* size = member(chart, "size");
  Value width = px_of_nonzero(member(size, "width"));
  Value height = px_of_nonzero(member(size, "height"));
  Value payload = json::make_object({
      {"chartJson", formatting_key(chart, table)},
      {"chartType", copy_or_null(member(chart, "chartType"))},
      {"title", copy_or_null(member(chart, "title"))},
      {"width", width.is_null() ? Value::floating(320.0) : std::move(width)},
      {"height", height.is_null() ? Value::floating(220.0) : std::move(height)},
      {"rId", copy_or_null(member(chart, "rId"))},
      {"path", copy_or_null(member(chart, "path"))},
  });
  return json::to_attribute_entries(std::move(payload));
}

// The whole shape goes into the single "shapeJson" entry, so no size or placement is pulled out
// beside it.
json::Object seed_shape_payload(const Value& shape, const FormattingKeyTable& table) {
  return json::to_attribute_entries(json::make_object({{"shapeJson", formatting_key(shape, table)}}));
}

}  // namespace qmd::seeding
