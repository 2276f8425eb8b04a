// An outside XML reader for what the writers produce: expat in namespace mode, so that an
// unbound prefix, an unescaped text, an unclosed element or a repeated attribute all fail.
// Test files that include this link expat.
#pragma once

#include <expat.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qmd::testing {

inline ::testing::AssertionResult outside_reader_accepts_document(std::string_view doc) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
  const bool ok = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
  const std::string error = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
  const auto column = XML_GetCurrentColumnNumber(parser);
  XML_ParserFree(parser);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error << " at column " << column << " in " << doc;
}

}  // namespace qmd::testing
