// The media parts a save adds for pictures the model holds as data URLs: the numbered names
// they take, "word/media/image{n}.{extension}" after the highest number the package already
// uses, and the bytes and extension a data URL gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "docx_write/output_part_table.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kDataUrlScheme = "data:";

inline constexpr std::string_view kMediaPartFolder = "word/media/";
inline constexpr std::string_view kImageRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The n of "word/media/image{n}." (exact case, n ASCII digits that fit 64 bits); nothing for
// any other name.
std::optional<uint64_t> media_image_number(std::string_view part_name);
// The larger of `n` and the name's number.
uint64_t max_media_image_number(uint64_t n, std::string_view part_name);
// The highest number over every part of the table, source and added; 0 when none has one.
uint64_t highest_media_image_number(const OutputPartTable& table);

// Advances `counter` and gives the file name "image{counter}.{extension}". A counter at
// 2^64 - 1 is refused with "no free media image number" and left as it is: wrapping round would
// hand out a name the package already uses and replace that picture.
Result<std::string, opc::PackageError> next_media_image_name(uint64_t& counter, std::string_view extension);

struct DataUrlImage {
  std::string bytes;
  std::string_view extension;  // one of the fixed extensions, never a view into the URL
};

// "data:{media type};base64,{payload}": the decoded payload (strict Base64) and the extension
// of the media type by exact comparison, "png" for a type it does not know. Fails with "invalid
// image data URL" for the wrong shape and "invalid image data URL base64" for the payload.
Result<DataUrlImage, opc::PackageError> parse_image_data_url(std::string_view url);

}  // namespace qmd::docx
