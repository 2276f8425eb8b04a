/*
 * Fills one SdtProperties record from a content control's property elements. The kind is settled
 * first, from the first child that names one, and both elements are serialized. Then a single pass
 * over the children hands each to a dispatcher, which goes by local name and lets the date,
 * check-box, list and gallery readers fill the same record. The pass runs in document order and a
 * repeated child replaces what an earlier one set. The date, check-box and list readers copy the
 * placeholder flag as it stands when they run, so they rely on showingPlcHdr coming before them.
 */
#include "docx_read/content_control_reader.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "base/ascii.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/run_formatting_reader.hpp"
#include "xml/xml_capture.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Counts the element children looked at in a list, whatever their name, not the items kept.
constexpr size_t kMaxListChildren = 10000;
// Limits the full date and the date format; kMaxDateCode does the same for the language and the
// calendar.
constexpr size_t kMaxDateText = 255;
constexpr size_t kMaxDateCode = 63;
constexpr double kMaxWholeValue = 4294967295.0;

struct Kind {
  std::string_view local;
  std::string_view sdt_type;
};

// Local names are unique here, so the table's order does not matter; two of them share the type
// "buildingBlockGallery".
constexpr Kind kKinds[] = {
    {"text", "plainText"},           {"date", "date"},
    {"group", "group"},              {"picture", "picture"},
    {"richText", "richText"},        {"comboBox", "comboBox"},
    {"equation", "equation"},        {"citation", "citation"},
    {"checkbox", "checkbox"},        {"docPartObj", "buildingBlockGallery"},
    {"docPartList", "buildingBlockGallery"}, {"dropDownList", "dropDownList"},
    {"bibliography", "bibliography"}, {"repeatingSection", "repeatingSection"},
    {"repeatingSectionItem", "repeatingSectionItem"},
};


// An attribute under w (else unprefixed), or else under the element's own prefix when that is
// not w.
std::optional<std::string_view> w_or_own(const XmlElement& e, std::string_view local) {
  if (auto v = attribute_value(e, kWordPrefix, local)) return v;
  auto prefix = qualified_prefix(e.name);
  // On a w14 element the first lookup tries w:val or a bare val, and this one w14:val. An element
  // without a prefix has no second place to look.
  if (prefix && *prefix != kWordPrefix) return attribute_value(e, *prefix, local);
  return std::nullopt;
}

std::optional<std::string_view> value_of(const XmlElement& e) { return w_or_own(e, "val"); }

// w15:val (else unprefixed val), then w:val.
std::optional<std::string_view> w15_value(const XmlElement& e) {
  if (auto v = attribute_value(e, "w15", "val")) return v;
  return attribute_value(e, kWordPrefix, "val");
}

std::optional<std::string> w_val_of_child(const XmlElement& parent, std::string_view local) {
  const XmlElement* child = child_named(parent.children, kWordPrefix, local);
  if (!child) return std::nullopt;
  return text_of(attribute_value(*child, kWordPrefix, "val"));
}

std::optional<double> whole_value(const XmlElement& e) {
  auto v = parse_number_or_zero(attribute_value(e, kWordPrefix, "val"));
  if (!v || *v < 0 || *v > kMaxWholeValue || std::floor(*v) != *v) return std::nullopt;
  return v;
}


void read_date(const XmlElement& date, SdtProperties& p) {
  p.date_format = w_val_of_child(date, "dateFormat");
  SdtDateState state;
  auto full_date = attribute_value(date, kWordPrefix, "fullDate");
  // The state takes a cut copy and skips an empty date, while the control value below takes the
  // attribute uncut.
  if (full_date && !full_date->empty()) state.full_date = cut(*full_date, kMaxDateText);
  if (p.date_format && !p.date_format->empty()) state.format = cut(*p.date_format, kMaxDateText);
  // A w:lid without a value still sets the language, from an empty text; without the element the
  // language stays unset. The calendar follows the same rule.
  if (const XmlElement* lid = child_named(date.children, kWordPrefix, "lid"))
    state.language = cut(attribute_value(*lid, kWordPrefix, "val").value_or(""), kMaxDateCode);
  if (const XmlElement* calendar = child_named(date.children, kWordPrefix, "calendar"))
    state.calendar = cut(attribute_value(*calendar, kWordPrefix, "val").value_or(""), kMaxDateCode);
  // The match is case-sensitive, and another word leaves the storage format unset.
  if (auto storage = w_val_of_child(date, "storeMappedDataAs");
      storage && (*storage == "dateTime" || *storage == "date" || *storage == "text"))
    state.storage_format = std::move(storage);
  p.date_state = std::move(state);
  SdtControlState control;
  control.value = text_of(attribute_value(date, kWordPrefix, "fullDate"));
  control.placeholder = p.showing_placeholder;
  p.control_state = std::move(control);
}

// A box without a checked child counts as unchecked. The w14 value is asked for first and w:val is
// the fallback.
void read_checkbox(const XmlElement& box, SdtProperties& p) {
  bool checked = false;
  if (const XmlElement* c = child_by_local_name(box.children, "checked")) {
    auto v = attribute_value(*c, "w14", "val");
    if (!v) v = attribute_value(*c, kWordPrefix, "val");
    checked = exactly_one(v);
  }
  p.checked = checked;
  auto glyph = [&](std::string_view local) -> std::optional<SdtCheckboxGlyph> {
    auto state = read_glyph_state(box.children, local);
    if (!state) return std::nullopt;
    return SdtCheckboxGlyph{std::move(state->val), std::move(state->font)};
  };
  p.checked_state = glyph("checkedState");
  p.unchecked_state = glyph("uncheckedState");
  SdtControlState control;
  control.checked = checked;
  control.placeholder = p.showing_placeholder;
  p.control_state = std::move(control);
}

void read_list(const XmlElement& list, SdtProperties& p) {
  std::vector<SdtListItem> items;
  size_t seen = 0;
  for (const XmlNode& n : list.children) {
    if (!n.is_element()) continue;
    // With the limit at 10000, the first 10000 elements are examined and the next one ends the
    // loop.
    if (seen++ == kMaxListChildren) break;
    const XmlElement& e = n.as_element();
    if (local_name(e.name) != "listItem") continue;
    // A missing display text or value becomes an empty string, so the item keeps its place and
    // later indexes do not shift.
    items.push_back({std::string(attribute_value(e, kWordPrefix, "displayText").value_or("")),
                     std::string(attribute_value(e, kWordPrefix, "value").value_or(""))});
  }
  p.list_last_value = text_of(attribute_value(list, kWordPrefix, "lastValue"));
  SdtControlState control;
  if (p.list_last_value) {
    // The first match wins: with values "a", "b", "b" and last value "b" the index is 1. A last
    // value that matches no item gives no index but is still kept as the selected value, unless it
    // is empty.
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const SdtListItem& i) { return i.value == *p.list_last_value; });
    if (found != items.end()) control.selected_index = static_cast<double>(found - items.begin());
    if (!p.list_last_value->empty()) control.selected_value = p.list_last_value;
  }
  control.placeholder = p.showing_placeholder;
  p.control_state = std::move(control);
  // Moved only now, because the search above reads the items and its index is taken from them.
  p.list_items = std::move(items);
}

// Builds a fresh state and replaces the former one whole, so nothing is merged when a control has
// both docPartObj and docPartList.
void read_gallery(const XmlElement& e, SdtProperties& p) {
  SdtGalleryState gallery;
  gallery.gallery = w_val_of_child(e, "docPartGallery");
  gallery.category = w_val_of_child(e, "docPartCategory");
  if (const XmlElement* unique = child_named(e.children, kWordPrefix, "docPartUnique"))
    gallery.unique = on_off_attribute(*unique, kWordPrefix);
  p.gallery = std::move(gallery);
}

// Sets just the fields its child stands for and ignores names it does not know. A repeated child
// can also clear a field: a second id without a value removes the first.
void read_child(const XmlElement& e, std::string_view local, const Theme* theme, SdtProperties& p) {
  if (local == "id") {
    auto v = value_of(e);
    p.id = v ? parse_leading_number(*v) : std::nullopt;
  } else if (local == "alias") {
    p.alias = text_of(value_of(e));
  } else if (local == "tag") {
    p.tag = text_of(value_of(e));
  } else if (local == "lock") {
    p.lock = std::string(sdt_lock_text(e));
  } else if (local == "rPr") {
    p.run_properties = read_run_formatting(&e, theme);
  } else if (local == "placeholder") {
    const XmlElement* part = child_by_local_name(e.children, "docPart");
    p.placeholder = part ? text_of(value_of(*part)) : std::nullopt;
  } else if (local == "temporary") {
    p.temporary = on_off_attribute(e, kWordPrefix);
  } else if (local == "showingPlcHdr") {
    auto v = value_of(e);
    p.showing_placeholder = on_off_any_case(v);
  } else if (local == "label") {
    p.label = whole_value(e);
  } else if (local == "tabIndex") {
    p.tab_index = whole_value(e);
  } else if (local == "color") {
    auto v = w15_value(e);
    // Exactly six hex digits are taken, in the case they were written: "1F4E79" passes, while
    // "auto" and "#1F4E79" leave no colour.
    if (v && v->size() == 6 && std::all_of(v->begin(), v->end(), is_hex_digit)) {
      ColorValue color;
      color.rgb = std::string(*v);
      p.color = std::move(color);
    } else {
      p.color.reset();
    }
  } else if (local == "appearance") {
    auto v = w15_value(e);
    p.appearance = v && (*v == "tags" || *v == "hidden" || *v == "boundingBox")
                       ? std::optional<std::string>(*v)
                       : std::nullopt;
  } else if (local == "dataBinding") {
    p.data_binding = SdtDataBinding{text_of(w_or_own(e, "xpath")), text_of(w_or_own(e, "storeItemID")),
                                    text_of(w_or_own(e, "prefixMappings"))};
  } else if (local == "docPartObj" || local == "docPartList") {
    read_gallery(e, p);
  } else if (local == "text") {
    auto v = w_or_own(e, "multiLine");
    p.multi_line = on_word_any_case(v);
  } else if (local == "date") {
    read_date(e, p);
  } else if (local == "checkbox") {
    read_checkbox(e, p);
  } else if (local == "dropDownList" || local == "comboBox") {
    read_list(e, p);
  } else if (local == "repeatingSection") {
    p.repeating_section = true;
    // Overrides the kind found beforehand: with a text child first, kind_of gives "plainText" and
    // this makes it "repeatingSection". If a repeatingSectionItem follows, the type becomes that
    // one, but both flags stay set.
    p.sdt_type = "repeatingSection";
  } else if (local == "repeatingSectionItem") {
    p.repeating_section_item = true;
    p.sdt_type = "repeatingSectionItem";
  }
}

// The children's order decides, not the table's: alias, date, text gives "date", as alias is not
// in the table. The view points at a literal, so it outlives the tree.
std::string_view kind_of(const XmlElement* properties) {
  if (properties) {
    for (const XmlNode& n : properties->children) {
      if (!n.is_element()) continue;
      const std::string_view local = local_name(n.as_element().name);
      for (const Kind& k : kKinds)
        if (k.local == local) return k.sdt_type;
    }
  }
  return "richText";
}

}  // namespace

// Only a missing value becomes "unlocked"; the text found is not checked against the known locks.
// The view may point into the element's attribute, so copy it if it must outlive the tree, as
// read_child does.
std::string_view sdt_lock_text(const XmlElement& lock) { return value_of(lock).value_or("unlocked"); }

SdtProperties read_sdt_properties(const XmlElement* properties, const XmlElement* end_properties,
                                  const Theme* theme) {
  SdtProperties p;
  p.sdt_type = std::string(kind_of(properties));
  if (properties) p.raw_properties_xml = element_xml_string(*properties);
  // Handled before the return below, so a control without w:sdtPr still keeps its end properties.
  if (end_properties) {
    std::string xml;
    element_to_xml_sdt(*end_properties, xml);
    p.raw_end_properties_xml = std::move(xml);
  }
  if (!properties) return p;
  for (const XmlNode& n : properties->children) {
    if (!n.is_element()) continue;
    const XmlElement& e = n.as_element();
    read_child(e, local_name(e.name), theme, p);
  }
  return p;
}

}  // namespace qmd::docx
