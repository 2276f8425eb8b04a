// Open, save and open again: whatever opens must save without a crash, and whatever the save
// writes must open again with the same number of body paragraphs, a second save of the same
// document giving the same bytes. Every save, with and without an edit, keeps the package's
// entry names (save_invariants.hpp).
#include <cstddef>
#include <cstdint>
#include <string>

#include "docx_document/document_queries.hpp"
#include "docx_document/document_save.hpp"
#include "docx_document/opened_document.hpp"
#include "save_invariants.hpp"
#include "registry.hpp"

namespace qmd::fuzz::save_round_trip_fuzz {
namespace doc = qmd::document;

int test_one_input(const uint8_t* data, size_t size) {
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = doc::open_document(std::string(reinterpret_cast<const char*>(data), size), limits);
  if (!opened.ok()) return 0;
  auto saved = doc::save_document(**opened, doc::SaveOptions{});
  if (!saved.ok()) return 0;
  if (doc::save_document(**opened, doc::SaveOptions{}).value() != saved.value()) __builtin_trap();
  // The save writes more markup than the source may hold (namespace declarations, property
  // elements), so the reopen is held to the default limits rather than the fuzzer's tight ones.
  auto reopened = doc::open_document(std::move(saved).value(), qmd::opc::ParseLimits{});
  if (!reopened.ok()) __builtin_trap();
  const auto before = doc::body_paragraph_records(doc::document_stories(**opened));
  const auto after = doc::body_paragraph_records(doc::document_stories(**reopened));
  if (before.size() != after.size()) __builtin_trap();
  fuzz_save::check_saves(**opened);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::save_round_trip_fuzz
