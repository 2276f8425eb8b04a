// Arbitrary data, layout and drawing parts of one diagram (the input split at its first two NUL
// bytes), read for a drawing that refers to them, through the drawing element reader. None may
// crash; what it gives keeps within its bounds and has a JSON text that reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "docx_model/drawing_shape_json.hpp"
#include "docx_read/diagram_nodes.hpp"
#include "docx_read/diagram_parts.hpp"
#include "docx_read/drawing_element_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "drawing_package.hpp"
#include "registry.hpp"

namespace qmd::fuzz::diagram_parts_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// The r:dm and r:lo ids here must match the relationship ids put into the package in
// test_one_input, or the reader has no way from this drawing to the fuzzed parts.
constexpr std::string_view kDrawing =
    R"(<w:drawing xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:r="urn:r" xmlns:dgm="urn:dgm">)"
    R"(<wp:inline><wp:extent cx="5486400" cy="3200400"/><wp:docPr id="1" name="Diagram"/><a:graphic><a:graphicData>)"
    R"(<dgm:relIds r:dm="rIdDm" r:lo="rIdLo"/></a:graphicData></a:graphic></wp:inline></w:drawing>)";

// Cuts the text before the next NUL off the front of rest and drops the NUL itself. Without a NUL
// the whole of rest is the part and rest becomes empty, so later calls give empty parts: "ab\0cd"
// yields "ab", "cd", then "".
std::string_view take_part(std::string_view& rest) {
  const size_t end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  // Built once and shared by every run, so it stays const; what depends on the input lives in
  // diagrams and budget, made afresh each time.
  static const fuzz_drawing::Package package = [] {
    fuzz_drawing::Package p;
    p.relationships.put(Relationship{"rIdDm", "diagramData", "diagrams/data1.xml", {}});
    p.relationships.put(Relationship{"rIdLo", "diagramLayout", "../diagrams/layout1.xml", {}});
    return p;
  }();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  DiagramTable diagrams;
  for (std::string_view name : {"word/diagrams/data1.xml", "word/diagrams/layout1.xml", "word/diagrams/Drawing1.xml"}) {
    const std::string_view part = take_part(rest);
    // An empty piece is left out of the table, so it stands for an absent part: an input starting
    // with NUL has no data part. Bytes after a third NUL are dropped.
    if (!part.empty()) diagrams.put(std::string(name), std::make_shared<const std::string>(part));
  }
  ParseLimits limits;
  ParseBudget budget(limits);
  auto parsed = parse_part_tree(kDrawing, "fuzz.xml", budget);
  // The markup is fixed, so a failure here can't come from the input.
  check(parsed.ok());
  const DrawingReadContext ctx{&package.media.table, nullptr, &diagrams, &budget};
  auto items = read_drawing(parsed.value().root(), &package.relationships, ctx);
  // Checked before the early return, so the bound holds for refused drawings too.
  check(diagrams.warnings.size() <= 1);
  if (!items.ok()) return 0;
  check(items->size() == 1);
  if (std::holds_alternative<OpaqueDrawingItem>(items->front())) return 0;
  const Shape& group = *std::get<ShapeItem>(items->front()).shape;
  // The children test must pass before the next line dereferences them.
  check(group.shape_type == "rect" && group.children);
  check(!group.children->empty() && group.children->size() <= kMaxDiagramNodes);
  const std::string text = json::to_json_text(group);
  auto back = json::read_json_text<Shape>(text);
  check(back.ok() && json::to_json_text(*back) == text);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::diagram_parts_fuzz
