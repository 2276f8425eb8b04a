/*
 * Replaces the text of edited body paragraphs inside the original XML of a part and leaves the
 * rest of the bytes as they were. edited_paragraph_insertions finds the source element of each
 * edit and has patched_paragraph build its replacement; patched_spans then cuts the text around
 * the replacements, and patch_edited_paragraphs joins the pieces. Offsets refer to the unmodified
 * text throughout, so no replacement shifts another. Whatever the patch cannot carry over with
 * certainty ends in an EditPatchRefusal with a reason, and one refusal stops the whole patch.
 */
#include "docx_write/edited_paragraph_patch.hpp"

#include <fmt/format.h>

#include <set>
#include <vector>

#include "docx_write/body_paragraph_scan.hpp"
#include "docx_write/edited_identities.hpp"
#include "docx_write/run_writer.hpp"
#include "docx_write/xml_writer.hpp"
#include "xml/xml_tag_scanner.hpp"

namespace qmd::docx {

namespace {


Err<EditPatchRefusal> refuse(std::string reason) { return make_err(EditPatchRefusal{std::move(reason)}); }

// One child element of an element, by the offsets of the whole text.
struct Child {
  std::string_view name;
  size_t start = 0;
  size_t tag_end = 0;
  // For a self-closing child, close_start and end both equal tag_end, so its content range is
  // empty.
  size_t close_start = 0;
  size_t end = 0;
  bool self_closing = false;
};

// The child elements of the content [from, to) of an element. Nothing when the content cannot
// be scanned, or when it binds `prefix` anew (its names would then mean something else).
std::optional<std::vector<Child>> children_of(std::string_view text, size_t from, size_t to,
                                              std::string_view prefix) {
  // The scanner sees only the slice, so its offsets start at 0 and `from` is added to each. With
  // `from` 100 and "<w:r><w:t>a</w:t></w:r>", the one child has start 100, tag_end 105,
  // close_start 117 and end 123.
  const std::string_view content = text.substr(from, to - from);
  xml::XmlTagScanner scanner(content);
  xml::LexicalTag tag;
  std::vector<Child> children;
  size_t depth = 0;
  while (true) {
    const auto step = scanner.next(tag);
    if (step == xml::XmlTagScanner::Step::kDone) break;
    if (step == xml::XmlTagScanner::Step::kFailed) return std::nullopt;
    if (tag.closing) {
      // An end tag at depth 0 closes something opened outside the slice, so the range was not the
      // content of one element.
      if (depth == 0) return std::nullopt;
      // Children are added at depth 0 only, so the last one in the list is the element that closes
      // when the depth returns to 0.
      if (--depth == 0) {
        children.back().close_start = from + tag.start;
        children.back().end = from + tag.end;
      }
      continue;
    }
    // Checked at every depth, not just for direct children, because the caller compares names by
    // the prefix alone.
    for (const xml::LexicalAttribute& a : tag.attributes) {
      if (a.name.starts_with(kNamespaceDeclaration) && a.name.substr(kNamespaceDeclaration.size()) == prefix) {
        return std::nullopt;
      }
    }
    if (depth == 0) {
      const size_t end = from + tag.end;
      // The end offsets are provisional for an element with content and are corrected when its end
      // tag is met.
      children.push_back(Child{tag.name, from + tag.start, end, end, end, tag.self_closing});
    }
    if (!tag.self_closing) ++depth;
  }
  if (depth != 0) return std::nullopt;
  return children;
}

// A start tag written as an empty element, opened instead: "<x a='1'/>" gives "<x a='1'>".
std::string opened_tag(std::string_view tag) {
  // Works backwards from the final ">", so `tag` must not be empty. For "<w:r />" it drops the
  // slash, then the space before it, and gives "<w:r>". A tag that is open already only loses
  // space before its ">".
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t back = tag.size() - 1;  // the ">"
  while (back > 0 && is_space(tag[back - 1])) --back;
  if (back > 0 && tag[back - 1] == '/') --back;
  while (back > 0 && is_space(tag[back - 1])) --back;
  return fmt::format("{}>", tag.substr(0, back));
}

// The model run's text as elements under the part's prefix; nothing for a paragraph without a
// run. Refused for content replace_text never leaves: more than one run, or a run holding more
// than text.
Result<std::optional<std::string>, EditPatchRefusal> written_text(const Paragraph& paragraph, std::string_view prefix,
                                                                  std::string_view id) {
  // No value means the paragraph has no run at all, which is different from a run whose text is
  // empty: the caller drops the part's run in the first case and keeps it in the second.
  if (paragraph.content.empty()) return std::optional<std::string>();
  const auto* node = paragraph.content.size() == 1 ? std::get_if<InlineNode>(&paragraph.content.front()) : nullptr;
  const Run* run = node ? std::get_if<Run>(node) : nullptr;
  if (!run) return refuse(fmt::format("paragraph {} is not one run of text", id));
  const std::string t = fmt::format("{}:t", prefix);
  const std::string br = fmt::format("{}:br", prefix);
  const std::string type = fmt::format("{}:type", prefix);
  XmlWriter w;
  for (const RunContent& item : run->content) {
    const auto* text = std::get_if<TextItem>(&item);
    if (!text) return refuse(fmt::format("paragraph {} is not one run of text", id));
    append_text_item(w, *text, TextElementNames{t, br, type});
  }
  auto finished = std::move(w).finish();
  if (!finished.ok()) return refuse(std::string(finished.error().message));
  return std::optional<std::string>(std::move(finished).value());
}

// Looks at the first inline only, which is enough once written_text has refused paragraphs with
// more than one. Formatting matters because the patch can copy run properties from the part but
// does not write any itself.
bool run_has_formatting(const Paragraph& paragraph) {
  if (paragraph.content.empty()) return false;
  const auto* node = std::get_if<InlineNode>(&paragraph.content.front());
  const Run* run = node ? std::get_if<Run>(node) : nullptr;
  return run && (run->formatting || run->property_changes);
}

// The source element of one edited paragraph with the run's text replaced.
Result<std::string, EditPatchRefusal> patched_paragraph(std::string_view text, const BodyParagraphSource& source,
                                                        const EditedParagraph& edit) {
  const Paragraph& model = *edit.paragraph;
  // Messages and the start tag use the identity the model carries now; source_id, the one in the
  // part, serves when the model has none.
  const std::string_view id = model.para_id ? std::string_view(*model.para_id) : edit.source_id;
  const std::string_view prefix = source.prefix;
  QMD_TRY_ASSIGN(const std::optional<std::string> written, written_text(model, prefix, id));

  // The start tag, with the identity the paragraph now carries when the opening gave it a
  // fresh one.
  std::string start_tag(text.substr(source.start, source.tag_end - source.start));
  // Only the characters of the value are exchanged, so the quotes, the other attributes and their
  // order survive. An element without an identity attribute does not gain one.
  if (source.id && id != source.id->value_in(text)) {
    start_tag = fmt::format("{}{}{}", text.substr(source.start, source.id->value_start - source.start), id,
                            text.substr(source.id->value_end, source.tag_end - source.id->value_end));
  }
  const std::string run_tag = fmt::format("{}:r", prefix);
  // An empty paragraph element has nothing to preserve but its tag. Without a model run that tag
  // is the whole result; otherwise "<w:p/>" is opened and becomes "<w:p>", one new run and
  // "</w:p>".
  if (source.self_closing) {
    if (!written) return start_tag;
    if (run_has_formatting(model)) return refuse(fmt::format("paragraph {} has no run in the part to format", id));
    return fmt::format("{}<{}>{}</{}></{}:p>", opened_tag(start_tag), run_tag, *written, run_tag, prefix);
  }

  const auto children = children_of(text, source.tag_end, source.close_start, prefix);
  if (!children) return refuse(fmt::format("paragraph {} cannot be read in the part", id));
  const std::string properties_tag = fmt::format("{}:pPr", prefix);
  const Child* run = nullptr;
  for (size_t i = 0; i < children->size(); ++i) {
    const Child& c = (*children)[i];
    // Paragraph properties are accepted as the first child only. Found later, they are judged like
    // any other element and refused if they have content.
    if (i == 0 && c.name == properties_tag) continue;
    if (c.name == run_tag) {
      if (run) return refuse(fmt::format("paragraph {} holds more than one run in the part", id));
      run = &c;
      continue;
    }
    // Empty markers (proofing marks and the like) stay where they are; anything with content
    // would be lost with the run's old text.
    if (!c.self_closing) return refuse(fmt::format("paragraph {} holds a {} element the edit would lose", id, c.name));
  }

  std::string out = start_tag;
  // With no run in the part, the existing content is copied and the new run goes after it, just
  // before the end tag, so properties and markers keep their places.
  if (!run) {
    if (written && run_has_formatting(model)) {
      return refuse(fmt::format("paragraph {} has no run in the part to format", id));
    }
    out.append(text.substr(source.tag_end, source.close_start - source.tag_end));
    if (written) out.append(fmt::format("<{}>{}</{}>", run_tag, *written, run_tag));
    out.append(text.substr(source.close_start, source.end - source.close_start));
    return out;
  }

  // Everything between the paragraph's start tag and its run is copied byte for byte, properties
  // included. If the model has no run, the part's run is left out and the copy resumes behind it.
  out.append(text.substr(source.tag_end, run->start - source.tag_end));
  if (written) {
    // The run keeps its start tag and its properties; its text elements are the new text.
    const std::string_view own_tag = text.substr(run->start, run->tag_end - run->start);
    out.append(run->self_closing ? opened_tag(own_tag) : std::string(own_tag));
    if (!run->self_closing) {
      const auto items = children_of(text, run->tag_end, run->close_start, prefix);
      if (!items) return refuse(fmt::format("the run of paragraph {} cannot be read in the part", id));
      const std::string properties = fmt::format("{}:rPr", prefix);
      const std::string t = fmt::format("{}:t", prefix);
      const std::string rendered_break = fmt::format("{}:lastRenderedPageBreak", prefix);
      for (size_t i = 0; i < items->size(); ++i) {
        const Child& c = (*items)[i];
        // The properties are copied from the source, not written from the model. Old text elements
        // and rendered page breaks are dropped: the text is replaced below, and the breaks only
        // record where an earlier layout ended a page. Anything else in the run, a tab or a
        // drawing for instance, is refused.
        if (i == 0 && c.name == properties) {
          out.append(text.substr(c.start, c.end - c.start));
        } else if (c.name != t && c.name != rendered_break) {
          return refuse(fmt::format("the run of paragraph {} holds a {} element the edit would lose", id, c.name));
        }
      }
    } else if (run_has_formatting(model)) {
      return refuse(fmt::format("paragraph {} has no run properties in the part to keep", id));
    }
    out.append(*written);
    out.append(fmt::format("</{}>", run_tag));
  }
  out.append(text.substr(run->end, source.end - run->end));
  return out;
}

}  // namespace

Result<std::vector<TextInsertion>, EditPatchRefusal> edited_paragraph_insertions(
    std::string_view text, std::span<const EditedParagraph> edits, uint64_t body_paragraphs) {
  // Returns before the scan, so a part that cannot be scanned is no obstacle when nothing was
  // edited.
  if (edits.empty()) return std::vector<TextInsertion>();
  const auto sources = body_paragraphs_of(text);
  if (!sources) return refuse("the part cannot be scanned");
  // Maps each edited identity to the positions of the body paragraphs carrying it. An identity may
  // occur more than once in a part, hence a list. Two edits with the same identity share one
  // entry.
  EditedIdentities<std::vector<size_t>> carriers;
  for (const EditedParagraph& e : edits) carriers.add(e.source_id);
  for (size_t i = 0; i < sources->size(); ++i) {
    const auto& id = (*sources)[i].id;
    if (!id) continue;
    if (std::vector<size_t>* found = carriers.find(id->value_in(text))) found->push_back(i);
  }

  std::set<size_t> taken;
  std::vector<TextInsertion> insertions;
  insertions.reserve(edits.size());
  for (const EditedParagraph& e : edits) {
    // The lookup cannot give null, since each source_id was added above.
    const std::vector<size_t>& found = *carriers.find(e.source_id);
    std::optional<size_t> at;
    // A unique identity decides alone. For a repeated one the ordinal is used, but only if the
    // part has as many body paragraphs as the caller counted and the paragraph at that position
    // carries the identity. With the identity at positions 3 and 8 and an ordinal of 8, position 8
    // is taken; with an ordinal of 5 the edit is refused.
    if (found.size() == 1) {
      at = found.front();
    } else if (sources->size() == body_paragraphs && e.ordinal < sources->size()) {
      const auto& id = (*sources)[e.ordinal].id;
      if (id && id->value_in(text) == e.source_id) at = e.ordinal;
    }
    if (!at) {
      return refuse(fmt::format("paragraph {} has no single element in the part ({} body paragraphs carry {})",
                                e.paragraph->para_id.value_or(std::string(e.source_id)), found.size(), e.source_id));
    }
    // Compares positions, not identities, so two edits may share an identity as long as their
    // ordinals lead to different elements.
    if (!taken.insert(*at).second) return refuse(fmt::format("paragraph {} is edited twice", e.source_id));
    const BodyParagraphSource& source = (*sources)[*at];
    QMD_TRY_ASSIGN(std::string patched, patched_paragraph(text, source, e));
    // The range covers the whole source element, from its start tag to its end, and the new text
    // takes its place.
    insertions.push_back(TextInsertion{source.start, source.end, std::move(patched)});
  }
  return insertions;
}

// The result is a list of views, and the replacement texts are owned by `insertions`, so both
// arguments must outlive the spans.
Result<std::vector<std::string_view>, EditPatchRefusal> patched_spans(std::string_view text,
                                                                      const std::vector<TextInsertion>& insertions) {
  auto spans = text_spans_with(text, insertions);
  if (!spans) return refuse("the edited paragraphs overlap");
  return std::move(*spans);
}

Result<std::string, EditPatchRefusal> patch_edited_paragraphs(std::string_view text,
                                                              std::span<const EditedParagraph> edits,
                                                              uint64_t body_paragraphs) {
  // The insertions are kept in a named local because the spans are read until the last append
  // below.
  QMD_TRY_ASSIGN(const std::vector<TextInsertion> insertions, edited_paragraph_insertions(text, edits, body_paragraphs));
  QMD_TRY_ASSIGN(const std::vector<std::string_view> spans, patched_spans(text, insertions));
  std::string out;
  size_t size = 0;
  // The sizes are summed first so that the output is allocated once, which matters for a long part
  // cut into many spans.
  for (const std::string_view span : spans) size += span.size();
  out.reserve(size);
  for (const std::string_view span : spans) out.append(span);
  return out;
}

}  // namespace qmd::docx
