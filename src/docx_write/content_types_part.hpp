// The content types part as records: read with the package reader, looked up by part name and
// extension as the package format compares them (without regard to ASCII case), extended, and
// written whole when it changed. Text search would be fooled by a comment, a name in another
// attribute or a second root end tag, and would skip a part it cannot parse without a word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_write/output_part_table.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kHeaderContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr std::string_view kFooterContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";

inline constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
inline constexpr std::string_view kContentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types";

class ContentTypesPart {
 public:
  struct Entry {
    bool is_override = false;
    std::string key;  // the extension of a Default, the part name of an Override ("/word/x.xml")
    std::string content_type;
  };

  // The table's current content types part; nothing when the package has none. A part that does
  // not read as XML, or whose root is not Types, fails with the part's name.
  static Result<std::optional<ContentTypesPart>, opc::PackageError> read(const OutputPartTable& table);
  // Reads bytes directly (tests, and the fuzz targets' checks).
  static Result<ContentTypesPart, opc::PackageError> parse(std::string_view bytes);

  const std::vector<Entry>& entries() const { return entries_; }
  bool changed() const { return changed_; }

  // The type a part gets: its Override, else the Default of its extension. `part` is a part
  // name without the leading slash ("word/header1.xml").
  std::optional<std::string_view> type_of(std::string_view part) const;
  bool has_override(std::string_view part) const;
  bool has_default(std::string_view extension) const;

  // Adds an entry unless one of that key is present; `part` without the leading slash.
  void add_override(std::string_view part, std::string_view content_type);
  void add_default(std::string_view extension, std::string_view content_type);

  // The whole part: declaration, root and every entry in order, values escaped.
  std::string text() const;

 private:
  std::vector<Entry> entries_;
  bool changed_ = false;
};

// Puts the part back when it changed.
void store_content_types(OutputPartTable& table, const std::optional<ContentTypesPart>& types);

}  // namespace qmd::docx
