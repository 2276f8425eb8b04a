// Model records made by setting their members: the records whose copies and destruction are
// compiled once in the model's sources are not aggregates, so a test names what it sets in a
// lambda where it would have designated the members.
#pragma once

#include <utility>

namespace qmd::testing {

template <class Record, class Set>
Record made(Set&& set) {
  Record record;
  std::forward<Set>(set)(record);
  return record;
}

// A case of a table whose record is made by `set`: captureless lambdas, so one table holds many.
template <class Record>
struct MadeCase {
  void (*set)(Record&);
  const char* expected;

  Record record() const { return made<Record>(set); }
};

}  // namespace qmd::testing
