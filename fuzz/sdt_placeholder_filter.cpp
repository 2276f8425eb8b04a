// The placeholder-flag filter on arbitrary fragments: it must never crash, and what it gives
// back is the fragment with whole tags cut out: each cut runs from the start of one tag to the
// end of a later one, and every other byte stays in order.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "docx_write/sdt_placeholder_filter.hpp"
#include "xml/xml_tag_scanner.hpp"
#include "registry.hpp"

namespace qmd::fuzz::sdt_placeholder_filter_fuzz {
using namespace qmd::docx;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view fragment(reinterpret_cast<const char*>(data), size);
  auto spans = showing_placeholder_spans(fragment);
  auto filtered = remove_showing_placeholder(fragment);
  check(spans.ok() == filtered.ok());
  if (!spans.ok()) return 0;
  check(spans->empty() == !filtered->has_value());
  if (spans->empty()) return 0;

  // The fragment read well inside the wrapper, so its own tags scan as the wrapper saw them.
  const auto tags = qmd::xml::scan_xml_tags(fragment);
  check(tags.has_value());
  std::set<size_t> starts;
  std::set<size_t> ends;
  for (const auto& tag : *tags) {
    starts.insert(tag.start);
    ends.insert(tag.end);
  }
  std::string expected;
  size_t at = 0;
  for (const FragmentSpan& span : *spans) {
    check(at <= span.begin && span.begin < span.end && span.end <= fragment.size());
    check(starts.count(span.begin) == 1 && ends.count(span.end) == 1);
    expected.append(fragment.substr(at, span.begin - at));
    at = span.end;
  }
  expected.append(fragment.substr(at));
  check(**filtered == expected);

  // What is left holds no flag to cut. (It may not read: text on both sides of a cut can
  // join into "]]>", which character data may not hold.)
  auto again = remove_showing_placeholder(**filtered);
  check(!again.ok() || !again->has_value());
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::sdt_placeholder_filter_fuzz
