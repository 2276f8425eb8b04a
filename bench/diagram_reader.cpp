// Paragraphs of 500, 1,000 and 2,000 diagrams read through the drawing element reader: ordinary
// ones (a data part of four nodes and a list layout), ones that all name one 2 MB layout part whose
// only keyword is at its end, and ones whose drawing part holds 4,000 shapes that all name one
// element with a long text. The time per diagram should stay flat as the count doubles: the
// layout is searched once and the shared element looked at once, however many drawings name
// them. Prints "scale <k> diagrams <n> ordinary_us <x> big_layout_us <y> shared_text_us <z>" per
// line, microseconds per diagram (no outside program reads diagrams into these shapes, so no peer).
#include <cstdio>
#include <memory>
#include <string>

#include "best_time.hpp"
#include "docx_read/diagram_parts.hpp"
#include "docx_read/inline_content_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "opc/relationships.hpp"

using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;

namespace {

constexpr int kDiagrams = 500;
constexpr const char* kNamespaces =
    R"( xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:r="urn:r" xmlns:dgm="urn:dgm" xmlns:dsp="urn:dsp")";

std::string paragraph(int diagrams) {
  std::string runs;
  for (int i = 0; i < diagrams; ++i) {
    runs += R"(<w:r><w:drawing><wp:inline><wp:extent cx="5486400" cy="3200400"/><wp:docPr id="1" name="D"/>)"
            R"(<a:graphic><a:graphicData><dgm:relIds r:dm="rIdDm" r:lo="rIdLo"/></a:graphicData></a:graphic>)"
            "</wp:inline></w:drawing></w:r>";
  }
  return std::string("<w:p") + kNamespaces + ">" + runs + "</w:p>";
}

std::string data_part() {
  std::string points;
  for (const char* text : {"Plan", "Build", "Test", "Ship"}) {
    points += std::string("<dgm:pt><dgm:t><a:p><a:r><a:t>") + text + "</a:t></a:r></a:p></dgm:t></dgm:pt>";
  }
  return std::string("<dgm:dataModel") + kNamespaces + "><dgm:ptLst>" + points + "</dgm:ptLst></dgm:dataModel>";
}

std::string drawing_part() {
  std::string shapes = R"(<dsp:sp><dsp:nvSpPr><dsp:cNvPr id="1" name=""/></dsp:nvSpPr><dsp:txBody>)";
  for (int i = 0; i < 200; ++i) shapes += "<a:p><a:r><a:t>a long line of the one shared text</a:t></a:r></a:p>";
  shapes += "</dsp:txBody></dsp:sp>";
  for (int i = 0; i < 4000; ++i) shapes += R"(<dsp:wsp><dsp:cNvPr id="1"/></dsp:wsp>)";
  return std::string("<dsp:drawing") + kNamespaces + "><dsp:spTree>" + shapes + "</dsp:spTree></dsp:drawing>";
}

struct Package {
  std::string layout;
  bool with_drawing = false;
};

double microseconds_per_diagram(const Package& package, int diagrams, int rounds) {
  ParseLimits limits;
  limits.xml_bytes = limits.xml_text_bytes = uint64_t{1} << 40;
  limits.xml_events = uint64_t{1} << 40;
  ParseBudget budget(limits);
  auto tree = parse_part_tree(paragraph(diagrams), "bench.xml", budget);
  if (!tree.ok()) return -1;
  RelationshipMap relationships;
  relationships.put(Relationship{"rIdDm", "diagramData", "diagrams/data1.xml", {}});
  relationships.put(Relationship{"rIdLo", "diagramLayout", "diagrams/layout1.xml", {}});
  const auto shared = [](std::string text) { return std::make_shared<const std::string>(std::move(text)); };
  const SharedBytes data = shared(data_part()), layout = shared(package.layout);
  const SharedBytes drawing = package.with_drawing ? shared(drawing_part()) : nullptr;
  size_t shapes = 0;
  const double seconds = best_seconds(rounds, [&] {
    DiagramTable diagrams;
    diagrams.put("word/diagrams/data1.xml", data);
    diagrams.put("word/diagrams/layout1.xml", layout);
    if (drawing) diagrams.put("word/diagrams/drawing1.xml", drawing);
    const InlineReadContext ctx{.budget = &budget, .relationships = &relationships, .diagrams = &diagrams};
    auto items = read_inline_content(tree.value().root(), ctx, 0, false);
    shapes += items.ok() ? items->size() : 0;
  });
  if (shapes == 0) return -1;
  return seconds * 1e6 / diagrams;
}

}  // namespace

int main() {
  const Package ordinary{R"(<dgm:layoutDef uniqueId="urn:layout/vList2"/>)"};
  const Package big_layout{"<dgm:layoutDef>" + std::string(2 << 20, 'x') + "list</dgm:layoutDef>"};
  const Package shared_text{ordinary.layout, true};
  for (int scale : {1, 2, 4}) {
    const int diagrams = kDiagrams * scale;
    std::printf("scale %d diagrams %d ordinary_us %.3f big_layout_us %.3f shared_text_us %.3f\n", scale, diagrams,
                microseconds_per_diagram(ordinary, diagrams, 3), microseconds_per_diagram(big_layout, diagrams, 3),
                microseconds_per_diagram(shared_text, diagrams / 10, 2));
  }
  return 0;
}
