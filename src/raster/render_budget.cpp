/*
 * Keeps one page's spending within bounds and turns display-list numbers into floats without an
 * out-of-range cast. Byte charges of each kind end in charge_work, the one place the byte limit is
 * tested; glyphs are counted apart against a cap of their own. Sums and products saturate, so a
 * huge request cannot wrap round to a small one. Painters are expected to charge first and to
 * allocate or draw after that.
 */
#include "raster/render_budget.hpp"

#include <cmath>
#include <limits>

namespace qmd::raster {

uint64_t saturating_add(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<uint64_t>::max() : r;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<uint64_t>::max() : r;
}

uint64_t saturating_u64(double value) {
  // The negated test also catches NaN, which compares false with any number.
  if (!(value > 0)) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(value);
}

Result<float, std::string> double_to_f32(double value) {
  // Doubles from 2^128 − 2^103 up round to infinity; below it the nearest float is finite, and
  // the cast is only made inside the float range.
  constexpr double kRoundsToInfinity = 0x1.ffffffp127;
  if (!std::isfinite(value) || std::fabs(value) >= kRoundsToInfinity)
    return make_err(std::string("display-list number is outside the raster coordinate range"));
  constexpr double kMax = std::numeric_limits<float>::max();
  // Values between the largest float and the rounding bound still round to the largest float, so
  // they are clamped here instead of cast.
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

Result<float, std::string> number_to_f32(const display::DisplayNumber& number) {
  return double_to_f32(number.to_double());
}

Result<std::vector<float>, std::string> collect_number_list(std::span<const display::DisplayNumber> numbers) {
  std::vector<float> out;
  out.reserve(numbers.size());
  for (const auto& n : numbers) {
    auto v = number_to_f32(n);
    if (!v) return v.take_error();
    out.push_back(*v);
  }
  return out;
}

RenderBudget::RenderBudget(uint64_t surface_pixels)
    : limit_(std::max(kMinWorkLimit, saturating_mul(kWorkBytesPerPixel, surface_pixels))) {}

Status<std::string> RenderBudget::charge_work(uint64_t bytes) {
  const uint64_t total = saturating_add(used_, bytes);
  if (total > limit_)
    return make_err("page exceeds its " + std::to_string(limit_) + " byte render work budget");
  used_ = total;
  return Ok{};
}

Status<std::string> RenderBudget::charge_high_water(HighWater which, uint64_t need) {
  uint64_t& recorded = which == HighWater::crop_mask ? crop_mask_charge_ : clip_surface_charge_;
  if (need <= recorded) return Ok{};
  // Charged before the mark moves, so a refused charge leaves the old mark standing. Needs of 300,
  // 500 and 400 in turn charge 300, 200 and nothing.
  QMD_TRY(charge_work(need - recorded));
  recorded = need;
  return Ok{};
}

Status<std::string> RenderBudget::charge_path_elements(uint64_t elements) {
  return charge_work(saturating_mul(kBytesPerPathElement, elements));
}

Status<std::string> RenderBudget::charge_painted_glyphs(uint64_t glyphs) {
  // Unlike charge_work, the count is kept even when it goes over the cap, so later calls fail too.
  painted_glyphs_ = saturating_add(painted_glyphs_, glyphs);
  if (painted_glyphs_ > kMaxPaintedGlyphs)
    return make_err("page exceeds the " + std::to_string(kMaxPaintedGlyphs) + " painted glyph budget");
  return Ok{};
}

uint64_t estimate_dash_segments(std::span<const float> pattern, float length) {
  const double pairs = pattern.size() < 2 ? 1.0 : static_cast<double>(pattern.size() / 2);
  double sum = 0;
  for (float v : pattern) sum += v;
  // A length of 90 under {4, 2, 1, 2} gives ceil(90 × 2 / 9) = 20. An empty or all-zero pattern
  // divides by zero, and the infinity or NaN becomes the largest count.
  const double e = std::ceil(static_cast<double>(length) * pairs / sum);
  if (!std::isfinite(e)) return std::numeric_limits<uint64_t>::max();
  return saturating_u64(e);
}

}  // namespace qmd::raster
