// RunPropertyChange: one tracked change of a run's formatting (a w:rPrChange), an element of a
// run's "propertyChanges". Its info carries an rsid besides TrackedChangeInfo's members, so the
// two stay separate records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/text_formatting.hpp"

namespace qmd::docx {

struct PropertyChangeInfo {
  double id = 0;
  std::string author;
  std::optional<std::string> date;
  std::optional<std::string> rsid;
  friend bool operator==(const PropertyChangeInfo&, const PropertyChangeInfo&) = default;
};

// The record's kind tag, which has a single value.
enum class RunPropertyChangeKind { run_property_change };

struct RunPropertyChange {
  RunPropertyChangeKind type = RunPropertyChangeKind::run_property_change;
  PropertyChangeInfo info;
  std::optional<TextFormatting> previous_formatting;  // the w:rPr inside the w:rPrChange
  std::optional<TextFormatting> current_formatting;   // the run's own formatting
  friend bool operator==(const RunPropertyChange&, const RunPropertyChange&) = default;
};
QMD_BOX_MEMBERS_DECLARED(std::vector<RunPropertyChange>);

}  // namespace qmd::docx

