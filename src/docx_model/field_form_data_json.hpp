// The JSON descriptions of the records in docx_model/field_form_data.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/field_form_data.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<FieldFormData>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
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

// Their codecs are lowered once, in run_json.cpp.
#define QMD_FIELD_FORM_DATA_JSON_RECORDS(X) \
  X(::qmd::docx::FieldFormData)
QMD_FIELD_FORM_DATA_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
