// The whole engine-side open: container, relationships, main-part location, font table, media,
// the main part, headers, footers and notes, under limits small enough that the fuzzer reaches
// them; the opened model's compact text and value forms must agree, and its compact text must
// read back to the same model. What opens must also save, with and without an edit, without
// breaking the package's entry names (save_invariants.hpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document_checks.hpp"
#include "docx_document/opened_document.hpp"
#include "save_invariants.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "json/content.hpp"
#include "docx_read/package_opener.hpp"
#include "registry.hpp"

namespace qmd::fuzz::open_package_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool tight : {false, true}) {
    qmd::opc::ParseLimits limits;
    if (tight) {
      limits.xml_depth = 4;
      limits.relationships = 3;
      limits.xml_events = 200;
      limits.notes = 2;
    }
    auto opened = open_package(bytes, OpenRequest{}, limits);
    if (!opened.ok()) {
      (void)package_error_display(opened.error());
      continue;
    }
    const DocumentPackage& p = opened->model.package;
    if (qmd::json::to_json_text(p.font_table).empty()) __builtin_trap();
    for (const auto& [id, r] : p.relationship_entries) {
      if (id != r.id || r.id.empty() || r.type.empty() || r.target.empty()) __builtin_trap();
      (void)qmd::json::to_json_value(r);
    }
    for (const auto& [key, media] : p.media_entries) (void)qmd::json::to_json_text(media);
    if (opened->model.warnings && opened->model.warnings->empty()) __builtin_trap();
    auto reparsed = qmd::json::parse_value(whole_document_to_json_text(p));
    if (!reparsed.ok() || *reparsed != whole_document_to_value(p)) __builtin_trap();
    fuzz_document::check_model_round_trip(opened->model);
    if (!tight) fuzz_document::note_opened_main_part(bytes);
  }
  auto document = qmd::document::open_document(std::string(bytes), qmd::opc::ParseLimits{});
  if (document.ok()) fuzz_save::check_saves(**document);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::open_package_fuzz
