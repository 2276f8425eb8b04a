// The shape painter over hostile primitives: a primitive read from the text and, when it is a
// shape, painted onto a small page as it stands and again through an offset and a clip mask.
// Whatever the path, paints and strokes hold, painting ends with the page or one message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "display_list/primitive_json.hpp"
#include "raster/shape_kind.hpp"
#include "registry.hpp"

namespace qmd::fuzz::raster_shapes_fuzz {
using namespace qmd;
using namespace qmd::raster;

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto primitive = json::read_json_text<display::Primitive>(text);
  if (!primitive.ok()) return 0;
  const auto* shape = std::get_if<display::OutOfLine<display::ShapePrimitive>>(&primitive->kind);
  if (!shape) return 0;
  const display::WholeMetadata whole(primitive->metadata);
  const display::PrimitiveMetadata* metadata = whole.get();
  Surface page(48, 48);
  RenderBudget budget(48 * 48);
  auto plain = paint_shape_primitive({page, budget, {}, nullptr, 1}, **shape, metadata);
  if (!plain.ok() && plain.error().empty()) std::abort();
  Mask mask(48, 48);
  for (uint32_t y = 8; y < 40; ++y)
    for (uint32_t x = 0; x < 48; ++x) mask.row(y)[x] = static_cast<uint8_t>(x * 5);
  auto clipped = paint_shape_primitive({page, budget, Transform::translate(-7.5f, 3), &mask, 0.5f}, **shape, metadata);
  // The offset, the mask and the alpha change what is painted, never whether the shape reads.
  if (!plain.ok() && clipped.ok()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::raster_shapes_fuzz
