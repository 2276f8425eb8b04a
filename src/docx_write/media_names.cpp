/*
 * Finds the numbers already used by media image parts, hands out the next names, and splits image
 * data URLs into bytes and a file extension. The caller seeds a counter with
 * highest_media_image_number and passes it to next_media_image_name for each new picture.
 */
#include "docx_write/media_names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "base/ascii.hpp"
#include "base/base64.hpp"
#include "docx_write/save_errors.hpp"

namespace qmd::docx {

namespace {

constexpr std::string_view kMediaImagePrefix = "word/media/image";
constexpr std::string_view kBase64Marker = ";base64,";

std::string_view data_url_extension(std::string_view media_type) {
  if (media_type == "image/png") return "png";
  if (media_type == "image/gif") return "gif";
  if (media_type == "image/bmp") return "bmp";
  if (media_type == "image/jpeg") return "jpeg";
  if (media_type == "image/tiff") return "tiff";
  if (media_type == "image/webp") return "webp";
  if (media_type == "image/svg+xml") return "svg";
  // An unlisted media type is not an error; its bytes are stored under "png".
  return "png";
}

}  // namespace

std::optional<uint64_t> media_image_number(std::string_view part_name) {
  // Any spelling of the folder counts: the table takes names without regard to case, and a new
  // image must not land on a source part spelled "Word/Media/Image3.png".
  if (part_name.size() < kMediaImagePrefix.size() ||
      ascii_lowered(part_name.substr(0, kMediaImagePrefix.size())) != kMediaImagePrefix) {
    return std::nullopt;
  }
  const std::string_view rest = part_name.substr(kMediaImagePrefix.size());
  const std::string_view digits = leading_ascii_digits(rest);
  // The size test guards the index after it. "word/media/image12.png" leaves "12.png" and gives
  // 12, while "image12" and "image12a.png" in that folder are not counted.
  if (digits.size() == rest.size() || rest[digits.size()] != '.') return std::nullopt;
  return ascii_decimal_u64(digits);
}

uint64_t max_media_image_number(uint64_t n, std::string_view part_name) {
  const auto number = media_image_number(part_name);
  return number ? std::max(n, *number) : n;
}

uint64_t highest_media_image_number(const OutputPartTable& table) {
  // Stays 0 when no image is found, so the first new one is image1.
  uint64_t highest = 0;
  for (const std::string_view name : table.part_names()) highest = max_media_image_number(highest, name);
  return highest;
}

Result<std::string, opc::PackageError> next_media_image_name(uint64_t& counter, std::string_view extension) {
  // One more step would wrap the counter to 0 and hand out used numbers again.
  if (counter == std::numeric_limits<uint64_t>::max()) return make_err(save_error("no free media image number"));
  ++counter;
  return fmt::format("image{}.{}", counter, extension);
}

Result<DataUrlImage, opc::PackageError> parse_image_data_url(std::string_view url) {
  if (!url.starts_with(kDataUrlScheme)) return make_err(save_error("invalid image data URL"));
  const std::string_view rest = url.substr(kDataUrlScheme.size());
  const size_t marker = rest.find(kBase64Marker);
  // Refuses a missing media type or payload. In "image/png;base64,AAAA" the marker is at 9 and is
  // 8 long, so the payload starts at 17 of 21.
  if (marker == std::string_view::npos || marker == 0 || marker + kBase64Marker.size() == rest.size()) {
    return make_err(save_error("invalid image data URL"));
  }
  auto bytes = decode_base64(rest.substr(marker + kBase64Marker.size()));
  if (!bytes.ok()) return make_err(save_error("invalid image data URL base64"));
  return DataUrlImage{std::move(bytes).value(), data_url_extension(rest.substr(0, marker))};
}

}  // namespace qmd::docx
