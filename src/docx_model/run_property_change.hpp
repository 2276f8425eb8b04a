// RunPropertyChange: one tracked change of a run's formatting (a w:rPrChange), an element of a
// run's "propertyChanges". Its info carries an rsid besides TrackedChangeInfo's members, so the
// two stay separate records.
#pragma once

#include <optional>
#include <string>

#include "docx_model/text_formatting.hpp"
#include "json/record.hpp"

namespace qmd::docx {

struct PropertyChangeInfo {
  double id = 0;
  std::string author;
  std::optional<std::string> date;
  std::optional<std::string> rsid;
  friend bool operator==(const PropertyChangeInfo&, const PropertyChangeInfo&) = default;
};

inline auto describe_json(json::type_tag<PropertyChangeInfo>) {
  return json::record<PropertyChangeInfo>("PropertyChangeInfo",
      json::field(&PropertyChangeInfo::id, "id"),
      json::field(&PropertyChangeInfo::author, "author"),
      json::field(&PropertyChangeInfo::date, "date"),
      json::field(&PropertyChangeInfo::rsid, "rsid"));
}

// The record's kind tag, which has a single value.
enum class RunPropertyChangeKind { run_property_change };

inline auto describe_json(json::type_tag<RunPropertyChangeKind>) {
  return json::string_enum<RunPropertyChangeKind>(
      "RunPropertyChangeKind", {{RunPropertyChangeKind::run_property_change, "runPropertyChange"}});
}

struct RunPropertyChange {
  RunPropertyChangeKind type = RunPropertyChangeKind::run_property_change;
  PropertyChangeInfo info;
  std::optional<TextFormatting> previous_formatting;  // the w:rPr inside the w:rPrChange
  std::optional<TextFormatting> current_formatting;   // the run's own formatting
  friend bool operator==(const RunPropertyChange&, const RunPropertyChange&) = default;
};

inline auto describe_json(json::type_tag<RunPropertyChange>) {
  return json::record<RunPropertyChange>("RunPropertyChange",
      json::field(&RunPropertyChange::type, "type"),
      json::field(&RunPropertyChange::info, "info"),
      json::field(&RunPropertyChange::previous_formatting, "previousFormatting"),
      json::field(&RunPropertyChange::current_formatting, "currentFormatting"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(X) \
  X(::qmd::docx::RunPropertyChange)
QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
