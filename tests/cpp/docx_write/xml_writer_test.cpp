/*
 * Drives XmlWriter through short call sequences and compares the finished markup or the error that
 * finish returns. The writer's calls return nothing that is checked here: a broken rule is held
 * inside the writer and comes out at finish. The remaining tests cover the helpers for escaping
 * and for the two number forms, one that keeps the value and one that rounds it.
 */
#include "docx_write/xml_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support/number_forms_table.hpp"

namespace qmd::docx::xml_writer_test {

namespace {

namespace msg = xml_writer_message;

// Runs the calls on a fresh writer and returns its text, or the message behind "error: " so that a
// failure cannot pass for markup. finish is called on an rvalue, so the writer is used up and r
// holds the result.
std::string written(const std::function<void(XmlWriter&)>& calls) {
  XmlWriter w(32);
  calls(w);
  auto r = std::move(w).finish();
  return r.ok() ? r.value() : "error: " + std::string(r.error().message);
}

TEST(XmlWriter, CallSequencesGiveTheirMarkup) {
  struct Case {
    const char* expected;
    std::function<void(XmlWriter&)> calls;
  };
  // end_element picks its form by whether the start tag is still open: with nothing written since,
  // w:p ends as <w:p/>, but after an empty write_text the tag is already closed and </w:t>
  // follows. Attribute values and text escape the same five characters, and a newline in an
  // attribute stays a plain newline.
  const Case cases[] = {
      {"", [](XmlWriter&) {}},
      {"<w:p/>", [](XmlWriter& w) { w.start_element("w:p"); w.end_element(); }},
      {"<w:r><w:t>a&lt;b</w:t></w:r>",
       [](XmlWriter& w) {
         w.start_element("w:r");
         w.start_element("w:t");
         w.write_text("a<b");
         w.end_element();
         w.end_element();
       }},
      // An empty text or raw text still closes the start tag.
      {"<w:t></w:t>", [](XmlWriter& w) { w.start_element("w:t"); w.write_text(""); w.end_element(); }},
      {"<w:t></w:t>", [](XmlWriter& w) { w.start_element("w:t"); w.write_raw(""); w.end_element(); }},
      {"<w:tab />", [](XmlWriter& w) { w.start_element("w:tab"); w.end_empty_element_with_space(); }},
      {R"(<w:b w:val=""/>)", [](XmlWriter& w) { w.start_element("w:b"); w.write_attribute("w:val", ""); w.end_element(); }},
      {"<w:t w:v=\"&quot;&apos;&amp;&lt;&gt;\n\">x&amp;&quot;</w:t>",
       [](XmlWriter& w) {
         w.start_element("w:t");
         w.write_attribute("w:v", "\"'&<>\n");
         w.write_text("x&\"");
         w.end_element();
       }},
      // Raw text is trusted; a pending start tag closes before it.
      {"<a><b/>&amp;</a>", [](XmlWriter& w) { w.start_element("a"); w.write_raw("<b/>&amp;"); w.end_element(); }},
      {R"(<a n="1.5" r="3"/>)",
       [](XmlWriter& w) {
         w.start_element("a");
         // The two number calls differ in rounding: 1.5 is kept as it is, while 2.5 goes out as 3.
         w.write_number_attribute("n", 1.5);
         w.write_rounded_attribute("r", 2.5);
         w.end_element();
       }},
      // finish with an element still open.
      {"error: finish requires every XML element to be closed", [](XmlWriter& w) { w.start_element("w:p"); }},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.calls), c.expected);
}

TEST(XmlWriter, BrokenRulesAreReturnedAsTheFirstError) {
  struct Case {
    std::string_view message;
    std::function<void(XmlWriter&)> calls;
  };
  const Case cases[] = {
      {msg::kEndWithoutStart, [](XmlWriter& w) { w.end_element(); }},
      {msg::kAttributeOutsideStartTag, [](XmlWriter& w) { w.write_attribute("a", "b"); }},
      {msg::kAttributeOutsideStartTag,
       [](XmlWriter& w) {
         w.start_element("a");
         w.write_text("t");
         // The text before this call has closed the start tag of a, so the attribute comes too
         // late although the element is still open.
         w.write_number_attribute("n", 1);
         w.end_element();
       }},
      {msg::kAttributeOutsideStartTag, [](XmlWriter& w) { w.write_rounded_attribute("n", 1.0); }},
      {msg::kEmptyEndWithoutStart, [](XmlWriter& w) { w.end_empty_element_with_space(); }},
      {msg::kEmptyEndAfterContent,
       [](XmlWriter& w) {
         w.start_element("a");
         // Writes no bytes but still counts as content, which rules out the empty form afterwards.
         w.write_raw("");
         w.end_empty_element_with_space();
       }},
      {msg::kFinishWithOpenElements, [](XmlWriter& w) { w.start_element("a"); w.start_element("b"); w.end_element(); }},
      // Later calls neither hide the first error nor add to the text.
      {msg::kEndWithoutStart,
       [](XmlWriter& w) {
         // Three faults in one run: an end without a start, an attribute outside a tag, and an
         // element left open at finish. The message of the first is the one returned.
         w.end_element();
         w.write_attribute("a", "b");
         w.start_element("c");
       }},
  };
  for (const Case& c : cases) {
    XmlWriter w;
    c.calls(w);
    auto r = std::move(w).finish();
    // Stops the test here, so that error() is not read from a successful result.
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(XmlEscaping, FiveCharactersBecomeEntitiesAndNothingElseChanges) {
  EXPECT_EQ(escape_xml_string(""), "");
  EXPECT_EQ(escape_xml_string("a\"b&c'd<e>f"), "a&quot;b&amp;c&apos;d&lt;e&gt;f");
  // Control characters and multi-byte UTF-8 pass through byte for byte. The trailing &amp shows
  // that existing entities are not recognised: its ampersand is escaped again, giving &amp;amp.
  const std::string untouched = "\t\n\r\x01\x7f \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 &amp";
  EXPECT_EQ(escape_xml_string(untouched), "\t\n\r\x01\x7f \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 &amp;amp");
  std::string out = "kept";
  // Appends to the string it is given, so text already there survives.
  escape_xml_into("<<", out);
  EXPECT_EQ(out, "kept&lt;&lt;");
}

// The golden table pinned from Node's String(x): subnormals, the 1e-7 and 1e21 boundaries and
// their neighbours, -0, 2^53 + 1 and random doubles of every exponent.
TEST(XmlNumbers, NumberFormMatchesNodesStringOfTheSameDouble) {
  const size_t rows = testing::for_each_number_form(
      std::string(QMD_NUMBER_FORMS_DIR) + "/number_forms.tsv",
      [](const testing::NumberFormRow& row) { EXPECT_EQ(format_xml_number(row.value), row.ecma) << row.repr; });
  // Without a lower bound on the row count, a missing table would run no comparison and the test
  // would pass.
  EXPECT_GT(rows, 2000u) << "number_forms.tsv missing or short";
  const double inf = std::numeric_limits<double>::infinity();
  // The sign of a NaN and of a zero is dropped, while the sign of infinity is kept.
  const std::pair<double, const char*> non_finite[] = {
      {std::numeric_limits<double>::quiet_NaN(), "NaN"}, {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {inf, "Infinity"}, {-inf, "-Infinity"}, {0.1, "0.1"}, {1e21, "1e+21"}, {-0.0, "0"}};
  for (const auto& [x, text] : non_finite) EXPECT_EQ(format_xml_number(x), text);
}

TEST(XmlNumbers, RoundedFormTakesHalvesUpward) {
  const double inf = std::numeric_limits<double>::infinity();
  // The finite results agree with floor(x + 0.5): -2.5 gives floor(-2) = -2 and -0.6 gives
  // floor(-0.1) = -1. A missing or non-finite value becomes 0, unlike format_xml_number, which
  // spells out NaN and Infinity.
  const std::pair<std::optional<double>, const char*> cases[] = {
      {-2.5, "-2"},
      {-0.6, "-1"},
      {2.5, "3"},
      {-0.5, "0"},
      {-0.4, "0"},
      {0.49999999999999994, "1"},  // x + 0.5 rounds to 1 in double precision
      {1e300, "1e+300"},
      {1e21, "1e+21"},
      {999999999999999900000.0, "999999999999999900000"},
      {1440.4, "1440"},
      {-3, "-3"},
      {-0.0, "0"},
      {std::nullopt, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {inf, "0"},
      {-inf, "0"},
  };
  // The -1 is just a label in the failure message for the row without a value.
  for (const auto& [x, text] : cases) EXPECT_EQ(format_rounded_number(x), text) << (x ? *x : -1);
}

}  // namespace
}  // namespace qmd::docx::xml_writer_test
