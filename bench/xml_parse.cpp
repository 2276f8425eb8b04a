// Reads a large generated document.xml into an element tree, ours against expat building the
// same tree through its callbacks. Prints one line: "xml_parse <MB> <ours MB/s> <expat MB/s>".
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "xml/xml_reader.hpp"
#include "xml_document_sample.hpp"

namespace {

using qmd::xml::XmlDocument;
using qmd::xml::XmlTreeBuilder;

// Expat's events build the same kind of tree through the builder our reader uses; expat's
// pieces are transient, so the builder keeps copies of them.
struct ExpatTree {
  XmlTreeBuilder tree;

  static void start(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* t = static_cast<ExpatTree*>(user);
    t->tree.open_element(t->tree.store(name));
    for (size_t i = 0; atts[i]; i += 2) t->tree.add_attribute(t->tree.store(atts[i]), t->tree.store(atts[i + 1]));
    t->tree.end_attributes();
  }
  static void end(void* user, const XML_Char*) { static_cast<ExpatTree*>(user)->tree.close_element(); }
  static void text(void* user, const XML_Char* s, int len) {
    auto* t = static_cast<ExpatTree*>(user);
    if (t->tree.depth() == 0) return;
    t->tree.append_text(std::string_view(s, static_cast<size_t>(len)), false);
  }
};

// Each parser leaves its tree in `kept`, so that dropping it is not timed.
bool parse_with_expat(const std::string& xml, XmlDocument& kept) {
  XML_Parser p = XML_ParserCreate(nullptr);
  ExpatTree tree;
  XML_SetUserData(p, &tree);
  XML_SetElementHandler(p, ExpatTree::start, ExpatTree::end);
  XML_SetCharacterDataHandler(p, ExpatTree::text);
  bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  if (!ok) return false;
  kept = tree.tree.finish();
  return !kept.empty();
}

// The tree keeps the shared bytes it slices, as the opener's trees keep the package's.
bool parse_with_ours(const std::shared_ptr<const std::string>& xml, XmlDocument& kept) {
  qmd::xml::XmlLimits limits;
  qmd::xml::XmlBudget budget(limits);
  auto r = qmd::xml::parse_xml_part(xml, "word/document.xml", budget);
  if (!r.ok() || r.value().size() != 1) return false;
  kept = std::move(r.value());
  return true;
}

template <class F>
double best_seconds(F f, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    XmlDocument kept;
    auto t0 = std::chrono::steady_clock::now();
    if (!f(kept)) return -1;
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count());
  }
  return best;
}

}  // namespace

int main() {
  const auto shared = std::make_shared<const std::string>(qmd::bench::sample_document_xml(60000));
  const std::string& xml = *shared;
  const double mb = static_cast<double>(xml.size()) / 1e6;
  double ours = best_seconds([&](XmlDocument& kept) { return parse_with_ours(shared, kept); }, 7);
  double expat = best_seconds([&](XmlDocument& kept) { return parse_with_expat(xml, kept); }, 7);
  if (ours < 0 || expat < 0) {
    std::fprintf(stderr, "xml_parse: a parser refused the sample\n");
    return 1;
  }
  std::printf("xml_parse %.1f %.1f %.1f\n", mb, mb / ours, mb / expat);
  return 0;
}
