/*
 * Checks the pieces that make up the main document part: the root's namespace declarations, the
 * attributes carried over from a source root, the mc:Ignorable list, and the complete text for an
 * empty body. Source attributes take two ways, since root_binding_attributes drops mc:Ignorable
 * and ignorable_attribute merges its prefixes into the fixed list. The remaining tests cover
 * reading the main part as UTF-8 text, the wording of save errors, and inserting text before a
 * marker.
 */
#include "docx_write/story_part_writers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_write/save_errors.hpp"

namespace qmd::docx::story_part_writers_test {
namespace {

SerializerContext context() {
  return new_serializer_context(std::string(64, '0'), "2024-05-01T12:00:00.000Z").value();
}

// Holds the leading space and the closing quote, so it can be appended straight after the
// declarations. Tests that expect more prefixes cut off the quote first.
constexpr std::string_view kIgnorable = " mc:Ignorable=\"w14 w15 w16se w16cid w16 w16cex w16sdtdh wp14\"";

TEST(DocumentPart, EmptyBodyGolden) {
  auto ctx = context();
  const auto part = write_document_part(DocumentBody{}, ctx);
  ASSERT_TRUE(part.ok());
  const std::string& declarations = story_root_declarations();
  // The full text below is built from this same string, so a changed declaration would go
  // unnoticed there. The length and the two ends pin it down here.
  EXPECT_EQ(declarations.size(), 1385u);
  EXPECT_TRUE(declarations.starts_with(
      "xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\""));
  EXPECT_TRUE(declarations.ends_with(
      "xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\" "
      "xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\" "
      "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""));
  EXPECT_EQ(part.value(), std::string(kXmlDeclaration)
                              .append("<w:document ")
                              .append(declarations)
                              .append(kIgnorable)
                              .append("><w:body></w:body></w:document>"));
  // Pinned for the same reason: the expected part uses the constant itself.
  EXPECT_EQ(kXmlDeclaration.size(), 55u);
}

TEST(DocumentPart, RootBindingAttributes) {
  // A name with a space, one with a letter outside ASCII and an empty one are dropped, while the
  // others keep their order and have their values escaped.
  const std::vector<RawAttribute> bindings = {{"xmlns:x", "urn:a&b"},   {"foo:bar", "1"},
                                              {"bad name", "2"},        {"caf\xC3\xA9", "3"},
                                              {"mc:Ignorable", "w14 x"}, {"", "4"},
                                              {"a-b.c_d:E9", "'"}};
  EXPECT_EQ(root_binding_attributes(bindings), " xmlns:x=\"urn:a&amp;b\" foo:bar=\"1\" a-b.c_d:E9=\"&apos;\"");
  // Names that would leave the root unreadable, whatever a hostile record holds.
  const std::vector<RawAttribute> unreadable = {
      {"-a", "1"},        {"1a", "1"},       {".a", "1"},      {":a", "1"},         {"a:", "1"},
      {"a:b:c", "1"},     {"a:-b", "1"},     {"xmlns:w", "u"}, {"xmlns:xml", "u"},  {"xmlns:xmlns", "u"},
      {"xmlns:e", ""},    {"x:a", "first"},  {"x:a", "again"}, {"xmlns:x", "urn:x"}, {"xmlns:x", "urn:y"}};
  // An XML element may not carry the same attribute twice, so the first of two equal names wins:
  // x:a keeps "first" and xmlns:x keeps "urn:x".
  EXPECT_EQ(root_binding_attributes(unreadable), " x:a=\"first\" xmlns:x=\"urn:x\"");
}

TEST(DocumentPart, IgnorableAttribute) {
  struct Case {
    std::vector<RawAttribute> bindings;
    std::string expected_tail;
  };
  // A prefix is added once, and only if it is bound and not yet in the fixed list: from "w14 x
  // wp14 zz" just x remains, as zz has no binding. The binding may come from the standard
  // declarations, as for o. Unicode spaces separate prefixes too, and several mc:Ignorable entries
  // are merged in order.
  const Case cases[] = {
      {{}, ""},
      {{{"mc:Ignorable", "w14 x wp14 zz"}, {"xmlns:x", "urn:x"}}, " x"},
      {{{"mc:Ignorable", "\xE3\x80\x80v\tx\xC2\xA0o  x"}, {"xmlns:x", "urn:x"}}, " v x o"},
      {{{"mc:Ignorable", "y"}, {"mc:Ignorable", "w10 y"}, {"xmlns:y", "u"}}, " y w10"},
      {{{"mc:Ignorable", "a&b"}, {"xmlns:a&b", "u"}}, " a&amp;b"},
      {{{"xmlns:q", "u"}}, ""},
  };
  for (const Case& c : cases) {
    // Drops the closing quote of the fixed list, adds the expected prefixes and closes the value
    // again.
    EXPECT_EQ(ignorable_attribute(c.bindings),
              std::string(kIgnorable.substr(0, kIgnorable.size() - 1)).append(c.expected_tail).append("\""));
  }
}

TEST(DocumentPart, MainPartText) {
  std::vector<opc::PackageEntry> source = {
      {"word/main.xml", std::make_shared<const std::string>("<w:document>\xE2\x82</w:document>")}};
  const OutputPartTable table(source, "word/main.xml", "word/_rels/main.xml.rels");
  const auto text = main_part_text(table);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(opc::package_error_display(text.error()),
            "canonical encoding failed: S13 package save: word/main.xml is not UTF-8 and cannot be edited");
  std::vector<opc::PackageEntry> none;
  // A package without the main part is not an error: the call succeeds and holds no text.
  EXPECT_FALSE(main_part_text(OutputPartTable(none, "word/document.xml", "r")).value());
}

TEST(SaveErrors, MessagesAndUtf8Failures) {
  EXPECT_EQ(opc::package_error_display(save_error("selective save has no word/document.xml")),
            "canonical encoding failed: S13 package save: selective save has no word/document.xml");
  struct Case {
    std::string bytes;
    std::string message;
  };
  // The length is the number of bytes that were good before the sequence broke, at least 1: F0 9F
  // 98 is a sound start, so the wrong 28 after it gives 3 bytes from index 1. In the overlong and
  // surrogate cases the second byte is already out of range, which gives 1. Text that ends inside
  // a sequence is called incomplete instead.
  const Case cases[] = {
      {"ab\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xE2\x28\xA1", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"a\xF0\x9F\x98\x28", "invalid utf-8 sequence of 3 bytes from index 1"},
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"ok\xE2\x82", "incomplete utf-8 byte sequence from index 2"},
  };
  for (const Case& c : cases) {
    const auto failure = first_utf8_failure(c.bytes);
    ASSERT_TRUE(failure) << c.message;
    EXPECT_EQ(opc::package_error_display(utf8_save_error(*failure)),
              "canonical encoding failed: S13 package save: " + c.message);
  }
  // Whole two-byte and four-byte sequences give no failure.
  EXPECT_FALSE(first_utf8_failure("caf\xC3\xA9 \xF0\x9F\x98\x80"));
  // Only the first marker gets the insertion, and a text without the marker gives no result rather
  // than an unchanged copy.
  EXPECT_EQ(insert_before_marker("a</T>b</T>", "</T>", "X"), "aX</T>b</T>");
  EXPECT_FALSE(insert_before_marker("a", "</T>", "X"));
}

}  // namespace
}  // namespace qmd::docx::story_part_writers_test
