// The hardened XML reader over arbitrary bytes. The first two bytes choose the limits (tight
// ones, or a depth far beyond any stack); whatever parses must write back as XML that reads
// to the same tree.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "xml/xml_capture.hpp"
#include "xml/xml_reader.hpp"
#include "registry.hpp"

namespace qmd::fuzz::xml_part_fuzz {
using namespace qmd::xml;

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  XmlLimits limits;
  const uint8_t flags = data[0], knob = data[1];
  if (flags & 1) {
    limits.xml_depth = 1 + knob % 8;
    limits.attributes_per_element = 1 + (knob >> 4);
    limits.attribute_bytes = 64;
    limits.xml_text_bytes = 4096;
    limits.xml_events = 2000;
  } else {
    limits.xml_depth = 1u << 20;
  }
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  XmlBudget budget(limits);
  // Odd knobs read shared bytes in place, even ones a copy: the tree must not care.
  XmlSource source = (knob & 1) ? XmlSource(std::make_shared<const std::string>(bytes)) : XmlSource(bytes);
  auto parsed = (flags & 2) ? read_xml_tree(std::move(source), "fuzz.xml", budget)
                            : parse_xml_part(std::move(source), "fuzz.xml", budget);
  if (!parsed.ok()) {
    (void)xml_error_display(parsed.error());
    return 0;
  }
  if (parsed.value().empty()) return 0;
  const XmlElement& root = parsed.value().front();

  std::string captured = element_xml_string(root);
  XmlLimits again_limits;
  again_limits.xml_depth = limits.xml_depth;
  XmlBudget again_budget(again_limits);
  auto again = read_xml_tree(captured, "fuzz.xml", again_budget);
  if (!again.ok() || again.value().size() != 1 || !(again.value().front() == root)) std::abort();

  // A copy in an arena of its own outlives the tree it was made from.
  XmlDocument copy = copy_element(root);
  parsed = XmlDocument();
  if (!(copy.root() == again.value().root())) std::abort();
  XmlDocument renamed = copy_element(copy.root(), [](std::string_view name, XmlTreeBuilder& tree) {
    return tree.store(local_name(name));
  });
  std::string text, sdt, renamed_text;
  element_text(copy.root(), text);
  element_text(renamed.root(), renamed_text);
  if (text != renamed_text) std::abort();
  element_to_xml_sdt(copy.root(), sdt);
  (void)first_ordinal(copy.root());
  (void)find_descendant(copy.root(), "p");
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::xml_part_fuzz
