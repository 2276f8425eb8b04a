// Opened packages read back from the model's own compact JSON, member by member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "support/model_round_trip.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::docx {
namespace {

using testing::ZipBuilder;

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string document(std::string_view body) {
  return "<w:document " + std::string(kW) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

TEST(ModelRoundTrip, OpenedPackagesReadBackFromTheirCompactJson) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parts;
  };
  const std::vector<Case> cases = {
      {"one paragraph", {{"word/document.xml", document("<w:p><w:r><w:t>Hi</w:t></w:r></w:p>")}}},
  };
  for (const Case& c : cases) {
    ZipBuilder b;
    for (const auto& [name, bytes] : c.parts) b.add_stored(name, bytes);
    auto opened = open_package(b.build(), OpenRequest{}, opc::ParseLimits{});
    ASSERT_TRUE(opened.ok()) << c.name << ": " << opc::package_error_display(opened.error());
    EXPECT_EQ(qmd::testing::model_round_trip_failure(opened->model.package), std::nullopt) << c.name;
  }
}

}  // namespace
}  // namespace qmd::docx
