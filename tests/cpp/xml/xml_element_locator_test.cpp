#include "xml/xml_element_locator.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qmd::xml::xml_element_locator_test {
namespace {

std::optional<std::string> located(std::string_view text, std::vector<uint32_t> path) {
  const auto span = locate_element_span(text, path);
  if (!span) return std::nullopt;
  return std::string(text.substr(span->start, span->end - span->start));
}

TEST(NextMarkupToken, KindsAndEnds) {
  struct Case {
    std::string text;
    std::optional<MarkupKind> kind;  // absent: no token
    size_t end = 0;
  };
  const std::vector<Case> cases = {
      {"<a b='>'/>", MarkupKind::kEmptyElementTag, 10},  // ">" inside a quoted value
      {"<a b=\"x\" / >", MarkupKind::kEmptyElementTag, 12},
      {"<a/ b='1'>", MarkupKind::kStartTag, 10},  // a slash followed by an attribute
      {"</a >", MarkupKind::kEndTag, 5},
      {"x<!-- <a> -->", MarkupKind::kOther, 13},
      {"<!-->-->", MarkupKind::kOther, 8},  // "-->" is searched after the opening four bytes
      {"<![CDATA[<a>]]>", MarkupKind::kOther, 15},
      {"<![CDA>", MarkupKind::kOther, 7},  // too short for CDATA: read as a declaration
      {"<?pi a>b?>", MarkupKind::kOther, 10},
      {"<!-- open", std::nullopt},
      {"<a b='>", std::nullopt},
      {"text only", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto token = next_markup_token(c.text, 0);
    ASSERT_EQ(token.has_value(), c.kind.has_value()) << c.text;
    if (!token) continue;
    EXPECT_EQ(token->kind, *c.kind) << c.text;
    EXPECT_EQ(token->end, c.end) << c.text;
  }
  EXPECT_FALSE(next_markup_token("<a/>", 4));
  EXPECT_EQ(token_text("x<a>y", 1, 3), "<a>");
}

TEST(LocateElementSpan, WalksChildrenByStructure) {
  const std::string doc = "<?xml version='1.0'?><!-- c --><r><a/><!-- <p>x</p> --><b>t<i/></b></r>";
  struct Case {
    std::vector<uint32_t> path;
    std::optional<std::string> span;
  };
  const std::vector<Case> cases = {
      {{}, doc.substr(31)},
      {{0}, "<a/>"},
      {{1}, "<b>t<i/></b>"},  // the comment adds no child
      {{1, 0}, "<i/>"},
      {{2}, std::nullopt},
      {{0, 0}, std::nullopt},  // an empty element has no children
  };
  for (const Case& c : cases) EXPECT_EQ(located(doc, c.path), c.span) << ::testing::PrintToString(c.path);
  EXPECT_EQ(located("</x><r/>", {}), std::nullopt);  // an end tag first
}

TEST(LocateElementSpan, MissingEndTagsHideOnlyWhatTheyClose) {
  const std::string doc = "<r><a>x</a><b><c/>";
  EXPECT_EQ(located(doc, {0}), "<a>x</a>");
  EXPECT_EQ(located(doc, {1, 0}), "<c/>");
  EXPECT_EQ(located(doc, {1}), std::nullopt);
  EXPECT_EQ(located(doc, {}), std::nullopt);
  // The stream ends at an unterminated comment: nothing after it is seen.
  EXPECT_EQ(located("<r><!-- <a/></r>", {0}), std::nullopt);
}

}  // namespace
}  // namespace qmd::xml::xml_element_locator_test
