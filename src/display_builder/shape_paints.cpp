/*
 * Turns a fill or stroke record into a JSON object that holds only the keys with a value. Both
 * functions pass their fields through one PaintObject, whose helpers skip absent values and
 * non-finite numbers. The finish step then gives the object, or none when nothing was gathered. It
 * moves the members out, so each collector serves a single object.
 */
#include "display_builder/shape_paints.hpp"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace qmd::display_builder {
namespace {

// Members are gathered in any order; the object sorts them once.
class PaintObject {
 public:
  void text(std::string_view key, const std::optional<std::string>& value) {
    if (value) add(key, json::Value(*value));
  }
  // JSON has no form for NaN or infinity, so such a value leaves its key out, just as an absent
  // one does.
  void number(std::string_view key, const std::optional<double>& value) {
    if (value && std::isfinite(*value)) add(key, json::Value::floating(*value));
  }
  void copy(std::string_view key, const std::optional<json::Value>& value) {
    if (value) add(key, *value);
  }
  void add(std::string_view key, json::Value value) { members_.push_back({std::string(key), std::move(value)}); }

  std::optional<json::Value> finish() {
    if (members_.empty()) return std::nullopt;
    return json::Value(json::Object::from_members(std::move(members_)));
  }

 private:
  std::vector<json::ObjectMember> members_;
};

// Only addresses that carry or name the picture themselves; a part name would point into a
// package the reader of the display list does not have.
bool self_contained_source(std::string_view src) { return src.starts_with("data:") || src.starts_with("blob:"); }

}  // namespace

std::optional<json::Value> shape_fill_paint(const build_input::ShapeFillIn* fill) {
  if (!fill) return std::nullopt;
  PaintObject paint;
  paint.text("kind", fill->type);
  paint.text("color", fill->color);
  paint.number("angle", fill->gradient_angle);
  // An empty stop list adds no key; otherwise a fill with nothing else set would give an object
  // instead of none.
  if (!fill->gradient_stops.empty()) paint.add("stops", json::Array(fill->gradient_stops));
  paint.text("gradientType", fill->gradient_type);
  paint.text("patternPreset", fill->pattern_preset);
  paint.text("foregroundColor", fill->foreground_color);
  paint.text("backgroundColor", fill->background_color);
  paint.text("pictureRelId", fill->picture_rel_id);
  paint.text("pictureFillMode", fill->picture_fill_mode);
  // A source such as "media/image1.png" is left out here, while pictureRelId above still goes out
  // as given.
  if (fill->picture_src && self_contained_source(*fill->picture_src)) paint.add("pictureSrc", *fill->picture_src);
  paint.copy("pictureSrcRect", fill->picture_src_rect);
  paint.copy("pictureTile", fill->picture_tile);
  paint.copy("pictureStretchRect", fill->picture_stretch_rect);
  paint.number("pictureOpacity", fill->picture_opacity);
  // Presence alone is tested, so an index of 0 is written.
  if (fill->theme_ref_index) paint.add("themeRefIndex", json::Value(*fill->theme_ref_index));
  return paint.finish();
}

std::optional<json::Value> shape_stroke_paint(const build_input::ShapeStrokeIn* stroke) {
  if (!stroke) return std::nullopt;
  PaintObject paint;
  paint.text("color", stroke->color);
  paint.text("dash", stroke->dash);
  paint.text("compound", stroke->compound);
  paint.text("alignment", stroke->alignment);
  paint.text("cap", stroke->cap);
  paint.text("join", stroke->join);
  paint.number("width", stroke->width);
  paint.number("miterLimit", stroke->miter_limit);
  // The list is tested before its numbers are filtered: {4, NaN, 2} gives [4, 2], and a list with
  // no finite number gives the key with an empty array.
  if (!stroke->custom_dash.empty()) {
    json::Array dashes;
    for (double d : stroke->custom_dash) {
      if (std::isfinite(d)) dashes.push_back(json::Value::floating(d));
    }
    paint.add("customDash", std::move(dashes));
  }
  paint.copy("headEnd", stroke->head_end);
  paint.copy("tailEnd", stroke->tail_end);
  return paint.finish();
}

}  // namespace qmd::display_builder
