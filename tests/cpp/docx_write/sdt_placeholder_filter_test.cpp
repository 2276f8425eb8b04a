#include "docx_write/sdt_placeholder_filter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "docx_write/xml_fragments.hpp"

namespace qmd::docx::sdt_placeholder_filter_test {
namespace {

std::optional<std::string> filtered(std::string_view fragment) {
  auto r = remove_showing_placeholder(fragment);
  EXPECT_TRUE(r.ok()) << fragment;
  return r.ok() ? r.value() : std::nullopt;
}

TEST(PlaceholderFilter, RemovesOnlyTheFlagChildrenOfTheTopElement) {
  struct Case {
    const char* fragment;
    std::optional<std::string> expected;  // none: nothing to remove
  };
  const Case cases[] = {
      // White space around the removed tag stays.
      {"<w:sdtPr>\n  <w:alias w:val=\"A\"/>\n  <w:showingPlcHdr/>\n  <w:text/>\n</w:sdtPr>",
       "<w:sdtPr>\n  <w:alias w:val=\"A\"/>\n  \n  <w:text/>\n</w:sdtPr>"},
      // Start and end tags: removed with everything between them.
      {"<w:sdtPr><w:showingPlcHdr w:val=\"1\"> <!-- x --><w:b/></w:showingPlcHdr><w:id w:val=\"3\"/></w:sdtPr>",
       "<w:sdtPr><w:id w:val=\"3\"/></w:sdtPr>"},
      // Deeper than a direct child: kept.
      {"<w:sdtPr><w:rPr><w:showingPlcHdr/></w:rPr></w:sdtPr>", std::nullopt},
      {"<w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr>", std::nullopt},
      {"<w:sdtPr><w:showingPlcHdr/><w:tag w:val=\"t\"/><w:showingPlcHdr></w:showingPlcHdr></w:sdtPr>",
       "<w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>"},
      // A prefix the fragment redeclares to the main namespace, and one bound elsewhere.
      {"<w:sdtPr xmlns:q=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><q:showingPlcHdr/></w:sdtPr>",
       "<w:sdtPr xmlns:q=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"></w:sdtPr>"},
      {"<w:sdtPr><w14:showingPlcHdr/></w:sdtPr>", std::nullopt},
      {"<w:sdtPr xmlns:w=\"urn:other\"><w:showingPlcHdr/></w:sdtPr>", std::nullopt},
      // A prefix nobody declares is taken from the top element, and only that one.
      {"<x:sdtPr><x:showingPlcHdr/><y:showingPlcHdr/></x:sdtPr>", "<x:sdtPr><y:showingPlcHdr/></x:sdtPr>"},
      // Unprefixed: only under a default main namespace.
      {"<w:sdtPr><showingPlcHdr/></w:sdtPr>", std::nullopt},
      {"<sdtPr xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><showingPlcHdr/></sdtPr>",
       "<sdtPr xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"></sdtPr>"},
      // The flag inside a removed flag is part of it; the top element's own name is not checked.
      {"<w:sdtPr><w:showingPlcHdr><w:showingPlcHdr/></w:showingPlcHdr>a</w:sdtPr>", "<w:sdtPr>a</w:sdtPr>"},
      {"<w:showingPlcHdr><w:showingPlcHdr/></w:showingPlcHdr>", "<w:showingPlcHdr></w:showingPlcHdr>"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    EXPECT_EQ(filtered(c.fragment), c.expected);
  }
}

TEST(PlaceholderFilter, MalformedFragmentsGiveTheReadersFailure) {
  // Positions count the wrapper's start tag (1597 bytes) before the fragment.
  const std::pair<const char*, const char*> cases[] = {
      {"<w:sdtPr><w:showingPlcHdr/>",
       "malformed XML in sdt-properties-fragment at byte 1635: ill-formed document: expected </w:sdtPr>, found "
       "</s11:root>"},
      {"<w:sdtPr><w:showingPlcHdr/></w:sdt>",
       "malformed XML in sdt-properties-fragment at byte 1632: ill-formed document: expected </w:sdtPr>, found "
       "</w:sdt>"},
      {"<w:sdtPr/></s11:root><s11:root>", "malformed XML in sdt-properties-fragment at byte 0: multiple root elements"},
      {"<!DOCTYPE x><w:sdtPr><w:showingPlcHdr/></w:sdtPr>",
       "unsafe XML in sdt-properties-fragment: DTD/entity declarations are forbidden"},
  };
  ASSERT_EQ(fragment_wrapper_start_tag().size(), 1597u);
  for (const auto& [fragment, message] : cases) {
    SCOPED_TRACE(fragment);
    auto r = remove_showing_placeholder(fragment);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(xml::xml_error_display(r.error()), message);
  }
}

}  // namespace
}  // namespace qmd::docx::sdt_placeholder_filter_test
