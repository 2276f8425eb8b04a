// Images already decoded, kept on the document from one render to the next.
#pragma once

namespace qmd::raster {

class DecodedImageCache {};

}  // namespace qmd::raster
