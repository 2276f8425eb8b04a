// Where page and column breaks stand among the content that shows.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "seeding/content_markers.hpp"
#include "json_values.hpp"

namespace qmd::seeding::content_markers_test {
namespace {

using json::Value;
using testing::parsed;

// Joins the markers' texts with commas in the order they were collected; no markers give an empty
// text. The input must be a JSON array, as it is read as one without a check.
std::string markers_of(const char* items_text) {
  const Value items = parsed(items_text);
  std::vector<ContentMarker> markers;
  collect_content_markers(items.as_array(), markers);
  std::string out;
  for (ContentMarker m : markers) out += (out.empty() ? "" : ",") + std::string(content_marker_text(m));
  return out;
}

TEST(ContentMarkers, OneMarkerPerPieceOfContentInOrder) {
  // What is unknown is treated differently by level. Inside a run's content the bare 7, the item
  // with a numeric type and the empty object each give a visible marker, but in the item list a
  // bare text, null, a bookmark or raw XML gives none. A text item needs a non-empty string to
  // show: an empty, missing or numeric text adds nothing. An equation gives one marker with or
  // without its plain text. Content that is not an array, such as {} or 7, reads as empty.
  const std::pair<const char*, const char*> cases[] = {
      {"[{\"type\":\"run\",\"content\":[{\"type\":\"break\",\"breakType\":\"page\"},{\"type\":\"text\",\"text\":\"a\"}]}]",
       "pageBreak,visible"},
      {"[{\"type\":\"run\",\"content\":[{\"type\":\"text\",\"text\":\"\"},{\"type\":\"text\"},{\"type\":\"text\","
       "\"text\":3}]}]",
       ""},
      // Line breaks, typeless breaks and anything unknown show.
      {"[{\"type\":\"run\",\"content\":[{\"type\":\"break\",\"breakType\":\"textWrapping\"},{\"type\":\"break\"},"
       "{\"type\":\"break\",\"breakType\":\"column\"},{\"type\":\"tab\"},7,{\"type\":1},{}]}]",
       "visible,visible,columnBreak,visible,visible,visible,visible"},
      // Only a hyperlink's direct runs count.
      {"[{\"type\":\"hyperlink\",\"children\":[{\"type\":\"hyperlink\",\"children\":[{\"type\":\"run\",\"content\":"
       "[{\"type\":\"text\",\"text\":\"n\"}]}]},{\"type\":\"run\",\"content\":[{\"type\":\"tab\"}]}]}]",
       "visible"},
      // A content control's items are items: a hyperlink inside one counts.
      {"[{\"type\":\"inlineSdt\",\"content\":[{\"type\":\"hyperlink\",\"children\":[{\"type\":\"run\",\"content\":"
       "[{\"type\":\"text\",\"text\":\"x\"}]}]}]}]",
       "visible"},
      // A complex field's code comes before its result, whatever their items are.
      {"[{\"type\":\"complexField\",\"fieldResult\":[{\"type\":\"run\",\"content\":[{\"type\":\"break\",\"breakType\":"
       "\"page\"}]}],\"fieldCode\":[{\"content\":[{\"type\":\"text\",\"text\":\"PAGE\"}]}]}]",
       "visible,pageBreak"},
      {"[{\"type\":\"simpleField\",\"content\":[{\"type\":\"run\",\"content\":[{\"type\":\"break\",\"breakType\":"
       "\"column\"}]},{\"type\":\"hyperlink\"}]}]",
       "columnBreak"},
      {"[{\"type\":\"mathEquation\",\"plainText\":\"a+b\",\"display\":true}]", "visible"},
      {"[{\"type\":\"mathEquation\"}]", "visible"},
      // Deleted and moved-away content is scanned like inserted content.
      {"[{\"type\":\"deletion\",\"content\":[{\"type\":\"run\",\"content\":[{\"type\":\"text\",\"text\":\"d\"}]}]},"
       "{\"type\":\"moveFrom\",\"content\":[{\"type\":\"run\",\"content\":[{\"type\":\"text\",\"text\":\"m\"}]}]},"
       "{\"type\":\"insertion\",\"content\":[{\"type\":\"inlineSdt\",\"content\":[{\"type\":\"run\",\"content\":"
       "[{\"type\":\"text\",\"text\":\"i\"}]}]}]}]",
       "visible,visible"},
      {"[{\"type\":\"bookmarkStart\"},{\"type\":\"rawXml\",\"xml\":\"<w:x/>\"},{\"type\":\"run\"},"
       "{\"type\":\"run\",\"content\":{}},{\"type\":\"inlineSdt\",\"content\":7},\"run\",null]",
       ""},
  };
  // The left side is a std::string, so the comparison is by characters and not by pointer.
  for (const auto& [items, markers] : cases) EXPECT_EQ(markers_of(items), markers) << items;
}

// The collectors add to the vector and do not clear it, which lets one list be built up over
// several calls. The column break put in beforehand must therefore still come first.
TEST(ContentMarkers, AppendsToWhatTheCallerHolds) {
  std::vector<ContentMarker> markers{ContentMarker::column_break};
  // This collector takes a single run and not a list of items, and it reads the content without
  // needing a type member.
  collect_run_markers(parsed("{\"content\":[{\"type\":\"text\",\"text\":\"a\"}]}"), markers);
  // A run without content adds no marker and leaves the earlier ones in place.
  collect_run_markers(parsed("{}"), markers);
  EXPECT_EQ(markers, (std::vector<ContentMarker>{ContentMarker::column_break, ContentMarker::visible}));
}

}  // namespace
}  // namespace qmd::seeding::content_markers_test
