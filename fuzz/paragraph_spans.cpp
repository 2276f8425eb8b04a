// The paragraph span scan and the paragraph-id patch on arbitrary text: no crash, every range
// inside the text and framed as a w:p element, and a patch keeps the text outside its ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docx_write/paragraph_census.hpp"
#include "docx_write/paragraph_id_patch.hpp"
#include "registry.hpp"

namespace qmd::fuzz::paragraph_spans_fuzz {
using namespace qmd::docx;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto index = scan_paragraph_spans(text);
  const auto count = count_paragraph_start_tags(text);
  if (!index) return 0;
  check(count == index->paragraph_count);
  std::vector<std::string> changed;
  for (const auto& [id, spans] : index->spans) {
    for (const auto& [start, end] : spans) {
      check(start < end && end <= text.size());
      check(text.substr(start).starts_with("<w:p") && text[end - 1] == '>');
    }
    if (spans.size() == 1) changed.push_back(id);
  }
  // Patched from a rewrite that is the text itself, every range gives back its own bytes.
  if (const auto patched = patch_story_from_rewrite(text, text, changed)) check(*patched == text);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::paragraph_spans_fuzz
