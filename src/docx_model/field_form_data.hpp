// FieldFormData: the legacy form-field data (w:ffData) that a field's begin character carries.
// Ranges and value sets are what the XML readers keep; the JSON form checks none of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

struct FieldFormData {
  std::optional<std::string> name;
  std::optional<bool> enabled;
  std::optional<std::string> help_text;
  std::optional<std::string> status_text;
  std::optional<std::string> entry_macro;
  std::optional<std::string> exit_macro;
  std::optional<bool> calculate_on_exit;
  std::optional<std::string> control_type;  // "text", "checkbox" or "dropDown"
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

inline auto describe_json(json::type_tag<FieldFormData>) {
  using F = FieldFormData;
  return json::record<F>("FieldFormData",
      json::field(&F::name, "name"),
      json::field(&F::enabled, "enabled"),
      json::field(&F::help_text, "helpText"),
      json::field(&F::status_text, "statusText"),
      json::field(&F::entry_macro, "entryMacro"),
      json::field(&F::exit_macro, "exitMacro"),
      json::field(&F::calculate_on_exit, "calculateOnExit"),
      json::field(&F::control_type, "controlType"),
      json::field(&F::default_value, "defaultValue"),
      json::field(&F::text_type, "textType"),
      json::field(&F::text_format, "textFormat"),
      json::field(&F::checked, "checked"),
      json::field(&F::default_checked, "defaultChecked"),
      json::field(&F::checkbox_size, "checkboxSize"),
      json::field(&F::list_entries, "listEntries"),
      json::field(&F::selected_index, "selectedIndex"));
}

}  // namespace qmd::docx
