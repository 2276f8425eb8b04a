#include "docx_read/control_marker.hpp"

#include <cstring>

namespace qmd::docx {

bool holds_sdt_content(std::string_view text) {
  constexpr std::string_view kMark = "sdtContent";
  // The capital is the mark's rarest letter in WordprocessingML, where the leading "s" stands in
  // most attribute names: it is looked for alone, and only where it stands the whole mark is
  // compared. The capital stands three bytes into the mark, so it is looked for from the fourth
  // byte to the seventh from the end.
  constexpr size_t kBefore = 3;
  constexpr size_t kAfter = kMark.size() - kBefore;
  if (text.size() < kMark.size()) return false;
  const char* from = text.data() + kBefore;
  const char* const end = text.data() + text.size() - kAfter + 1;
  while (from < end) {
    const auto* capital = static_cast<const char*>(std::memchr(from, 'C', static_cast<size_t>(end - from)));
    if (capital == nullptr) return false;
    if (std::memcmp(capital - kBefore, kMark.data(), kMark.size()) == 0) return true;
    from = capital + 1;
  }
  return false;
}

}  // namespace qmd::docx
