/*
 * Turns a relationship id into a decoded image through three levels: the page's map of sources
 * already met, the document's cache, then a real decode. The page's totals are charged once for
 * each distinct source, on a cache hit as well as on a decode, while a repeat on the same page is
 * free. Failures come back as null and are remembered by the page, and each reference to one adds
 * to the skipped count.
 */
#include "raster/image_resolve.hpp"

#include "base/base64.hpp"

namespace qmd::raster {

namespace {

std::span<const uint8_t> as_bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

using Resolved = Result<std::shared_ptr<const DecodedImage>, DecodeFailure>;

Resolved decode_source(const ImageSource& source, PageImageTotals& totals, DecodedImageRecord& record) {
  DecodeRecord decode;
  if (source.origin == ImageOrigin::registered) {
    auto image = decode_registered_image(as_bytes(source.bytes), totals, decode);
    record.pixels = decode.pixels, record.decode_bytes = decode.decode_bytes;
    return image;
  }
  // Checked before anything is charged, so an overlong text costs the page nothing.
  if (source.bytes.size() > kMaxDataUrlText) return make_err(DecodeFailure::undecodable);
  // Four Base64 characters carry three bytes: 1000 characters are estimated at 750. The charge
  // comes before the text is decoded and stays if decoding fails.
  const uint64_t estimate = source.bytes.size() / 4 * 3;
  if (totals.bytes + estimate > kMaxPageImageBytes) return make_err(DecodeFailure::over_budget);
  totals.bytes += estimate;
  record.data_url_bytes = estimate;
  std::string bytes;
  try {
    auto decoded = decode_base64(source.bytes);
    if (!decoded) return make_err(DecodeFailure::undecodable);
    bytes = std::move(*decoded);
  } catch (const std::bad_alloc&) {
    return make_err(DecodeFailure::undecodable);
  }
  auto image = decode_registered_image(as_bytes(bytes), totals, decode);
  record.pixels = decode.pixels, record.decode_bytes = decode.decode_bytes;
  return image;
}

// The page's result for a source it has not met yet.
std::shared_ptr<const DecodedImage> first_on_page(const ImageSource& source, ImagePageState& page,
                                                  DecodedImageCache& cache) {
  if (auto hit = cache.find(source)) {
    // The page pays for a cached image as if it decoded it; the data-URL estimate stays charged
    // even when the rest does not fit.
    PageImageTotals& t = page.totals;
    t.bytes += hit->record.data_url_bytes;
    if (t.pixels + hit->record.pixels > kMaxPageImagePixels || t.bytes + hit->record.decode_bytes > kMaxPageImageBytes)
      return nullptr;
    t.pixels += hit->record.pixels;
    t.bytes += hit->record.decode_bytes;
    return hit->image;
  }
  DecodedImageRecord record;
  Resolved image = decode_source(source, page.totals, record);
  // Not cached, because the refusal depends on what this page has already spent; another page may
  // still afford the image.
  if (!image && image.error() == DecodeFailure::over_budget) return nullptr;
  cache.count_decode();
  // An undecodable image is cached as null together with its charges, so later pages do not try it
  // again.
  std::shared_ptr<const DecodedImage> result = image ? std::move(*image) : nullptr;
  cache.insert(source, result, record);
  return result;
}

}  // namespace

std::optional<std::string_view> data_url_base64(std::string_view rel_id) {
  constexpr std::string_view kMarker = ";base64";
  const size_t comma = rel_id.find(',');
  // The comma's position is tested against the marker's length first, or the subtraction would
  // wrap. In data:image/png;base64,AAAA the comma is at 21, the marker is found at 14 and the text
  // returned is AAAA.
  if (!rel_id.starts_with("data:") || comma == std::string_view::npos || comma < kMarker.size() ||
      rel_id.substr(comma - kMarker.size(), kMarker.size()) != kMarker)
    return std::nullopt;
  return rel_id.substr(comma + 1);
}

const std::shared_ptr<const DecodedImage>* ImagePageState::find(const ImageSource& source) const {
  auto [first, last] = seen_.equal_range(source.hash);
  for (; first != last; ++first)
    if (first->second.origin == source.origin && first->second.bytes == source.bytes) return &first->second.image;
  return nullptr;
}

// Adds without looking for an existing entry, so it is called only after find has returned null.
// The bytes are kept as a view and must outlive the page state.
void ImagePageState::remember(const ImageSource& source, std::shared_ptr<const DecodedImage> image) {
  seen_.emplace(source.hash, Seen{source.origin, source.bytes, std::move(image)});
}

std::shared_ptr<const DecodedImage> resolve_image(std::string_view rel_id, ImageScopeOfPage scope,
                                                  ImagePageState& page, const ImageRegistry& registry,
                                                  DecodedImageCache& cache) {
  const auto skipped = [&page]() -> std::shared_ptr<const DecodedImage> {
    ++page.skipped_images;
    return nullptr;
  };
  std::optional<ImageSource> source;
  if (rel_id.starts_with("data:")) {
    const auto text = data_url_base64(rel_id);
    if (!text) return skipped();
    source = image_source(ImageOrigin::data_url, *text);
  } else {
    const std::string* bytes = registry.find(image_scope_key(scope.scope, scope.part, rel_id));
    if (!bytes) return skipped();
    source = image_source(ImageOrigin::registered, *bytes);
  }
  std::shared_ptr<const DecodedImage> image;
  if (const auto* seen = page.find(*source)) {
    image = *seen;
  } else {
    image = first_on_page(*source, page, cache);
    // A null is stored as well, including one caused by the budget, so this page does not retry
    // the source.
    page.remember(*source, image);
  }
  // Counts references, not sources: one broken image used three times adds three.
  return image ? image : skipped();
}

}  // namespace qmd::raster
