/*
 * Checks reading document settings, both from a w:settings element and from a part inside a zip
 * container. The element tests compare complete JSON text, building it from shared default text
 * because the tab stop and compatibility flags are written even when the XML sets neither. The
 * last test stores bytes in an archive, reads the container back and tells input that falls back
 * to default settings from input that is reported as an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/settings_styles_numbering.hpp"
#include "support/test_zip_builder.hpp"
#include "opc/zip_container.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::settings_part_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

std::string settings(std::string_view children) {
  return json::to_json_text(read_settings_element(read_fixture("<w:settings>" + std::string(children) + "</w:settings>")));
}

// These flags are written even when false, so they appear in the expected text of a document that
// sets none of them.
constexpr std::string_view kDefaults =
    R"("compatibilityFlags":{"compatibilityMode":12,"noLeading":false,"doNotExpandShiftReturn":false,)"
    R"("useWord97LineBreakRules":false,"balanceSingleByteDoubleByteWidth":false})";

// Follows the writer's field order: the tab stop, then "between", the flags and "after". Each
// non-empty extra must start with its own comma and end without one.
std::string with_defaults(std::string_view tab, std::string_view between = "", std::string_view after = "") {
  return "{\"defaultTabStop\":" + std::string(tab) + std::string(between) + "," + std::string(kDefaults) +
         std::string(after) + "}";
}

std::string compat_mode(std::string_view setting) {
  auto s = read_settings_element(read_fixture("<w:settings><w:compat>" + std::string(setting) + "</w:compat></w:settings>"));
  return std::to_string(s.compatibility_flags.compatibility_mode);
}

// The defaults describe a setting that matches; cases override the URI or name to make one that
// must not.
std::string mode(std::string_view val, std::string_view uri = kWordCompatibilityUri,
                 std::string_view name = "compatibilityMode") {
  return "<w:compatSetting w:name=\"" + std::string(name) + "\" w:uri=\"" + std::string(uri) + "\" w:val=\"" +
         std::string(val) + "\"/>";
}

TEST(SettingsPart, DefaultTabStop) {
  // Zero, negative, non-numeric and too large values fall back to 720, while 31680 is still
  // accepted. The second element's 100 must not appear, even when the first is unusable.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "720.0"}, {"-5", "720.0"}, {"40000", "720.0"}, {"31680", "31680.0"}, {"720.5", "720.0"},
      {"354", "354.0"}, {"x", "720.0"}};
  for (const auto& [val, tab] : cases) {
    EXPECT_EQ(settings("<w:defaultTabStop w:val=\"" + val + "\"/><w:defaultTabStop w:val=\"100\"/>"),
              with_defaults(tab))
        << val << ": only the first element counts";
  }
}

TEST(SettingsPart, CompatibilityMode) {
  // Values above 15 come down to 15, but those below 11 become the default of 12 rather than 11.
  // Both URI and name must match exactly. The search ends at the first match, so 9 gives 12
  // although a usable 15 follows.
  EXPECT_EQ(compat_mode(mode("14")), "14");
  EXPECT_EQ(compat_mode(mode("16")), "15");
  EXPECT_EQ(compat_mode(mode("10")), "12");
  EXPECT_EQ(compat_mode(mode("-14")), "12");
  EXPECT_EQ(compat_mode(mode("14.5")), "14");
  EXPECT_EQ(compat_mode(mode("14", "http://schemas.microsoft.com/office/Word")), "12");
  EXPECT_EQ(compat_mode(mode("14", kWordCompatibilityUri, "CompatibilityMode")), "12");
  EXPECT_EQ(compat_mode(mode("13", "x") + mode("11") + mode("15")), "11") << "the first matching setting";
  EXPECT_EQ(compat_mode(mode("9") + mode("15")), "12") << "an unusable first match is not passed over";
}

TEST(SettingsPart, SwitchesLanguagesAndNotes) {
  // The on/off elements compare "false" by exact case, so trackRevisions with "FALSE" is true,
  // whereas the revisionView attributes take "FALSE" as false and an empty value as true. Only the
  // bidi language appears, so a w:themeFontLang with just w:val leaves no field. Note properties
  // with nothing recognised are left out as well.
  EXPECT_EQ(settings(R"(<w:updateFields/><w:trackRevisions w:val="FALSE"/><w:doNotTrackMoves w:val="false"/>)"
                     R"(<w:evenAndOddHeaders w:val="0"/><w:defaultTableStyle w:val=""/>)"
                     R"(<w:themeFontLang w:val="en-US" w:eastAsia="" w:bidi="ar-SA"/>)"
                     R"(<w:revisionView w:insDel="FALSE" w:comments="" w:formatting="yes"/>)"
                     R"(<w:compat><w:noLeading/><w:useWord97LineBreakRules w:val="off"/></w:compat>)"),
            R"({"defaultTabStop":720.0,"themeFontLang":{"bidi":"ar-SA"},"compatibilityFlags":{"compatibilityMode":12,)"
            R"("noLeading":true,"doNotExpandShiftReturn":false,"useWord97LineBreakRules":false,)"
            R"("balanceSingleByteDoubleByteWidth":false},"updateFields":true,"evenAndOddHeaders":false,)"
            R"("trackRevisions":true,"doNotTrackMoves":false,"revisionView":{"comments":true,)"
            R"("insertionsDeletions":false,"formatting":true}})");
  EXPECT_EQ(settings(R"(<w:themeFontLang w:val="en-US"/><w:footnotePr><w:pos w:val="beneathText"/></w:footnotePr>)"
                     R"(<w:endnotePr><w:bogus/></w:endnotePr>)"),
            with_defaults("720.0", "", R"(,"footnotePr":{"position":"beneathText"})"));
}

TEST(SettingsPart, AcceptanceOfThePart) {
  auto open = [](std::string_view bytes) {
    testing::ZipBuilder b;
    b.add_stored("Word/Settings.XML", std::string(bytes));
    auto entries = read_zip_container(b.build());
    // An ASSERT cannot be used here, since it returns without a value and this lambda returns a
    // string.
    EXPECT_TRUE(entries.ok());
    ParseLimits limits;
    ParseBudget budget(limits);
    auto r = read_settings_part(*entries, budget);
    return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
  };
  const std::string defaults = json::to_json_text(DocumentSettings{});
  EXPECT_EQ(open(R"(<w:settings><w:defaultTabStop w:val="100"/></w:settings>)"), with_defaults("100.0"))
      << "found whatever the letter case";
  // A part without a root element, with a NUL, with invalid UTF-8 or with no bytes at all yields
  // the defaults rather than an error. The explicit length in the NUL case is needed because a
  // string built from a plain literal would end at that byte.
  EXPECT_EQ(open("<?xml version=\"1.0\"?>"), defaults);
  EXPECT_EQ(open(std::string("<w:settings>\0</w:settings>", 24)), defaults);
  EXPECT_EQ(open("<w:settings>\xff</w:settings>"), defaults);
  EXPECT_EQ(open(""), defaults);
  // An unclosed element is reported instead. Byte 12 is the end of the input, just past the twelve
  // characters of the opening tag, and the message gives the part name in lower case whatever the
  // archive used.
  EXPECT_EQ(open("<w:settings>"), "malformed XML in word/settings.xml at byte 12: unclosed element");
}

}  // namespace
}  // namespace qmd::docx::settings_part_test
