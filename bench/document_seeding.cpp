// Whole-document seeding beside the open of the same package: the open, seed_document with the
// package's part index, and the insertion lists of every seeded story, for each package named
// on the command line (bench/run.py passes the long generated document at 1x, 2x and 4x).
// The count limits are raised, so the larger packages measure work rather than a refusal.
// Prints per package: main part bytes, stories, open, seeding and insertion-list milliseconds
// (best of three each).
#include <cstdio>
#include <string>
#include <utility>

#include "best_time.hpp"
#include "whole_file.hpp"
#include "raised_limits.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "opc/zip_container.hpp"
#include "seeding/document_seeding.hpp"

using namespace qmd;

int main(int argc, char** argv) {
  const opc::ParseLimits limits = raised_limits();
  std::printf("bytes stories open_ms seed_ms insertions_ms\n");
  for (int a = 1; a < argc; ++a) {
    const std::string bytes = read_whole_file(argv[a]);
    auto probe = docx::open_package(bytes, docx::OpenRequest{}, limits);
    if (!probe.ok()) {
      std::fprintf(stderr, "%s does not open\n", argv[a]);
      return 1;
    }
    const double open = best_seconds(3, [&] { (void)docx::open_package(bytes, docx::OpenRequest{}, limits); });
    const source::PackagePartIndex index = source::package_part_index(opc::read_zip_container(bytes).value());
    uint64_t main_bytes = 0;
    for (const opc::PackageEntry& e : index.parts)
      if (e.name == index.main_part) main_bytes = e.data().size();

    double seed = 1e300;
    double insertions = 1e300;
    size_t stories = 0;
    for (int round = 0; round < 3; ++round) {
      docx::ParsedDocument model = probe.value().model;
      auto start = std::chrono::steady_clock::now();
      auto seeded = seeding::seed_document(std::move(model), &index);
      seed = std::min(seed, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (!seeded.ok()) {
        std::fprintf(stderr, "%s: %s\n", argv[a], seeded.error().c_str());
        return 1;
      }
      stories = seeded->context.stories.size();
      start = std::chrono::steady_clock::now();
      for (seeding::SeededStory& story : seeded->context.stories)
        if (!seeding::build_story_insertions(std::move(story)).ok()) return 1;
      insertions =
          std::min(insertions, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%llu %zu %.1f %.1f %.1f\n", static_cast<unsigned long long>(main_bytes), stories, open * 1e3,
                seed * 1e3, insertions * 1e3);
  }
  return 0;
}
