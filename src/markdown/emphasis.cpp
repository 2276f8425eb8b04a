#include "markdown/emphasis.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "markdown/markdown_text.hpp"

namespace qmd::markdown {

namespace {

constexpr uint8_t kHidden = 6;

struct MarkForm {
  char delimiter;  // of the Markdown form; 0 for the marks that only HTML carries
  std::string_view markdown;
  std::string_view open_tag;
  std::string_view close_tag;
};

constexpr std::array<MarkForm, 6> kForms{{
    {'*', "**", "<strong>", "</strong>"},
    {'*', "*", "<em>", "</em>"},
    {0, "", "<u>", "</u>"},
    {'~', "~~", "<s>", "</s>"},
    {0, "", "<sub>", "</sub>"},
    {0, "", "<sup>", "</sup>"},
}};

// What a character counts as beside a delimiter run. Readers disagree on a few characters (the
// vertical tab, symbols outside ASCII), which then count as each thing they may be.
constexpr uint8_t kSpace = 1, kPunctuation = 2, kOther = 4;

constexpr bool is_ascii_punctuation(char32_t c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The class of each ASCII character, looked up: every delimiter's neighbours are classed.
constexpr std::array<uint8_t, 128> kAsciiClass = [] {
  std::array<uint8_t, 128> classes{};
  for (char32_t c = 0; c < 128; ++c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
      classes[c] = kSpace;
    } else if (c == '\v') {
      classes[c] = kSpace | kOther;
    } else {
      classes[c] = is_ascii_punctuation(c) ? kPunctuation : kOther;
    }
  }
  return classes;
}();

uint8_t char_class(char32_t c) {
  if (c < 0x80) return kAsciiClass[c];
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_SPACE_SEPARATOR: return kSpace;
    case U_CONNECTOR_PUNCTUATION: case U_DASH_PUNCTUATION: case U_START_PUNCTUATION: case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION: case U_FINAL_PUNCTUATION: case U_OTHER_PUNCTUATION:
      return kPunctuation;
    case U_MATH_SYMBOL: case U_CURRENCY_SYMBOL: case U_MODIFIER_SYMBOL: case U_OTHER_SYMBOL:
      return kPunctuation | kOther;
    default: return kOther;
  }
}

// The class of the character that ends at `offset`; the start of the text counts as a line start.
uint8_t class_before(std::string_view text, size_t offset) {
  if (offset == 0) return kSpace;
  // An ASCII byte is the last character whole.
  if (const auto last = static_cast<unsigned char>(text[offset - 1]); last < 0x80) return kAsciiClass[last];
  size_t start = offset - 1;
  while (start > 0 && offset - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  size_t i = start;
  const char32_t c = next_char(text, i);
  return i == offset ? char_class(c) : kOther;
}

// The class of the character that starts at `offset`; the end of the text counts as a line end.
uint8_t class_at(std::string_view text, size_t offset) {
  if (offset >= text.size()) return kSpace;
  if (const auto first = static_cast<unsigned char>(text[offset]); first < 0x80) return kAsciiClass[first];
  return char_class(next_char(text, offset));
}

constexpr bool left_flanking(uint8_t before, uint8_t after) {
  return after != kSpace && (after != kPunctuation || before != kOther);
}
constexpr bool right_flanking(uint8_t before, uint8_t after) {
  return before != kSpace && (before != kPunctuation || after != kOther);
}

enum class Flank : uint8_t { opens, opens_only, closes };

// Whether a delimiter run between characters of these classes opens (only opens) or closes,
// whatever each character turns out to be.
constexpr bool flanks_by_class(uint8_t before, uint8_t after, Flank flank) {
  for (uint8_t b = 1; b <= 4; b <<= 1) {
    if (!(before & b)) continue;
    for (uint8_t a = 1; a <= 4; a <<= 1) {
      if (!(after & a)) continue;
      bool fits = left_flanking(b, a);
      if (flank == Flank::closes) fits = right_flanking(b, a);
      if (flank == Flank::opens_only) fits = fits && !right_flanking(b, a);
      if (!fits) return false;
    }
  }
  return true;
}

// The same for every pair of class sets, a bit per flank: asked for every delimiter.
constexpr std::array<std::array<uint8_t, 8>, 8> kFlanks = [] {
  std::array<std::array<uint8_t, 8>, 8> table{};
  for (uint8_t b = 0; b < 8; ++b) {
    for (uint8_t a = 0; a < 8; ++a) {
      for (const Flank f : {Flank::opens, Flank::opens_only, Flank::closes}) {
        if (flanks_by_class(b, a, f)) table[b][a] |= static_cast<uint8_t>(1u << static_cast<unsigned>(f));
      }
    }
  }
  return table;
}();

bool flanks(uint8_t before, uint8_t after, Flank flank) {
  return (kFlanks[before & 7][after & 7] >> static_cast<unsigned>(flank)) & 1u;
}

constexpr bool forms_fit_sixteen() {
  for (const MarkForm& form : kForms) {
    if (form.markdown.size() > 16 || form.open_tag.size() > 16 || form.close_tag.size() > 16) return false;
  }
  return true;
}
static_assert(forms_fit_sixteen());

// A form's few bytes (at most sixteen) copied in two fixed-size pieces that may overlap, which
// compile to moves rather than a call or a loop.
void copy_form(char* to, std::string_view form) {
  const size_t n = form.size();
  const char* const from = form.data();
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    to[0] = from[0];
  }
}

// The marks a text asks for, each once, in list order (so the first is innermost), hidden text
// left out, with the set of them.
struct WantedMarks {
  std::array<uint8_t, kForms.size()> order{};
  size_t count = 0;
  uint32_t set = 0;
};

WantedMarks wanted_marks(const std::vector<structured::FormattingMark>& marks) {
  WantedMarks w;
  for (const auto& m : marks) {
    const auto index = static_cast<uint8_t>(m.index());
    if (index == kHidden || (w.set & (1u << index))) continue;
    w.set |= 1u << index;
    w.order[w.count++] = index;
  }
  return w;
}

}  // namespace

void EmphasisTrack::close_open(size_t at) {
  const size_t offset = at - base_;
  while (!open_.empty()) {
    events_.push_back({offset, open_.back(), false});
    open_.pop_back();
  }
}

void EmphasisTrack::change_to(size_t at, const std::vector<structured::FormattingMark>& marks) {
  const size_t offset = at - base_;
  // The wanted marks, each once, in list order (so the first is innermost).
  const WantedMarks w = wanted_marks(marks);
  const auto& order = w.order;
  const size_t count = w.count;
  const uint32_t wanted = w.set;
  if (open_.empty()) {
    // Nothing to close or keep: the marks open as they come, the first innermost.
    for (size_t i = count; i-- > 0;) {
      events_.push_back({offset, order[i], true});
      open_.push_back(order[i]);
    }
    return;
  }
  size_t keep = 0;
  while (keep < open_.size() && (wanted & (1u << open_[keep]))) ++keep;
  while (open_.size() > keep) {
    events_.push_back({offset, open_.back(), false});
    open_.pop_back();
  }
  uint32_t already = 0;
  for (uint8_t m : open_) already |= 1u << m;
  for (size_t i = count; i-- > 0;) {
    if (already & (1u << order[i])) continue;
    events_.push_back({offset, order[i], true});
    open_.push_back(order[i]);
  }
}

bool EmphasisTrack::settle_alone(std::string_view buffer, const std::vector<structured::FormattingMark>& marks,
                                 char first, char last, Delimiters& delimiters) const {
  const size_t at = buffer.size() - base_;
  if (!open_.empty() || (!events_.empty() && events_.back().offset >= at)) return false;
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (!ascii(first) || !ascii(last)) return false;
  // The marks as change_to would open them.
  const WantedMarks w = wanted_marks(marks);
  const auto& order = w.order;
  const size_t count = w.count;
  // The text's first and last characters are ASCII, so their escapes (a backslash before an
  // ASCII punctuation character) leave the classes the delimiters meet as they are.
  const std::string_view text(buffer.data() + base_, at);
  uint8_t before_open = kSpace;
  if (at != 0) {
    const auto previous = static_cast<unsigned char>(text[at - 1]);
    before_open = previous < 0x80 ? kAsciiClass[previous] : class_before(text, at);
  }
  const uint8_t after_open = kAsciiClass[static_cast<unsigned char>(first)];
  const uint8_t before_close = kAsciiClass[static_cast<unsigned char>(last)];
  delimiters.count = count;
  if (count == 1) {
    // Most marked texts have one mark, whose delimiters meet the text on both sides.
    const MarkForm& form = kForms[order[0]];
    const bool markdown = form.delimiter != 0 && flanks(before_open, after_open, Flank::opens) &&
                          flanks(before_close, kSpace, Flank::closes);
    delimiters.open[0] = markdown ? form.markdown : form.open_tag;
    delimiters.close[0] = markdown ? form.markdown : form.close_tag;
    return true;
  }
  for (size_t k = 0; k < count; ++k) {
    // The k-th open written is that of order[count - 1 - k]; the j-th close that of order[j].
    const uint8_t mark = order[count - 1 - k];
    const char delimiter = kForms[mark].delimiter;
    const bool opens = delimiter != 0 && flanks(k == 0 ? before_open : kPunctuation,
                                                k + 1 == count ? after_open : kPunctuation, Flank::opens);
    const size_t j = count - 1 - k;
    const bool closes = delimiter != 0 && flanks(j == 0 ? before_close : kPunctuation,
                                                 j + 1 == count ? kSpace : kPunctuation, Flank::closes);
    const MarkForm& form = kForms[mark];
    delimiters.open[k] = opens && closes ? form.markdown : form.open_tag;
    delimiters.close[j] = opens && closes ? form.markdown : form.close_tag;
  }
  return true;
}

void EmphasisTrack::clamp(size_t at) {
  const size_t size = at - base_;
  for (Event& e : events_) {
    if (e.offset > size) e.offset = size;
  }
}

// Of each event: whether it may take the Markdown form, and whether its mark does.
constexpr uint8_t kFits = 1, kMarkdown = 2;

void EmphasisTrack::settle_forms(std::string_view text) {
  const size_t n = events_.size();
  // Each event's form is set as the loop reaches it: the room is only grown, never cleared.
  if (forms_.size() < n) forms_.resize(n);
  if (opened_.size() < n) opened_.resize(n);
  // Read through plain pointers: a store to a form, a byte, may alias anything, and would make
  // every later read of an event go through its vector again.
  const Event* const events = events_.data();
  uint8_t* const forms = forms_.data();
  size_t* const opened = opened_.data();  // the open events, outermost first: opened[0, depth)
  size_t depth = 0;
  // Which events may take the Markdown form, seen from their own place: each delimiter run
  // meets the text around its place, or the other delimiters of the place, which are all
  // punctuation. A closing run directly followed by an opening run of the same character would
  // be read as one run; the opening one is written as HTML then. An opening run that could
  // also close tries to close the asterisk run still open before it first, and readers weigh
  // the two runs' lengths, not their marks: against a run of two or one asterisks the lengths
  // keep them apart, against a run of three (bold and italic opened together) they do not, so
  // there the opening run must only open. Each mark takes the Markdown form when both its
  // delimiters may.
  const auto opens_with_another_star = [&](size_t o) {
    const auto star_opening = [&](size_t k) {
      return events[k].open && events[k].offset == events[o].offset && kForms[events[k].mark].delimiter == '*';
    };
    return kForms[events[o].mark].delimiter == '*' && ((o > 0 && star_opening(o - 1)) || (o + 1 < n && star_opening(o + 1)));
  };
  for (size_t a = 0; a < n;) {
    const size_t offset = events[a].offset;
    size_t b = a + 1;
    while (b < n && events[b].offset == offset) ++b;
    const uint8_t before = class_before(text, offset);
    const uint8_t after = class_at(text, offset);
    for (size_t i = a; i < b; ++i) {
      const Event& e = events[i];
      const char delimiter = kForms[e.mark].delimiter;
      const uint8_t here_before = i == a ? before : kPunctuation;
      const uint8_t here_after = i + 1 == b ? after : kPunctuation;
      forms[i] = 0;
      if (!e.open) {
        if (depth == 0) continue;
        const size_t o = opened[--depth];
        const bool fits = delimiter != 0 && flanks(here_before, here_after, Flank::closes);
        const bool markdown = fits && (forms[o] & kFits) != 0;
        forms[i] = static_cast<uint8_t>((fits ? kFits : 0) | (markdown ? kMarkdown : 0));
        if (markdown) forms[o] |= kMarkdown;
        continue;
      }
      const bool meets_a_closing_run = i > a && !events[i - 1].open && kForms[events[i - 1].mark].delimiter == delimiter;
      if (delimiter != 0 && !meets_a_closing_run) {
        bool three_stars_before = false;
        for (size_t k = 0; delimiter == '*' && k < depth && !three_stars_before; ++k) {
          three_stars_before = events[opened[k]].offset < offset && opens_with_another_star(opened[k]);
        }
        if (flanks(here_before, here_after, three_stars_before ? Flank::opens_only : Flank::opens)) forms[i] = kFits;
      }
      opened[depth++] = i;
    }
    a = b;
  }
}

void EmphasisTrack::assemble_in_place(std::string& buffer) {
  const size_t size = buffer.size() - base_;
  settle_forms(std::string_view(buffer.data() + base_, size));
  const size_t n = events_.size();
  const Event* const events = events_.data();
  const uint8_t* const forms = forms_.data();
  const auto form_of = [&](size_t i) {
    const MarkForm& form = kForms[events[i].mark];
    return (forms[i] & kMarkdown) != 0 ? form.markdown : events[i].open ? form.open_tag : form.close_tag;
  };
  size_t added = 0;
  for (size_t i = 0; i < n; ++i) added += form_of(i).size();
  buffer.resize(buffer.size() + added);
  char* const text = buffer.data() + base_;
  // From the end back: each piece of text moves by the delimiters before it, so it never lands
  // on text not yet moved.
  size_t to = size + added;
  size_t moved = size;
  for (size_t i = n; i-- > 0;) {
    const size_t at = std::min(events[i].offset, moved);
    std::memmove(text + to - (moved - at), text + at, moved - at);
    to -= moved - at;
    moved = at;
    const std::string_view form = form_of(i);
    to -= form.size();
    copy_form(text + to, form);
  }
}

}  // namespace qmd::markdown
