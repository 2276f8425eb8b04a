// The JSON descriptions of the records in docx_model/content_control_properties.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/content_control_properties.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Both members are plain strings, so the record itself cannot tell a missing display text or value
// from an empty one.
template <std::same_as<json::type_tag<SdtListItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("SdtListItem",
      json::field(&R::display_text, "displayText"),
      json::field(&R::value, "value"));
}

template <std::same_as<json::type_tag<SdtDateState>> Tag>
constexpr auto describe_json(Tag) {
  using D = json::described_t<Tag>;
  // Every member is an optional string, dates included: the description passes the text on and
  // does not parse it as a date. The format here is separate from SdtProperties::date_format,
  // which has its own key "dateFormat".
  return json::record<D>("SdtDateState",
      json::field(&D::full_date, "fullDate"),
      json::field(&D::format, "format"),
      json::field(&D::language, "language"),
      json::field(&D::calendar, "calendar"),
      json::field(&D::storage_format, "storageFormat"));
}

template <std::same_as<json::type_tag<SdtCheckboxGlyph>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // One description serves both glyphs of a checkbox, since SdtProperties holds this record twice,
  // under "checkedState" and "uncheckedState".
  return json::record<R>("SdtCheckboxGlyph",
      json::field(&R::value, "value"),
      json::field(&R::font, "font"));
}

template <std::same_as<json::type_tag<SdtGalleryState>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The key "gallery" occurs at two levels: SdtProperties stores this whole record under it, and
  // inside the record it names the gallery string.
  return json::record<R>("SdtGalleryState",
      json::field(&R::gallery, "gallery"),
      json::field(&R::category, "category"),
      json::field(&R::unique, "unique"));
}

template <std::same_as<json::type_tag<SdtControlState>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // Some keys repeat those of SdtProperties with a life of their own. "placeholder" is a boolean
  // here but a string there, and "checked" is a separate member in each record, so changing one
  // leaves the other as it was.
  return json::record<S>("SdtControlState",
      json::field(&S::value, "value"),
      json::field(&S::checked, "checked"),
      json::field(&S::selected_index, "selectedIndex"),
      json::field(&S::selected_value, "selectedValue"),
      json::field(&S::enabled, "enabled"),
      json::field(&S::placeholder, "placeholder"));
}

template <std::same_as<json::type_tag<SdtDataBinding>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The key ends in a capital "ID", unlike the "Id" spelling used for Comment's keys such as
  // "paraId"; deriving it from the member name store_item_id would give the wrong key.
  return json::record<R>("SdtDataBinding",
      json::field(&R::xpath, "xpath"),
      json::field(&R::store_item_id, "storeItemID"),
      json::field(&R::prefix_mappings, "prefixMappings"));
}

template <std::same_as<json::type_tag<SdtProperties>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // Only sdtType is a plain member; the other fields are optionals, which lets one flat record
  // serve every kind of control. No field depends on the kind, so the description does not reject,
  // say, listItems on a "date" control. The nested runProperties and color use types from the two
  // included formatting headers. Both raw XML members travel as ordinary strings beside the
  // modelled fields, and nothing here keeps the two in step when one of them is edited.
  return json::record<S>("SdtProperties",
      json::field(&S::sdt_type, "sdtType"),
      json::field(&S::id, "id"),
      json::field(&S::alias, "alias"),
      json::field(&S::tag, "tag"),
      json::field(&S::lock, "lock"),
      json::field(&S::placeholder, "placeholder"),
      json::field(&S::showing_placeholder, "showingPlaceholder"),
      json::field(&S::date_format, "dateFormat"),
      json::field(&S::list_items, "listItems"),
      json::field(&S::checked, "checked"),
      json::field(&S::run_properties, "runProperties"),
      json::field(&S::temporary, "temporary"),
      json::field(&S::label, "label"),
      json::field(&S::tab_index, "tabIndex"),
      json::field(&S::multi_line, "multiLine"),
      json::field(&S::date_state, "dateState"),
      json::field(&S::list_last_value, "listLastValue"),
      json::field(&S::checked_state, "checkedState"),
      json::field(&S::unchecked_state, "uncheckedState"),
      json::field(&S::gallery, "gallery"),
      json::field(&S::appearance, "appearance"),
      json::field(&S::color, "color"),
      json::field(&S::control_state, "controlState"),
      json::field(&S::repeating_section, "repeatingSection"),
      json::field(&S::repeating_section_item, "repeatingSectionItem"),
      json::field(&S::data_binding, "dataBinding"),
      json::field(&S::raw_properties_xml, "rawPropertiesXml"),
      json::field(&S::raw_end_properties_xml, "rawEndPropertiesXml"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in story_items_json.cpp.
#define QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(X) \
  X(::qmd::docx::SdtListItem) \
  X(::qmd::docx::SdtDateState) \
  X(::qmd::docx::SdtCheckboxGlyph) \
  X(::qmd::docx::SdtGalleryState) \
  X(::qmd::docx::SdtControlState) \
  X(::qmd::docx::SdtDataBinding) \
  X(::qmd::docx::SdtProperties)
// Declares a codec for each listed record. TextFormatting and ColorValue are used by SdtProperties
// but are not in this list, as they are not records of this header.
QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
