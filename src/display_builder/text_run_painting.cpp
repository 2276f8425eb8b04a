/*
 * Turns one placed text item into display primitives, appended from back to front: highlight,
 * comment and revision washes, then the text, then underline and strike. The run's properties and
 * the item's placement are first gathered into one metadata bundle, which the fragment stamp then
 * completes. Text goes to the glyph painter first and becomes a single text primitive only when
 * that painter declines. The stamp can also be compared with metadata that is already held, to
 * tell whether applying it would add anything.
 */
#include "display_builder/text_run_painting.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "display_builder/display_values.hpp"
#include "display_builder/glyph_runs.hpp"
#include "display_builder/paint_numbers.hpp"
#include "display_builder/hyperlink_target.hpp"
#include "display_builder/run_paint_attributes.hpp"

namespace qmd::display_builder {

namespace {

// A field's type and instruction are kept to this many characters.
constexpr size_t kFieldTextLimit = 1024;

constexpr std::string_view kCommentWash = "rgba(255, 212, 0, 0.15)";
constexpr std::string_view kInsertionWash = "rgba(52, 168, 83, 0.08)";
constexpr std::string_view kDeletionWash = "rgba(211, 47, 47, 0.08)";

std::optional<std::string> cut_field_text(const std::optional<std::string>& text) {
  // An empty text is treated like an absent one, so the field's key stays unset.
  if (!text || text->empty()) return std::nullopt;
  return std::string(first_characters(*text, kFieldTextLimit));
}

// The last character of a text, U+FFFD for a byte that does not end a well-formed one.
bool ends_in_white_space(std::string_view text) {
  if (text.empty()) return false;
  // Steps back over at most three continuation bytes to find where the last character starts, four
  // bytes being the longest UTF-8 form. For the bytes 61 E3 80 80 it stops at E3, and the three
  // bytes decode to U+3000, which is white space.
  size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const Utf8Char c = decode_utf8_char(text.substr(start));
  // The decoded character must reach exactly to the end of the text; a stray or cut-off sequence
  // does not and counts as no white space.
  if (c.length != text.size() - start) return false;
  return is_unicode_white_space(c.code_point);
}

// Builds the bundle that the item's primitives share. Keys with no source stay unset, and the
// stamp comes late so that its values replace earlier ones. item.run must not be null.
display::PrimitiveMetadata run_metadata(const TextRunItem& item) {
  const build_input::RunPropertiesIn& run = *item.run;
  display::PrimitiveMetadata m;
  m.docStart = item.pm_start;
  m.docEnd = item.pm_end;
  if (item.block) apply_block_identity(m, *item.block);
  // The item's own order, when set, takes precedence over the run's.
  m.logicalOrder = item.logical_order ? item.logical_order : run.logical_order;
  // An item that was only estimated has no level of its own to report, so the run's level is used,
  // which may be absent.
  if (item.measured) {
    m.bidiLevel = item.level;
  } else {
    m.bidiLevel = run.bidi_level;
  }
  // A run has room for one note reference; a footnote is preferred to an endnote.
  if (run.footnote_ref_id) {
    m.noteRef = display::NoteRefMetadata{"footnote", *run.footnote_ref_id};
  } else if (run.endnote_ref_id) {
    m.noteRef = display::NoteRefMetadata{"endnote", *run.endnote_ref_id};
  }
  if (run.comment_ids && !run.comment_ids->empty()) {
    std::vector<std::string> ids;
    ids.reserve(run.comment_ids->size());
    for (int64_t id : *run.comment_ids) ids.push_back(std::to_string(id));
    m.commentIds = std::move(ids);
  }
  if (flag(run.is_insertion) || flag(run.is_deletion)) {
    display::Revision r;
    // A run flagged as both inserted and deleted is recorded as an insertion, though
    // paint_text_run draws the marks of both.
    r.kind = flag(run.is_insertion) ? display::RevisionKind::ins : display::RevisionKind::del;
    r.author = run.change_author.value_or("");
    r.date = run.change_date.value_or("");
    if (run.change_revision_id) r.revisionId = std::to_string(*run.change_revision_id);
    m.revision = std::move(r);
  }
  if (run.hyperlink) {
    const build_input::HyperlinkIn& link = *run.hyperlink;
    // The link target is set only when hyperlink_target yields one; the tooltip and the other link
    // keys are kept even without it.
    if (auto href = hyperlink_target(link.href)) m.href = std::move(*href);
    if (link.tooltip) {
      m.tooltip = *link.tooltip;
      m.linkTitle = *link.tooltip;
    }
    if (link.target) m.linkTarget = *link.target;
    m.linkHistory = link.history;
    if (link.doc_location) m.linkDocLocation = *link.doc_location;
  }
  if (run.inline_sdt_widget) m.inlineSdtWidget = *run.inline_sdt_widget;
  if (run.language) {
    const build_input::RunLanguageIn& lang = *run.language;
    // Right-to-left text (odd level) prefers the bidi language and other text the East Asian one;
    // either falls back to the Latin language. Level 1 with only latin set therefore takes latin.
    const std::optional<std::string>& preferred = item.level % 2 == 1 ? lang.bidi : lang.east_asia;
    if (preferred) {
      m.lang = *preferred;
    } else if (lang.latin) {
      m.lang = *lang.latin;
    }
  }
  if (item.stamp) item.stamp->apply(m);
  if (item.field) {
    display::FieldMetadata field;
    field.category = item.field->field_type;
    field.type = cut_field_text(item.field->raw_type);
    field.instruction = cut_field_text(item.field->instruction);
    m.field = std::move(field);
  }
  return m;
}

// Makes one rectangle-like decoration with rounded geometry. The metadata is copied into it, so
// the caller can use the same held bundle for several decorations.
display::Primitive decoration(display::DecorationKind kind, double x, double y, double w, double h,
                              std::string_view color, const display::HeldMetadata& m) {
  display::DecorationPrimitive d;
  d.deco = kind;
  d.x = display::rounded_display_number(x);
  d.y = display::rounded_display_number(y);
  d.w = display::rounded_display_number(w);
  d.h = display::rounded_display_number(h);
  d.color = color;
  return display::Primitive{display::OutOfLine<display::DecorationPrimitive>(std::move(d)), m};
}

}  // namespace

// Keeps numeric ids and string ids apart, so the number 7 and the string "7" give different
// identities. Other JSON kinds leave both members empty, and applying such an identity changes
// nothing.
BlockIdentity block_identity_of(const json::Value& id) {
  BlockIdentity out;
  switch (id.kind()) {
    case json::Value::Kind::unsigned_integer: out.block_id = display::DisplayNumber::from_unsigned(id.as_u64()); break;
    case json::Value::Kind::signed_integer: out.block_id = display::DisplayNumber::from_signed(id.as_i64()); break;
    case json::Value::Kind::floating: out.block_id = display::rounded_display_number(id.as_f64_exact()); break;
    case json::Value::Kind::string: out.block_key = id.as_string(); break;
    default: break;
  }
  return out;
}

void FragmentStamp::apply(display::PrimitiveMetadata& m) const {
  if (fragment_doc_start) m.fragmentDocStart = fragment_doc_start;
  if (fragment_doc_end) m.fragmentDocEnd = fragment_doc_end;
  if (para_id) m.paraId = *para_id;
  if (from_line) m.fromLine = from_line;
  if (to_line) m.toLine = to_line;
  // The path travels with the control: without sdt, sdt_path is not written, even if it has
  // entries.
  if (sdt) {
    m.sdt = *sdt;
    m.sdtPath = sdt_path;
  }
}

namespace {

// A template because the leading form and the whole bundle are separate types with the same key
// names. A key the stamp leaves unset passes, whatever the bundle holds.
template <class Bundle>
bool carries_leading_keys(const FragmentStamp& s, const Bundle& m) {
  return (!s.fragment_doc_start || m.fragmentDocStart == s.fragment_doc_start) &&
         (!s.fragment_doc_end || m.fragmentDocEnd == s.fragment_doc_end) &&
         (!s.para_id || (m.paraId && *m.paraId == *s.para_id)) && (!s.from_line || m.fromLine == s.from_line) &&
         (!s.to_line || m.toLine == s.to_line);
}

}  // namespace

bool FragmentStamp::carried_by(const display::HeldMetadata& held) const {
  // The leading form is not accepted for a stamp with a content control; that needs the whole
  // bundle, where control and path must both match.
  if (const display::LeadingMetadata* leading = held.leading()) return !sdt && carries_leading_keys(*this, *leading);
  if (const display::PrimitiveMetadata* whole = held.whole()) {
    return carries_leading_keys(*this, *whole) && (!sdt || (whole->sdt && *whole->sdt == *sdt && whole->sdtPath == sdt_path));
  }
  // With no bundle held, only a stamp that sets nothing counts as carried.
  return !fragment_doc_start && !fragment_doc_end && !para_id && !from_line && !to_line && !sdt;
}

void apply_block_identity(display::PrimitiveMetadata& m, const BlockIdentity& block) {
  if (block.block_id) m.blockId = block.block_id;
  if (block.block_key) m.blockKey = *block.block_key;
}

// Paints in list order, so each later primitive lies over the earlier ones: washes, text, then
// lines. item.run must not be null, and the metadata is built before anything is drawn because all
// the pieces take it from there.
void paint_text_run(std::vector<display::Primitive>& primitives, const TextRunItem& item) {
  const build_input::RunPropertiesIn& run = *item.run;
  const double s = run_font_px(run);
  double b = item.baseline_y;
  // y grows downwards, so subtracting raises the text. With a 20 px font, baseline 100 and
  // position 2, a superscript lands at 100 - 2 - 8 = 90; a subscript without a position lands at
  // 104.
  if (run.position_px) b -= *run.position_px;
  if (flag(run.superscript)) b -= 0.4 * s;
  if (flag(run.subscript)) b += 0.2 * s;
  const display::PrimitiveMetadata m = run_metadata(item);
  // Made once, when something first draws with it, and copied: a copy of the held form costs only
  // the keys it holds. Glyph runs alone never make it: they hold a bundle of their own.
  std::optional<display::HeldMetadata> held_once;
  auto held = [&]() -> const display::HeldMetadata& {
    // The reference stays valid for the rest of the call, since the bundle is made at most once
    // and not replaced.
    if (!held_once) held_once.emplace(m);
    return *held_once;
  };
  const double line_height = item.line_bottom - item.line_top;

  if (run.highlight) {
    // The highlight follows the shifted baseline and the font size, not the line box: at 20 px and
    // baseline 100 it runs from 84 to 104. It starts with empty metadata because its real bundle
    // needs the extra slice below.
    display::Primitive wash =
        decoration(display::DecorationKind::highlight, item.x, b - 0.8 * s, item.advance, 0.8 * s + 0.2 * s,
                   *run.highlight, display::HeldMetadata());
    display::PrimitiveMetadata hm = m;
    display::HighlightSliceMetadata slice;
    // Offsets are given only when the item was measured; an estimated item has no exact source
    // range to report.
    if (item.measured) {
      slice.sourceStart = item.start_char;
      slice.sourceEnd = item.end_char;
    }
    slice.ascent = display::rounded_display_number(0.8 * s);
    slice.descent = display::rounded_display_number(0.2 * s);
    slice.includesTrailingWhitespace = ends_in_white_space(item.text);
    hm.highlightSlice = std::move(slice);
    wash.metadata = display::HeldMetadata(std::move(hm));
    primitives.push_back(std::move(wash));
  }
  // Comment and revision washes fill the full line height, so they meet across runs of different
  // font sizes on one line.
  if (run.comment_ids && !run.comment_ids->empty()) {
    primitives.push_back(decoration(display::DecorationKind::comment_range, item.x, item.line_top, item.advance,
                                    line_height, kCommentWash, held()));
  }
  if (flag(run.is_insertion)) {
    primitives.push_back(decoration(display::DecorationKind::highlight, item.x, item.line_top, item.advance,
                                    line_height, kInsertionWash, held()));
  }
  if (flag(run.is_deletion)) {
    primitives.push_back(decoration(display::DecorationKind::highlight, item.x, item.line_top, item.advance,
                                    line_height, kDeletionWash, held()));
  }

  const std::string color = run_color(run);
  // The glyph painter appends its own primitives and returns true when it has drawn the text. On
  // false the whole item is drawn below as one text primitive, so the text is not drawn twice.
  if (!paint_glyph_runs(primitives, item, GlyphRunPaint{s, b, color, &m})) {
    display::TextRunPrimitive t;
    t.text = item.text;
    t.x = display::rounded_display_number(item.x);
    t.baselineY = display::rounded_display_number(b);
    t.width = display::rounded_display_number(item.advance);
    // The clip limits the text to its advance horizontally; only x and w are set, so it adds no
    // vertical limit.
    if (item.synthetic_fallback) {
      display::ClipRect clip;
      clip.x = display::rounded_display_number(item.x);
      clip.w = display::rounded_display_number(item.advance);
      t.paintClip = std::move(clip);
    }
    t.font = font_shorthand(run);
    t.color = color;
    t.letterSpacing = display::rounded_display_number(run.letter_spacing);
    t.wordSpacing = item.word_spacing;
    if (item.level % 2 == 1) t.rtl = true;
    // A scale of 100 percent is the normal width, so the key is left out for it.
    if (run.horizontal_scale && std::fabs(*run.horizontal_scale - 100) > 2.220446049250313e-16) {
      t.horizontalScale = display::rounded_display_number(*run.horizontal_scale);
    }
    t.allCaps = flag(run.all_caps);
    t.smallCaps = flag(run.small_caps);
    t.hidden = flag(run.hidden);
    t.textOutline = flag(run.text_outline);
    if (auto effect = text_effect_name(run)) t.textShadow = std::move(*effect);
    if (run.emphasis_mark) t.emphasisMark = *run.emphasis_mark;
    if (run.text_effect) t.textEffect = *run.text_effect;
    display::HeldMetadata text_metadata;
    // Modern effects belong to the text alone. They go into a separate copy, so the washes and
    // lines keep the plain bundle.
    if (run.modern_effects) {
      display::PrimitiveMetadata tm = m;
      tm.modernEffects = *run.modern_effects;
      text_metadata = display::HeldMetadata(std::move(tm));
    } else {
      text_metadata = held();
    }
    primitives.push_back(
        display::Primitive{display::OutOfLine<display::TextRunPrimitive>(std::move(t)), std::move(text_metadata)});
  }

  const double thickness = text_line_thickness(s);
  // The run's own underline comes first and suppresses the substitute line. Otherwise an insertion
  // gets a dashed line in the insertion colour and hidden text a dotted one in the text colour;
  // insertion wins when both apply.
  if (auto underline = run_underline_decoration(run, m, item.x, b, item.advance)) {
    primitives.push_back(std::move(*underline));
  } else if (flag(run.is_insertion) || flag(run.hidden)) {
    display::Primitive line = decoration(display::DecorationKind::underline, item.x, b + underline_drop(s),
                                         item.advance, thickness, flag(run.is_insertion) ? kInsertionColor : color, held());
    // decoration() always stores a DecorationPrimitive, so this get cannot throw.
    auto& d = *std::get<display::OutOfLine<display::DecorationPrimitive>>(line.kind);
    if (flag(run.is_insertion)) {
      d.dashed = true;
    } else {
      d.dotted = true;
    }
    primitives.push_back(std::move(line));
  }
  // One test covers both causes, so a deleted run that is also struck through gets a single line.
  // It is placed from the shifted baseline and follows superscripts and subscripts.
  if (flag(run.strike) || flag(run.is_deletion)) {
    primitives.push_back(decoration(display::DecorationKind::strike, item.x, b - round_whole(0.3 * s), item.advance,
                                    thickness, color, held()));
  }
}

}  // namespace qmd::display_builder
