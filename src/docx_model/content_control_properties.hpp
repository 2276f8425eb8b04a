// The properties of a content control (w:sdtPr) and their smaller records. A control's kind is
// the string "sdtType"; each kind uses the fields that belong to it and leaves the rest absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/text_formatting.hpp"
#include "json/record.hpp"

namespace qmd::docx {

struct SdtListItem {
  std::string display_text;
  std::string value;
  friend bool operator==(const SdtListItem&, const SdtListItem&) = default;
};

inline auto describe_json(json::type_tag<SdtListItem>) {
  return json::record<SdtListItem>("SdtListItem",
      json::field(&SdtListItem::display_text, "displayText"),
      json::field(&SdtListItem::value, "value"));
}

struct SdtDateState {
  std::optional<std::string> full_date;
  std::optional<std::string> format;
  std::optional<std::string> language;
  std::optional<std::string> calendar;
  std::optional<std::string> storage_format;  // "dateTime", "date" or "text" from the XML readers
  friend bool operator==(const SdtDateState&, const SdtDateState&) = default;
};

inline auto describe_json(json::type_tag<SdtDateState>) {
  using D = SdtDateState;
  return json::record<D>("SdtDateState",
      json::field(&D::full_date, "fullDate"),
      json::field(&D::format, "format"),
      json::field(&D::language, "language"),
      json::field(&D::calendar, "calendar"),
      json::field(&D::storage_format, "storageFormat"));
}

struct SdtCheckboxGlyph {
  std::optional<std::string> value;  // the character code in hexadecimal
  std::optional<std::string> font;
  friend bool operator==(const SdtCheckboxGlyph&, const SdtCheckboxGlyph&) = default;
};

inline auto describe_json(json::type_tag<SdtCheckboxGlyph>) {
  return json::record<SdtCheckboxGlyph>("SdtCheckboxGlyph",
      json::field(&SdtCheckboxGlyph::value, "value"),
      json::field(&SdtCheckboxGlyph::font, "font"));
}

struct SdtGalleryState {
  std::optional<std::string> gallery;
  std::optional<std::string> category;
  std::optional<bool> unique;
  friend bool operator==(const SdtGalleryState&, const SdtGalleryState&) = default;
};

inline auto describe_json(json::type_tag<SdtGalleryState>) {
  return json::record<SdtGalleryState>("SdtGalleryState",
      json::field(&SdtGalleryState::gallery, "gallery"),
      json::field(&SdtGalleryState::category, "category"),
      json::field(&SdtGalleryState::unique, "unique"));
}

// The control's state summarised for consumers that do not interpret each kind.
struct SdtControlState {
  std::optional<std::string> value;
  std::optional<bool> checked;
  std::optional<double> selected_index;
  std::optional<std::string> selected_value;
  std::optional<bool> enabled;
  std::optional<bool> placeholder;
  friend bool operator==(const SdtControlState&, const SdtControlState&) = default;
};

inline auto describe_json(json::type_tag<SdtControlState>) {
  using S = SdtControlState;
  return json::record<S>("SdtControlState",
      json::field(&S::value, "value"),
      json::field(&S::checked, "checked"),
      json::field(&S::selected_index, "selectedIndex"),
      json::field(&S::selected_value, "selectedValue"),
      json::field(&S::enabled, "enabled"),
      json::field(&S::placeholder, "placeholder"));
}

struct SdtDataBinding {
  std::optional<std::string> xpath;
  std::optional<std::string> store_item_id;
  std::optional<std::string> prefix_mappings;
  friend bool operator==(const SdtDataBinding&, const SdtDataBinding&) = default;
};

inline auto describe_json(json::type_tag<SdtDataBinding>) {
  return json::record<SdtDataBinding>("SdtDataBinding",
      json::field(&SdtDataBinding::xpath, "xpath"),
      json::field(&SdtDataBinding::store_item_id, "storeItemID"),
      json::field(&SdtDataBinding::prefix_mappings, "prefixMappings"));
}

struct SdtProperties {
  std::string sdt_type;  // "richText", "plainText", "date", "dropDownList", ... any text from JSON
  std::optional<double> id;
  std::optional<std::string> alias;
  std::optional<std::string> tag;
  std::optional<std::string> lock;
  std::optional<std::string> placeholder;
  std::optional<bool> showing_placeholder;
  std::optional<std::string> date_format;
  std::optional<std::vector<SdtListItem>> list_items;
  std::optional<bool> checked;
  std::optional<TextFormatting> run_properties;
  std::optional<bool> temporary;
  std::optional<double> label;
  std::optional<double> tab_index;
  std::optional<bool> multi_line;
  std::optional<SdtDateState> date_state;
  std::optional<std::string> list_last_value;
  std::optional<SdtCheckboxGlyph> checked_state;
  std::optional<SdtCheckboxGlyph> unchecked_state;
  std::optional<SdtGalleryState> gallery;
  std::optional<std::string> appearance;
  std::optional<ColorValue> color;
  std::optional<SdtControlState> control_state;
  std::optional<bool> repeating_section;
  std::optional<bool> repeating_section_item;
  std::optional<SdtDataBinding> data_binding;
  std::optional<std::string> raw_properties_xml;      // the whole w:sdtPr, for what is not modelled
  std::optional<std::string> raw_end_properties_xml;  // the whole w:sdtEndPr
  friend bool operator==(const SdtProperties&, const SdtProperties&) = default;
};

inline auto describe_json(json::type_tag<SdtProperties>) {
  using S = SdtProperties;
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

// Their codecs are lowered once, in story_content_json.cpp.
#define QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(X) \
  X(::qmd::docx::SdtProperties)
QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
