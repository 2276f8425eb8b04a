// The codecs of the chart records, lowered once here, and the chart entries of the document
// root.

#include "docx_model/chart_json.hpp"

#include <cmath>


// Compiles the chart codecs, compares number lists slot by slot, and keeps the chart entries
// findable through an index from key to position. Entries and index must change together, so while
// a builder is in use the entries should be added to only through it. The index holds positions,
// not pointers, so it survives the growth of the vector.
QMD_CHART_LABELS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_CHART_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::docx {

bool operator==(const ChartNumbers& a, const ChartNumbers& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // NaN is unequal even to itself, hence the second test: [1, NaN] equals [1, NaN] but not [1,
    // 0].
    if (a[i] != b[i] && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
  }
  return true;
}

ChartEntriesBuilder::ChartEntriesBuilder(ChartEntries& entries) : entries_(entries) {
  index_.reserve(entries_.size());
  // Should a key occur twice, try_emplace keeps the first position.
  for (size_t i = 0; i < entries_.size(); ++i) index_.try_emplace(entries_[i].first, i);
}

void ChartEntriesBuilder::put(std::string key, Chart chart) {
  if (auto found = index_.find(key); found != index_.end()) {
    entries_[found->second].second = std::move(chart);
    return;
  }
  // The index copies the key before the next line moves it away, and the size before the append is
  // the new entry's position.
  index_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(chart));
}

void ChartEntriesBuilder::add_part(std::string_view path, const Chart& chart) {
  constexpr std::string_view kWord = "word/";
  put(std::string(path), chart);
  // "word/charts/chart1.xml" is also held as "charts/chart1.xml".
  put(std::string(path.starts_with(kWord) ? path.substr(kWord.size()) : path), chart);
}

const Chart* ChartEntriesBuilder::find(std::string_view key) const {
  auto found = index_.find(std::string(key));
  // The pointer goes into the vector, so a later put that adds a key may invalidate it.
  return found == index_.end() ? nullptr : &entries_[found->second].second;
}

}  // namespace qmd::docx
