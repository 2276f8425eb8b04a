/*
 * Turns the picture records of the build input into values for the display list. Text taken from a
 * CSS transform goes through a strict number grammar before the float reader sees it, and
 * mirroring is found by plain text search. Runs and blocks go through the same two helpers, one
 * filling the metadata and one the drawn picture, and then add what differs between them: link,
 * border, crop and tracked change. Drawing fields and metadata come from separate calls, so a
 * caller makes both with the same corner and joins them itself. Nothing is kept between calls.
 */
#include "display_builder/image_attributes.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "base/unicode.hpp"
#include "display_builder/display_values.hpp"
#include "display_builder/hyperlink_target.hpp"
#include "display_list/rounded_number.hpp"
#include "json/number_format.hpp"

namespace qmd::display_builder {
namespace {

// Compares with the ASCII range directly, so the result depends neither on the locale nor on the
// sign of char.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns the index just past the digits starting at i, or i itself when there are none. The
// number grammar relies on that equality to notice an empty digit run.
size_t skip_digits(std::string_view text, size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// An optional sign, then digits with an optional fraction or a fraction alone, then an optional
// exponent, and nothing else. The words a general float reader also takes ("inf", "nan") and hex
// forms are not numbers here.
bool is_decimal_number(std::string_view text) {
  // Traced on "-.5e3": the sign moves i to 1, no integral digits follow, the fraction ends at 3,
  // the exponent digits end at 5, and 5 is the size, so it passes.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t integral_end = skip_digits(text, i);
  bool has_digits = integral_end > i;
  i = integral_end;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction_end = skip_digits(text, i + 1);
    // Digits on either side of the point are enough: "5." and ".5" pass, a lone "." does not.
    has_digits = has_digits || fraction_end > i + 1;
    i = fraction_end;
  }
  if (!has_digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t exponent_end = skip_digits(text, i);
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused as a whole and not
    // read as 1.
    if (exponent_end == i) return false;
    i = exponent_end;
  }
  // Leftover characters refuse the text: for "12px" the index stops at 2 of 4.
  return i == text.size();
}

// The finite value of a decimal number text, else 0 (1e400 included).
double finite_decimal_or_zero(std::string_view text) { return decimal_number(text).value_or(0); }

// Whether `needle` (which holds no space) occurs in `text` once its spaces are removed.
bool contains_ignoring_spaces(std::string_view text, std::string_view needle) {
  // Each place where the first character fits gets its own try, so a broken partial match does not
  // hide a later full one. The needle must not be empty, since its front is read.
  for (size_t start = 0; start < text.size(); ++start) {
    if (text[start] != needle.front()) continue;
    size_t matched = 0;
    for (size_t i = start; i < text.size() && matched < needle.size(); ++i) {
      // Only the space character is passed over; a tab or line break inside the match ends this
      // try. "scaleX( -1 )" therefore matches "scaleX(-1)".
      if (text[i] == ' ') continue;
      if (text[i] != needle[matched]) break;
      ++matched;
    }
    // When the text runs out in the middle of the needle, the count stays short and this try
    // fails.
    if (matched == needle.size()) return true;
  }
  return false;
}

// An absent text becomes a default-made value, so assigning the result also replaces what the
// field held before.
display::Text text_of(const std::optional<std::string>& text) {
  return text ? display::Text(*text) : display::Text();
}

// Works like text_of, for a free JSON value.
display::FreeValue free_value_of(const std::optional<json::Value>& value) {
  return value ? display::FreeValue(*value) : display::FreeValue();
}

// A false flag becomes an absent one, so the metadata holds either true or nothing.
std::optional<bool> flag_if(bool set) { return set ? std::optional<bool>(true) : std::nullopt; }

// Four doubles in a row can be swapped without the compiler noticing: the order here is top,
// right, bottom, left.
display::Crop rounded_crop(double top, double right, double bottom, double left) {
  return display::Crop{display::rounded_display_number(top), display::rounded_display_number(right),
                       display::rounded_display_number(bottom), display::rounded_display_number(left)};
}

// What runs and blocks share: mirroring from the flags or the transform text, the frame box, the
// shape type and the effects.
void apply_picture_look(display::PrimitiveMetadata& metadata, const build_input::PictureLookIn& look,
                        const std::optional<std::string>& transform, const std::optional<std::string>& shape_type,
                        const std::vector<json::Value>& effects, double x, double y, double width, double height) {
  // Either source is enough. A flag given as false does not override a mirroring found in the
  // transform text, and two sources saying the same do not cancel out.
  metadata.flipH = flag_if(look.flip_h.value_or(false) || transform_has_flip(transform, FlipAxis::x));
  metadata.flipV = flag_if(look.flip_v.value_or(false) || transform_has_flip(transform, FlipAxis::y));
  // The corner must arrive unrounded: the offsets are added to it first, and the sum is rounded
  // once.
  std::optional<display::ContentFrame> frame = content_frame_box(look.rotation_bounds, x, y, width, height);
  metadata.contentFrame = frame ? display::OutOfLine<display::ContentFrame>(*frame)
                                : display::OutOfLine<display::ContentFrame>();
  metadata.shapeType = text_of(shape_type);
  metadata.effects = effects;
}

// What runs and blocks fill alike.
display::ImagePrimitive picture_primitive(std::string_view src, double x, double y, double w, double h,
                                          const build_input::PictureLookIn& look,
                                          const std::optional<std::string>& transform,
                                          const std::optional<std::string>& alt, std::optional<bool> decorative) {
  display::ImagePrimitive image;
  image.relId = src;
  image.x = display::rounded_display_number(x);
  image.y = display::rounded_display_number(y);
  image.w = display::rounded_display_number(w);
  image.h = display::rounded_display_number(h);
  // A given angle wins even when it is 0, and is taken as it stands, without being brought into
  // one turn. The transform text is read only when no angle is given.
  const display::DisplayNumber rotation =
      display::rounded_display_number(look.rotation_deg ? *look.rotation_deg : rotation_from_transform(transform));
  // The test comes after rounding, so an angle too small to show is left out just like 0.
  if (rotation != display::DisplayNumber::from_unsigned(0)) image.rotationDeg = rotation;
  if (look.opacity) image.opacity = display::rounded_display_number(*look.opacity);
  image.decorative = decorative.value_or(false);
  // An empty alternative text leaves the field unset, the same as an absent one.
  if (alt && !alt->empty()) image.altText = std::string(first_characters(*alt, kAltTextCharacters));
  return image;
}

}  // namespace

// The grammar check must come first: std::from_chars would also take "inf" and "nan", and would
// stop quietly before trailing characters. It also ensures that the text is not empty when its
// front is read.
std::optional<double> decimal_number(std::string_view text) {
  if (!is_decimal_number(text)) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);  // the reader takes no plus sign
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// For "rotate(-90deg)" the number is -90, and the result is 270; "rotate(450deg)" gives 90. In
// "rotate(1rad) skew(5deg)" the text up to "deg" is "1rad) skew(5", which is no number, so the
// result is 0.
double rotation_from_transform(const std::optional<std::string>& transform) {
  if (!transform) return 0;
  const std::string_view text = *transform;
  constexpr std::string_view kOpen = "rotate(";
  const size_t open = text.find(kOpen);
  if (open == std::string_view::npos) return 0;
  const size_t number_start = open + kOpen.size();
  const size_t unit = text.find("deg", number_start);
  if (unit == std::string_view::npos) return 0;
  const double degrees = finite_decimal_or_zero(trim_unicode_white_space(text.substr(number_start, unit - number_start)));
  // The inner fmod keeps the sign and lies between -360 and 360, adding 360 makes it non-negative,
  // and the outer fmod takes off the extra turn.
  return std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
}

// Only this spelling of the factor counts: "scaleX(-1.0)" or "scale(-1, 1)" does not match.
bool transform_has_flip(const std::optional<std::string>& transform, FlipAxis axis) {
  if (!transform) return false;
  return contains_ignoring_spaces(*transform, axis == FlipAxis::x ? "scaleX(-1)" : "scaleY(-1)");
}

// "topAndBottom" is not among them: such a picture does not float beside the text.
bool is_floating_wrap(const std::optional<std::string>& wrap_type) {
  if (!wrap_type) return false;
  const std::string_view w = *wrap_type;
  return w == "square" || w == "tight" || w == "through" || w == "inFront" || w == "behind";
}

void apply_image_hyperlink(display::PrimitiveMetadata& metadata, const std::optional<build_input::HyperlinkIn>& hyperlink,
                           const std::optional<std::string>& fallback_target) {
  // The address is chosen before the link rule is applied, so a hyperlink address that is refused
  // leaves the href empty and does not bring in the fallback.
  const std::optional<std::string>& link = hyperlink && hyperlink->href ? hyperlink->href : fallback_target;
  metadata.href = text_of(hyperlink_target(link));
  // Without a hyperlink record the fields below keep what the metadata already held, while href
  // has been replaced.
  if (!hyperlink) return;
  metadata.tooltip = text_of(hyperlink->tooltip);
  metadata.linkTitle = text_of(hyperlink->tooltip);
  metadata.linkTarget = text_of(hyperlink->target);
  metadata.linkHistory = hyperlink->history;
  metadata.linkDocLocation = text_of(hyperlink->doc_location);
}

// With offsets -25 and 25, a corner at (10, 20) gives a frame at (-15, 45). An absent offset
// counts as 0.
std::optional<display::ContentFrame> content_frame_box(const std::optional<build_input::RotationBoundsIn>& bounds,
                                                       double x, double y, double width, double height) {
  if (!bounds) return std::nullopt;
  display::ContentFrame frame;
  frame.x = display::rounded_display_number(x + bounds->offset_x.value_or(0));
  frame.y = display::rounded_display_number(y + bounds->offset_y.value_or(0));
  frame.w = display::rounded_display_number(width);
  frame.h = display::rounded_display_number(height);
  return frame;
}

// The size passed on is the run's own, not that of the rotated bounds, because the content frame
// describes the unrotated picture.
void transform_list(display::PrimitiveMetadata& metadata, const build_input::ImageRunIn& run, double x, double y) {
  apply_image_hyperlink(metadata, run.hyperlink, run.hlink_href);
  apply_picture_look(metadata, run.look, run.transform, run.shape_type, run.effects, x, y, run.width, run.height);
  // Written only when the run has an outline; otherwise an earlier border stays, unlike for
  // blocks.
  if (run.outline) metadata.border = *run.outline;
  if (std::optional<display::Revision> revision = image_run_revision(run)) metadata.revision = std::move(*revision);
}

std::optional<display::Revision> image_run_revision(const build_input::ImageRunIn& run) {
  const bool inserted = run.is_insertion.value_or(false);
  if (!inserted && !run.is_deletion.value_or(false)) return std::nullopt;
  display::Revision revision;
  revision.author = run.change_author.value_or("");
  revision.date = run.change_date.value_or("");
  // Appends to the text of the fresh revision, which keeps its default when the change has no
  // number.
  if (run.change_revision_id) json::append_plain_decimal(revision.revisionId, *run.change_revision_id);
  revision.kind = inserted ? display::RevisionKind::ins : display::RevisionKind::del;
  return revision;
}

std::optional<display::Crop> image_run_crop(const build_input::ImageRunIn& run) {
  const double top = run.crop_top.value_or(0), right = run.crop_right.value_or(0);
  const double bottom = run.crop_bottom.value_or(0), left = run.crop_left.value_or(0);
  // Compares the unrounded sides. One side that is not 0 is enough for a crop, with the others
  // given as 0.
  if (top == 0 && right == 0 && bottom == 0 && left == 0) return std::nullopt;
  return rounded_crop(top, right, bottom, left);
}

void image_block_attributes(display::PrimitiveMetadata& metadata, const build_input::ImageBlockIn& block, double x,
                            double y) {
  metadata.href = text_of(hyperlink_target(block.hlink_href));
  metadata.tooltip = text_of(block.hlink_title);
  metadata.linkTitle = text_of(block.hlink_title);
  apply_picture_look(metadata, block.look, block.transform, block.shape_type, block.effects, x, y, block.width,
                     block.height);
  // Assigned even without an outline, which clears an earlier border.
  metadata.border = free_value_of(block.outline);
}

display::ImagePrimitive image_run_picture(const build_input::ImageRunIn& run, double x, double y, double w, double h) {
  display::ImagePrimitive image = picture_primitive(run.src, x, y, w, h, run.look, run.transform, run.alt, run.decorative);
  if (std::optional<display::Crop> crop = image_run_crop(run)) image.crop = *crop;
  return image;
}

display::ImagePrimitive image_block_picture(const build_input::ImageBlockIn& block, double x, double y, double w,
                                            double h) {
  display::ImagePrimitive image =
      picture_primitive(block.src, x, y, w, h, block.look, block.transform, block.alt, block.decorative);
  if (std::optional<display::Crop> crop = image_block_crop(block)) image.crop = *crop;
  return image;
}

std::optional<display::Crop> image_block_crop(const build_input::ImageBlockIn& block) {
  // A crop record whose four sides are 0 still gives a crop here, whereas a run's would give none.
  if (!block.crop) return std::nullopt;
  const build_input::CropIn& crop = *block.crop;
  return rounded_crop(crop.top.value_or(0), crop.right.value_or(0), crop.bottom.value_or(0), crop.left.value_or(0));
}

}  // namespace qmd::display_builder
