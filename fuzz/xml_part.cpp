// The hardened XML reader over arbitrary bytes. The first two bytes choose the limits (tight
// ones, or a depth far beyond any stack); whatever parses must write back as XML that reads
// to the same tree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xml/xml_capture.hpp"
#include "xml/xml_reader.hpp"

using namespace qmd::xml;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  auto parsed = (flags & 2) ? read_xml_tree(bytes, "fuzz.xml", budget)
                            : parse_xml_part(bytes, "fuzz.xml", budget);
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

  XmlElement copy = copy_element(root);
  if (!(copy == root)) std::abort();
  std::string text, sdt;
  element_text(copy, text);
  element_to_xml_sdt(copy, sdt);
  (void)first_ordinal(copy);
  (void)find_descendant(copy, "p");
  return 0;
}
