// The properties of a content control (w:sdtPr) and their smaller records. A control's kind is
// the string "sdtType"; each kind uses the fields that belong to it and leaves the rest absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/text_formatting.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

struct SdtListItem {
  std::string display_text;
  std::string value;
  friend bool operator==(const SdtListItem&, const SdtListItem&) = default;
};

struct SdtDateState {
  std::optional<std::string> full_date;
  std::optional<std::string> format;
  std::optional<std::string> language;
  std::optional<std::string> calendar;
  std::optional<std::string> storage_format;  // "dateTime", "date" or "text" from the XML readers
  friend bool operator==(const SdtDateState&, const SdtDateState&) = default;
};

struct SdtCheckboxGlyph {
  std::optional<std::string> value;  // the character code in hexadecimal
  std::optional<std::string> font;
  friend bool operator==(const SdtCheckboxGlyph&, const SdtCheckboxGlyph&) = default;
};

struct SdtGalleryState {
  std::optional<std::string> gallery;
  std::optional<std::string> category;
  std::optional<bool> unique;
  friend bool operator==(const SdtGalleryState&, const SdtGalleryState&) = default;
};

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

struct SdtDataBinding {
  std::optional<std::string> xpath;
  std::optional<std::string> store_item_id;
  std::optional<std::string> prefix_mappings;
  friend bool operator==(const SdtDataBinding&, const SdtDataBinding&) = default;
};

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
  QMD_RECORD_MEMBERS_DECLARED(SdtProperties);
};

}  // namespace qmd::docx

