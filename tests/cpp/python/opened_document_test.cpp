/*
 * Opens small in-memory packages through open_document and checks both outcomes: a document with
 * its digest, entry list and default edit settings, or an error that maps to a Python exception
 * class. minimal_package supplies the bytes for the successful case, while the refusals carry
 * their own. The last test needs no package and checks the names of edit origins.
 */
#include "python/core/opened_document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "docx_parse/package_digest.hpp"
#include "docx_parse/test_zip_builder.hpp"

namespace qmd::python {
namespace {

using docx_parse::testing::ZipBuilder;

// The order of the two entries matters, as a test reads the image back as package_entries[1].
std::string minimal_package() {
  return ZipBuilder{}
      .add_stored("word/document.xml", "<w:document><w:body/></w:document>")
      .add_stored("word/media/a.png", "PNG")
      .build();
}

TEST(OpenDocument, KeepsEntriesDigestAndDefaults) {
  const std::string bytes = minimal_package();
  auto opened = open_document(bytes, docx_parse::ParseLimits{});
  ASSERT_TRUE(opened.ok()) << engine_error_display(opened.error());
  const OpenedDocument& d = **opened;
  EXPECT_EQ(d.source_sha256, docx_parse::package_sha256_hex(bytes));
  EXPECT_EQ(d.source_sha256.size(), 64u);
  ASSERT_EQ(d.package_entries.size(), 2u);
  EXPECT_EQ(d.package_entries[1].name, "word/media/a.png");
  // The count covers word/document.xml as well as the image, so media_entries is not narrowed to
  // media parts.
  EXPECT_EQ(d.model.package.media_entries.size(), 2u);
  EXPECT_EQ(d.author, "python");
  EXPECT_EQ(d.timestamp, "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(d.origin, EditOrigin::Local);
  EXPECT_TRUE(d.synthetic_identities.empty());
  EXPECT_EQ(d.registered_face_count, 0u);

  auto again = open_document(bytes, docx_parse::ParseLimits{});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)->source_sha256, d.source_sha256);
}

TEST(OpenDocument, RefusalIsAPackageFailureRaisedAsParseError) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"", "container error: bad zip: end of central directory not found"},
      {ZipBuilder{}.add_stored("word/document.xml", "<w:document>").build(),
       "malformed XML in word/document.xml"},
  };
  for (const Case& c : cases) {
    auto opened = open_document(c.bytes, docx_parse::ParseLimits{});
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(engine_error_exception(opened.error()), ExceptionClass::ParseError);
    const std::string shown = engine_error_display(opened.error());
    // Only the start of the text is compared, so the detail that follows the expected prefix may
    // change without failing the test.
    EXPECT_EQ(shown.substr(0, c.message.size()), c.message) << shown;
  }
}

TEST(EditOriginNames, RoundTripInStoredOrder) {
  const EditOrigin all[] = {EditOrigin::Local, EditOrigin::Agent, EditOrigin::Remote,
                            EditOrigin::System};
  for (EditOrigin o : all) EXPECT_EQ(edit_origin_from_name(edit_origin_name(o)), o);
  EXPECT_EQ(edit_origin_name(EditOrigin::Remote), "remote");
  // Lookup is case-sensitive, and an unknown name gives nullopt, not a default origin.
  EXPECT_EQ(edit_origin_from_name("Local"), std::nullopt);
  EXPECT_EQ(edit_origin_from_name(""), std::nullopt);
}

}  // namespace
}  // namespace qmd::python
