/*
 * Paints one image primitive in the order picture, border, revision mark. The box and the crop are
 * read as floats and turned into two transforms: one places the box on the target with its
 * rotation and flips, the other maps decoded pixels into the box. The picture uses both, while the
 * border and the mark use only the first, so they turn with the box but are not scaled with the
 * picture. An unresolved image, an empty box or a crop that leaves nothing ends the work early
 * with success.
 */
#include "raster/image_kind.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster/borders.hpp"
#include "raster/crop_masks.hpp"
#include "raster/strokes.hpp"

namespace qmd::raster {

namespace {

// The frame's value of one side when it has one, else the primitive's own.
Result<float, std::string> box_number(const display::OptionalNumber* framed, const display::DisplayNumber& own) {
  return number_to_f32(framed && framed->has_value() ? **framed : own);
}

// Each of the four numbers falls back on its own, so a frame that gives only x still takes y, w
// and h from the primitive. Negative sizes become 0, which paint_image_kind then skips.
Result<ImageBox, std::string> image_box(const display::ImagePrimitive& image, const display::ContentFrame* frame) {
  ImageBox box;
  QMD_TRY_ASSIGN(box.x, box_number(frame ? &frame->x : nullptr, image.x));
  QMD_TRY_ASSIGN(box.y, box_number(frame ? &frame->y : nullptr, image.y));
  QMD_TRY_ASSIGN(box.w, box_number(frame ? &frame->w : nullptr, image.w));
  QMD_TRY_ASSIGN(box.h, box_number(frame ? &frame->h : nullptr, image.h));
  box.w = std::max(box.w, 0.0f), box.h = std::max(box.h, 0.0f);
  return box;
}

struct CropFractions {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// Fractions of the decoded size cut from each side; all zero without a crop, so the placement
// arithmetic needs no separate case.
Result<CropFractions, std::string> crop_fractions(const display::ImagePrimitive& image) {
  CropFractions c;
  if (!image.crop) return c;
  QMD_TRY_ASSIGN(c.left, number_to_f32(image.crop->left));
  QMD_TRY_ASSIGN(c.top, number_to_f32(image.crop->top));
  QMD_TRY_ASSIGN(c.right, number_to_f32(image.crop->right));
  QMD_TRY_ASSIGN(c.bottom, number_to_f32(image.crop->bottom));
  return c;
}

}  // namespace

Transform image_placement_transform(ImageBox box, float rotation_deg, bool flip_h, bool flip_v) {
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  Transform t;
  if (rotation_deg != 0) {
    const float theta = rotation_deg * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    // The rightmost transform applies first: the centre moves to the origin, the turn happens
    // there, and the centre moves back.
    t = Transform::translate(cx, cy).after(Transform{c, s, -s, c, 0, 0}).after(Transform::translate(-cx, -cy));
  }
  // Appended last, so the flip acts before the rotation; the other order would mirror the turn as
  // well.
  if (flip_h || flip_v) t = t.after(scale_about_point(flip_h ? -1.0f : 1.0f, flip_v ? -1.0f : 1.0f, cx, cy));
  return t;
}

Status<std::string> paint_image_kind(const ImagePaint& p) {
  const display::ImagePrimitive& image = p.image;
  const display::PrimitiveMetadata* meta = p.metadata;
  if (image.filter) return make_err(std::string("unsupported image field: filter"));
  if (meta && !meta->effects.empty()) return make_err(std::string("unsupported image field: effects"));

  // Resolved before the box is read, so an image with an empty box still counts towards the page's
  // totals or its skipped count.
  const auto decoded = resolve_image(image.relId, p.scope, p.page, p.registry, p.cache);
  if (!decoded) return Ok{};

  QMD_TRY_ASSIGN(const ImageBox box, image_box(image, meta && meta->contentFrame ? &*meta->contentFrame : nullptr));
  if (box.w == 0 || box.h == 0) return Ok{};
  float rotation = 0;
  if (image.rotationDeg) {
    QMD_TRY_ASSIGN(rotation, number_to_f32(*image.rotationDeg));
  }
  const bool flip_h = meta && meta->flipH.value_or(false), flip_v = meta && meta->flipV.value_or(false);
  const Transform drawing = p.base.after(image_placement_transform(box, rotation, flip_h, flip_v));

  QMD_TRY_ASSIGN(const CropFractions crop, crop_fractions(image));
  const float W = static_cast<float>(decoded->width), H = static_cast<float>(decoded->height);
  const float sw = W * (1 - crop.left - crop.right), sh = H * (1 - crop.top - crop.bottom);
  // Written as a negated comparison so that NaN also stops here, before the divisions below.
  if (!(sw > 0) || !(sh > 0)) return Ok{};
  // Box units per decoded pixel of the part that stays. For a 200 wide image cropped 0.25 left and
  // right into a box 50 wide, sw is 100 and kx 0.5; the origin moves left by 25, so pixel 50 lands
  // on the box's left edge and pixel 150 on its right.
  const float kx = box.w / sw, ky = box.h / sh;
  // Source to box, then pixmap pixels to decoded pixels where the pixmap was reduced.
  const Transform placed = Transform::translate(box.x - W * crop.left * kx, box.y - H * crop.top * ky)
                               .after(Transform::scale(kx, ky))
                               .after(Transform::scale(decoded->scale_x(), decoded->scale_y()));

  std::shared_ptr<const Mask> crop_mask;
  if (image.crop) {
    // The draw takes one mask, so the clip mask is passed in here and the result stands in for it
    // below.
    QMD_TRY_ASSIGN(crop_mask, crop_mask_for(p.target.width(), p.target.height(), box, drawing, p.mask,
                                            p.page.crop_masks, p.budget));
  }
  draw_pixmap(p.target, decoded->pixels, drawing.after(placed), p.alpha, Sampling::cubic,
              image.crop ? crop_mask.get() : p.mask);

  // Takes the clip mask rather than the crop mask, so the crop does not cut the border.
  QMD_TRY(paint_image_border(p.target, meta && meta->border ? &*meta->border : nullptr, box, p.alpha, drawing,
                             p.mask, p.budget));
  const std::optional<display::RevisionKind> revision =
      meta && meta->revision ? std::optional(meta->revision->kind) : std::nullopt;
  return paint_image_revision_mark(p.target, revision, box, p.alpha, drawing, p.mask, p.budget);
}

}  // namespace qmd::raster
