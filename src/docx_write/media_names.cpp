#include "docx_write/media_names.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>

#include "base/base64.hpp"
#include "docx_write/save_errors.hpp"

namespace qmd::docx {

namespace {

constexpr std::string_view kMediaImagePrefix = "word/media/image";
constexpr std::string_view kDataUrlScheme = "data:";
constexpr std::string_view kBase64Marker = ";base64,";

// Exact comparison: a media type in other letter case, or with parameters, falls back to png.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kExtensions{{
    {"image/png", "png"},
    {"image/gif", "gif"},
    {"image/bmp", "bmp"},
    {"image/jpeg", "jpeg"},
    {"image/tiff", "tiff"},
    {"image/webp", "webp"},
    {"image/svg+xml", "svg"},
}};

std::string_view extension_of(std::string_view media_type) {
  for (const auto& [type, extension] : kExtensions) {
    if (type == media_type) return extension;
  }
  return "png";
}

}  // namespace

std::string_view leading_ascii_digits(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return text.substr(0, n);
}

std::optional<uint64_t> media_image_number(std::string_view part_name) {
  if (!part_name.starts_with(kMediaImagePrefix)) return std::nullopt;
  const std::string_view rest = part_name.substr(kMediaImagePrefix.size());
  const std::string_view digits = leading_ascii_digits(rest);
  if (digits.empty() || digits.size() == rest.size() || rest[digits.size()] != '.') return std::nullopt;
  uint64_t n = 0;
  for (const char c : digits) {
    const auto d = static_cast<uint64_t>(c - '0');
    if (n > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

uint64_t max_media_image_number(uint64_t number, std::string_view part_name) {
  const auto n = media_image_number(part_name);
  return n && *n > number ? *n : number;
}

MediaImageCounter::MediaImageCounter(const OutputPartTable& table) {
  for (const std::string_view name : table.part_names()) last_ = max_media_image_number(last_, name);
}

Result<std::string, opc::PackageError> MediaImageCounter::next_file_name(std::string_view extension) {
  if (last_ == std::numeric_limits<uint64_t>::max()) return make_err(save_error("no free media image number"));
  ++last_;
  return fmt::format("image{}.{}", last_, extension);
}

Result<ImageDataUrl, opc::PackageError> parse_image_data_url(std::string_view url) {
  if (!url.starts_with(kDataUrlScheme)) return make_err(save_error("invalid image data URL"));
  const std::string_view rest = url.substr(kDataUrlScheme.size());
  const size_t marker = rest.find(kBase64Marker);
  if (marker == std::string_view::npos) return make_err(save_error("invalid image data URL"));
  const std::string_view media_type = rest.substr(0, marker);
  const std::string_view payload = rest.substr(marker + kBase64Marker.size());
  if (media_type.empty() || payload.empty()) return make_err(save_error("invalid image data URL"));
  auto bytes = decode_base64(payload);
  if (!bytes.ok()) return make_err(save_error("invalid image data URL base64"));
  return ImageDataUrl{std::move(bytes).value(), std::string(extension_of(media_type))};
}

}  // namespace qmd::docx
