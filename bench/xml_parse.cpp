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

using qmd::xml::XmlElement;
using qmd::xml::XmlNode;

struct ExpatTree {
  std::vector<std::unique_ptr<XmlElement>> open;
  std::unique_ptr<XmlElement> root;

  static void start(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* t = static_cast<ExpatTree*>(user);
    auto e = std::make_unique<XmlElement>(name);
    for (size_t i = 0; atts[i]; i += 2) e->attributes.append(atts[i], atts[i + 1]);
    t->open.push_back(std::move(e));
  }
  static void end(void* user, const XML_Char*) {
    auto* t = static_cast<ExpatTree*>(user);
    auto e = std::move(t->open.back());
    t->open.pop_back();
    if (t->open.empty())
      t->root = std::move(e);
    else
      t->open.back()->children.push_back(XmlNode::element(std::move(*e)));
  }
  static void text(void* user, const XML_Char* s, int len) {
    auto* t = static_cast<ExpatTree*>(user);
    if (t->open.empty()) return;
    auto& kids = t->open.back()->children;
    if (!kids.empty() && kids.back().is_text())
      kids.back().text().append(s, static_cast<size_t>(len));
    else
      kids.push_back(XmlNode::text(std::string(s, static_cast<size_t>(len))));
  }
};

// Each parser leaves its tree in `kept`, so that dropping it is not timed.
bool parse_with_expat(const std::string& xml, XmlElement& kept) {
  XML_Parser p = XML_ParserCreate(nullptr);
  ExpatTree tree;
  XML_SetUserData(p, &tree);
  XML_SetElementHandler(p, ExpatTree::start, ExpatTree::end);
  XML_SetCharacterDataHandler(p, ExpatTree::text);
  bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  if (!ok || !tree.root) return false;
  kept = std::move(*tree.root);
  return true;
}

bool parse_with_ours(const std::string& xml, XmlElement& kept) {
  qmd::xml::XmlLimits limits;
  qmd::xml::XmlBudget budget(limits);
  auto r = qmd::xml::parse_xml_part(xml, "word/document.xml", budget);
  if (!r.ok() || r.value().size() != 1) return false;
  kept = std::move(r.value().front());
  return true;
}

template <class F>
double best_seconds(F f, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    XmlElement kept;
    auto t0 = std::chrono::steady_clock::now();
    if (!f(kept)) return -1;
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count());
  }
  return best;
}

}  // namespace

int main() {
  const std::string xml = qmd::bench::sample_document_xml(60000);
  const double mb = static_cast<double>(xml.size()) / 1e6;
  double ours = best_seconds([&](XmlElement& kept) { return parse_with_ours(xml, kept); }, 7);
  double expat = best_seconds([&](XmlElement& kept) { return parse_with_expat(xml, kept); }, 7);
  if (ours < 0 || expat < 0) {
    std::fprintf(stderr, "xml_parse: a parser refused the sample\n");
    return 1;
  }
  std::printf("xml_parse %.1f %.1f %.1f\n", mb, mb / ours, mb / expat);
  return 0;
}
