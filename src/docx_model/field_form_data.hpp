// FieldFormData: the legacy form-field data (w:ffData) that a field's begin character carries.
// Ranges and value sets are what the XML readers keep; the JSON form checks none of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qmd::docx {

struct FieldFormData {
  std::optional<std::string> name;
  std::optional<bool> enabled;
  std::optional<std::string> help_text;
  std::optional<std::string> status_text;
  std::optional<std::string> entry_macro;
  std::optional<std::string> exit_macro;
  std::optional<bool> calculate_on_exit;
  std::optional<std::string> control_type;  // "text", "checkBox" or "dropDown"
  std::optional<std::string> default_value;
  std::optional<std::string> text_type;
  std::optional<std::string> text_format;
  std::optional<bool> checked;
  std::optional<bool> default_checked;
  std::optional<double> checkbox_size;
  std::optional<std::vector<std::string>> list_entries;
  std::optional<double> selected_index;
  friend bool operator==(const FieldFormData&, const FieldFormData&) = default;
};

}  // namespace qmd::docx
