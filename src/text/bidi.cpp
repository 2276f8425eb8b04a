#include "text/bidi.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "base/utf8.hpp"

namespace qmd::text {
namespace {

using C = BidiClass;
constexpr size_t npos = static_cast<size_t>(-1);

// The deepest explicit level, and the opening brackets one isolating run sequence tracks at
// once: past either, the algorithm stops nesting instead of growing without bound.
constexpr unsigned max_depth = 125;
constexpr size_t max_open_brackets = 63;

BidiClass from_icu(int32_t direction) {
  switch (static_cast<UCharDirection>(direction)) {
    case U_LEFT_TO_RIGHT: return C::L;
    case U_RIGHT_TO_LEFT: return C::R;
    case U_RIGHT_TO_LEFT_ARABIC: return C::AL;
    case U_EUROPEAN_NUMBER: return C::EN;
    case U_EUROPEAN_NUMBER_SEPARATOR: return C::ES;
    case U_EUROPEAN_NUMBER_TERMINATOR: return C::ET;
    case U_ARABIC_NUMBER: return C::AN;
    case U_COMMON_NUMBER_SEPARATOR: return C::CS;
    case U_DIR_NON_SPACING_MARK: return C::NSM;
    case U_BOUNDARY_NEUTRAL: return C::BN;
    case U_BLOCK_SEPARATOR: return C::B;
    case U_SEGMENT_SEPARATOR: return C::S;
    case U_WHITE_SPACE_NEUTRAL: return C::WS;
    case U_LEFT_TO_RIGHT_EMBEDDING: return C::LRE;
    case U_LEFT_TO_RIGHT_OVERRIDE: return C::LRO;
    case U_RIGHT_TO_LEFT_EMBEDDING: return C::RLE;
    case U_RIGHT_TO_LEFT_OVERRIDE: return C::RLO;
    case U_POP_DIRECTIONAL_FORMAT: return C::PDF;
    case U_LEFT_TO_RIGHT_ISOLATE: return C::LRI;
    case U_RIGHT_TO_LEFT_ISOLATE: return C::RLI;
    case U_FIRST_STRONG_ISOLATE: return C::FSI;
    case U_POP_DIRECTIONAL_ISOLATE: return C::PDI;
    default: return C::ON;
  }
}

// ASCII is most of most texts: its classes and brackets are looked up once.
struct AsciiEntry {
  BidiClass bidi = C::ON;
  bool bracket = false;
  BidiBracket role;
};

const std::array<AsciiEntry, 128>& ascii_table() {
  static const std::array<AsciiEntry, 128> table = [] {
    std::array<AsciiEntry, 128> t{};
    for (char32_t c = 0; c < 128; ++c) {
      t[c].bidi = from_icu(u_charDirection(static_cast<UChar32>(c)));
      t[c].bracket = bidi_bracket(c, t[c].role);
    }
    return t;
  }();
  return table;
}

bool is_isolate_initiator(BidiClass c) { return c == C::LRI || c == C::RLI || c == C::FSI; }

// The neutrals and isolate formatting characters that N1 and N2 resolve.
bool is_neutral_or_isolate(BidiClass c) {
  switch (c) {
    case C::B: case C::S: case C::WS: case C::ON:
    case C::LRI: case C::RLI: case C::FSI: case C::PDI:
      return true;
    default:
      return false;
  }
}

// Numbers count as right-to-left when neutrals and brackets look for strong context.
BidiClass strong_direction(BidiClass c) {
  switch (c) {
    case C::L: return C::L;
    case C::R: case C::EN: case C::AN: return C::R;
    default: return C::ON;
  }
}

BidiClass direction_of_level(unsigned level) { return (level & 1) ? C::R : C::L; }

}  // namespace

BidiClass bidi_class(char32_t c) {
  if (c < 128) return ascii_table()[c].bidi;
  return from_icu(u_charDirection(static_cast<UChar32>(c)));
}

bool bidi_bracket(char32_t c, BidiBracket& bracket) {
  const int32_t type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_BIDI_PAIRED_BRACKET_TYPE);
  if (type == U_BPT_NONE) return false;
  bracket.opening = type == U_BPT_OPEN;
  char32_t closing = bracket.opening ? static_cast<char32_t>(u_getBidiPairedBracket(static_cast<UChar32>(c))) : c;
  // U+232A is canonically equivalent to U+3009: either closes U+2329 or U+3008.
  if (closing == 0x232A) closing = 0x3009;
  bracket.closing = closing;
  return true;
}

void BidiResolver::resolve(std::span<const BidiClass> classes, std::span<const BidiBracket> brackets,
                           BaseDirection direction, std::span<uint8_t> levels) {
  const size_t n = classes.size();
  if (n == 0) return;
  const uint8_t paragraph_level = direction == BaseDirection::right_to_left ? 1 : 0;

  bool has_rules = paragraph_level != 0;
  bool has_isolates = false;
  bool has_first_strong = false;
  for (const BidiClass c : classes) {
    switch (c) {
      case C::R: case C::AL: case C::AN:
      case C::LRE: case C::LRO: case C::RLE: case C::RLO: case C::PDF: case C::PDI:
        has_rules = true;
        break;
      case C::FSI:
        has_first_strong = true;
        [[fallthrough]];
      case C::LRI: case C::RLI:
        has_rules = has_isolates = true;
        break;
      default:
        break;
    }
  }
  // Without anything right-to-left or explicit, a left-to-right paragraph is level 0 throughout:
  // numbers follow the paragraph's L start, neutrals sit between L and L.
  if (!has_rules) {
    std::fill(levels.begin(), levels.begin() + static_cast<ptrdiff_t>(n), uint8_t{0});
    return;
  }

  // The direction of each FSI, in text order: the first strong character inside its isolate and
  // outside the isolates nested in it. The innermost open isolate is the only one a strong
  // character can decide, so one forward pass with a stack of the open isolates serves all.
  if (has_first_strong) {
    first_strong_rtl_.clear();
    open_isolates_.clear();  // per open isolate: its undecided FSI's place in first_strong_rtl_, or npos
    for (const BidiClass c : classes) {
      switch (c) {
        case C::LRI: case C::RLI:
          open_isolates_.push_back(npos);
          break;
        case C::FSI:
          open_isolates_.push_back(first_strong_rtl_.size());
          first_strong_rtl_.push_back(0);
          break;
        case C::PDI:
          if (!open_isolates_.empty()) open_isolates_.pop_back();
          break;
        case C::L: case C::R: case C::AL:
          if (!open_isolates_.empty() && open_isolates_.back() != npos) {
            first_strong_rtl_[open_isolates_.back()] = c != C::L;
            open_isolates_.back() = npos;
          }
          break;
        default:
          break;
      }
    }
  }

  // X1 to X8. Removed characters are marked BN in types_.
  struct Status {
    uint8_t level;
    BidiClass override_class;  // ON when the entry does not override
    bool isolate;
  };
  std::array<Status, max_depth + 2> stack;
  size_t depth = 0;
  stack[depth++] = {paragraph_level, C::ON, false};
  size_t overflow_isolates = 0, overflow_embeddings = 0, valid_isolates = 0, first_strong_seen = 0;
  types_.assign(classes.begin(), classes.end());
  auto take_level = [&](size_t i) {
    const Status& top = stack[depth - 1];
    levels[i] = top.level;
    if (top.override_class != C::ON) types_[i] = top.override_class;
  };
  auto next_level = [&](bool rtl) {
    const unsigned current = stack[depth - 1].level;
    return rtl ? (current + 1) | 1u : (current + 2) & ~1u;
  };
  for (size_t i = 0; i < n; ++i) {
    const BidiClass c = classes[i];
    switch (c) {
      case C::RLE: case C::LRE: case C::RLO: case C::LRO: {
        const unsigned level = next_level(c == C::RLE || c == C::RLO);
        if (level <= max_depth && overflow_isolates == 0 && overflow_embeddings == 0) {
          const BidiClass override_class = c == C::RLO ? C::R : c == C::LRO ? C::L : C::ON;
          stack[depth++] = {static_cast<uint8_t>(level), override_class, false};
        } else if (overflow_isolates == 0) {
          ++overflow_embeddings;
        }
        types_[i] = C::BN;
        break;
      }
      case C::RLI: case C::LRI: case C::FSI: {
        take_level(i);
        const bool rtl = c == C::RLI || (c == C::FSI && first_strong_rtl_[first_strong_seen++]);
        const unsigned level = next_level(rtl);
        if (level <= max_depth && overflow_isolates == 0 && overflow_embeddings == 0) {
          ++valid_isolates;
          stack[depth++] = {static_cast<uint8_t>(level), C::ON, true};
        } else {
          ++overflow_isolates;
        }
        break;
      }
      case C::PDI:
        if (overflow_isolates > 0) {
          --overflow_isolates;
        } else if (valid_isolates > 0) {
          overflow_embeddings = 0;
          while (!stack[depth - 1].isolate) --depth;
          --depth;
          --valid_isolates;
        }
        take_level(i);
        break;
      case C::PDF:
        if (overflow_isolates == 0) {
          if (overflow_embeddings > 0) {
            --overflow_embeddings;
          } else if (!stack[depth - 1].isolate && depth >= 2) {
            --depth;
          }
        }
        types_[i] = C::BN;
        break;
      case C::B:
        levels[i] = paragraph_level;
        break;
      case C::BN:
        break;
      default:
        take_level(i);
        break;
    }
  }

  // X9 and X10: level runs over the kept characters (a run's range holds removed characters
  // only inside it), joined into isolating run sequences.
  runs_.clear();
  for (size_t i = 0; i < n; ++i) {
    if (types_[i] == C::BN) continue;
    if (runs_.empty() || runs_.back().level != levels[i]) {
      runs_.push_back({i, i + 1, levels[i]});
    } else {
      runs_.back().end = i + 1;
    }
  }
  const size_t run_count = runs_.size();
  // Each run's first bracket, found for all runs in one walk of both lists.
  if (!brackets.empty()) {
    run_bracket_.resize(run_count);
    size_t b = 0;
    for (size_t r = 0; r < run_count; ++r) {
      while (b < brackets.size() && brackets[b].index < runs_[r].start) ++b;
      run_bracket_[r] = b;
    }
  }

  // A run that ends with an isolate initiator goes on with the run that starts with its
  // matching PDI. Isolates nest: a stack of the open initiators pairs them in one pass.
  run_next_.assign(run_count, npos);
  run_taken_.assign(run_count, 0);
  if (has_isolates) {
    open_isolates_.clear();  // per open initiator: its run when it ends the run, else npos
    size_t r = 0;
    for (size_t i = 0; i < n; ++i) {
      const BidiClass c = classes[i];
      const bool initiator = is_isolate_initiator(c);
      if (!initiator && c != C::PDI) continue;
      while (runs_[r].end <= i) ++r;  // isolate controls are kept, so some run holds i
      if (initiator) {
        open_isolates_.push_back(runs_[r].end == i + 1 ? r : npos);
      } else if (!open_isolates_.empty()) {
        const size_t waiting = open_isolates_.back();
        open_isolates_.pop_back();
        if (waiting != npos && runs_[r].start == i) {
          run_next_[waiting] = r;
          run_taken_[r] = 1;
        }
      }
    }
  }

  for (size_t r = 0; r < run_count; ++r) {
    if (run_taken_[r]) continue;
    sequence_runs_.clear();
    for (size_t next = r; next != npos; next = run_next_[next]) sequence_runs_.push_back(next);
    const size_t last = sequence_runs_.back();
    const unsigned level = runs_[r].level;
    const unsigned before = r > 0 ? runs_[r - 1].level : paragraph_level;
    const unsigned after =
        last + 1 < run_count && !is_isolate_initiator(classes[runs_[last].end - 1]) ? runs_[last + 1].level : paragraph_level;
    resolve_sequence(classes, brackets, direction_of_level(std::max(level, before)),
                     direction_of_level(std::max(level, after)), levels);
  }

  // Removed characters follow the character before them.
  for (size_t i = 0; i < n; ++i)
    if (types_[i] == C::BN) levels[i] = i > 0 ? levels[i - 1] : paragraph_level;
}

void BidiResolver::resolve_sequence(std::span<const BidiClass> classes, std::span<const BidiBracket> brackets,
                                    BidiClass sos, BidiClass eos, std::span<uint8_t> levels) {
  const uint8_t level = runs_[sequence_runs_.front()].level;
  const BidiClass embedding = direction_of_level(level);
  size_t room = 0;
  for (const size_t r : sequence_runs_) room += runs_[r].end - runs_[r].start;
  seq_types_.resize(room);
  seq_marks_.resize(brackets.empty() ? 0 : room);
  seq_brackets_.clear();
  size_t len = 0;
  for (const size_t r : sequence_runs_) {
    auto cursor = brackets.begin() + static_cast<ptrdiff_t>(brackets.empty() ? 0 : run_bracket_[r]);
    for (size_t pos = runs_[r].start; pos < runs_[r].end; ++pos) {
      const BidiClass t = types_[pos];
      if (t == C::BN) continue;
      if (!brackets.empty()) {
        seq_marks_[len] = classes[pos] == C::NSM;
        // A bracket under an override is a letter, not a bracket.
        if (t == C::ON) {
          while (cursor != brackets.end() && cursor->index < pos) ++cursor;
          if (cursor != brackets.end() && cursor->index == pos) seq_brackets_.push_back({len, cursor->closing, cursor->opening});
        }
      }
      seq_types_[len++] = t;
    }
  }
  BidiClass* t = seq_types_.data();

  // W1 to W3: marks take the type before them; numbers after Arabic letters are Arabic numbers.
  {
    BidiClass previous = sos;
    BidiClass last_strong = sos;
    for (size_t k = 0; k < len; ++k) {
      BidiClass c = t[k];
      if (c == C::NSM) c = previous == C::LRI || previous == C::RLI || previous == C::FSI || previous == C::PDI ? C::ON : previous;
      previous = c;
      if (c == C::L || c == C::R) {
        last_strong = c;
      } else if (c == C::AL) {
        last_strong = C::AL;
        c = C::R;
      } else if (c == C::EN && last_strong == C::AL) {
        c = C::AN;
      }
      t[k] = c;
    }
  }
  // W4: one separator between two numbers of its kind joins them.
  for (size_t k = 1; k + 1 < len; ++k) {
    if (t[k] != C::ES && t[k] != C::CS) continue;
    if (t[k - 1] == C::EN && t[k + 1] == C::EN) {
      t[k] = C::EN;
    } else if (t[k] == C::CS && t[k - 1] == C::AN && t[k + 1] == C::AN) {
      t[k] = C::AN;
    }
  }
  // W5: terminators next to a European number join it.
  for (size_t k = 0; k < len;) {
    if (t[k] != C::ET) {
      ++k;
      continue;
    }
    size_t j = k;
    while (j < len && t[j] == C::ET) ++j;
    if ((k > 0 && t[k - 1] == C::EN) || (j < len && t[j] == C::EN)) std::fill(t + k, t + j, C::EN);
    k = j;
  }
  // W6 and W7: the remaining separators and terminators are neutral; European numbers after
  // L are L.
  {
    BidiClass last_strong = sos;
    for (size_t k = 0; k < len; ++k) {
      BidiClass& c = t[k];
      if (c == C::ES || c == C::ET || c == C::CS) {
        c = C::ON;
      } else if (c == C::L || c == C::R) {
        last_strong = c;
      } else if (c == C::EN && last_strong == C::L) {
        c = C::L;
      }
    }
  }

  if (!seq_brackets_.empty()) resolve_brackets(len, sos, embedding);

  // N1 and N2: a stretch of neutrals takes the direction on both its sides when they agree,
  // the embedding direction when they do not.
  for (size_t k = 0; k < len;) {
    if (!is_neutral_or_isolate(t[k])) {
      ++k;
      continue;
    }
    size_t j = k;
    while (j < len && is_neutral_or_isolate(t[j])) ++j;
    const BidiClass leading = k == 0 ? sos : strong_direction(t[k - 1]);
    const BidiClass trailing = j == len ? eos : strong_direction(t[j]);
    std::fill(t + k, t + j, leading == trailing ? leading : embedding);
    k = j;
  }

  // I1 and I2, written back along the same runs.
  size_t k = 0;
  for (const size_t r : sequence_runs_) {
    for (size_t pos = runs_[r].start; pos < runs_[r].end; ++pos) {
      if (types_[pos] == C::BN) continue;
      unsigned raise;
      if ((level & 1) == 0) {
        raise = t[k] == C::R ? 1 : (t[k] == C::AN || t[k] == C::EN) ? 2 : 0;
      } else {
        raise = (t[k] == C::L || t[k] == C::EN || t[k] == C::AN) ? 1 : 0;
      }
      levels[pos] = static_cast<uint8_t>(level + raise);
      ++k;
    }
  }
}

// BD16 and N0: brackets that pair up take the direction of what they enclose, or of what comes
// before them when they enclose only the opposite direction.
void BidiResolver::resolve_brackets(size_t len, BidiClass sos, BidiClass embedding) {
  BidiClass* t = seq_types_.data();
  pairs_.clear();
  {
    std::array<SequenceBracket, max_open_brackets> open;
    size_t open_count = 0;
    for (const SequenceBracket& b : seq_brackets_) {
      if (b.opening) {
        if (open_count == max_open_brackets) break;
        open[open_count++] = b;
        continue;
      }
      for (size_t j = open_count; j-- > 0;) {
        if (open[j].closing == b.closing) {
          pairs_.push_back({open[j].at, b.at});
          open_count = j;
          break;
        }
      }
    }
  }
  if (pairs_.empty()) return;
  std::sort(pairs_.begin(), pairs_.end(), [](const BracketPair& a, const BracketPair& b) { return a.open < b.open; });

  // Pairs nest, and a pair resolves before the pairs inside it, so what a pair encloses still
  // holds its types from before N0: counts taken once answer every pair.
  l_before_.resize(len + 1);
  r_before_.resize(len + 1);
  l_before_[0] = r_before_[0] = 0;
  for (size_t k = 0; k < len; ++k) {
    const BidiClass d = strong_direction(t[k]);
    l_before_[k + 1] = l_before_[k] + (d == C::L);
    r_before_[k + 1] = r_before_[k] + (d == C::R);
  }
  const BidiClass opposite = embedding == C::L ? C::R : C::L;
  auto set_bracket = [&](size_t k, BidiClass d) {
    t[k] = d;
    // Marks after a bracket follow it (they took its ON in W1).
    for (size_t m = k + 1; m < len && seq_marks_[m]; ++m) t[m] = d;
  };
  for (const BracketPair& p : pairs_) {
    const size_t inner_l = l_before_[p.close] - l_before_[p.open + 1];
    const size_t inner_r = r_before_[p.close] - r_before_[p.open + 1];
    const bool has_embedding = (embedding == C::L ? inner_l : inner_r) > 0;
    const bool has_opposite = (embedding == C::L ? inner_r : inner_l) > 0;
    BidiClass d;
    if (has_embedding) {
      d = embedding;
    } else if (has_opposite) {
      // The context before the opening bracket: the nearest strong type, or sos. A search
      // ends at a bracket already resolved, so the searches of all pairs cover each place once.
      BidiClass context = sos;
      for (size_t k = p.open; k-- > 0;) {
        const BidiClass s = strong_direction(t[k]);
        if (s != C::ON) {
          context = s;
          break;
        }
      }
      d = context == opposite ? opposite : embedding;
    } else {
      continue;
    }
    set_bracket(p.open, d);
    set_bracket(p.close, d);
  }
}

std::vector<ParagraphLevels> bidi_paragraph(std::string_view text, BaseDirection direction) {
  std::vector<ParagraphLevels> paragraphs;
  const uint8_t base_level = direction == BaseDirection::right_to_left ? 1 : 0;
  const std::array<AsciiEntry, 128>& ascii = ascii_table();
  BidiResolver resolver;
  std::vector<BidiClass> classes;
  std::vector<uint8_t> lengths;
  std::vector<BidiBracket> brackets;
  std::vector<uint8_t> levels;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    classes.clear();
    lengths.clear();
    brackets.clear();
    while (pos < text.size()) {
      const unsigned char lead = static_cast<unsigned char>(text[pos]);
      BidiClass c;
      size_t length = 1;
      if (lead < 0x80) {
        const AsciiEntry& e = ascii[lead];
        c = e.bidi;
        if (e.bracket) {
          brackets.push_back(e.role);
          brackets.back().index = classes.size();
        }
      } else {
        const Utf8Char u = decode_utf8_char(text.substr(pos, 4));
        // A byte that starts no valid sequence stands alone, as U+FFFD would: an other neutral.
        const char32_t cp = u.length == 0 ? 0xFFFD : u.code_point;
        length = u.length == 0 ? 1 : u.length;
        c = bidi_class(cp);
        BidiBracket bracket;
        if (c == C::ON && bidi_bracket(cp, bracket)) {
          bracket.index = classes.size();
          brackets.push_back(bracket);
        }
      }
      classes.push_back(c);
      lengths.push_back(static_cast<uint8_t>(length));
      pos += length;
      if (c == C::B) break;
    }
    levels.resize(classes.size());
    resolver.resolve(classes, brackets, direction, levels);

    ParagraphLevels& paragraph = paragraphs.emplace_back();
    paragraph.start = start;
    paragraph.end = pos;
    paragraph.level = base_level;
    size_t run_count = 1;
    for (size_t i = 1; i < levels.size(); ++i) run_count += levels[i] != levels[i - 1];
    paragraph.runs.reserve(run_count);
    size_t byte = start;
    for (size_t i = 0; i < classes.size(); ++i) {
      if (paragraph.runs.empty() || paragraph.runs.back().level != levels[i]) {
        paragraph.runs.push_back({byte, byte + lengths[i], levels[i]});
      } else {
        paragraph.runs.back().end += lengths[i];
      }
      byte += lengths[i];
    }
  }
  return paragraphs;
}

}  // namespace qmd::text
