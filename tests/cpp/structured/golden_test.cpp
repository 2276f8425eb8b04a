// Golden bytes of the compact form: each expected text is what Python's
// json.dumps(value, separators=(",", ":"), ensure_ascii=False) gives for the same dictionary.
#include <gtest/gtest.h>

#include <string>

#include "structured/structured_io.hpp"

namespace qmd::structured {
namespace {

TEST(StructuredGolden, EnvelopeOfBodyOnlyExport) {
  DocxStructuredContent root;
  root.included_stories = {StoryCategory::body};
  std::string out;
  write_structured_content(root, out);
  EXPECT_EQ(out,
            "{\"schemaVersion\":1,\"revisionView\":\"accepted\",\"anchorScope\":\"snapshot\",\"includedStories\":[\"body\"],"
            "\"includeFormatting\":true,\"stories\":[],\"diagnostics\":[],\"truncated\":false}");
  EXPECT_EQ(out.size(), 170u);
}

}  // namespace
}  // namespace qmd::structured
