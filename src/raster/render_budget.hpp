// The per-page work and glyph budgets, and the one way display-list numbers become the rasteriser's
// 32-bit floats.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "display_list/display_number.hpp"

namespace qmd::raster {

inline constexpr uint64_t kMinWorkLimit = 33554432;
inline constexpr uint64_t kWorkBytesPerPixel = 32;
inline constexpr uint64_t kMaxPaintedGlyphs = 1000000;
inline constexpr uint64_t kBytesPerPathElement = 40;

uint64_t saturating_add(uint64_t a, uint64_t b);
uint64_t saturating_mul(uint64_t a, uint64_t b);
// A double made a whole unsigned count: NaN and values not above 0 give 0, values at or past
// 2^64 give the largest count. Never a cast out of range.
uint64_t saturating_u64(double value);

// The nearest 32-bit float of any display-list number, or "display-list number is outside the
// raster coordinate range" when that float is not finite.
Result<float, std::string> number_to_f32(const display::DisplayNumber& number);
// The same for a double already in hand (the f64 form of a number).
Result<float, std::string> double_to_f32(double value);
// Every element through number_to_f32; the first failing one stops the list with its text.
Result<std::vector<float>, std::string> collect_number_list(std::span<const display::DisplayNumber> numbers);

enum class HighWater : uint8_t { crop_mask, clip_surface };

class RenderBudget {
 public:
  // The limit: max(kMinWorkLimit, kWorkBytesPerPixel × surface pixels), saturating.
  explicit RenderBudget(uint64_t surface_pixels);

  uint64_t used() const { return used_; }
  uint64_t limit() const { return limit_; }
  uint64_t painted_glyphs() const { return painted_glyphs_; }

  // Adds bytes to the work used; past the limit fails and leaves the count as it was.
  Status<std::string> charge_work(uint64_t bytes);
  // Charges only what `need` adds above the largest need of that kind so far: a surface that
  // shrinks is never credited back.
  Status<std::string> charge_high_water(HighWater which, uint64_t need);
  Status<std::string> charge_path_elements(uint64_t elements);
  Status<std::string> charge_painted_glyphs(uint64_t glyphs);

 private:
  uint64_t used_ = 0;
  uint64_t limit_ = kMinWorkLimit;
  uint64_t crop_mask_charge_ = 0;
  uint64_t clip_surface_charge_ = 0;
  uint64_t painted_glyphs_ = 0;
};

// How many segments a dash pattern cuts a length into, estimated before any is made:
// ceil(length × pairs / sum), pairs being half the entries (1 under two), saturating.
uint64_t estimate_dash_segments(std::span<const float> pattern, float length);

}  // namespace qmd::raster
