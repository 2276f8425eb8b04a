// The outlines of glyphs already painted, kept on the document from one render to the next.
#pragma once

namespace qmd::raster {

class GlyphOutlineCache {};

}  // namespace qmd::raster
