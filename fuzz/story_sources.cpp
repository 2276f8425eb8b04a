// Part bytes through the source-location services: the two control scanners over the parsed tree,
// then the story source map over a package of that one part, with raw blocks whose paths reach
// into it and whose kept XML is the part's own bytes. The first byte picks the part's story and
// the raw blocks' steps, or no raw blocks. Nothing may crash, every anchor path must lead to an
// element, and the map is the same with the part's controls read ahead of it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx_read/part_tree.hpp"
#include "docx_source/lexical_control_scan.hpp"
#include "docx_source/source_scanners.hpp"
#include "docx_source/story_sources.hpp"
#include "opc/parse_budget.hpp"
#include "registry.hpp"
#include "support/story_sources_two_ways.hpp"

namespace qmd::fuzz::story_sources_fuzz {
using namespace qmd;
using namespace qmd::source;

namespace {

const xml::XmlElement* follow(const xml::XmlElement& root, const std::vector<uint32_t>& path) {
  const xml::XmlElement* at = &root;
  for (uint32_t position : path) {
    const xml::XmlElement* next = nullptr;
    uint32_t seen = 0;
    for (const xml::XmlNode& n : at->children) {
      if (!n.is_element()) continue;
      if (seen++ == position) {
        next = &n.as_element();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t knob = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  {
    const opc::ParseLimits limits = opc::default_parse_limits();
    opc::ParseBudget budget(limits);
    auto parsed = docx::parse_part_tree(xml::XmlSource(bytes), "fuzz.xml", budget);
    if (parsed.ok() && !parsed.value().empty()) {
      const xml::XmlElement& root = parsed.value().root();
      for (const SourceControl& c : find_source_controls(root))
        if (follow(root, c.element_path) != c.element) std::abort();
      std::vector<ControlSourceRecord> out;
      scan_content_controls(root, "", {}, ScanContext{knob, "body", std::nullopt, {}}, out);
      scan_content_controls(root, "body", {}, ScanContext{std::nullopt, "body", "fuzz.xml", "00"}, out,
                            ScanParent{!out.empty(), out.empty() ? 0 : out.size() - 1});
      for (const ControlSourceRecord& r : out)
        if (r.has_parent && r.parent_index >= out.size()) std::abort();
    }
  }

  {
    // The pass over the bytes gives the tree's scan, or leaves the part to the tree.
    const opc::PackageEntry entry{"word/document.xml", std::make_shared<const std::string>(bytes)};
    if (auto controls = scan_part_controls_lexically(bytes)) {
      const PartControlScan tree = scan_part_controls_as_tree(entry);
      if (!tree.parsed || tree.empty || tree.controls != *controls) std::abort();
    }
  }

  static const char* const kStories[] = {"body", "hf:rId1", "fn:1", "comment:1"};
  static const char* const kParts[] = {"word/document.xml", "word/header1.xml", "word/footnotes.xml",
                                       "word/comments.xml"};
  const size_t which = knob & 3;
  StorySourceMap m;
  m.main_part_path = "word/document.xml";
  m.header_footer_entries = {{"hf:rId1", "word/header1.xml", "header"}};
  m.header_footer_index = {{"hf:rId1", 0}};
  m.seeded_comments = {{"1", {}}, {"0", {}}};
  const std::string story = kStories[which];
  const uint64_t step_index = (knob >> 2) & 3;
  // Without raw blocks the part's controls may come from the scans read ahead.
  if ((knob & 0x40) == 0) {
    m.raw_blocks.push_back(RawBlock{story, {step::Body{}, step::InlineChild{step_index}}, bytes, 0});
    m.raw_blocks.push_back(RawBlock{
        story, {step::InlineChild{step_index}, step::Row{0}, step::Cell{static_cast<uint64_t>(knob >> 4)}}, bytes, 2});
    m.raw_blocks.push_back(
        RawBlock{story, {step::Element{"footnote", "1"}, step::SdtContent{}, step::InlineChild{0}}, bytes, 1});
  }
  std::vector<opc::PackageEntry> entries{
      opc::PackageEntry{kParts[which], std::make_shared<const std::string>(bytes)}};
  std::map<ControlKey, uint64_t> expected;
  if (knob & 0x80) expected[{kParts[which], ""}] = 1;
  // Read ahead or read by the map, the parts give one map.
  if (!testing::story_sources_two_ways_difference(m, entries, {}, expected).empty()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::story_sources_fuzz
