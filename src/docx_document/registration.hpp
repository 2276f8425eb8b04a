// Font and image registration on a document: the checks, in their order, around the font store
// and the image registry. A refusal, or memory running out (std::bad_alloc), changes nothing the
// document holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "docx_document/engine_error.hpp"
#include "docx_document/opened_document.hpp"
#include "text/font_store.hpp"

namespace qmd::document {

inline constexpr uint64_t kMaxFontBytes = 33554432;
inline constexpr uint64_t kMaxFontFaces = 256;

// Refuses bytes over kMaxFontBytes and a face past kMaxFontFaces (RegistrationLimit), a family
// empty once trimmed of white space and bytes the font store refuses (InvalidArgument); then adds
// the face, appends its id to the chain of (family, bold, italic) and counts it.
Result<text::FontId, EngineError> register_font(OpenedDocument& document, std::string_view family,
                                                std::string_view data, bool bold, bool italic);

// `scope` as the caller wrote it (ASCII letters of any case); `part` is needed for
// "header_footer" only. Refuses an unknown scope and a missing part (InvalidArgument), bytes over
// the image limit (RegistrationLimit), an empty relationship id (InvalidInput) and a new key past
// the image limit (RegistrationLimit); files a copy of the bytes, replacing earlier ones.
Status<EngineError> register_image(OpenedDocument& document, std::string_view rel_id,
                                   std::string_view data, std::string_view scope,
                                   std::optional<std::string_view> part);

}  // namespace qmd::document
