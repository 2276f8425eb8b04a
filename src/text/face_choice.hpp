// Which face of a font chain draws a character: the first whose character map covers it, else
// the chain's last.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "text/font_store.hpp"

namespace qmd::text {

struct FaceChoice {
  bool covered = false;
  FontId font = 0;
};

// What an empty chain answers: no face of any store has this id.
inline constexpr FontId kNoFontId = std::numeric_limits<FontId>::max();

// (true, id) for the first id of `chain`, in order, whose face maps `c` to a glyph other than 0
// (a symbol-encoded face is also asked for U+F000 + c when c is below U+0100); (false, the
// chain's last id) when none does, whether or not that id names a face. Ids that name no face
// are skipped. Answers are cached per face and never differ from a fresh lookup.
FaceChoice font_store_face_for_char(const FontStore& store, std::span<const FontId> chain, char32_t c);

}  // namespace qmd::text
