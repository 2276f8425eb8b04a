// The formatting marks of a paragraph's text runs, opened once and closed once across the runs
// that share them (an internal header of the layer).
//
// A run's marks are not wrapped around it on its own: where two runs touch, the delimiters of
// the first would meet those of the second and form delimiter runs that a CommonMark reader
// pairs otherwise, or not at all. Instead the inline renderer writes the text alone and notes,
// at byte offsets of it, where each mark opens and closes, innermost closed first. Once the
// paragraph's text is complete, every delimiter's neighbours are known, and each mark is
// written as Markdown ("**", "*", "~~") where both its opening and its closing delimiter
// flank its text as CommonMark requires, and as its HTML element otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "structured/content.hpp"

namespace qmd::markdown {

class EmphasisTrack {
 public:
  // Offsets given from here on are those of a text whose first byte stands at `base` of the
  // buffer it is written into.
  void clear(size_t base = 0) {
    events_.clear();
    open_.clear();
    base_ = base;
  }
  bool empty() const { return events_.empty(); }

  // Closes every open mark at `offset`.
  void close_all(size_t offset) {
    if (!open_.empty()) close_open(offset);
  }

  // Leaves open exactly the marks of the list (hidden marks have no delimiters): closes from
  // the innermost outward until every mark still open is wanted, then opens the others, the
  // list's first mark innermost.
  void change_to(size_t offset, const std::vector<structured::FormattingMark>& marks);

  // The delimiters of marks that open where `buffer` ends and close after a text whose first and
  // last characters are the ASCII `first` and `last`, which a space follows: in the forms that
  // assemble_in_place would give them, once nothing is open and no mark opened or closed where
  // they open (every neighbour of theirs is then known). They are written with the text rather
  // than noted: most marked runs are words between spaces, and their marks need no event.
  struct Delimiters {
    std::array<std::string_view, 6> open;   // in the order written, the outermost first
    std::array<std::string_view, 6> close;  // the innermost first
    size_t count = 0;
  };
  // False, with nothing settled, when the marks must be noted with change_to instead.
  bool settle_alone(std::string_view buffer, const std::vector<structured::FormattingMark>& marks, char first,
                    char last, Delimiters& delimiters) const;

  // Events noted past `size` (only closes: an open is always followed by text) move to `size`,
  // for a piece of text that was cut away again.
  void clamp(size_t size);

  // The text that `buffer` holds from the base on, with every noted mark written in its place:
  // the text moves back to make room for the marks rather than being copied out and in again.
  void assemble_in_place(std::string& buffer);

 private:
  struct Event {
    size_t offset = 0;
    uint8_t mark = 0;  // the FormattingMark's index
    bool open = false;
  };
  void close_open(size_t offset);
  // Of each event, the form its mark is written in; reads the text around the events.
  void settle_forms(std::string_view text);

  std::vector<Event> events_;
  std::vector<uint8_t> open_;  // outermost first
  // Room that assemble() reuses from paragraph to paragraph.
  std::vector<uint8_t> forms_;
  std::vector<size_t> opened_;
  size_t base_ = 0;
};

}  // namespace qmd::markdown
