// Whole-document seeding on opened packages: the open, the seeding with the package's part
// index, and every story's insertion list. Every seeded story id must be unique, or writing
// the stories into an editing document would fail.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "docx_source/part_index.hpp"
#include "seeding/document_seeding.hpp"
#include "opened_package.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto package = open_fuzz_package(bytes);
  if (!package) return 0;
  const qmd::source::PackagePartIndex index = qmd::source::package_part_index(std::move(package->entries));
  auto seeded = qmd::seeding::seed_document(std::move(package->opened.model), &index);
  if (!seeded.ok()) return 0;
  std::set<std::string, std::less<>> ids;
  for (qmd::seeding::SeededStory& story : seeded.value().context.stories) {
    if (!ids.insert(story.story_id).second) __builtin_trap();
    (void)qmd::seeding::build_story_insertions(std::move(story));
  }
  return 0;
}
