// Style sheets and numbering parts of growing size, read and resolved: the styles part with its
// based-on chains (at most 60 long) and table-style regions, and the numbering part with one
// list rendering per numbering instance, as the story readers ask for every numbered paragraph.
// Prints, per size, the milliseconds of each step (best of three) and of a bare XML parse of the
// same bytes, the floor any reader pays.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "best_time.hpp"
#include "docx_read/settings_styles_numbering.hpp"
#include "docx_read/numbering_reader.hpp"
#include "docx_read/part_tree.hpp"

using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;

namespace {

// Chains restart at each multiple of this: S0 to S59 form one chain, S60 has no base and starts
// the next.
constexpr int kChainLength = 60;

std::string styles_xml(int n) {
  std::string x = "<w:styles xmlns:w=\"urn:w\">";
  for (int i = 0; i < n; ++i) {
    // One entry in ten, S9, S19 and so on, is a table style; it sits in the same chain as the
    // paragraph styles around it.
    const bool table = i % 10 == 9;
    x += "<w:style w:type=\"" + std::string(table ? "table" : "paragraph") + "\" w:styleId=\"S" +
         std::to_string(i) + "\"><w:name w:val=\"Style " + std::to_string(i) + "\"/>";
    // The base is the entry just before, so it is already in the text when a style names it.
    if (i % kChainLength != 0) x += "<w:basedOn w:val=\"S" + std::to_string(i - 1) + "\"/>";
    // The values vary with i, so neighbouring styles differ: S10 gets 10 after, a left indent of 3
    // * 360 = 1080, italic and size 26.
    x += "<w:pPr><w:spacing w:after=\"" + std::to_string(i % 400) + "\"/><w:ind w:left=\"" +
         std::to_string(i % 7 * 360) + "\"/></w:pPr><w:rPr>" + (i % 2 ? "<w:b/>" : "<w:i/>") +
         "<w:sz w:val=\"" + std::to_string(16 + i % 20) + "\"/><w:color w:val=\"1F3864\"/></w:rPr>";
    if (table) {
      x += "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
           "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>"
           "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"EEEEEE\"/></w:tcPr></w:tblStylePr>";
    }
    x += "</w:style>";
  }
  return x + "</w:styles>";
}

// Writes n abstract definitions, then n instances that point at them one to one.
std::string numbering_xml(int n) {
  std::string x = "<w:numbering xmlns:w=\"urn:w\">";
  for (int i = 0; i < n; ++i) {
    x += "<w:abstractNum w:abstractNumId=\"" + std::to_string(i) + "\">";
    // In every fifty, the second definition has no levels of its own and only names its
    // predecessor's list style: 51 links to L50, which 50 declares below. Its instance must still
    // yield a rendering, or main aborts.
    if (i % 50 == 1) {
      x += "<w:numStyleLink w:val=\"L" + std::to_string(i - 1) + "\"/>";
    } else {
      if (i % 50 == 0) x += "<w:styleLink w:val=\"L" + std::to_string(i) + "\"/>";
      // Levels 0 to 2 are written because main asks for level 2, the deepest.
      for (int l = 0; l < 3; ++l) {
        x += "<w:lvl w:ilvl=\"" + std::to_string(l) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" +
             (l == 0 ? "bullet" : "lowerRoman") + "\"/><w:lvlText w:val=\"%" + std::to_string(l + 1) +
             ".\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Symbol\"/>"
             "<w:sz w:val=\"20\"/></w:rPr></w:lvl>";
      }
    }
    x += "</w:abstractNum>";
  }
  for (int i = 0; i < n; ++i) {
    // Instance ids start at 1, since numId 0 means "no numbering" in WordprocessingML; instance i
    // + 1 uses definition i.
    x += "<w:num w:numId=\"" + std::to_string(i + 1) + "\"><w:abstractNumId w:val=\"" + std::to_string(i) + "\"/>";
    // The override falls on level 2, the level main renders, so a third of the lookups meet one.
    if (i % 3 == 0) x += "<w:lvlOverride w:ilvl=\"2\"><w:startOverride w:val=\"4\"/></w:lvlOverride>";
    x += "</w:num>";
  }
  return x + "</w:numbering>";
}

// Lifts only the four limits assigned here; any others keep their defaults.
ParseLimits generous() {
  ParseLimits l;
  l.xml_bytes = l.xml_text_bytes = l.xml_events = l.leaf_values = std::numeric_limits<uint64_t>::max();
  return l;
}

template <class F>
double best_ms(F f) {
  // f runs more than once, so it must reset whatever it accumulates.
  return 1e3 * best_seconds(3, f);
}

// The tree keeps the shared bytes it slices, as the opener's trees keep the package's.
XmlDocument parse(const std::shared_ptr<const std::string>& xml, const ParseLimits& limits) {
  // Each call gets its own budget, so repeated rounds start alike.
  ParseBudget budget(limits);
  auto r = parse_part_tree(xml, "bench.xml", budget);
  // An empty tree aborts too, because callers go on to take its root.
  if (!r.ok() || r->empty()) std::abort();
  return std::move(r.value());
}

}  // namespace

int main() {
  const ParseLimits limits = generous();
  std::printf("entries styles_parse_ms styles_resolve_ms numbering_parse_ms numbering_read_ms list_rendering_ms\n");
  for (int n : {10000, 20000, 40000}) {
    const auto sx = std::make_shared<const std::string>(styles_xml(n));
    const auto nx = std::make_shared<const std::string>(numbering_xml(n));
    // The tree is dropped inside the lambda, so freeing it is part of the measured time.
    const double styles_parse = best_ms([&] { parse(sx, limits); });
    // Parsed again outside the timing; the root reference below points into this tree, which must
    // outlive it.
    const XmlDocument styles_tree = parse(sx, limits);
    const XmlElement& styles_root = styles_tree.root();
    size_t resolved = 0;
    const double styles_resolve = best_ms([&] {
      ParseBudget budget(limits);
      auto r = read_styles_element(styles_root, nullptr, kStylesPart, budget);
      if (!r.ok()) std::abort();
      resolved = r->styles.size();
    });
    const double numbering_parse = best_ms([&] { parse(nx, limits); });
    const XmlDocument numbering_tree = parse(nx, limits);
    const XmlElement& numbering_root = numbering_tree.root();
    // Filled by the timed read and kept outside it, because the rendering step below works on the
    // last round's definitions.
    NumberingDefinitions defs;
    const double numbering_read = best_ms([&] {
      ParseBudget budget(limits);
      auto r = read_numbering_element(numbering_root, kNumberingPart, budget);
      if (!r.ok()) std::abort();
      defs = std::move(*r);
    });
    size_t rendered = 0;
    const double rendering = best_ms([&] {
      // Built anew in each round, so the cost of indexing counts towards the rendering time.
      NumberingIndex index(defs);
      // Without this reset the rounds would add up to more than n and the check below would abort.
      rendered = 0;
      for (int i = 0; i < n; ++i) rendered += list_rendering(i + 1, 2, index).has_value();
    });
    // Every style and every instance must have come through: at n = 10000, a single instance
    // without a rendering leaves 9999 and stops the run before its row is printed.
    if (resolved != static_cast<size_t>(n) || rendered != static_cast<size_t>(n)) std::abort();
    std::printf("%d %.2f %.2f %.2f %.2f %.2f\n", n, styles_parse, styles_resolve, numbering_parse, numbering_read,
                rendering);
  }
  return 0;
}
