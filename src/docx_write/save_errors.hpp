// The failures of a save's own checks, and the UTF-8 gate of the parts a save edits as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// "S13 package save: {message}" in the canonical-encoding form.
opc::PackageError save_error(std::string_view message);

// Where UTF-8 decoding first fails: the offset of the bad sequence, and its length when the
// sequence is complete but invalid (nothing when the bytes end inside a sequence).
struct Utf8Failure {
  size_t index = 0;
  std::optional<size_t> length;
};
std::optional<Utf8Failure> first_utf8_failure(std::string_view bytes);

// The save error describing a decoding failure: "invalid utf-8 sequence of {} bytes from index
// {}" or "incomplete utf-8 byte sequence from index {}".
opc::PackageError utf8_save_error(const Utf8Failure& failure);

// A part is edited as text only when its bytes are UTF-8: replacing what cannot be decoded
// would store U+FFFD in place of bytes the save had no reason to touch, and a UTF-16 part
// would come out as garbage. Refuses with "{part} is not UTF-8 and cannot be edited".
Status<opc::PackageError> require_editable_text(std::string_view part_name, std::string_view bytes);

// The text with `insertion` placed before the first occurrence of `marker`; nothing when the
// marker does not occur.
std::optional<std::string> insert_before_marker(std::string_view text, std::string_view marker,
                                                std::string_view insertion);

}  // namespace qmd::docx
