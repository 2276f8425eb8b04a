// What the canonical digest adds to an open: the same package opened without and with it, over
// bodies of growing size beside a picture. Prints one line per package: paragraphs, package MB,
// open ms, open-with-digest ms, digest input MB. Both columns growing alike with the body means
// the walk stays linear.
#include <cstdio>
#include <string>

#include "best_time.hpp"
#include "docx_read/package_opener.hpp"
#include "opc/parse_limits.hpp"
#include "xml_document_sample.hpp"
#include "support/test_zip_builder.hpp"

int main() {
  using namespace qmd;
  std::string picture(2'000'000, '\0');
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::printf("paragraphs package_mb open_ms digest_open_ms input_mb\n");
  for (const size_t paragraphs : {2'000, 8'000, 32'000}) {
    testing::ZipBuilder b;
    b.add_stored("word/document.xml", bench::sample_document_xml(paragraphs)).add_stored("word/media/image1.png", picture);
    const std::string bytes = b.build();
    docx::OpenRequest asked;
    asked.compute_canonical_digest = true;
    size_t input_size = 0;
    const double plain_s = best_seconds(3, [&] { (void)docx::open_package(bytes, docx::OpenRequest{}, opc::ParseLimits{}); });
    const double digest_s = best_seconds(3, [&] {
      auto opened = docx::open_package(bytes, asked, opc::ParseLimits{});
      if (opened.ok() && opened->canonical_text) input_size = opened->canonical_text->size() / 4 * 3;
    });
    std::printf("%zu %.2f %.1f %.1f %.2f\n", paragraphs, static_cast<double>(bytes.size()) / 1e6, plain_s * 1e3,
                digest_s * 1e3, static_cast<double>(input_size) / 1e6);
  }
  return 0;
}
