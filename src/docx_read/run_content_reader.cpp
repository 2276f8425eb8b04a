/*
 * Turns the children of a run into a flat list of typed items. read_run_content hands each child
 * element to read_item, which picks the item by local name and gives nothing for a name it does
 * not know, so the caller simply leaves that child out. Field characters may carry form data, read
 * by small helpers that keep "not written" apart from a written value and drop or cut what exceeds
 * the limits below. Drawings are not interpreted: their XML is captured whole for a later step. No
 * state is shared between calls.
 */
#include "docx_read/run_content_reader.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "docx_read/property_values.hpp"
#include "docx_read/run_formatting_reader.hpp"
#include "xml/xml_capture.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

constexpr size_t kMaxFormText = 255;
constexpr size_t kMaxDefaultText = 32767;
constexpr size_t kMaxTextType = 63;
constexpr size_t kMaxListEntries = 1000;
constexpr double kMaxCheckboxSize = 3276;
// An exclusive bound, unlike the checkbox size: the highest index kept is 999, the last position
// of a full list of kMaxListEntries counted from zero.
constexpr double kSelectedIndexBound = 1000;

std::optional<std::string_view> w_attr(const XmlElement& e, std::string_view local) {
  return attribute_value(e, kWordPrefix, local);
}


// Eight bytes at a time: only a byte below 14 can be a CR or an LF, and text holds few of them.
bool has_line_end(std::string_view s) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t x;
    // Copying the bytes avoids a misaligned read, since the text may start at any address.
    std::memcpy(&x, s.data() + i, 8);
    // Taking 14 from each byte sets its high bit when the byte was below 14: LF is 0x0A and gives
    // 0xFC, while 'A' is 0x41 and gives 0x33. Masking with ~x discards bytes of 0x80 and above,
    // such as those of UTF-8 sequences. A borrow can mark a neighbour only when a lower byte
    // really was below 14, so a block is never skipped wrongly; a tab also gets through, and the
    // byte loop then settles it.
    if (((x - kOnes * 14) & ~x & (kOnes * 0x80)) == 0) continue;
    for (size_t k = i; k < i + 8; ++k)
      if (s[k] == '\r' || s[k] == '\n') return true;
  }
  for (; i < s.size(); ++i)
    if (s[i] == '\r' || s[i] == '\n') return true;
  return false;
}

// Each line ending (CR LF, a lone CR, a lone LF) becomes one space.
std::string run_text_of(const XmlElement& t) {
  // Nearly every text element holds one text node: its text is taken at its size.
  const bool single = t.children.size() == 1 && !t.children[0].is_element();
  std::string text = single ? std::string(t.children[0].text()) : std::string();
  if (!single) element_text(t, text);
  if (!has_line_end(text)) return text;
  std::string out;
  // Each line ending becomes one space, so the result is never longer than the input and this one
  // reservation is enough.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += ' ';
      // Steps over the LF of a CR LF pair, so "a\r\nb" gives one space; in "a\n\rb" the two
      // characters are separate endings and give two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> exact_one_of(std::optional<std::string_view> value,
                                        std::initializer_list<std::string_view> allowed) {
  if (!value) return std::nullopt;
  for (std::string_view a : allowed)
    if (*value == a) return std::string(a);
  return std::nullopt;
}

// Shared by footnote and endnote references. A missing or unreadable w:id becomes 0 rather than
// dropping the reference, and the custom mark flag is touched only when it is switched on.
template <class Item>
Item note_reference(const XmlElement& e) {
  Item item;
  auto id = w_attr(e, "id");
  item.id = id ? parse_leading_number(*id).value_or(0.0) : 0.0;
  if (auto follows = w_attr(e, "customMarkFollows"); follows && on_off_any_case(follows))
    item.custom_mark_follows = true;
  return item;
}

// The w:val of the first child named `local`, cut to `characters`.
std::optional<std::string> child_text(const XmlElement& parent, std::string_view local,
                                      size_t characters) {
  const XmlElement* child = child_named(parent.children, kWordPrefix, local);
  if (!child) return std::nullopt;
  auto v = w_attr(*child, "val");
  if (!v) return std::nullopt;
  return cut(*v, characters);
}

std::optional<bool> child_switch(const XmlElement& parent, std::string_view local) {
  const XmlElement* child = child_named(parent.children, kWordPrefix, local);
  if (!child) return std::nullopt;
  return on_off_attribute(*child, kWordPrefix);
}

std::optional<double> child_decimal(const XmlElement& parent, std::string_view local) {
  const XmlElement* child = child_named(parent.children, kWordPrefix, local);
  if (!child) return std::nullopt;
  auto v = w_attr(*child, "val");
  if (!v) return std::nullopt;
  return parse_decimal_number(*v);
}

std::optional<FieldFormData> read_form_data(const XmlElement& ff) {
  FieldFormData d;
  d.name = child_text(ff, "name", kMaxFormText);
  d.enabled = child_switch(ff, "enabled");
  d.help_text = child_text(ff, "helpText", kMaxFormText);
  d.status_text = child_text(ff, "statusText", kMaxFormText);
  d.entry_macro = child_text(ff, "entryMacro", kMaxFormText);
  d.exit_macro = child_text(ff, "exitMacro", kMaxFormText);
  d.calculate_on_exit = child_switch(ff, "calcOnExit");
  // The first kind found in the order text input, checkbox, drop-down decides the control type;
  // the settings of another kind beside it are not read.
  if (const XmlElement* input = child_named(ff.children, kWordPrefix, "textInput")) {
    d.control_type = "text";
    d.default_value = child_text(*input, "default", kMaxDefaultText);
    d.text_type = child_text(*input, "type", kMaxTextType);
    d.text_format = child_text(*input, "format", kMaxFormText);
  } else if (const XmlElement* box = child_named(ff.children, kWordPrefix, "checkBox")) {
    d.control_type = "checkBox";
    d.checked = child_switch(*box, "checked");
    d.default_checked = child_switch(*box, "default");
    // A size outside the range is left absent instead of being clamped: 3276 is kept and 3277 is
    // not.
    if (auto size = child_decimal(*box, "size"); size && *size >= 0 && *size <= kMaxCheckboxSize)
      d.checkbox_size = size;
  } else if (const XmlElement* list = child_named(ff.children, kWordPrefix, "ddList")) {
    d.control_type = "dropDown";
    auto entries = collect_child_values(list->children, "listEntry", kMaxListEntries);
    if (!entries.empty()) d.list_entries = std::move(entries);
    // Only whole numbers pass: 2 is kept, 2.5 and -1 are dropped. The bound is fixed and does not
    // depend on how many entries were read above.
    if (auto index = child_decimal(*list, "result");
        index && *index >= 0 && *index < kSelectedIndexBound && std::floor(*index) == *index)
      d.selected_index = index;
  }
  // An empty w:ffData gives no form data, but an empty w:textInput inside it does, because the
  // control type is then already set.
  if (d == FieldFormData{}) return std::nullopt;
  return d;
}

FieldCharItem read_field_char(const XmlElement& e) {
  FieldCharItem item;
  // Kept as written: only the three exact values take part in field assembly, so a misspelt
  // type cannot open a field that swallows the rest of the paragraph.
  item.char_type = std::string(w_attr(e, "fldCharType").value_or(""));
  item.fld_lock = true_only(w_attr(e, "fldLock"));
  item.dirty = true_only(w_attr(e, "dirty"));
  if (const XmlElement* ff = child_named(e.children, kWordPrefix, "ffData")) item.form_data = read_form_data(*ff);
  return item;
}


std::optional<RunContent> read_item(const XmlElement& e) {
  const std::string_view local = local_name(e.name);
  if (local == "t") {
    TextItem item{run_text_of(e), std::nullopt};
    if (attribute_value(e, "xml", "space") == "preserve") item.preserve_space = true;
    return item;
  }
  if (local == "tab") return TabItem{};
  if (local == "br") return break_item(w_attr(e, "type"), w_attr(e, "clear"));
  if (local == "cr") return BreakItem{"textWrapping", std::nullopt};
  if (local == "sym")
    return SymbolItem{std::string(w_attr(e, "font").value_or("")),
                      std::string(w_attr(e, "char").value_or(""))};
  if (local == "footnoteReference") return note_reference<FootnoteRefItem>(e);
  if (local == "endnoteReference") return note_reference<EndnoteRefItem>(e);
  if (local == "footnoteRef") return FootnoteRefMarkItem{};
  if (local == "endnoteRef") return EndnoteRefMarkItem{};
  if (local == "separator") return SeparatorItem{};
  if (local == "continuationSeparator") return ContinuationSeparatorItem{};
  if (local == "commentReference") {
    CommentReferenceItem item;
    // An unreadable id stays absent here, whereas note_reference turns it into 0.
    if (auto id = w_attr(e, "id")) item.id = parse_leading_number(*id);
    return item;
  }
  if (local == "instrText") {
    InstrTextItem item;
    // Field instructions bypass run_text_of, so line endings in them are not turned into spaces.
    element_text(e, item.text);
    return item;
  }
  if (local == "softHyphen") return SoftHyphenItem{};
  if (local == "noBreakHyphen") return NoBreakHyphenItem{};
  if (local == "fldChar") return read_field_char(e);
  if (is_drawing_name(local)) return OpaqueDrawingItem{std::string(local), element_xml_string(e)};
  // Alternate content without a drawing at any depth falls through to the absent result and is
  // skipped with all it holds.
  if (local == "AlternateContent" && holds_drawing(e))
    return OpaqueDrawingItem{"alternateContent", element_xml_string(e)};
  return std::nullopt;
}

}  // namespace

// An unknown value costs only its own field: the break itself is still returned, with that field
// absent.
BreakItem break_item(std::optional<std::string_view> type, std::optional<std::string_view> clear) {
  return BreakItem{exact_one_of(type, {"textWrapping", "column", "page"}),
                   exact_one_of(clear, {"none", "left", "right", "all"})};
}

RunContentList read_run_content(const XmlChildren& children) {
  RunContentList items;
  for (const XmlNode& n : children) {
    if (!n.is_element()) continue;
    if (auto item = read_item(n.as_element())) items.push_back(std::move(*item));
  }
  return items;
}

std::vector<std::string> collect_child_values(const XmlChildren& children, std::string_view local,
                                              size_t limit) {
  std::vector<std::string> values;
  for (const XmlNode& n : children) {
    if (values.size() == limit) break;
    if (!n.is_element() || local_name(n.as_element().name) != local) continue;
    auto v = w_attr(n.as_element(), "val");
    // A matching child without w:val ends the list, while children of other names are just passed
    // over: values A, none, C give only A.
    if (!v) break;
    values.push_back(cut(*v, kMaxFormText));
  }
  return values;
}

// Walks the subtree with its own stack instead of recursion, so deep nesting does not use up the
// call stack. Siblings are visited last to first, which does not matter for a yes or no answer.
// The element passed in is not itself tested.
bool holds_drawing(const XmlElement& alternate_content) {
  std::vector<const XmlElement*> pending;
  for (const XmlNode& n : alternate_content.children)
    if (n.is_element()) pending.push_back(&n.as_element());
  while (!pending.empty()) {
    const XmlElement* e = pending.back();
    pending.pop_back();
    if (is_drawing_name(local_name(e->name))) return true;
    for (const XmlNode& n : e->children)
      if (n.is_element()) pending.push_back(&n.as_element());
  }
  return false;
}

}  // namespace qmd::docx
