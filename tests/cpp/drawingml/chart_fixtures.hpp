// What the chart geometry tests share: a sink that records every item, and small builders of
// input records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "drawingml/chart_items.hpp"

namespace qmd::drawingml::chart::testing {

class RecordingSink : public ChartSink {
 public:
  void chart_item(ChartItem item) override { items.push_back(std::move(item)); }

  template <class T>
  std::vector<T> of() const {
    std::vector<T> out;
    for (const ChartItem& item : items)
      if (const T* t = std::get_if<T>(&item)) out.push_back(*t);
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const ChartTextItem& t : of<ChartTextItem>()) out.push_back(t.text);
    return out;
  }

  std::vector<ChartItem> items;
};

}  // namespace qmd::drawingml::chart::testing
