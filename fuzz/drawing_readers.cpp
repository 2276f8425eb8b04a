// Arbitrary XML as the content of a w:drawing and of a w:pict, through the placement, picture
// and VML readers, and the fill, outline, effect and non-visual property readers on every
// element. None may crash, and what they give must keep within its documented bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/base64.hpp"
#include "docx_model/drawing_image_json.hpp"
#include "docx_read/drawing_effects.hpp"
#include "docx_read/drawing_fill.hpp"
#include "docx_read/drawing_outline.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/drawing_properties.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_read/picture_reader.hpp"
#include "docx_read/vml_drawing_reader.hpp"
#include "drawing_package.hpp"
#include "each_element.hpp"
#include "registry.hpp"

namespace qmd::fuzz::drawing_readers_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

// Unlike assert, this still stops the run when NDEBUG is defined.
void check(bool holds) {
  if (!holds) std::abort();
}

// Bound on the wrapper element, so that fuzzed content can use these prefixes without declaring
// them. The text begins with a space because it is joined directly to the element name.
constexpr std::string_view kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:wps="urn:wps")"
    R"( xmlns:r="urn:r" xmlns:adec="urn:adec" xmlns:v="urn:schemas-microsoft-com:vml")"
    R"( xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w10="urn:w10")";

// The whole set of accepted wrap types, compared exactly and with case.
bool is_wrap_type(std::string_view t) {
  for (std::string_view known : {"inline", "square", "tight", "through", "topAndBottom", "behind", "inFront"}) {
    if (t == known) return true;
  }
  return false;
}

// Holds for pictures from both the DrawingML and the VML reader. Optional members are checked only
// when present, as absence is a valid answer.
void check_image(const Image& image) {
  check(image.type == "image");
  check(is_wrap_type(image.wrap.type));
  if (image.wrap.polygon) {
    check(image.wrap.polygon->size() >= 2 && image.wrap.polygon->size() <= kMaxWrapPolygonChildren);
    for (const ImageWrapPoint& p : *image.wrap.polygon) {
      // Presence is tested before the values are read. A NaN coordinate fails too, since every
      // comparison with NaN is false.
      check(p.x && p.y && std::fabs(*p.x) <= kMaxWrapPolygonCoordinate && std::fabs(*p.y) <= kMaxWrapPolygonCoordinate);
    }
  }
  if (image.opacity) check(*image.opacity >= 0 && *image.opacity <= 1);
  if (image.effects && image.effects->ordered) {
    check(image.effects->ordered->size() <= kMaxBlipEffects);
    for (const ImageEffect& e : *image.effects->ordered) {
      // The limit counts characters but size() counts bytes, and a UTF-8 character takes up to
      // four: a limit of 10 characters would allow 40 bytes.
      if (e.raw_name) check(e.raw_name->size() <= 4 * kMaxBlipEffectNameChars);
    }
  }
  // Content can name any of the package's relationships, the javascript: target included. Whatever
  // target ends up in a hyperlink must pass is_allowed_picture_link and be the same in both
  // members.
  if (image.hyperlink) {
    check(image.hlink_href && is_allowed_picture_link(*image.hlink_href));
    check(image.hyperlink->href == image.hlink_href);
  }
  if (image.alt) check(!image.alt->empty());
  // Every record the readers make has a JSON text.
  const std::string text = json::to_json_text(image);
  check(!text.empty());
}

// The reader gives nothing, a horizontal rule or a picture. A rule is checked and returned on
// first, so what follows deals with pictures only.
void check_vml(const XmlElement& pict, const fuzz_drawing::Package& package) {
  const auto drawing = read_vml_drawing(pict, &package.relationships, package.media.table);
  if (!drawing) return;
  if (const auto* rule = std::get_if<HorizontalRule>(&*drawing)) {
    check(rule->height > 0);
    // Zero is excluded: a rule with a percentage width must have some width.
    if (rule->width_percent) check(*rule->width_percent > 0 && *rule->width_percent <= 100);
    check(rule->alignment == "left" || rule->alignment == "center" || rule->alignment == "right");
    check(!rule->xml.empty());
    return;
  }
  const Image& image = std::get<Image>(*drawing);
  check_image(image);
  if (image.crop) {
    // VML crops must stay within the picture, so a side of -0.1 fails here although the fill
    // rectangles in check_element may be negative.
    for (const auto& side : {image.crop->left, image.crop->top, image.crop->right, image.crop->bottom}) {
      if (side) check(*side >= 0 && *side <= 1);
    }
  }
  if (image.alt) check(image.alt->size() <= kVmlAltMaxBytes);
}

// Runs on every element whatever its name, so the readers also meet elements they were not meant
// for. Calls whose result is dropped are there only to show that they return.
void check_element(const XmlElement& e) {
  if (auto paint = read_fill_paint(&e, &e)) {
    check(paint->kind.has_value());
    for (const auto& rect : {paint->src_rect, paint->focus_rect, paint->stretch_rect}) {
      if (!rect) continue;
      for (const auto& side : {rect->left, rect->top, rect->right, rect->bottom}) {
        // Rectangle sides may be negative or exceed the whole: -0.5 and 3 pass, 10.5 does not.
        if (side) check(*side >= -10 && *side <= 10);
      }
    }
    if (paint->picture_opacity) check(*paint->picture_opacity >= 0 && *paint->picture_opacity <= 1);
    if (paint->tile) {
      // The lower bound keeps a zero or negative scale out.
      if (paint->tile->scale_x) check(*paint->tile->scale_x >= 0.01 && *paint->tile->scale_x <= 100);
      if (paint->tile->offset_x) check(std::fabs(*paint->tile->offset_x) <= 100000);
    }
  }
  read_shape_fill(&e);
  read_gradient_fill(e.children);
  read_outline(&e);
  read_line_end(e);
  read_stroke_end(e);
  // A result without effects must be given as no value, not as an empty list. The list may run two
  // entries past kMaxListedEffects.
  if (auto effects = read_effects(&e, &e)) check(!effects->empty() && effects->size() <= kMaxListedEffects + 2);
  read_anchor_wrap(e);
  read_anchor_position(e);
}

}  // namespace

// The same bytes are tried inside w:drawing and then inside w:pict, each parsed on its own.
int test_one_input(const uint8_t* data, size_t size) {
  // Built on the first call and shared by all later inputs, hence const.
  static const fuzz_drawing::Package package;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  for (std::string_view wrapper : {std::string_view("w:drawing"), std::string_view("w:pict")}) {
    const std::string xml =
        "<" + std::string(wrapper) + std::string(kNamespaces) + ">" + std::string(content) + "</" + std::string(wrapper) + ">";
    ParseLimits limits;
    // A new budget for each wrapper, so that what the first parse used cannot make the second one
    // fail.
    ParseBudget budget(limits);
    auto parsed = parse_part_tree(xml, "fuzz.xml", budget);
    // Moves on instead of returning: the other wrapper and the Base64 reading after the loop must
    // still run.
    if (!parsed.ok() || parsed.value().empty()) continue;
    const XmlElement& root = parsed.value().root();
    if (wrapper == "w:drawing") {
      if (auto image = read_picture_drawing(root.children, &package.relationships, package.media.table)) {
        check_image(*image);
      }
      Shape shape;
      apply_drawing_properties(shape, root);
      // The scene must be there whatever the content held, even when it was empty.
      check(shape.scene && shape.scene->version == 1);
      if (shape.title) check(!shape.title->empty());
      Chart chart;
      apply_chart_placement(chart, root.children);
      drawing_extent(root.children);
      std::string text;
      collect_drawing_text(root, text);
      for_each_element(parsed.value(), check_element);
    } else {
      check_vml(root, package);
    }
  }
  // The content as a picture's Base64 text as well.
  picture_natural_size(content);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::drawing_readers_fuzz
