// The VML value parsers on arbitrary text, and watermark detection on arbitrary XML: none may
// crash, every value must keep within its documented range, and a detected watermark must read
// back from its compact JSON text unchanged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx_read/vml_values.hpp"
#include "docx_read/watermark_detection.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_model/watermark_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::vml_values_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

// Aborts instead of relying on assert, so a broken promise stops the run even in a build that
// defines NDEBUG.
void check(bool holds) {
  if (!holds) std::abort();
}

// Keys must be non-empty, within the byte limit and free of ASCII capitals. The three refused
// names have a special meaning on JavaScript objects.
bool is_style_key(std::string_view key) {
  if (key.empty() || key.size() > kVmlStyleMaxKeyBytes) return false;
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return key != "__proto__" && key != "prototype" && key != "constructor";
}

// A "#" form is judged by its length alone, so "#fff" (4) and "#ffffff" (7) pass; anything else
// must match one of the listed names exactly, in lower case.
bool is_vml_color(std::string_view c) {
  if (c.starts_with('#')) return c.size() == 4 || c.size() == 7;
  for (std::string_view name : {"red", "gray", "lime", "aqua", "teal", "blue", "navy", "black", "white", "olive",
                                "green", "silver", "maroon", "yellow", "purple", "fuchsia"}) {
    if (c == name) return true;
  }
  return false;
}

// An empty optional means the parser refused the text, which is a valid outcome. The colour and
// font calls have no such way out: they must give a usable value for any text, even an empty one.
void check_values(std::string_view text) {
  if (auto n = vml_number(text)) check(std::isfinite(*n));
  if (auto d = vml_decimal(text)) check(std::isfinite(*d));
  if (auto f = vml_fraction(text)) check(*f >= 0 && *f <= 1);
  for (bool points : {false, true}) {
    if (auto px = vml_length(text, points)) {
      // The comparison is also false for NaN, so this one test covers both the range and a result
      // that is not a number.
      check(std::fabs(*px) <= kVmlMaxMagnitude);
      if (auto emu = vml_pixels_to_emu(*px)) check(std::fabs(*emu) <= kVmlMaxMagnitude);
    }
  }
  check(is_vml_color(vml_color(text)));
  const std::string font = watermark_font_family(text);
  check(!font.empty() && font.size() <= kWatermarkMaxFontBytes);
}

void check_style(std::string_view text) {
  const VmlStyle style = parse_vml_style(text);
  check(style.size() <= kVmlStyleMaxPieces);
  for (const auto& [key, value] : style.items()) {
    check(is_style_key(key));
    check(value.size() <= kVmlStyleMaxValueBytes);
    // Lookup must agree with iteration, so a key listed twice with different values would stop the
    // run here.
    check(style.find(key) == std::string_view(value));
    check_values(value);
  }
}

// Supplies one image relationship, rId1, and the package entry for its target, so that a shape
// naming rId1 has a picture to resolve to.
void check_detection(const XmlElement& root) {
  RelationshipMap relationships;
  relationships.put(Relationship{"rId1", "image", "media/image1.png", {}});
  std::vector<PackageEntry> entries{
      PackageEntry{"word/media/image1.png", std::make_shared<const std::string>("PNG")}};
  const MediaEntries media = build_media_entries(entries);
  check(collect_v_shapes(root).size() <= kVmlMaxShapes);
  check(collect_vml_shapes(root).size() <= kVmlMaxShapes);
  const auto watermark = detect_watermark(root, relationships, media.table);
  if (!watermark) return;
  auto back = json::read_json_text<Watermark>(json::to_json_text(*watermark));
  check(back.ok() && *back == *watermark);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_style(text);
  check_values(text);
  ParseLimits limits;
  ParseBudget budget(limits);
  auto parsed = parse_part_tree(text, "fuzz.xml", budget);
  // A parse can succeed and still hold no root, and front() on an empty result would be undefined.
  if (parsed.ok() && !parsed.value().empty()) check_detection(parsed.value().front());
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::vml_values_fuzz
