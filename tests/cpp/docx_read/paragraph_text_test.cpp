/*
 * Checks two text scanners that need no XML: one collects the variable names written in braces,
 * the other reduces a field instruction to its upper-case type, or "UNKNOWN".
 */
#include "docx_read/paragraph_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "docx_read/field_reader.hpp"

namespace qmd::docx::paragraph_text_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

TEST(TemplateVariables, InText) {
  struct Case {
    std::string text;
    const char* variables;
  };
  // Names come back once each, in order of first use. A name starts with a letter or underscore
  // and may go on with digits, hyphens and dots; the innermost opening brace counts, so "{{a}"
  // gives a.
  const Case cases[] = {
      {"Dear {first_name} {last-name}", "first_name,last-name"},
      {"{a b} {1x} {x/y} {} {client.name-2}", "client.name-2"},
      {"{x} and {x} again", "x"},
      {"{{name}}", "name"},
      {"{{a}", "a"},
      {"{ a}", ""},
      {"{unclosed", ""},
      {"}{_}", "_"},
      {"{é}", ""},
      {"{a}{b}{a}{c}", "a,b,c"},
  };
  for (const Case& c : cases) EXPECT_EQ(joined(template_variables_in_text(c.text)), c.variables) << c.text;
}

TEST(TemplateVariables, ManyOpeningBracesStayLinear) {
  // Quadratic scanning would take minutes here.
  std::string text(4'000'000, '{');
  text += "x}";
  EXPECT_EQ(joined(template_variables_in_text(text)), "x");
  std::string runs;
  // The next brace cuts off each "{a", and the last one is followed directly by "}", so no name
  // results.
  for (int i = 0; i < 500'000; ++i) runs += "{a{";
  runs += "}";
  EXPECT_EQ(joined(template_variables_in_text(runs)), "");
}

TEST(FieldType, TokenOfInstruction) {
  struct Case {
    const char* instruction;
    const char* type;
  };
  // One leading backslash is skipped, a second is not. A digit joined to the name makes it
  // unknown, while an underscore ends it.
  const Case cases[] = {
      {" page \\* MERGEFORMAT ", "PAGE"},
      {"\\PAGE", "PAGE"},
      {"PAGE2X", "UNKNOWN"},
      {"2PAGE", "UNKNOWN"},
      {"\\", "UNKNOWN"},
      {"", "UNKNOWN"},
      {"   ", "UNKNOWN"},
      {"ref _Ref1", "REF"},
      {"\\\\REF", "UNKNOWN"},
      {"\xe2\x80\x83HYPERLINK \"x\"", "HYPERLINK"},  // an em space is white space
      {"IncludePicture x", "INCLUDEPICTURE"},
      {"INCLUDEPICTUREX", "UNKNOWN"},
      {"MERGEFIELD_x", "MERGEFIELD"},
      {"toc \\o", "TOC"},
  };
  for (const Case& c : cases) EXPECT_EQ(field_type_token(c.instruction), c.type) << c.instruction;
}

}  // namespace
}  // namespace qmd::docx::paragraph_text_test
