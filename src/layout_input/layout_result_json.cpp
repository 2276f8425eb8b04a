/*
 * Turns a layout result, or one page, fragment, line or segment of it, into JSON text. One
 * template, Writer, walks pages, fragments, lines and segments in output order, and its sink
 * decides whether bytes are counted or appended. A whole result goes through two such walks,
 * counting and then writing, while the smaller entry points write straight away. Both walks must
 * come to the same bytes, so a change to a put_ function has to be carried into the measuring
 * shortcut that stands in for it. A paragraph fragment enters its block before its lines, which
 * gives the cuts in those lines a shared memo. The writer keeps pointers and views into the
 * result, so the result must stay unchanged while a writer lives.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/utf16.hpp"
#include "base/utf16_cut.hpp"
#include "json/record.hpp"
#include "json/text_writer.hpp"
#include "json/value_writer.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/layout_options_json.hpp"
#include "layout_input/layout_result_io.hpp"
#include "layout_input/layout_result_json.hpp"
#include "layout_input/paragraph_block_json.hpp"

QMD_LAYOUT_RESULT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

namespace {

using Counter = json::SizeCounter;
using TextOut = json::TextSink;

// Chooses the measuring branches at compile time. They add straight to the counter's `count`, so
// they stay behind `if constexpr`, which drops them when the sink is a text.
template <class Sink>
constexpr bool kMeasuring = std::is_same_v<Sink, Counter>;

// Marks a number not worked out yet. Zero could not do this, as an empty text really has length 0.
constexpr uint64_t kUnknown = UINT64_MAX;
// A text up to this many bytes is walked from its start for every cut; a longer one has its
// places marked every kMarkUnits units the first time it is cut, so that no cut walks further.
constexpr size_t kShortText = 256;
constexpr uint64_t kMarkUnits = 64;

// The escaped size of a string's inside, without its quotes.
uint64_t body_size(std::string_view s) {
  // Starts from one output byte per input byte and adds what escaping costs on top. The three
  // bytes a, quote and 0x01 give 3 + 1 + 5 = 9. The sum has to agree with what
  // json::write_string_body writes, or the measured size is off.
  uint64_t n = s.size();
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (!json::detail::needs_escape(c)) continue;
    switch (c) {
      // These have a short escape, a backslash and one character: two bytes in place of one.
      case '"': case '\\': case '\b': case '\t': case '\n': case '\f': case '\r': n += 1; break;
      default: n += 5;
    }
  }
  return n;
}

// A place of a long text, with the escaped size of the text before it.
struct Mark {
  // `byte` and `unit` name the same place, in UTF-8 bytes and in UTF-16 units. Both grow from mark
  // to mark, which lets one list be searched by either.
  size_t byte = 0;
  uint64_t unit = 0;
  uint64_t escaped = 0;
};

// What the writer learns of one run of the paragraph it is in, each worked out at most once.
struct RunMemo {
  uint64_t units = kUnknown;     // UTF-16 length of a text run's text
  uint64_t whole = kUnknown;     // size of the run's whole segment
  uint64_t cut_base = kUnknown;  // size of the cut run with an empty text and no positions
  std::vector<Mark> marks;       // a long text's places, once it is cut
};

// Fills the memo in one walk over the text. The first mark stands at the start and the last at the
// end, so a search finds a mark at or before whatever place it is asked for. A text of 300 ASCII
// letters gets marks at units 0, 64, 128, 192, 256 and 300.
void mark_places(RunMemo& memo, std::string_view text) {
  memo.marks.push_back({});
  Utf16Place at;
  uint64_t escaped = 0;
  while (at.byte < text.size()) {
    // A step of kMarkUnits units always crosses at least one whole character.
    const Utf16Place next = seek_utf16_unit(text, at, at.unit + kMarkUnits);
    // Adds the size of the new stretch alone, so the running sum costs one pass in total.
    escaped += body_size(text.substr(at.byte, next.byte - at.byte));
    at = next;
    memo.marks.push_back({at.byte, at.unit, escaped});
  }
  // The walk stopped at the end of the text, so its unit count is the text's length and no second
  // walk is needed for it.
  memo.units = at.unit;
}

// The places and escaped sizes of one text run's text; without a memo every question walks the
// text from its start.
class TextPlaces {
 public:
  // The member keeps the memo for a long text alone, while the parameter is still used below to
  // remember the length of a short one. The memo must belong to the run whose text is given, as
  // its marks are not checked against the text.
  TextPlaces(std::string_view text, RunMemo* memo) : text_(text), memo_(text.size() > kShortText ? memo : nullptr) {
    if (memo_ && memo_->marks.empty()) mark_places(*memo_, text_);
    // For a long text the marking has set the length already, so this walk is for short ones.
    if (memo && memo->units == kUnknown) memo->units = utf16_length(text_);
    units_ = memo ? memo->units : utf16_length(text_);
  }

  uint64_t units() const { return units_; }
  Utf16Place place(uint64_t unit) const {
    if (!memo_) return seek_utf16_unit(text_, {}, unit);
    const auto& marks = memo_->marks;
    // Finds the first mark beyond `unit`; the one before it is the nearest at or before. Stepping
    // back stays inside the list because the first mark is at unit 0. Unit 200 of an ASCII text
    // starts from the mark at 192 and walks 8 units.
    auto it = std::upper_bound(marks.begin(), marks.end(), unit,
                               [](uint64_t u, const Mark& m) { return u < m.unit; });
    const Mark& from = *(it - 1);
    return seek_utf16_unit(text_, {from.byte, from.unit}, unit);
  }
  // The escaped size of the bytes [first, last), both between whole characters.
  uint64_t escaped(size_t first, size_t last) const {
    if (!memo_) return body_size(text_.substr(first, last - first));
    // Two running sums are subtracted, so a cut over a very long text costs two short walks and
    // not its own length.
    return escaped_before(last) - escaped_before(first);
  }

 private:
  uint64_t escaped_before(size_t byte) const {
    const auto& marks = memo_->marks;
    // The same search as in `place`, this time by byte; the tail between the mark and `byte` is
    // then counted directly.
    auto it = std::upper_bound(marks.begin(), marks.end(), byte,
                               [](size_t b, const Mark& m) { return b < m.byte; });
    const Mark& from = *(it - 1);
    return from.escaped + body_size(text_.substr(from.byte, byte - from.byte));
  }

  std::string_view text_;
  RunMemo* memo_;  // only for a long text
  uint64_t units_ = 0;
};

// The cut of a text run's text that a segment shows, with the ends limited to the text.
Utf16Cut cut_of(const TextPlaces& places, std::string_view text, const TextCutRange& range) {
  const uint64_t units = places.units();
  // A range may reach past the text. With 12 units, the range 5 to 20 becomes 5 to 12, and 15 to
  // 20 becomes the empty cut 12 to 12. Limiting `begin` first also keeps the bounds of std::clamp
  // in order, which it requires.
  const uint64_t begin = std::min(range.start, units);
  const uint64_t end = std::clamp(range.end, begin, units);
  return utf16_cut_at(text, begin, places.place(begin), end, places.place(end));
}

template <class Sink>
void put_double(Sink& sink, double v) {
  json::write_double(sink, v, kLayoutExponent);
}

// The key is passed with its comma, quotes and colon, so an absent value leaves no stray comma
// behind. The other put_optional_ helpers share this convention.
template <class Sink>
void put_optional_double(Sink& sink, std::string_view key, const std::optional<double>& v) {
  if (!v) return;
  sink.put(key);
  put_double(sink, *v);
}

template <class Sink>
void put_cut_body(Sink& sink, std::string_view text, const Utf16Cut& cut) {
  // A replacement character stands outside the copied bytes and is put unescaped. segment_measured
  // adds its size separately for the same reason.
  if (cut.lead_replacement) sink.put(kReplacementUtf8);
  json::write_string_body(sink, text.substr(cut.first_byte, cut.last_byte - cut.first_byte));
  if (cut.trail_replacement) sink.put(kReplacementUtf8);
}

// A text run as the run's own writer writes it, with the text's inside written by `body` and
// the positions given: written directly, as a text run is the most numerous record of a result.
template <class Sink, class Body>
void put_text_run(Sink& sink, const TextRun& run, Body&& body, const std::optional<double>& pm_start,
                  const std::optional<double>& pm_end) {
  sink.put(std::string_view("{\"kind\":\"text\""));
  // The formatting has no key of its own: its members go into the run's object, which is already
  // open, between `kind` and `text`.
  if (run.formatting) {
    json::ByteSink bytes(sink);
    json::OpenObject<json::ByteSink> object{bytes, true};
    json::codec_write_members(json::codec_of<RunFormatting>(), object, &*run.formatting);
  }
  sink.put(std::string_view(",\"text\":\""));
  // `body` writes what stands between the quotes and nothing else, so it may also write nothing,
  // which is how the base size of a cut run is taken.
  body();
  sink.put('"');
  put_optional_double(sink, ",\"pmStart\":", pm_start);
  put_optional_double(sink, ",\"pmEnd\":", pm_end);
  if (run.inline_sdt_widget) {
    sink.put(std::string_view(",\"inlineSdtWidget\":"));
    json::ByteSink bytes(sink);
    json::write_value(bytes, *run.inline_sdt_widget);
  }
  sink.put('}');
}

// The cut run moves its positions to the cut when it has a start position, and has none
// otherwise. Without a cut: an empty text and no positions.
template <class Sink>
void put_cut_text_run(Sink& sink, const TextRun& run, const Utf16Cut* cut, const TextCutRange* range) {
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  // Positions count from the run's start: a run starting at 10 and cut from 3 to 7 gets 13 and 17.
  // The range is used as given, before cut_of limits it, and the run's own end is not read.
  // segment_measured repeats these two sums and must stay equal to them.
  if (range && run.pm_start) {
    pm_start = *run.pm_start + static_cast<double>(range->start);
    pm_end = *run.pm_start + static_cast<double>(range->end);
  }
  put_text_run(
      sink, run, [&] { if (cut) put_cut_body(sink, run.text, *cut); }, pm_start, pm_end);
}

// A text run's text is written twice, inside the run and again as the segment's `text`. A run of
// another kind goes through its codec and has an empty `text`.
template <class Sink>
void put_whole_segment(Sink& sink, const Run& run) {
  sink.put(std::string_view("{\"run\":"));
  const auto* text = std::get_if<TextRun>(&run);
  if (text) {
    put_text_run(
        sink, *text, [&] { json::write_string_body(sink, text->text); }, text->pm_start, text->pm_end);
  } else {
    json::Codec<Run>::write(sink, run);
  }
  sink.put(std::string_view(",\"text\":"));
  if (text) {
    json::write_string(sink, text->text);
  } else {
    sink.put(std::string_view("\"\""));
  }
  sink.put('}');
}

// The cut body also appears twice, which is why the measuring side adds `body` two times.
template <class Sink>
void put_cut_segment(Sink& sink, const TextRun& run, const Utf16Cut& cut, const TextCutRange& range) {
  sink.put(std::string_view("{\"run\":"));
  put_cut_text_run(sink, run, &cut, &range);
  sink.put(std::string_view(",\"text\":\""));
  put_cut_body(sink, run.text, cut);
  sink.put(std::string_view("\"}"));
}

template <class Sink>
void put_optional_bool(Sink& sink, std::string_view key, const std::optional<bool>& v) {
  if (!v) return;
  sink.put(key);
  json::write_bool(sink, *v);
}

template <class Sink>
void put_optional_u64(Sink& sink, std::string_view key, const std::optional<uint64_t>& v) {
  if (!v) return;
  sink.put(key);
  json::write_u64(sink, *v);
}

template <class Sink>
void put_optional_string(Sink& sink, std::string_view key, const std::optional<std::string>& v) {
  if (!v) return;
  sink.put(key);
  json::write_string(sink, *v);
}

// Any member with a JSON form, through its codec.
template <class Sink, class T>
void put_optional_record(Sink& sink, std::string_view key, const std::optional<T>& v) {
  if (!v) return;
  sink.put(key);
  json::Codec<T>::write(sink, *v);
}

template <class Sink>
void put_block_id(Sink& sink, const FragmentBlockId& id) {
  if (const auto* number = std::get_if<double>(&id)) {
    put_double(sink, *number);
  } else {
    json::write_string(sink, std::get<std::string_view>(id));
  }
}

// The key brings along whatever must precede it. For the page size that is the brace opening the
// whole result, for a page's size a comma.
template <class Sink>
void put_size(Sink& sink, std::string_view key, const Size& size) {
  sink.put(key);
  sink.put(std::string_view("{\"w\":"));
  put_double(sink, size.w);
  sink.put(std::string_view(",\"h\":"));
  put_double(sink, size.h);
  sink.put('}');
}

// Leaves the comma to the caller, so the size that page_columns remembers covers the key and the
// layout and nothing else.
template <class Sink>
void put_column_layout(Sink& sink, const ColumnLayout& columns) {
  sink.put(std::string_view("\"columns\":"));
  json::Codec<ColumnLayout>::write(sink, columns);
}

// One writer serves a whole walk, because what it remembers of a paragraph, a column layout or a
// block id pays off across pages. The two sinks share this code except where kMeasuring selects a
// shortcut.
template <class Sink>
class Writer {
 public:
  explicit Writer(Sink& sink) : sink_(sink) {}

  void result(const LayoutResult& r) {
    // This key opens the object that the last put of this method closes.
    put_size(sink_, "{\"pageSize\":", r.page_size);
    sink_.put(std::string_view(",\"pages\":["));
    for (size_t i = 0; i < r.pages.size(); ++i) {
      if (i) sink_.put(',');
      page(r.pages[i]);
    }
    sink_.put(']');
    if (r.columns) {
      sink_.put(',');
      put_column_layout(sink_, *r.columns);
    }
    put_optional_double(sink_, ",\"pageGap\":", r.page_gap);
    sink_.put('}');
  }

  void page(const LayoutPage& p) {
    sink_.put(std::string_view("{\"number\":"));
    json::write_u64(sink_, p.number);
    sink_.put(',');
    fragments(p.fragments);
    sink_.put(std::string_view(",\"margins\":"));
    // Works on a copy, as the page is const: a top margin of -72 is written as 72 and the page
    // keeps its sign.
    PageMargins margins = p.margins;
    margins.top = std::fabs(margins.top);
    margins.bottom = std::fabs(margins.bottom);
    json::Codec<PageMargins>::write(sink_, margins);
    put_size(sink_, ",\"size\":", p.size);
    const PageExtras* extras = p.extras ? &*p.extras : nullptr;
    // The extras are written in several groups because their keys stand between the page's own in
    // the output order. Joining the groups would change the text.
    if (extras) {
      put_optional_string(sink_, ",\"orientation\":", extras->orientation);
      put_optional_u64(sink_, ",\"sectionIndex\":", extras->section_index);
      put_optional_record(sink_, ",\"headerFooterRefs\":", extras->header_footer_refs);
      put_optional_record(sink_, ",\"footnoteIds\":", extras->footnote_ids);
    }
    if (p.footnote_reserved_height && *p.footnote_reserved_height > 0) {
      put_optional_double(sink_, ",\"footnoteReservedHeight\":", p.footnote_reserved_height);
    }
    if (extras) put_optional_double(sink_, ",\"footnoteColumns\":", extras->footnote_columns);
    // Tests the pointer first: a page without a column layout holds null.
    if (p.columns && p.columns->count > 1) {
      sink_.put(',');
      page_columns(*p.columns);
    }
    if (extras) {
      put_optional_string(sink_, ",\"sectionId\":", extras->section_id);
      put_optional_u64(sink_, ",\"sectionPageIndex\":", extras->section_page_index);
      put_optional_u64(sink_, ",\"sectionPageNumber\":", extras->section_page_number);
      put_optional_string(sink_, ",\"pageLabel\":", extras->page_label);
      put_optional_record(sink_, ",\"pageNumbering\":", extras->page_numbering);
      put_optional_double(sink_, ",\"headerDistance\":", extras->header_distance);
      put_optional_double(sink_, ",\"footerDistance\":", extras->footer_distance);
      put_optional_record(sink_, ",\"pageBorders\":", extras->page_borders);
      put_optional_record(sink_, ",\"watermark\":", extras->watermark);
      put_optional_string(sink_, ",\"verticalAlign\":", extras->vertical_align);
      put_optional_record(sink_, ",\"noteAreas\":", extras->note_areas);
    }
    // Comparing the optional with true leaves out both an absent value and a present false.
    if (p.parity_filler == true) sink_.put(std::string_view(",\"parityFiller\":true"));
    sink_.put('}');
  }

  void fragments(const std::vector<LayoutFragment>& list) {
    sink_.put(std::string_view("\"fragments\":["));
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) sink_.put(',');
      fragment(list[i]);
    }
    sink_.put(']');
  }

  void fragment(const LayoutFragment& f) {
    // Indexed by the variant's position, so these entries must keep the order of LayoutFragment's
    // alternatives: a table is alternative 1 and takes the second entry. Each entry also opens the
    // fragment's object.
    static constexpr std::string_view kKinds[] = {"{\"kind\":\"paragraph\"", "{\"kind\":\"table\"",
                                                  "{\"kind\":\"image\"",     "{\"kind\":\"shape\"",
                                                  "{\"kind\":\"chart\"",     "{\"kind\":\"textBox\""};
    sink_.put(kKinds[f.index()]);
    const FragmentPlace& at = f.place();
    sink_.put(std::string_view(",\"blockId\":"));
    block_id(at.block_id);
    sink_.put(std::string_view(",\"x\":"));
    put_double(sink_, at.x);
    sink_.put(std::string_view(",\"y\":"));
    put_double(sink_, at.y);
    sink_.put(std::string_view(",\"width\":"));
    put_double(sink_, at.width);
    put_optional_double(sink_, ",\"pmStart\":", at.pm_start);
    put_optional_double(sink_, ",\"pmEnd\":", at.pm_end);
    // Overload resolution picks the keys of the kind. Shapes and charts have no overload of their
    // own and bind to that of their base, DrawingFragmentPlace. The height is left to the
    // overloads because paragraphs and tables put other keys before it.
    std::visit([&](const auto& kind) { kind_keys(kind); }, static_cast<const LayoutFragment::variant&>(f));
    sink_.put('}');
  }

  void line(const ResolvedLine& l) {
    sink_.put(std::string_view("{\"segments\":["));
    // An empty line gives an empty array. The check must come before the measuring branch, which
    // takes one from the run count to get the commas.
    if (!l.empty()) {
      if constexpr (kMeasuring<Sink>) {
        line_segments_measured(l);
      } else {
        // Both ends are included, unlike the half-open ranges used elsewhere here. The callback
        // gives the line a run's length in units, from the memo when there is one.
        for (uint64_t i = l.first; i <= l.last; ++i) {
          if (i != l.first) sink_.put(',');
          segment(l.segment(i, [&](const TextRun& run) { return places_of(run, i).units(); }), memo_of(i));
        }
      }
    }
    sink_.put(std::string_view("]}"));
  }

  // A segment; `memo` is the writer's memo of its run, or null for a segment written alone.
  void segment(const ResolvedSegment& s, RunMemo* memo) {
    if (!s.cut) {
      put_whole_segment(sink_, *s.run);
      return;
    }
    // A cut is expected on text runs alone; std::get throws for another kind.
    const TextRun& run = std::get<TextRun>(*s.run);
    const TextPlaces places(run.text, memo);
    put_cut_segment(sink_, run, cut_of(places, run.text, *s.cut), *s.cut);
  }

 private:
  void kind_keys(const ParagraphFragment& f) {
    sink_.put(std::string_view(",\"fromLine\":"));
    json::write_u64(sink_, f.from_line);
    sink_.put(std::string_view(",\"toLine\":"));
    json::write_u64(sink_, f.to_line);
    sink_.put(std::string_view(",\"height\":"));
    put_double(sink_, f.height);
    put_optional_bool(sink_, ",\"carriedFromPrev\":", f.carried_from_prev);
    put_optional_bool(sink_, ",\"carriedToNext\":", f.carried_to_next);
    sink_.put(std::string_view(",\"resolvedLines\":["));
    // Without a block or a measure the fragment still gets its `resolvedLines` key, with an empty
    // array.
    if (f.block && f.measure) {
      // Must come before the lines are resolved and written: their memos are looked up by run
      // index in the table that this call sizes for the block.
      enter(f.block);
      const uint64_t end = std::min<uint64_t>(f.to_line, f.measure->lines.size());
      for (uint64_t i = f.from_line; i < end; ++i) {
        if (i != f.from_line) sink_.put(',');
        line(resolve_line(*f.block, f.measure->lines[i]));
      }
    }
    sink_.put(']');
  }
  void kind_keys(const TableFragment& f) {
    sink_.put(std::string_view(",\"rowStart\":"));
    json::write_u64(sink_, f.row_start);
    sink_.put(std::string_view(",\"rowEnd\":"));
    json::write_u64(sink_, f.row_end);
    height(f);
    put_optional_bool(sink_, ",\"isFloating\":", f.is_floating);
    put_optional_bool(sink_, ",\"carriedFromPrev\":", f.carried_from_prev);
    put_optional_bool(sink_, ",\"carriedToNext\":", f.carried_to_next);
    put_optional_double(sink_, ",\"headerRowCount\":", f.header_row_count);
    put_optional_double(sink_, ",\"clipTop\":", f.clip_top);
    put_optional_double(sink_, ",\"clipBottom\":", f.clip_bottom);
  }
  void kind_keys(const ImageFragment& f) {
    height(f);
    anchor_keys(f);
  }
  // A shape and a chart.
  void kind_keys(const DrawingFragmentPlace& f) {
    // The document range goes before the anchor keys, so an image and a drawing can share
    // anchor_keys for their last two.
    height(f);
    put_optional_double(sink_, ",\"docStart\":", f.doc_start);
    put_optional_double(sink_, ",\"docEnd\":", f.doc_end);
    anchor_keys(f);
  }
  void anchor_keys(const AnchoredFragmentPlace& f) {
    put_optional_bool(sink_, ",\"isAnchored\":", f.is_anchored);
    put_optional_double(sink_, ",\"zIndex\":", f.z_index);
  }
  void kind_keys(const TextBoxFragment& f) {
    height(f);
    put_optional_bool(sink_, ",\"isFloating\":", f.is_floating);
    put_optional_double(sink_, ",\"zIndex\":", f.z_index);
  }
  void height(const FragmentPlace& f) {
    sink_.put(std::string_view(",\"height\":"));
    put_double(sink_, f.height);
  }

  // A section's layout stands on each of its pages: measured once per layout.
  void page_columns(const ColumnLayout& columns) {
    if constexpr (kMeasuring<Sink>) {
      // Compares addresses, not contents: pages that share a layout point to the same object. A
      // layout met again after another one is merely measured again, with the same result.
      if (&columns != columns_seen_) {
        Counter counter{0, kLayoutExponent};
        put_column_layout(counter, columns);
        columns_seen_ = &columns;
        columns_size_ = counter.count;
      }
      sink_.count += columns_size_;
    } else {
      put_column_layout(sink_, columns);
    }
  }

  // The fragments of a block cut over many pages follow one another, each with the block's id:
  // a long id is measured once for all of them.
  void block_id(const FragmentBlockId& id) {
    if constexpr (kMeasuring<Sink>) {
      const auto* text = std::get_if<std::string_view>(&id);
      // A short id is cheap enough to count each time and falls through to the ordinary writer.
      if (text && text->size() > kShortText) {
        // Same pointer and length mean the same view. Comparing the characters would cost the
        // length that the shortcut is there to save.
        if (text->data() != id_seen_.data() || text->size() != id_seen_.size()) {
          Counter counter{0, kLayoutExponent};
          json::write_string(counter, *text);
          id_seen_ = *text;
          id_size_ = counter.count;
        }
        sink_.count += id_size_;
        return;
      }
    }
    put_block_id(sink_, id);
  }

  // The memo of the paragraph whose lines are being written, kept until another paragraph's.
  void enter(const ParagraphBlock* block) {
    // A paragraph continued in its next fragment keeps its memos, so runs and marks already worked
    // out serve there too.
    if (block == block_) return;
    block_ = block;
    // Clearing before resizing matters: resize alone would keep the previous paragraph's memos in
    // the first entries.
    runs_.clear();
    runs_.resize(block->runs.size());
    // An empty list is what tells middle_sum that no sums exist for this paragraph, so the old
    // ones have to go.
    whole_prefix_.clear();
    middle_steps_ = 0;
  }
  // Gives null when no paragraph was entered, as for a line written alone. The pointer holds until
  // the next paragraph, since the table is not resized in between.
  RunMemo* memo_of(uint64_t run_index) { return block_ ? &runs_[run_index] : nullptr; }
  TextPlaces places_of(const TextRun& run, uint64_t run_index) { return TextPlaces(run.text, memo_of(run_index)); }

  // --- measuring shortcuts ---

  void line_segments_measured(const ResolvedLine& l) {
    // A line can cut its first and last run, so these are measured one at a time, and those
    // between count as whole. For runs 2 to 6 that is 4 commas, runs 2 and 6 alone, and
    // middle_sum(3, 6) for runs 3, 4 and 5.
    const uint64_t count = l.size();
    sink_.count += count - 1;  // the commas
    segment_measured(l, l.first);
    // With a single run the first segment is also the last and must not be counted twice.
    if (l.last == l.first) return;
    segment_measured(l, l.last);
    if (l.last - l.first > 1) sink_.count += middle_sum(l.first + 1, l.last);
  }

  void segment_measured(const ResolvedLine& l, uint64_t i) {
    // Not null here: the counting writer reaches lines through a paragraph fragment, which has
    // entered its block.
    RunMemo* memo = memo_of(i);
    const ResolvedSegment s = l.segment(i, [&](const TextRun& run) { return places_of(run, i).units(); });
    if (!s.cut) {
      sink_.count += whole_size(i);
      return;
    }
    const TextRun& run = std::get<TextRun>(*s.run);
    const TextPlaces places(run.text, memo);
    const Utf16Cut cut = cut_of(places, run.text, *s.cut);
    // Counts the shown text from the marks instead of walking it, then adds the replacement
    // characters that put_cut_body may place at either end.
    const uint64_t body = places.escaped(cut.first_byte, cut.last_byte) +
                          kReplacementUtf8.size() * (uint64_t{cut.lead_replacement} + uint64_t{cut.trail_replacement});
    // The base holds what stays the same in every cut of this run: kind, formatting, widget, empty
    // quotes and closing brace. A plain run has a base of 25, so a cut showing four plain letters
    // without positions comes to 7 + 25 + 4 + 0 + 9 + 4 + 2 = 51.
    if (memo->cut_base == kUnknown) {
      Counter counter{0, kLayoutExponent};
      put_cut_text_run(counter, run, nullptr, nullptr);
      memo->cut_base = counter.count;
    }
    // Positions are counted anew for each cut, because their number of digits changes with the
    // cut.
    Counter positions{0, kLayoutExponent};
    if (run.pm_start) {
      positions.put(std::string_view(",\"pmStart\":"));
      put_double(positions, *run.pm_start + static_cast<double>(s.cut->start));
      positions.put(std::string_view(",\"pmEnd\":"));
      put_double(positions, *run.pm_start + static_cast<double>(s.cut->end));
    }
    // {"run": + the run + ,"text":" + the body + "}
    sink_.count += 7 + memo->cut_base + body + positions.count + 9 + body + 2;
  }

  uint64_t whole_size(uint64_t i) {
    RunMemo& memo = runs_[i];
    // Runs the real segment writer over a counter once; later lines showing the run whole reuse
    // the number.
    if (memo.whole == kUnknown) {
      Counter counter{0, kLayoutExponent};
      put_whole_segment(counter, block_->runs[i]);
      memo.whole = counter.count;
    }
    return memo.whole;
  }

  // The whole segments of runs [first, last): summed one by one until the lines have asked for
  // more of them than the paragraph has runs, then from sums over all its runs.
  uint64_t middle_sum(uint64_t first, uint64_t last) {
    if (whole_prefix_.empty()) {
      // Counts the runs asked for by the lines so far, not the lines. A paragraph of 10 runs sums
      // directly up to 74 of them. Past that the overlap is heavy enough to size all runs once,
      // including those that no line shows whole, and answer later lines with one subtraction.
      middle_steps_ += last - first;
      if (middle_steps_ <= runs_.size() + 64) {
        uint64_t sum = 0;
        for (uint64_t i = first; i < last; ++i) sum += whole_size(i);
        return sum;
      }
      // Entry k is the size of the first k runs together, hence one entry more than there are
      // runs. Runs 3 to 5 are entry 6 minus entry 3.
      whole_prefix_.resize(runs_.size() + 1);
      for (size_t i = 0; i < runs_.size(); ++i) whole_prefix_[i + 1] = whole_prefix_[i] + whole_size(i);
    }
    return whole_prefix_[last] - whole_prefix_[first];
  }

  Sink& sink_;
  // Identifies the paragraph that the four members from here on belong to; null until the first
  // one is entered.
  const ParagraphBlock* block_ = nullptr;
  std::vector<RunMemo> runs_;
  std::vector<uint64_t> whole_prefix_;
  uint64_t middle_steps_ = 0;
  const ColumnLayout* columns_seen_ = nullptr;
  uint64_t columns_size_ = 0;
  // A view into the result's own id text, compared by address.
  std::string_view id_seen_;
  uint64_t id_size_ = 0;
};

}  // namespace

uint64_t measure_layout_result(const LayoutResult& result) {
  Counter counter{0, kLayoutExponent};
  Writer<Counter>(counter).result(result);
  return counter.count;
}

std::string write_layout_result(const LayoutResult& result) {
  std::string out;
  out.reserve(128);
  const uint64_t size = measure_layout_result(result);
  // Checked before the cast and the reserve: std::string would report such a size as
  // std::length_error, and the cast could cut the number short where size_t is narrower than 64
  // bits.
  if (size > out.max_size()) throw std::bad_alloc();
  out.reserve(static_cast<size_t>(size));
  TextOut sink{out, kLayoutExponent};
  // A fresh writer, so the writing walk builds its own memos. Its appends stay within the reserved
  // space as long as both walks agree.
  Writer<TextOut>(sink).result(result);
  return out;
}

// The calls from here on append without measuring, so the text grows as it is written.
void write_layout_page(std::string& out, const LayoutPage& page) {
  TextOut sink{out, kLayoutExponent};
  Writer<TextOut>(sink).page(page);
}

void write_layout_fragments(std::string& out, const std::vector<LayoutFragment>& fragments) {
  TextOut sink{out, kLayoutExponent};
  Writer<TextOut>(sink).fragments(fragments);
}

void write_layout_fragment(std::string& out, const LayoutFragment& fragment) {
  TextOut sink{out, kLayoutExponent};
  Writer<TextOut>(sink).fragment(fragment);
}

// No paragraph is entered here, so the runs have no memos and each cut walks its text from the
// start.
void write_resolved_line(std::string& out, const ResolvedLine& line) {
  TextOut sink{out, kLayoutExponent};
  Writer<TextOut>(sink).line(line);
}

void write_resolved_segment(std::string& out, const ResolvedSegment& segment) {
  TextOut sink{out, kLayoutExponent};
  Writer<TextOut>(sink).segment(segment, nullptr);
}

}  // namespace qmd::layout
