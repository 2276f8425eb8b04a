// The content controls around drawn content: the block controls that hold it (`SdtAttrs`) and
// the inline control drawn as a widget (`InlineSdtWidgetAttrs`). The builder's input carries the
// widget as the same record, read with the same key matcher.
// The larger records' comparisons are compiled once, in their codec's source; they stay
// aggregates, which the tests build by their members' order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/special_members.hpp"

namespace qmd::display {

struct SdtAttrs {
  std::string groupId;
  std::string sdtType;
  std::optional<uint64_t> depth;  // 1 for a block's first group, one more for each following one
  std::optional<std::string> tag;
  std::optional<std::string> alias;
  std::optional<std::string> lock;
  std::optional<bool> checked;
  std::optional<bool> bound;
  std::optional<bool> repeatingItem;
  QMD_COMPARISON_DECLARED(SdtAttrs);
};

struct InlineSdtListItemAttrs {
  std::optional<std::string> displayText;
  std::optional<std::string> value;
  friend bool operator==(const InlineSdtListItemAttrs&, const InlineSdtListItemAttrs&) = default;
};

struct InlineSdtWidgetAttrs {
  std::string kind;
  std::optional<std::string> controlKind;
  std::string groupId;
  int64_t pos = 0;
  std::optional<std::string> tag;
  std::optional<std::string> alias;
  std::optional<bool> checked;
  std::optional<int64_t> controlId;
  std::optional<std::string> value;
  std::optional<int64_t> selectedIndex;
  std::vector<InlineSdtListItemAttrs> listItems;
  std::optional<std::string> dateFormat;
  std::optional<std::string> dateLanguage;
  std::optional<bool> locked;
  QMD_COMPARISON_DECLARED(InlineSdtWidgetAttrs);
};

// The fields of an `InlineSdtWidgetAttrs` object by key, in declaration order; `ignore` for any
// other key, whose value its reader skips.
enum class SdtWidgetField : uint8_t {
  kind, controlKind, groupId, pos, tag, alias, checked, controlId, value, selectedIndex, listItems,
  dateFormat, dateLanguage, locked, ignore
};
SdtWidgetField match_sdt_widget_field(std::string_view key);

}  // namespace qmd::display
