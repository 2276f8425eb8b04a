// The names of the media parts a save adds, and the image data URLs they are made from. The
// picture passes of one save share the numbering: a new part is always numbered past every
// "word/media/image{n}.*" the output already holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "docx_write/output_part_table.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kImageRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The run of ASCII digits at the start of the text, possibly empty.
std::string_view leading_ascii_digits(std::string_view text);

// n of "word/media/image{n}.…" (exact case, at least one digit, followed by a dot, fitting 64
// bits); nothing for any other name.
std::optional<uint64_t> media_image_number(std::string_view part_name);
uint64_t max_media_image_number(uint64_t number, std::string_view part_name);

// Hands out "image{n}.{extension}" past the largest number of the table's part names when it was
// made. Refuses to wrap: after 2^64 - 1 there is no free number, and reusing image0 would replace
// a part.
class MediaImageCounter {
 public:
  explicit MediaImageCounter(const OutputPartTable& table);
  // "no free media image number" once the numbers are used up.
  Result<std::string, opc::PackageError> next_file_name(std::string_view extension);

 private:
  uint64_t last_ = 0;
};

struct ImageDataUrl {
  std::string bytes;
  std::string extension;
};

// "data:{media type};base64,{payload}" with a non-empty media type and a canonical, padded
// payload. Fails with "invalid image data URL" or "invalid image data URL base64".
Result<ImageDataUrl, opc::PackageError> parse_image_data_url(std::string_view url);

}  // namespace qmd::docx
