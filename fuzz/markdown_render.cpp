// The Markdown renderer on hostile structured content: a text the structured reader accepts is
// rendered as it is; any other bytes drive the C++ tests' record generator, so records the reader
// could never produce (ill-formed UTF-8, every kind at every depth) reach the renderer too. The
// limit comes from the bytes. The text must stay within it, be valid UTF-8, end in exactly one
// line feed, and carry exactly the markers its anchors list, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "markdown/markdown_render.hpp"
#include "markdown/markdown_text.hpp"
#include "structured/structured_io.hpp"
#include "support/structured_generator.hpp"
#include "registry.hpp"

namespace qmd::fuzz::markdown_render_fuzz {
namespace {

namespace markdown = qmd::markdown;
namespace structured = qmd::structured;

void require(bool ok) {
  if (!ok) std::abort();
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t at = i;
    if (markdown::next_char(s, i) == markdown::kReplacementCharacter && s.substr(at, i - at) != "\xEF\xBF\xBD") {
      return false;
    }
  }
  return true;
}

void check(const structured::DocxStructuredContent& content, uint32_t limit) {
  auto rendered = markdown::render_structured_markdown(content, limit);
  require(rendered.ok());
  const std::string& md = rendered->markdown;
  require(md.size() <= limit);
  require(valid_utf8(md));
  require(md.empty() || (md.back() == '\n' && (md.size() < 2 || md[md.size() - 2] != '\n')));
  size_t from = 0;
  for (size_t n = 0; n < rendered->anchors.size(); ++n) {
    const std::string comment = "<!-- docx-export:" + std::to_string(n) + " -->";
    from = md.find(comment, from);
    require(from != std::string::npos);
  }
  require(rendered->truncated == (content.truncated || (!rendered->diagnostics.empty() &&
                                                        rendered->diagnostics.back().code ==
                                                            structured::DiagnosticCode::truncated &&
                                                        rendered->diagnostics.size() > content.diagnostics.size())));
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  const uint32_t limit = markdown::kMinMaxBytes + sum % 4096;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = structured::read_structured_content(text);
  if (read.ok()) {
    check(*read, limit);
    return 0;
  }
  structured::testing::ByteChoices choices{std::span<const uint8_t>(data, size)};
  structured::testing::StructuredGenerator generator(choices, 6);
  check(generator.root(), limit);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::markdown_render_fuzz
