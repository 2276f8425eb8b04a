// Bidirectional embedding levels of a paragraph's text, in logical order.
//
// The levels are those of the explicit, weak, neutral and implicit rules with the base level
// forced by the caller: the rules that derive a paragraph's level from its text, and the line
// rules that reset trailing white space and reorder, are not applied here. The paragraph painter
// gives white space inside right-to-left text the level it resolved to, and reorders by itself.
// The libraries at hand fold the line rule for white space into their level calls, hence this
// resolver of our own; only the character data comes from ICU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qmd::text {

// The bidirectional character types, as the Unicode character data names them.
enum class BidiClass : uint8_t {
  L, R, AL,                        // strong
  EN, ES, ET, AN, CS, NSM, BN,     // weak
  B, S, WS, ON,                    // neutral
  LRE, LRO, RLE, RLO, PDF,         // explicit embeddings and overrides
  LRI, RLI, FSI, PDI,              // isolates
};

BidiClass bidi_class(char32_t c);

// Brackets pair by the closing bracket they expect, with the canonical equivalents
// U+2329/U+232A and U+3008/U+3009 folded together.
struct BidiBracket {
  size_t index = 0;       // the character's place in its paragraph
  char32_t closing = 0;   // the closing bracket this one is or expects
  bool opening = false;
};

// The bracket role of `c`, or none when it is not a paired bracket.
bool bidi_bracket(char32_t c, BidiBracket& bracket);

enum class BaseDirection : uint8_t { left_to_right, right_to_left };

// A stretch of the text whose characters all resolved to the same level.
struct LevelRun {
  size_t start = 0;  // byte offset into the text
  size_t end = 0;    // one past the run's last byte
  uint8_t level = 0;
};

// One paragraph of the text: it ends after its paragraph separator, or at the text's end.
struct ParagraphLevels {
  std::vector<LevelRun> runs;  // cover [start, end) in text order; neighbours differ in level
  size_t start = 0;
  size_t end = 0;
  uint8_t level = 0;  // the base level, 0 or 1
};

// Every paragraph of `text` (UTF-8) with the runs of its resolved levels. Every paragraph takes
// the base level of `direction`. A byte that is not valid UTF-8 counts as one character of its
// own (U+FFFD), so any text gets levels; an empty text gives no paragraph.
std::vector<ParagraphLevels> bidi_paragraph(std::string_view text, BaseDirection direction);

// The resolution behind `bidi_paragraph`, over the classes of one paragraph: the paragraph
// separator, if any, comes last. `brackets` lists the paired brackets by increasing index.
// Characters that the explicit rules remove (embedding and override controls, their pop, and
// boundary neutrals) take the level of the character before them, or the paragraph's level
// when they come first. `levels` has a place for every class. Holds its working memory
// between calls.
class BidiResolver {
 public:
  void resolve(std::span<const BidiClass> classes, std::span<const BidiBracket> brackets,
               BaseDirection direction, std::span<uint8_t> levels);

 private:
  struct SequenceBracket {
    size_t at;  // place in the isolating run sequence
    char32_t closing;
    bool opening;
  };
  struct BracketPair {
    size_t open;
    size_t close;
  };
  // A level run: its first and one past its last kept character, and its level from the
  // explicit rules.
  struct LevelRange {
    size_t start;
    size_t end;
    uint8_t level;
  };
  // Resolves the isolating run sequence of the runs in sequence_runs_.
  void resolve_sequence(std::span<const BidiClass> classes, std::span<const BidiBracket> brackets, BidiClass sos,
                        BidiClass eos, std::span<uint8_t> levels);
  void resolve_brackets(size_t len, BidiClass sos, BidiClass embedding);

  std::vector<BidiClass> types_;            // per character, after the explicit rules
  std::vector<uint8_t> first_strong_rtl_;   // per FSI in text order
  std::vector<size_t> open_isolates_;
  std::vector<LevelRange> runs_;
  std::vector<size_t> run_bracket_;         // the first of `brackets` at or after each run
  std::vector<size_t> run_next_;            // the run an isolating run sequence goes on with
  std::vector<uint8_t> run_taken_;          // runs that go on a sequence begun before them
  std::vector<size_t> sequence_runs_;
  std::vector<BidiClass> seq_types_;        // the sequence's types while it resolves
  std::vector<uint8_t> seq_marks_;          // the sequence's characters that are marks (NSM)
  std::vector<SequenceBracket> seq_brackets_;
  std::vector<BracketPair> pairs_;
  std::vector<size_t> l_before_;            // per sequence place: L types before it
  std::vector<size_t> r_before_;            // and R, EN or AN types before it
};

}  // namespace qmd::text
