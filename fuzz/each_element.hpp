#pragma once
// Visits every element below the given roots without recursion: fuzzed trees may be as deep as
// the parse limits allow.
#include <vector>

#include "xml/xml_tree.hpp"

template <class Roots, class Visit>
void for_each_element(const Roots& roots, Visit&& visit) {
  std::vector<const qmd::xml::XmlElement*> pending;
  for (const qmd::xml::XmlElement& root : roots) pending.push_back(&root);
  while (!pending.empty()) {
    const qmd::xml::XmlElement* e = pending.back();
    pending.pop_back();
    visit(*e);
    for (const qmd::xml::XmlNode& n : e->children) {
      if (n.is_element()) pending.push_back(&n.as_element());
    }
  }
}
