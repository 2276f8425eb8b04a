/*
 * Builds one w:p from the paragraph model, into an open writer or as a text of its own. The start
 * tag takes the identity attributes first and then the stored extra attributes, minus names
 * already written or not writable. The paragraph properties follow, and that call closes the start
 * tag before any content. The content items are then written in model order, with runs inside
 * deletions renamed on their finished markup. A comment range end also gets a reference run when
 * neither the model nor this loop has supplied one for its id. The serializer context carries a
 * stack entry for the paragraph from the first line to whichever return ends it.
 */
#include "docx_write/paragraph_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>
#include <unordered_set>

#include "base/unicode.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_write/inline_writers.hpp"
#include "docx_write/paragraph_properties_writer.hpp"
#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_writer.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

using opc::PackageError;

namespace {

constexpr std::string_view kDeclaration = "xmlns:";

std::string_view trimmed(std::string_view s) { return trim_unicode_white_space(s); }

// A digit, "-" or "." may stand inside a name but not begin one, so is_prefix_name tests the first
// character by is_name_start alone.
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// One name without a colon, of ASCII letters, digits, "-", "." and "_", beginning with a letter or
// "_".
bool is_prefix_name(std::string_view part) {
  return !part.empty() && is_name_start(part.front()) && std::all_of(part.begin(), part.end(), is_name_char);
}

// A stored attribute name that an XML reader in namespace mode takes: one such name, or a prefix
// and a local name. Blanks and non-ASCII names never reach the output, nor "a:b:c" and the like.
bool is_writable_name(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return is_prefix_name(name);
  return is_prefix_name(name.substr(0, colon)) && is_prefix_name(name.substr(colon + 1));
}

// The prefix under which the identity attributes go: w14 unless the paragraph itself rebinds w14,
// then a prefix it binds to the w14 namespace, else the first "w14p{n}" it does not use.
std::string identity_prefix(const std::vector<RawAttribute>& extras) {
  // Redeclaring w14 with its usual namespace is no rebinding; the value is trimmed first, so
  // blanks around the namespace do not count as a difference.
  const bool rebinds_w14 = std::any_of(extras.begin(), extras.end(), [](const RawAttribute& a) {
    return a.name == "xmlns:w14" && trimmed(a.value) != kW14Namespace;
  });
  if (!rebinds_w14) return "w14";
  for (const RawAttribute& a : extras) {
    // Only a prefix that can be written: "xmlns:" alone would give ":paraId".
    if (a.name.starts_with(kDeclaration) && is_prefix_name(std::string_view(a.name).substr(kDeclaration.size())) &&
        trimmed(a.value) == kW14Namespace) {
      return a.name.substr(kDeclaration.size());
    }
  }
  // Collects the prefixes in use, both those on attribute names and those that an "xmlns:"
  // attribute declares. With xmlns:w14 bound elsewhere and xmlns:w14p0 present, the set is xmlns,
  // w14 and w14p0, and the result is "w14p1".
  std::set<std::string_view> used;
  for (const RawAttribute& a : extras) {
    const size_t colon = a.name.find(':');
    if (colon == std::string::npos) continue;
    used.insert(std::string_view(a.name).substr(0, colon));
    if (a.name.compare(0, colon, "xmlns") == 0) used.insert(std::string_view(a.name).substr(colon + 1));
  }
  // Ends without a bound on n, because the finite set of used prefixes must leave some number
  // free.
  for (size_t n = 0;; ++n) {
    std::string candidate = fmt::format("w14p{}", n);
    if (!used.contains(candidate)) return candidate;
  }
}

// The names already written on the start tag, so that no stored attribute repeats one: a repeated
// attribute would make the whole part unreadable. Most paragraphs write a few, held in place.
class WrittenNames {
 public:
  void add(std::string_view name) {
    if (count_ < kInPlace) {
      first_[count_++] = name;
      return;
    }
    // The ninth name moves the first eight into the set. From then on the set alone is complete,
    // which is why contains looks there first once it is not empty.
    if (rest_.empty()) rest_.insert(first_.begin(), first_.end());
    rest_.insert(name);
  }
  bool contains(std::string_view name) const {
    if (!rest_.empty()) return rest_.contains(name);
    return std::find(first_.begin(), first_.begin() + count_, name) != first_.begin() + count_;
  }

 private:
  static constexpr size_t kInPlace = 8;
  std::array<std::string_view, kInPlace> first_;
  size_t count_ = 0;
  std::unordered_set<std::string_view> rest_;
};

// Writes the namespace declaration if one is needed, then the paragraph id, the text id and the
// extras, on a start tag that must still be open. Ids come before extras so that a stored
// attribute of the same name is the one dropped.
void write_identity_attributes(XmlWriter& w, const Paragraph& p) {
  const bool writes_para_id = is_set(p.para_id);
  const bool writes_text_id = p.text_id && !p.text_id->empty();
  const std::string prefix = identity_prefix(p.extra_attributes);
  const bool w14 = prefix == "w14";
  const std::string declaration = w14 ? std::string() : std::string(kDeclaration) + prefix;
  const std::string para_id_name = prefix + ":paraId";
  const std::string text_id_name = prefix + ":textId";
  WrittenNames written;
  // Declares the chosen prefix only when an id will use it and the extras do not declare it
  // already. If they do, the loop below writes that declaration, and writing it here too would
  // only displace the stored one.
  if (!w14 && (writes_para_id || writes_text_id) &&
      std::none_of(p.extra_attributes.begin(), p.extra_attributes.end(),
                   [&](const RawAttribute& a) { return a.name == declaration; })) {
    w.write_attribute(declaration, kW14Namespace);
    written.add(declaration);
  }
  if (writes_para_id) {
    w.write_attribute(para_id_name, *p.para_id);
    written.add(para_id_name);
  }
  if (writes_text_id) {
    w.write_attribute(text_id_name, *p.text_id);
    written.add(text_id_name);
  }
  for (const RawAttribute& a : p.extra_attributes) {
    // Drops other stored spellings of the id just written. A stored w14:paraId is kept when w14 is
    // bound to another namespace, as it is then a different attribute. The text id needs no such
    // test, because a repeat of its name is caught by the written names.
    if (writes_para_id &&
        (a.name == "w:paraId" || (w14 && a.name == "w14:paraId") || (p.para_id_attribute && a.name == *p.para_id_attribute))) {
      continue;
    }
    if (!is_writable_name(a.name) || written.contains(a.name)) continue;
    w.write_attribute(a.name, a.value);
    written.add(a.name);
  }
}

// The empty result means an unknown type, for which append_tracked writes neither the element nor
// its content and still reports success.
std::string_view tracked_element(std::string_view type) {
  if (type == "insertion") return "w:ins";
  if (type == "deletion") return "w:del";
  if (type == "moveFrom") return "w:moveFrom";
  if (type == "moveTo") return "w:moveTo";
  return {};
}

// Keeps such runs out of as_deleted, which works on plain text and could not tell the run's own
// w:t from one nested in a drawing's markup.
bool holds_picture(const Run& run) {
  return std::any_of(run.content.begin(), run.content.end(),
                     [](const RunContent& item) { return std::holds_alternative<DrawingItem>(item); });
}

// Deleted text and instructions take their deleted names; each tag is rewritten whole.
std::string as_deleted(std::string_view run) {
  // Each pattern includes the character after the name, so "<w:t" does not match "<w:tab/>" or
  // "<w:tbl>". The text "<w:t>a</w:t>" becomes "<w:delText>a</w:delText>".
  static constexpr std::pair<std::string_view, std::string_view> kRenames[] = {
      {"<w:t>", "<w:delText>"},
      {"<w:t ", "<w:delText "},
      {"<w:t/", "<w:delText/"},
      {"</w:t>", "</w:delText>"},
      {"<w:instrText>", "<w:delInstrText>"},
      {"<w:instrText ", "<w:delInstrText "},
      {"<w:instrText/", "<w:delInstrText/"},
      {"</w:instrText>", "</w:delInstrText>"},
  };
  std::string out;
  out.reserve(run.size() + 32);
  size_t copied = 0;
  // Only "<" can begin a tag, so the scan visits those positions alone. The variable copied marks
  // the end of the input already passed on; unmatched tags stay behind it and are copied with the
  // next match or at the end.
  for (size_t at = run.find('<'); at != std::string_view::npos; at = run.find('<', at + 1)) {
    const std::string_view rest = run.substr(at);
    for (const auto& [from, to] : kRenames) {
      if (!rest.starts_with(from)) continue;
      out.append(run.substr(copied, at - copied)).append(to);
      copied = at + from.size();
      break;
    }
  }
  out.append(run.substr(copied));
  return out;
}

// Writes the change element around its runs and hyperlinks; inline nodes of other kinds are left
// out. On an error it returns with the element still open, so the writer's text is then
// unfinished.
Status<PackageError> append_tracked(XmlWriter& w, const TrackedInline& change, SerializerContext& ctx) {
  const std::string_view name = tracked_element(change.type);
  if (name.empty()) return Ok{};
  const bool deleted = name == "w:del" || name == "w:moveFrom";
  w.start_element(name);
  write_change_attributes(w, change.info, true);
  // Closes the pending start tag, so a change without content still has a separate end tag.
  w.write_raw("");
  for (const InlineNode& node : change.content) {
    if (const auto* run = std::get_if<Run>(&node)) {
      if (!deleted || holds_picture(*run)) {
        QMD_TRY(append_run(w, *run, ctx));
        continue;
      }
      // Deleted runs are rare: each is written apart and renamed before it joins the paragraph.
      XmlWriter apart(256);
      QMD_TRY(append_run(apart, *run, ctx));
      w.write_raw(as_deleted(finished_text(std::move(apart))));
    } else if (const auto* link = std::get_if<Boxed<Hyperlink>>(&node)) {
      QMD_TRY(append_hyperlink(w, **link, ctx));
    }
  }
  w.end_element();
  return Ok{};
}

// A null range_name leaves w:name out, while an empty name is written as an empty attribute.
void append_range_mark(XmlWriter& w, std::string_view name, double id, const std::string* range_name) {
  w.start_element(name);
  w.write_number_attribute("w:id", id);
  if (range_name) w.write_attribute("w:name", *range_name);
  w.end_element();
}

// The ids of the comment references a paragraph's runs already hold, wherever a run may sit.
class CommentReferences {
 public:
  // Inside a tracked change only runs and hyperlinks are searched, the same kinds that
  // append_tracked writes. A reference in a node that is not written must not stop the loop from
  // adding one.
  explicit CommentReferences(const Paragraph& p) {
    for (const ParagraphContentItem& item : p.content) {
      if (const auto* node = std::get_if<InlineNode>(&item)) {
        add(*node);
      } else if (const auto* change = std::get_if<TrackedInline>(&item)) {
        for (const InlineNode& n : change->content) {
          if (std::holds_alternative<Run>(n) || std::holds_alternative<Boxed<Hyperlink>>(n)) add(n);
        }
      }
    }
  }
  // NaN is neither less nor greater than any number, so std::set would treat it as equal to
  // whatever id it holds. It is therefore kept out of both inserts and lookups.
  bool contains(double id) const { return !std::isnan(id) && ids_.contains(id); }

 private:
  void add(const Run& run) {
    for (const RunContent& c : run.content) {
      const auto* ref = std::get_if<CommentReferenceItem>(&c);
      if (ref && ref->id && !std::isnan(*ref->id)) ids_.insert(*ref->id);
    }
  }
  void add(const std::vector<Run>& runs) {
    for (const Run& r : runs) add(r);
  }
  void add(const InlineNode& node) {
    if (const auto* run = std::get_if<Run>(&node)) {
      add(*run);
    } else if (const auto* link = std::get_if<Boxed<Hyperlink>>(&node)) {
      // Only runs directly under the hyperlink are searched, not fields or controls nested in it.
      for (const InlineNode& child : (*link)->children) {
        if (const auto* r = std::get_if<Run>(&child)) add(*r);
      }
    } else if (const auto* simple = std::get_if<Boxed<SimpleField>>(&node)) {
      add((*simple)->content);
    } else if (const auto* complex = std::get_if<Boxed<ComplexField>>(&node)) {
      const ComplexField& f = **complex;
      add(f.field_code);
      const auto& structured = f.structured_result;
      // A complex field has two forms of its result. The structured one counts only when it has
      // inline nodes and no blocks; otherwise the plain result runs are searched.
      if (structured && structured->inline_nodes && !structured->blocks) {
        for (const InlineNode& n : *structured->inline_nodes) add(n);
      } else {
        add(f.field_result);
      }
    } else if (const auto* control = std::get_if<Boxed<InlineSdt>>(&node)) {
      for (const InlineNode& n : (*control)->content) add(n);
    }
  }

  // Numeric equality: -0 and 0 are one id, and a NaN id never matches.
  std::set<double> ids_;
};

// Pushes the paragraph's owed page break and pops it in the destructor, so the stack is balanced
// also when QMD_TRY returns early. A paragraph written while another is open gets an entry of its
// own. Copying is deleted because a copy would pop a second time.
struct PageBreakEntry {
  SerializerContext& ctx;
  explicit PageBreakEntry(SerializerContext& c, bool owed) : ctx(c) { ctx.pending_page_breaks.push_back(owed); }
  ~PageBreakEntry() { ctx.pending_page_breaks.pop_back(); }
  PageBreakEntry(const PageBreakEntry&) = delete;
  PageBreakEntry& operator=(const PageBreakEntry&) = delete;
};

// The span refers to the paragraph's own records and is valid only as long as the paragraph is.
std::span<const ParagraphPropertyChange> property_changes_of(const Paragraph& p) {
  if (!p.property_changes) return {};
  return *p.property_changes;
}

}  // namespace

// On an error the function returns at once and leaves w:p open in the caller's writer, so the
// caller must not use that text.
Status<PackageError> append_paragraph(XmlWriter& w, const Paragraph& p, SerializerContext& ctx) {
  const PageBreakEntry entry(ctx, p.rendered_page_break_before.value_or(false));
  w.start_element("w:p");
  write_identity_attributes(w, p);
  ParagraphPropertiesInput properties;
  // Each absent optional becomes a null pointer, the absent record of the input struct. The
  // pointers lead into the paragraph and are used only during the call below.
  properties.formatting = p.formatting ? &*p.formatting : nullptr;
  properties.property_changes = property_changes_of(p);
  properties.mark_inserted = p.p_pr_ins ? &*p.p_pr_ins : nullptr;
  properties.mark_deleted = p.p_pr_del ? &*p.p_pr_del : nullptr;
  properties.section_properties = p.section_properties ? &*p.section_properties : nullptr;
  // Closes the start tag also when there are no properties: a paragraph is never "<w:p/>".
  append_paragraph_properties(w, properties);

  std::optional<CommentReferences> held;  // found on the first range end only
  // Ids whose reference run this loop has written. The model is const and never shows them, so
  // they are tracked apart from the held ones.
  std::set<double> referenced;
  for (const ParagraphContentItem& item : p.content) {
    if (const auto* node = std::get_if<InlineNode>(&item)) {
      QMD_TRY(append_inline_node(w, *node, ctx));
    } else if (const auto* change = std::get_if<TrackedInline>(&item)) {
      QMD_TRY(append_tracked(w, *change, ctx));
    } else if (const auto* start = std::get_if<RangeStart>(&item)) {
      if (start->type == "moveToRangeStart") append_range_mark(w, "w:moveToRangeStart", start->id, &start->name);
      if (start->type == "moveFromRangeStart") append_range_mark(w, "w:moveFromRangeStart", start->id, &start->name);
    } else if (const auto* end = std::get_if<RangeEnd>(&item)) {
      if (end->type == "moveToRangeEnd") append_range_mark(w, "w:moveToRangeEnd", end->id, nullptr);
      if (end->type == "moveFromRangeEnd") append_range_mark(w, "w:moveFromRangeEnd", end->id, nullptr);
    } else if (const auto* range = std::get_if<CommentRange>(&item)) {
      if (range->type == "commentRangeStart") append_range_mark(w, "w:commentRangeStart", range->id, nullptr);
      if (range->type != "commentRangeEnd") continue;
      append_range_mark(w, "w:commentRangeEnd", range->id, nullptr);
      // With two range ends of id 3 and no reference in the model, the first writes the run and
      // records 3, and the second writes only its end mark. A NaN id matches neither test, so each
      // such end gets its own run.
      if (!std::isnan(range->id) && referenced.contains(range->id)) continue;
      if (!held) held.emplace(p);
      if (held->contains(range->id)) continue;
      w.write_raw("<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:commentReference w:id=\"");
      std::string id;
      append_xml_number(id, range->id);
      w.write_raw(id);
      w.write_raw("\"/></w:r>");
      if (!std::isnan(range->id)) referenced.insert(range->id);
    }
  }
  w.end_element();
  return Ok{};
}

Result<std::string, PackageError> write_paragraph(const Paragraph& paragraph, SerializerContext& ctx) {
  XmlWriter w(512);
  // The status is kept rather than returned at once, and goes to finished_markup with the writer,
  // because after an error the w:p has no end tag.
  auto written = append_paragraph(w, paragraph, ctx);
  return finished_markup(std::move(w), std::move(written));
}

}  // namespace qmd::docx
