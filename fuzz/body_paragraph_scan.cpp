// The body paragraph scan on arbitrary text, one pass beside pieces cut where the input's first
// bytes say: wherever the pieces join they find what the one pass finds, and every paragraph it
// finds lies inside the text, framed by its tags.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "docx_write/body_paragraph_scan.hpp"
#include "registry.hpp"

namespace qmd::fuzz::body_paragraph_scan_fuzz {
using namespace qmd::docx;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::vector<size_t> cuts;
  for (size_t i = 0; i < 3; ++i) {
    const size_t cut = text.empty() ? 0 : data[i] * text.size() / 255;
    if (cuts.empty() || cut >= cuts.back()) cuts.push_back(cut);
  }
  const auto whole = scan_body_paragraphs(text);
  if (const auto pieces = scan_body_paragraphs_in_pieces(text, cuts)) check(pieces == whole);
  if (!whole) return 0;
  for (const BodyParagraphSource& p : *whole) {
    check(p.start < p.tag_end && p.tag_end <= p.close_start && p.close_start <= p.end && p.end <= text.size());
    check(text[p.start] == '<' && text[p.tag_end - 1] == '>' && text[p.end - 1] == '>');
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::body_paragraph_scan_fuzz
