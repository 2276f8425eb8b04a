// The opened model read back from its own compact JSON: every member of the package that has a
// reader must come back equal, so that a form the model cannot read again (a value written that
// no reader takes, a non-finite number where one is required) shows at the open that made it.
// The theme (its ordered maps) and the media entries are written only, and are left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "docx_model/parsed_document_json.hpp"
#include "json/record.hpp"

namespace qmd::testing {

// The first member of `package` whose compact JSON does not read back to an equal value, with
// the reader's complaint; absent when every one does.
inline std::optional<std::string> model_round_trip_failure(const docx::DocumentPackage& package) {
  std::optional<std::string> failure;
  auto check = [&failure](std::string_view name, const auto& member) {
    if (failure) return;
    using T = std::decay_t<decltype(member)>;
    auto back = json::read_model_json_text<T>(json::to_json_text(member));
    if (!back.ok()) {
      failure = std::string(name) + ": " + back.error().to_string();
    } else if (!(*back == member)) {
      failure = std::string(name) + ": reads back different";
    }
  };
  check("document", package.document);
  check("styles", package.styles);
  check("numbering", package.numbering);
  check("settings", package.settings);
  check("fontTable", package.font_table);
  check("headerEntries", package.header_entries);
  check("footerEntries", package.footer_entries);
  check("footnotes", package.footnotes);
  check("endnotes", package.endnotes);
  check("footnoteSeparators", package.footnote_separators);
  check("endnoteSeparators", package.endnote_separators);
  check("relationshipEntries", package.relationship_entries);
  check("chartEntries", package.chart_entries);
  return failure;
}

}  // namespace qmd::testing
