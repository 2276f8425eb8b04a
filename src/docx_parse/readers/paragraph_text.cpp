#include "docx_parse/readers/paragraph_text.hpp"

#include <algorithm>
#include <unordered_set>

namespace qmd::docx_parse {

namespace {

bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_byte(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_variable_name(std::string_view s) {
  return !s.empty() && is_name_start(s.front()) && std::all_of(s.begin() + 1, s.end(), is_name_byte);
}

// Appends the variables of `text` that `seen` does not hold yet.
// Linear: the closing brace is searched again only once the scan has passed it, and a candidate
// is checked only up to its first byte that cannot be in a name (any inner '{' is one).
void collect_variables(std::string_view text, std::vector<std::string>& out,
                       std::unordered_set<std::string>& seen) {
  size_t pos = 0;
  size_t close = 0;
  bool have_close = false;
  while (true) {
    const size_t open = text.find('{', pos);
    if (open == std::string_view::npos) return;
    if (!have_close || close <= open) {
      close = text.find('}', open + 1);
      have_close = true;
    }
    if (close == std::string_view::npos) return;
    const std::string_view candidate = text.substr(open + 1, close - open - 1);
    if (is_variable_name(candidate) && seen.emplace(candidate).second) {
      out.emplace_back(candidate);
      pos = close + 1;
    } else {
      // A name between doubled braces is found from the inner brace.
      pos = open + 1;
    }
  }
}

}  // namespace

std::vector<std::string> template_variables_in_text(std::string_view text) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  collect_variables(text, out, seen);
  return out;
}

}  // namespace qmd::docx_parse
