// Grouped shapes with custom geometry through the graphic reader, at 1x, 2x and 4x members: an
// ordinary group (a dozen guides, one path per shape) and a hostile one (each shape a chain of
// 512 guides that needs a pass per guide, and paths of ever new sizes that rebuild the table).
// The time per shape should stay flat as the group doubles, and the hostile shape should cost a
// bounded multiple of the ordinary one. Prints "scale <k> shapes <n> ordinary_us <x> hostile_us
// <y>" per line, microseconds per shape.
#include <cstdio>
#include <string>

#include "best_time.hpp"
#include "docx_read/graphic_reader.hpp"
#include "docx_read/part_tree.hpp"

using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;

namespace {

constexpr int kShapes = 200;

std::string guide(const std::string& name, const std::string& formula) {
  return "<a:gd name=\"" + name + "\" fmla=\"" + formula + "\"/>";
}

std::string ordinary_geometry() {
  std::string guides = guide("adj", "val 25000");
  guides += guide("x1", "*/ ss adj 100000") + guide("x2", "+- r 0 x1") + guide("y2", "+- b 0 x1");
  guides += guide("il", "*/ x1 29289 100000") + guide("ir", "+- r 0 il") + guide("ib", "+- b 0 il");
  guides += guide("a", "at2 w h") + guide("c", "cos x1 a") + guide("s", "sin x1 a") + guide("m", "mod c s 0");
  return "<a:gdLst>" + guides + "</a:gdLst><a:pathLst><a:path w=\"21600\" h=\"21600\"><a:moveTo><a:pt x=\"l\" y=\"x1\"/>"
         "</a:moveTo><a:arcTo wR=\"x1\" hR=\"x1\" stAng=\"cd2\" swAng=\"cd4\"/><a:lnTo><a:pt x=\"x2\" y=\"t\"/></a:lnTo>"
         "<a:lnTo><a:pt x=\"r\" y=\"y2\"/></a:lnTo><a:lnTo><a:pt x=\"ir\" y=\"ib\"/></a:lnTo><a:close/></a:path></a:pathLst>";
}

std::string hostile_geometry() {
  std::string chain = guide("g0", "val 1");
  for (int i = 1; i < 512; ++i) chain += guide("g" + std::to_string(i), "+- g" + std::to_string(i - 1) + " 1 0");
  std::string paths;
  for (int i = 0; i < 64; ++i) paths += "<a:path w=\"" + std::to_string(i + 1) + "\" h=\"1\"/>";
  return "<a:avLst>" + chain + "</a:avLst><a:gdLst>" + chain + "</a:gdLst><a:pathLst>" + paths + "</a:pathLst>";
}

std::string drawing(const std::string& geometry, int shapes) {
  std::string members;
  for (int i = 0; i < shapes; ++i) {
    members += "<wps:wsp><wps:cNvPr id=\"" + std::to_string(i + 2) +
               "\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:custGeom>" +
               geometry + "</a:custGeom></wps:spPr></wps:wsp>";
  }
  return "<w:drawing xmlns:w=\"urn:w\" xmlns:wp=\"urn:wp\" xmlns:a=\"urn:a\" xmlns:wps=\"urn:wps\" xmlns:wpg=\"urn:wpg\">"
         "<wp:inline><a:graphic><a:graphicData><wpg:wgp><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"1000\" cy=\"1000\"/></a:xfrm></wpg:grpSpPr>" +
         members + "</wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

double microseconds_per_shape(const std::string& geometry, int shapes, int rounds) {
  const std::string xml = drawing(geometry, shapes);
  ParseLimits limits;
  ParseBudget budget(limits);
  auto tree = parse_part_tree(xml, "bench.xml", budget);
  if (!tree.ok()) return -1;
  const XmlElement& root = tree.value().root();
  size_t children = 0;
  const double seconds = best_seconds(rounds, [&] {
    auto shape = read_graphic(root.children);
    children += shape && shape->children ? shape->children->size() : 0;
  });
  if (children == 0) return -1;
  return seconds * 1e6 / shapes;
}

}  // namespace

int main() {
  const std::string ordinary = ordinary_geometry();
  const std::string hostile = hostile_geometry();
  for (int scale : {1, 2, 4}) {
    const int shapes = kShapes * scale;
    std::printf("scale %d shapes %d ordinary_us %.3f hostile_us %.3f\n", scale, shapes,
                microseconds_per_shape(ordinary, shapes, 5), microseconds_per_shape(hostile, shapes / 20, 2));
  }
  return 0;
}
