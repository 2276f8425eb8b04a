/*
 * Turns one line of a paragraph's runs into items carrying text, document positions, advance and
 * bidi level. When the line has usable measured pieces, prepare converts them directly; otherwise
 * it gathers pieces of estimated width, and finish, called after it with the extra width per
 * space, fits them to the line's room, splits them by level and reorders them. Both paths share
 * buffers that prepare clears, so a line's items have to be used before the next line is prepared.
 * One cost budget, set in the constructor, is drawn down by successive lines; once it is
 * overdrawn, lines come out cut short instead of costing more. Horizontal rules are kept sorted by
 * position so that the piece standing for one is found by binary search.
 */
#include "display_builder/line_content.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/utf8.hpp"
#include "display_builder/paint_numbers.hpp"
#include "text/bidi.hpp"
#include "text/font_family.hpp"

namespace qmd::display_builder {

namespace {

using build_input::FieldRunIn;
using build_input::ImageRunIn;
using build_input::LineBreakRunIn;
using build_input::RunIn;
using build_input::RunPropertiesIn;
using build_input::TabRunIn;
using build_input::TextRunIn;

// Used only for a line without measured pieces, when its tab run states no width.
constexpr double kDefaultTabWidth = 48;
// Texts shorter than this are cut by walking them from their start; longer ones are indexed once.
constexpr size_t kIndexedText = 256;
// What a fragment may cost: this many times its paragraph's text bytes and runs, and at least the
// floor, which no paragraph of a sound measure comes near.
constexpr uint64_t kCostPerParagraphUnit = 4;
constexpr uint64_t kCostFloor = 1 << 20;

// One character at `i`: its length in bytes and UTF-16 units; a byte outside well-formed UTF-8 is
// one character of one unit, as U+FFFD.
struct Step {
  size_t bytes = 1;
  uint64_t units = 1;
};
Step step_at(std::string_view text, size_t i) {
  const Utf8Char c = decode_utf8_char(text.substr(i, std::min<size_t>(4, text.size() - i)));
  // A zero length marks a malformed byte. Stepping over one byte keeps loops built on this moving
  // forward.
  if (c.length == 0) return {};
  // Code points above U+FFFF take a surrogate pair, so an emoji is four bytes, two units and one
  // character.
  return {c.length, c.code_point > 0xFFFF ? 2u : 1u};
}

// Under all caps the full upper-case form is counted, which can be longer than the text, as ß
// becomes SS.
size_t capitals_count(std::string_view text, const RunPropertiesIn& run) {
  return flag(run.all_caps) ? text::full_upper_case_length(text) : character_count(text);
}

// Counting bytes is enough, since 0x20 never occurs inside a longer UTF-8 sequence. Other space
// characters, such as the no-break space, are not counted and so get no share of justification.
size_t space_count(std::string_view text) { return static_cast<size_t>(std::count(text.begin(), text.end(), ' ')); }

bool is_floating_wrap(const std::optional<std::string>& wrap) {
  if (!wrap) return false;
  return *wrap == "square" || *wrap == "tight" || *wrap == "through" || *wrap == "inFront" || *wrap == "behind";
}

// Either sign is enough: an image without a wrap type still floats when its display mode says so.
// Floating images add no width to the line and yield no item.
bool floats(const ImageRunIn& image) {
  return is_floating_wrap(image.wrap_type) || (image.display_mode && *image.display_mode == "float");
}

// A rotated picture takes the width of its rotated bounds when they are given, since that is the
// room it covers on the line.
double image_width(const ImageRunIn& image) {
  if (image.look.rotation_bounds && image.look.rotation_bounds->width) return *image.look.rotation_bounds->width;
  return image.width;
}

// Null for pictures and line breaks. The finish step dereferences the result for text, field and
// tab pieces, so another run kind turned into one of those needs a case here.
const RunPropertiesIn* properties_of(const RunIn& run) {
  if (const auto* t = std::get_if<TextRunIn>(&run)) return &t->properties;
  if (const auto* t = std::get_if<TabRunIn>(&run)) return &t->properties;
  if (const auto* f = std::get_if<FieldRunIn>(&run)) return &f->properties;
  return nullptr;
}

}  // namespace

size_t character_count(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += step_at(text, i).bytes) ++n;
  return n;
}

// Takes every character as one em wide, which is far too wide on its own but serves as a
// proportion that finish scales to the room. Ten characters at 12 pt give 10 * 16 = 160 px, or 120
// px as superscript; a horizontal scale of 50 halves that. Sizes, spacings and scales outside
// their ranges, NaN included, fall back to the default size, 0 and 1.
double estimate_text_width(std::string_view text, const RunPropertiesIn& run, double default_size_pt) {
  const double characters = static_cast<double>(capitals_count(text, run));
  const double size =
      run.font_size && std::isfinite(*run.font_size) && *run.font_size > 0 ? *run.font_size : default_size_pt;
  const double k = flag(run.superscript) || flag(run.subscript) ? 0.75 : 1;
  const double spacing =
      run.letter_spacing && *run.letter_spacing > 0 && *run.letter_spacing <= 1000 ? *run.letter_spacing : 0;
  const double scale = run.horizontal_scale && *run.horizontal_scale > 0 && *run.horizontal_scale <= 600
                           ? *run.horizontal_scale / 100
                           : 1;
  return characters * (size * 96 / 72 * k + spacing) * scale;
}

// Cuts one piece into a slice for each stretch of equal bidi level and shares the width out among
// them. The levels hold one entry per character of the whole line's joined text, and position is
// the index of this piece's first character; it is moved past the piece at the end, so pieces have
// to be passed in the order they were joined.
void split_level_runs(std::vector<LineItem>& items, std::string_view text, const RunPropertiesIn& run,
                      std::optional<int64_t> pm_start, std::optional<int64_t> pm_end, double width, double per_space,
                      std::span<const uint8_t> levels, size_t& position, uint8_t default_level,
                      const FieldRunIn* field) {
  LineItem base;
  base.kind = LineItemKind::text;
  base.run = &run;
  base.field = field;
  base.logical_order = run.logical_order;
  // An empty piece still yields an item, so its positions and width are kept. It has no
  // characters, so position stays where it is.
  if (text.empty()) {
    base.pm_start = pm_start;
    base.pm_end = pm_end;
    base.advance = width;
    base.level = default_level;
    items.push_back(base);
    return;
  }
  const double total = static_cast<double>(capitals_count(text, run));
  const double spaces = per_space > 0 ? static_cast<double>(space_count(text)) : 0;
  auto level_at = [&](size_t i) {
    const size_t at = position + i;
    // The first test catches a sum that wrapped around. Characters beyond the known levels take
    // the default level.
    return at >= position && at < levels.size() ? levels[at] : default_level;
  };
  size_t i = 0;       // characters before the slice
  size_t byte = 0;
  uint64_t unit = 0;
  while (byte < text.size()) {
    const uint8_t level = level_at(i);
    size_t j = i;
    size_t end_byte = byte;
    uint64_t end_unit = unit;
    // The first character is taken before any test, so each round of the outer loop consumes text
    // and the loop ends.
    do {
      const Step s = step_at(text, end_byte);
      end_byte += s.bytes;
      end_unit += s.units;
      ++j;
    } while (end_byte < text.size() && level_at(j) == level);
    const std::string_view slice = text.substr(byte, end_byte - byte);
    const double c = static_cast<double>(capitals_count(slice, run));
    const double share = total > 0 ? c / total : 0;
    LineItem item = base;
    item.text = slice;
    item.level = level;
    item.start_char = unit;
    item.end_char = end_unit;
    // Width added for spaces goes to the slices that hold them, and the rest is shared by
    // character count. With "ab cd" 60 px wide and 10 px per space, 50 px are shared by five
    // characters: a slice "ab " gets 10 + 30 = 40 and "cd" gets 20, which together make 60 again.
    item.advance = per_space > 0 ? static_cast<double>(space_count(slice)) * per_space + (width - spaces * per_space) * share
                                 : width * share;
    const bool last = end_byte >= text.size();
    // Document positions advance by UTF-16 units, not by bytes or characters.
    if (pm_start) item.pm_start = position_plus(*pm_start, unit);
    if (!last) {
      if (pm_start) item.pm_end = position_plus(*pm_start, end_unit);
    } else {
      // The last slice keeps the end the piece was given, even where it differs from start plus
      // length; an end is worked out only when none was given.
      item.pm_end = pm_end ? pm_end : (pm_start ? std::optional<int64_t>(position_plus(*pm_start, end_unit)) : std::nullopt);
    }
    items.push_back(item);
    i = j;
    byte = end_byte;
    unit = end_unit;
  }
  position += i;
}

// Puts items in visual order by the Unicode bidi rule: from the highest level down to the lowest
// odd one, each stretch at or above the level is reversed. Items A to E at levels 0, 1, 2, 1, 0
// become A, D, C, B, E. Text inside an item stays in logical order.
void reorder_by_levels(std::vector<LineItem>& items) {
  // Levels from 127 up count as 0, which also keeps 127 free to mean that no odd level was found.
  auto level_of = [](const LineItem& item) -> uint8_t { return item.level >= 127 ? 0 : item.level; };
  uint8_t highest = 0;
  uint8_t lowest_odd = 127;
  for (const LineItem& item : items) {
    const uint8_t l = level_of(item);
    highest = std::max(highest, l);
    if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
  }
  if (lowest_odd == 127) return;  // nothing right to left
  // The lowest odd level is at least 1, so the unsigned counter stops before it could wrap below
  // zero.
  for (unsigned level = highest; level >= lowest_odd; --level) {
    for (size_t i = 0; i < items.size();) {
      if (level_of(items[i]) < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < items.size() && level_of(items[j]) >= level) ++j;
      std::reverse(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

// A page label takes precedence over the page number. The result is a view into the page context,
// the two strings passed in or the field, so these have to outlive it.
std::string_view field_display_text(const FieldRunIn& field, const PagePaintContext& page,
                                    const std::string& page_number, const std::string& page_count) {
  if (field.field_type && *field.field_type == "PAGE") {
    return page.page_label ? std::string_view(*page.page_label) : std::string_view(page_number);
  }
  if (field.field_type && *field.field_type == "NUMPAGES") return page_count;
  return field.fallback ? std::string_view(*field.fallback) : std::string_view();
}

// Looks up the width of the field on this page by the field's document position. Without a
// position, a table entry or a width for this page index there is none, and callers keep the
// measured or estimated width.
std::optional<FieldPageWidth> field_page_width(const FieldRunIn& field, const PagePaintContext& page) {
  if (!field.pm_start || !page.field_widths) return std::nullopt;
  const auto found = page.field_widths->find(*field.pm_start);
  if (found == page.field_widths->end() || page.page_index >= found->second.widths_by_page.size()) return std::nullopt;
  return FieldPageWidth{found->second.widths_by_page[page.page_index], found->second.fallback_width};
}

LineContentBuilder::LineContentBuilder(const build_input::ParagraphBlockIn& block, const PagePaintContext& page,
                                       const LineSetting& setting)
    : block_(block), page_(page), setting_(setting) {
  uint64_t paragraph = 0;
  for (const RunIn& run : block.runs) {
    paragraph += 1;
    if (const auto* text = std::get_if<TextRunIn>(&run)) paragraph += text->text.size();
    if (const auto* field = std::get_if<FieldRunIn>(&run); field && field->fallback) paragraph += field->fallback->size();
  }
  if (page.page_label) paragraph += page.page_label->size();
  // The floor of 1048576 decides until a paragraph passes 262144 units, a unit being one run or
  // one byte of its text, field fallbacks or page label.
  budget_ = std::max(kCostFloor, paragraph * kCostPerParagraphUnit);
  // Kept as members because the text of PAGE and NUMPAGES items is a view into them.
  page_number_ = std::to_string(page.page_number);
  page_count_ = std::to_string(page.page_count);
  if (block.attrs) {
    const auto& rules = block.attrs->horizontal_rules;
    for (size_t i = 0; i < rules.size(); ++i) {
      // Positions are whole numbers; a rule at any other can stand for no piece.
      const double p = rules[i].pm_start;
      const double end = rules[i].pm_end;
      // NaN fails the first test; infinities and values too large for the cast to int64_t fail the
      // second.
      if (std::trunc(p) == p && std::fabs(p) < 9e18) {
        // A NaN end would break the strict ordering that sorting needs. As infinity it sorts after
        // the finite ends of the same start.
        rules_.push_back({static_cast<int64_t>(p), std::isnan(end) ? HUGE_VAL : end, i});
      }
    }
    std::sort(rules_.begin(), rules_.end(), [](const RuleKey& a, const RuleKey& b) {
      return a.start != b.start ? a.start < b.start : a.end != b.end ? a.end < b.end : a.index < b.index;
    });
  }
}

// Gives the slice between two UTF-16 offsets and the length of the full text in units. The index
// of a long text is cached under the run index alone, so a given index always has to come with the
// same text.
LineContentBuilder::RunText LineContentBuilder::run_text(size_t run_index, std::string_view text, uint64_t start,
                                                         uint64_t end) {
  if (text.size() < kIndexedText) {
    const build_input::Utf16Text t(text);
    return {t.slice(start, end), t.units()};
  }
  auto found = long_texts_.find(run_index);
  if (found == long_texts_.end()) found = long_texts_.emplace(run_index, build_input::Utf16Text(text)).first;
  return {found->second.slice(start, end), found->second.units()};
}

// A charge that does not fit empties the budget, so later charges above zero fail too, even ones
// that would have fitted. Callers stop at the first refusal and keep what they have built so far.
bool LineContentBuilder::charge(uint64_t amount) {
  if (amount > budget_) {
    budget_ = 0;
    return false;
  }
  budget_ -= amount;
  return true;
}

// Finds the rule starting at the piece's start, preferring one whose end matches too. With rules 5
// to 6 and 5 to 9, a piece 5 to 9 gets the second, while a piece 5 to 8 falls back to the first.
const layout::HorizontalRule* LineContentBuilder::rule_at(std::optional<int64_t> pm_start,
                                                          std::optional<int64_t> pm_end) const {
  if (rules_.empty() || !pm_start) return nullptr;
  const auto by_start = [](const RuleKey& r, int64_t p) { return r.start < p; };
  auto found = std::lower_bound(rules_.begin(), rules_.end(), *pm_start, by_start);
  if (found == rules_.end() || found->start != *pm_start) return nullptr;
  if (pm_end) {
    const double end = static_cast<double>(*pm_end);
    // Within one start the rules are sorted by end, so this second search stays logarithmic even
    // when many rules share a start.
    const auto exact = std::lower_bound(found, rules_.end(), end, [&](const RuleKey& r, double e) {
      return r.start == *pm_start && r.end < e;
    });
    if (exact != rules_.end() && exact->start == *pm_start && exact->end == end) found = exact;
  }
  return &block_.attrs->horizontal_rules[found->index];
}

// Stricter than rule_at: the ends have to agree as well, so its fallback to another rule of the
// same start is refused here.
const layout::HorizontalRule* LineContentBuilder::rule_of(const LineItem& item) const {
  const layout::HorizontalRule* rule = rule_at(item.pm_start, item.pm_end);
  if (!rule || !item.pm_end || rule->pm_end != static_cast<double>(*item.pm_end)) return nullptr;
  return rule;
}

// A percentage wins over a width, and with neither the rule fills the room. In a room of 600, 50
// percent gives 300, a width of 800 gives 600 and a negative one 0. The order of arguments to min
// and max also turns a NaN into the full room.
double LineContentBuilder::rule_width(const layout::HorizontalRule& rule) const {
  const double room = setting_.rule_room;
  const double w = rule.width_percent ? *rule.width_percent * room / 100 : rule.width.value_or(room);
  return std::min(room, std::max(w, 0.0));
}

// True when nothing else visible shares the line with the rule starting at rule_start. When the
// budget runs out the answer is false, as if something else stood there.
bool LineContentBuilder::rule_alone(const build_input::LineIn& line, int64_t rule_start) {
  const build_input::LineRuns runs = build_input::line_runs(line, block_.runs.size());
  for (size_t r = runs.first; r < runs.first + runs.count; ++r) {
    if (!charge(1)) return false;
    const RunIn& run = block_.runs[r];
    std::optional<int64_t> at;
    if (const auto* text = std::get_if<TextRunIn>(&run)) {
      const TextPiece piece = text_piece(line, r, *text);
      // Empty and hidden text does not count as company for the rule.
      if (piece.pm_start == rule_start || piece.text.empty() || flag(text->properties.hidden)) continue;
      return false;
    }
    if (const auto* tab = std::get_if<TabRunIn>(&run)) {
      at = tab->pm_start;
    } else if (const auto* image = std::get_if<ImageRunIn>(&run)) {
      at = image->pm_start;
    } else if (const auto* br = std::get_if<LineBreakRunIn>(&run)) {
      at = br->pm_start;
    } else if (const auto* field = std::get_if<FieldRunIn>(&run)) {
      at = field->pm_start;
    } else {
      continue;
    }
    // A run without a position compares unequal too, so it counts as something else on the line.
    if (at != rule_start) return false;
  }
  return true;
}

// Cuts the line's part of a text run and works out its document positions. For a run of 8 units
// starting at position 10, a range of 3 to 20 is clamped to 3 to 8 and gives positions 13 and 18.
// A range wholly past the end becomes an empty piece at the end.
LineContentBuilder::TextPiece LineContentBuilder::text_piece(const build_input::LineIn& line, size_t r,
                                                             const TextRunIn& text) {
  const build_input::Utf16Range range = build_input::line_range_in_run(line, r);
  RunText cut = run_text(r, text.text, range.start, range.end);
  const uint64_t start = std::min(range.start, cut.units);
  const uint64_t end = std::max(std::min(range.end, cut.units), start);
  // The length in units is known only after the first cut, so a range that had to be clamped is
  // cut a second time.
  if (start != range.start || end != range.end) cut.slice = run_text(r, text.text, start, end).slice;
  TextPiece piece{cut.slice, std::nullopt, std::nullopt};
  // A piece covering the entire run keeps the run's own positions, which need not differ by
  // exactly its length.
  if (start == 0 && end == cut.units) {
    piece.pm_start = text.pm_start;
    piece.pm_end = text.pm_end;
    if (!piece.pm_end && text.pm_start) piece.pm_end = position_plus(*text.pm_start, cut.units);
  } else if (text.pm_start) {
    piece.pm_start = position_plus(*text.pm_start, start);
    piece.pm_end = position_plus(*text.pm_start, end);
  } else {
    piece.pm_end = text.pm_end;
  }
  return piece;
}

// For a measured line the items are complete on return. For an estimated one only the pieces and
// totals exist, so that the caller can derive the extra width per space from them before calling
// finish.
LineContent LineContentBuilder::prepare(const build_input::LineIn& line) {
  items_.clear();
  pieces_.clear();
  LineContent content;
  if (build_input::measured_line_pieces(line, block_.runs, setting_.paragraph_level, measured_)) {
    measured_items(measured_);
    for (const LineItem& item : items_) {
      if (item.kind == LineItemKind::image) {
        content.content_width += image_width(*item.image);
      } else if (item.kind != LineItemKind::line_break) {
        content.content_width += item.advance;
      }
    }
    return content;
  }
  content.estimated = true;
  estimated_pieces(line, content);
  return content;
}

// Turns measured pieces into items in the order given, with no reordering by level here. A refused
// charge ends the line early, and the items before it stay.
void LineContentBuilder::measured_items(std::span<const build_input::LinePiece> pieces) {
  items_.reserve(pieces.size());
  for (const build_input::LinePiece& piece : pieces) {
    const RunIn& run = block_.runs[piece.run_index];
    if (!charge(1)) break;
    LineItem item;
    item.level = piece.bidi_level;
    item.logical_order = piece.logical_order;
    item.advance = piece.advance;
    item.start_char = piece.start_char;
    item.end_char = piece.end_char;
    item.measured = true;
    item.run_index = piece.run_index;
    if (const auto* text = std::get_if<TextRunIn>(&run)) {
      item.run = &text->properties;
      item.text = run_text(piece.run_index, text->text, piece.start_char, piece.end_char).slice;
      if (!charge(item.text.size())) break;
      if (text->pm_start) {
        item.pm_start = position_plus(*text->pm_start, piece.start_char);
        item.pm_end = position_plus(*text->pm_start, piece.end_char);
      } else {
        item.pm_end = text->pm_end;
      }
    } else if (const auto* tab = std::get_if<TabRunIn>(&run)) {
      item.kind = LineItemKind::tab;
      item.run = &tab->properties;
      item.pm_start = tab->pm_start;
      item.pm_end = tab->pm_end;
    } else if (const auto* image = std::get_if<ImageRunIn>(&run)) {
      if (floats(*image)) continue;
      item.kind = LineItemKind::image;
      item.image = image;
      item.pm_start = image->pm_start;
      item.pm_end = image->pm_end;
      // Pieces are counted, not items: a floating picture beside this one yields no item but still
      // keeps it from being alone.
      item.alone_on_line = pieces.size() == 1;
      item.advance = image_width(*image);
    } else if (const auto* br = std::get_if<LineBreakRunIn>(&run)) {
      item.kind = LineItemKind::line_break;
      item.pm_start = br->pm_start;
      item.pm_end = br->pm_start;
      item.advance = 0;
    } else if (const auto* field = std::get_if<FieldRunIn>(&run)) {
      item.run = &field->properties;
      item.field = field;
      item.text = field_display_text(*field, page_, page_number_, page_count_);
      if (!charge(item.text.size())) break;
      item.pm_start = field->pm_start;
      item.pm_end = field->pm_end;
      // The text shown differs from page to page, so a width known for this page replaces the
      // measured advance.
      if (auto page_width = field_page_width(*field, page_)) item.advance = page_width->width;
    } else {
      continue;
    }
    items_.push_back(item);
  }
}

// Gathers the line's runs with estimated widths and sums them by kind: text that will be scaled,
// fixed widths that will not, and fields whose width on this page is known.
void LineContentBuilder::estimated_pieces(const build_input::LineIn& line, LineContent& content) {
  const build_input::LineRuns runs = build_input::line_runs(line, block_.runs.size());
  double estimated = 0;
  double fixed = 0;
  double fallback = 0;
  double page_widths = 0;
  for (size_t r = runs.first; r < runs.first + runs.count; ++r) {
    const RunIn& run = block_.runs[r];
    if (!charge(1)) break;
    Piece piece;
    piece.run = &run;
    piece.run_index = r;
    piece.properties = properties_of(run);
    if (const auto* text = std::get_if<TextRunIn>(&run)) {
      const TextPiece cut = text_piece(line, r, *text);
      if (!charge(cut.text.size())) break;
      piece.text = cut.text;
      piece.joins_levels = true;
      piece.pm_start = cut.pm_start;
      piece.pm_end = cut.pm_end;
      if (const layout::HorizontalRule* rule = rule_at(piece.pm_start, piece.pm_end)) {
        // A rule's piece counts as fixed width, so it is neither stretched nor given extra space;
        // hidden, it takes none.
        piece.width = flag(text->properties.hidden) ? 0 : rule_width(*rule) + 2;
        fixed += piece.width;
      } else {
        piece.width = estimate_text_width(piece.text, text->properties, setting_.default_size_pt);
        piece.justifies = true;
        estimated += piece.width;
        content.spaces += space_count(piece.text);
      }
    } else if (const auto* tab = std::get_if<TabRunIn>(&run)) {
      piece.kind = LineItemKind::tab;
      piece.pm_start = tab->pm_start;
      piece.pm_end = tab->pm_end;
      piece.width = tab->width.value_or(kDefaultTabWidth);
      fixed += piece.width;
    } else if (const auto* image = std::get_if<ImageRunIn>(&run)) {
      piece.kind = LineItemKind::image;
      piece.pm_start = image->pm_start;
      piece.pm_end = image->pm_end;
      piece.floating = floats(*image);
      if (!piece.floating) {
        piece.width = image_width(*image);
        fixed += piece.width;
      }
    } else if (const auto* br = std::get_if<LineBreakRunIn>(&run)) {
      piece.kind = LineItemKind::line_break;
      piece.pm_start = br->pm_start;
      piece.pm_end = br->pm_start;
    } else if (const auto* field = std::get_if<FieldRunIn>(&run)) {
      piece.field = field;
      piece.pm_start = field->pm_start;
      piece.pm_end = field->pm_end;
      piece.text = field_display_text(*field, page_, page_number_, page_count_);
      if (!charge(piece.text.size())) break;
      piece.joins_levels = true;
      if (auto page_width = field_page_width(*field, page_)) {
        piece.width = page_width->width;
        // The line's width is taken to contain the field's fallback width, so both widths are
        // summed: one to take out, the other to put back.
        fallback += page_width->fallback;
        page_widths += page_width->width;
      } else {
        piece.width = estimate_text_width(piece.text, field->properties, setting_.default_size_pt);
        piece.justifies = true;
        estimated += piece.width;
        content.spaces += space_count(piece.text);
      }
    } else {
      continue;
    }
    pieces_.push_back(piece);
  }
  // What is left of the line for scalable text, never below zero. With a line of 500, a tab of 48
  // and a field of fallback 10 and page width 18, the room is 442 and the content width 442 + 48 +
  // 18 = 508.
  const double room = std::max(line.width - fixed - fallback, 0.0);
  content.estimated_text_width = estimated;
  content.text_room = room;
  content.content_width = room + fixed + page_widths;
}

// Appends to the items without clearing them, so it has to run once after each prepare; a second
// call would add the line again. For a measured line it does nothing.
void LineContentBuilder::finish(const LineContent& content, double per_space) {
  if (!content.estimated) return;
  const double room = content.text_room;
  // With no estimated width there is nothing to scale, and 0 avoids a division by zero.
  const double scale = content.estimated_text_width > 0 ? room / content.estimated_text_width : 0;

  joined_.clear();
  levels_.clear();
  for (const Piece& piece : pieces_) {
    // Text and field pieces are resolved as one string, because the level of spaces and
    // punctuation at a run's edge depends on the text of its neighbours.
    if (piece.joins_levels) joined_ += piece.text;
  }
  const uint8_t base = setting_.paragraph_level;
  if (!joined_.empty()) {
    const auto paragraphs = text::bidi_paragraph(
        joined_, base % 2 ? text::BaseDirection::right_to_left : text::BaseDirection::left_to_right);
    levels_.reserve(joined_.size());
    size_t byte = 0;
    for (const text::ParagraphLevels& paragraph : paragraphs) {
      for (const text::LevelRun& run : paragraph.runs) {
        // Level runs are given in bytes, and this writes one entry per character. The stepping has
        // to be the same as in split_level_runs, or later characters would read their neighbours'
        // levels.
        while (byte < run.end && byte < joined_.size()) {
          if (byte >= run.start) levels_.push_back(run.level);
          else levels_.push_back(base);
          byte += step_at(joined_, byte).bytes;
        }
      }
    }
  }

  size_t position = 0;
  for (const Piece& piece : pieces_) {
    if (piece.kind == LineItemKind::text) {
      const RunPropertiesIn& props = *piece.properties;
      double width = piece.width;
      double extra = 0;
      if (piece.justifies) {
        // A piece estimated at 100 with two spaces, a scale of 1.1 and 3 px per space becomes 110
        // + 6 = 116.
        width = piece.width * scale + static_cast<double>(space_count(piece.text)) * per_space;
        extra = per_space;
      }
      split_level_runs(items_, piece.text, props, piece.pm_start, piece.pm_end, width, extra, levels_, position, base,
                       piece.field);
      continue;
    }
    // Floating pictures stay among the pieces until here, so they still count when deciding
    // whether another picture is alone.
    if (piece.kind == LineItemKind::image && piece.floating) continue;
    LineItem item;
    item.kind = piece.kind;
    item.level = base;
    item.pm_start = piece.pm_start;
    item.pm_end = piece.pm_end;
    item.advance = piece.width;
    item.run_index = piece.run_index;
    if (piece.kind == LineItemKind::tab) {
      item.run = piece.properties;
      item.logical_order = piece.properties->logical_order;
    } else if (piece.kind == LineItemKind::image) {
      item.image = std::get_if<ImageRunIn>(piece.run);
      item.alone_on_line = pieces_.size() == 1;
    }
    items_.push_back(item);
  }
  // Runs after tabs and pictures have joined at the paragraph's level, so they move along with the
  // text around them.
  reorder_by_levels(items_);
}

// Breaks without a position are passed over. None is returned both when no break has one and when
// the budget runs out first.
std::optional<int64_t> LineContentBuilder::first_line_break(const build_input::LineIn& line) {
  const build_input::LineRuns runs = build_input::line_runs(line, block_.runs.size());
  for (size_t r = runs.first; r < runs.first + runs.count; ++r) {
    if (!charge(1)) break;
    if (const auto* br = std::get_if<LineBreakRunIn>(&block_.runs[r]); br && br->pm_start) return br->pm_start;
  }
  return std::nullopt;
}

}  // namespace qmd::display_builder
