// Whole-document seeding on opened packages: the open, the seeding with the package's part
// index, and every story's insertion list. Every seeded story id must be unique, or writing
// the stories into an editing document would fail.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "opc/zip_container.hpp"
#include "seeding/document_seeding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = qmd::docx::open_package(bytes, qmd::docx::OpenRequest{}, limits);
  if (!opened.ok()) return 0;
  auto entries = qmd::opc::read_zip_container(bytes);
  if (!entries.ok()) __builtin_trap();  // the open read the same container
  const qmd::source::PackagePartIndex index = qmd::source::package_part_index(std::move(entries.value()));
  auto seeded = qmd::seeding::seed_document(std::move(opened.value().model), &index);
  if (!seeded.ok()) return 0;
  std::set<std::string, std::less<>> ids;
  for (qmd::seeding::SeededStory& story : seeded.value().context.stories) {
    if (!ids.insert(story.story_id).second) __builtin_trap();
    (void)qmd::seeding::build_story_insertions(std::move(story));
  }
  return 0;
}
