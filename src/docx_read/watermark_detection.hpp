// Recognising the watermark of a header part: a VML v:shape that marks itself as a watermark, or
// any v:shape that carries a text path. The first such shape in document order that gives a
// watermark is the header's; a shape with a text path gives a text watermark, one with image data
// a picture watermark.
//
// Only VML is looked at. Word writes its watermarks in VML, also inside the fallback of an
// mc:AlternateContent whose choice is DrawingML, which the walk reaches like any other element.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "opc/media.hpp"
#include "docx_model/watermark.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

inline constexpr size_t kWatermarkMaxTextBytes = 32767;
inline constexpr size_t kWatermarkMaxFontBytes = 255;
inline constexpr std::string_view kWatermarkDefaultFont = "Calibri";

// The watermark of a header part whose tree starts at `root`. `relationships` are the header's
// own, or the main part's when the header has no relationships part; `media` is the package's
// media index. Never fails: a header without a recognisable watermark has none.
std::optional<Watermark> detect_watermark(const xml::XmlElement& root, const opc::RelationshipMap& relationships,
                                          const opc::MediaTable& media);

// The font of a text watermark from the "font-family" of its text path's style (absent when the
// style has none). Quotes, also "&quot;" left undecoded around the name, and control characters
// are removed, the rest trimmed and cut to 255 bytes; "Calibri" when nothing is left.
std::string watermark_font_family(std::optional<std::string_view> font_family);

// The media part of a picture watermark's relationship target, tried as written, without leading
// slashes, under "word/", and by its last segment under "word/media/" and "media/".
const opc::MediaEntry* find_watermark_media(std::string_view target, const opc::MediaTable& media);
// The same entry as the table holds it, so that the watermark shares its data URL.
const opc::SharedMediaEntry* find_shared_watermark_media(std::string_view target, const opc::MediaTable& media);

}  // namespace qmd::docx
