// The natural size of VML pictures placed many times: 100 shapes without a size, each showing
// one large picture (a 4 MB PNG, then a 4 MB JPEG whose frame header comes last), read by the VML
// picture reader, beside the same reads with the whole Base64 text decoded per shape, as a reader
// that decodes the picture to read its header would. Prints "shapes <n> png_ours_us <x>
// png_whole_us <y> jpeg_ours_us <x> jpeg_whole_us <y>", microseconds per shape.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "best_time.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_read/vml_drawing_reader.hpp"

using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;

namespace {

constexpr int kShapes = 100;
constexpr size_t kPictureBytes = 4 << 20;

std::string be16(uint32_t v) { return {char(v >> 8), char(v)}; }

std::string png() {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x03\x20\0\0\x02\x58", 24);
  bytes.resize(kPictureBytes, 'p');
  return bytes;
}

// Segments of 65535 bytes up to the frame header, so the header walk crosses the whole picture.
std::string jpeg() {
  std::string bytes("\xFF\xD8", 2);
  while (bytes.size() + 65537 + 32 < kPictureBytes) {
    bytes += std::string("\xFF\xE1", 2) + be16(65535);
    bytes.append(65533, 'j');
  }
  bytes += std::string("\xFF\xC0\x00\x11\x08", 5) + be16(600) + be16(800) + std::string(20, '\0');
  return bytes;
}

// Microseconds per shape for reading `shapes` drawings, and for decoding the picture whole as
// many times.
std::pair<double, double> measure(const std::string& picture, const char* name) {
  RelationshipMap relationships;
  relationships.put(Relationship{"rId1", "image", std::string("media/") + name, {}});
  const MediaEntries media =
      build_media_entries({PackageEntry{std::string("word/media/") + name, std::make_shared<const std::string>(picture)}});
  ParseLimits limits;
  ParseBudget budget(limits);
  auto tree = parse_part_tree(
      R"(<w:pict xmlns:w="urn:w" xmlns:v="urn:schemas-microsoft-com:vml" xmlns:r="urn:r">)"
      R"(<v:shape style="position:absolute"><v:imagedata r:id="rId1"/></v:shape></w:pict>)",
      "bench.xml", budget);
  const XmlElement& pict = tree.value().root();
  const std::string_view base64 = media.table.items().front().second->base64();
  double checksum = 0;
  const double ours = best_seconds(3, [&] {
    for (int i = 0; i < kShapes; ++i) checksum += read_vml_picture(pict, &relationships, media.table)->size.width;
  });
  const double whole = best_seconds(3, [&] {
    for (int i = 0; i < kShapes; ++i) checksum += static_cast<double>(qmd::decode_base64(base64).value().size());
  });
  if (checksum == 0) std::puts("no size read");
  return {ours * 1e6 / kShapes, whole * 1e6 / kShapes};
}

}  // namespace

int main() {
  const auto [png_ours, png_whole] = measure(png(), "image1.png");
  const auto [jpeg_ours, jpeg_whole] = measure(jpeg(), "image2.jpeg");
  std::printf("shapes %d png_ours_us %.2f png_whole_us %.2f jpeg_ours_us %.2f jpeg_whole_us %.2f\n", kShapes, png_ours,
              png_whole, jpeg_ours, jpeg_whole);
  return 0;
}
