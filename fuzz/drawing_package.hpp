#pragma once
// The package the drawing targets read pictures from: one image part, an external link and a
// script link, so that every way a relationship can resolve is met.
#include <memory>
#include <string>

#include "opc/media.hpp"
#include "opc/relationships.hpp"
#include "package_builder.hpp"

namespace fuzz_drawing {

using namespace qmd::opc;

struct Package {
  RelationshipMap relationships;
  MediaEntries media;
  Package() {
    relationships.put(Relationship{"rId1", "image", "media/image1.png", {}});
    relationships.put(Relationship{"rId2", "hyperlink", "https://example.com/", TargetMode::External});
    relationships.put(Relationship{"rId3", "hyperlink", "javascript:alert(1)", TargetMode::External});
    media = build_media_entries(
        {PackageEntry{"word/media/image1.png", std::make_shared<const std::string>(fuzz_package::small_png())}});
  }
};

}  // namespace fuzz_drawing
