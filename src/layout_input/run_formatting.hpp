// The records a run's formatting refers to: its underline, its hyperlink, its fonts and its
// languages by script slot. Style names, colours, fonts and language tags are the caller's text,
// held as given.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace qmd::layout {

struct UnderlineStyleFields {
  std::optional<std::string> style;
  std::optional<std::string> color;
  friend bool operator==(const UnderlineStyleFields&, const UnderlineStyleFields&) = default;
};

// The styled underline is an object only. Its fields stand flattened in it because a record with
// a flattened member has no array form, so `["single","red"]` matches no form of the underline.
struct UnderlineStyled {
  UnderlineStyleFields fields;
  friend bool operator==(const UnderlineStyled&, const UnderlineStyled&) = default;
};

// A plain boolean (false is an underline switched off, not an absent one) or the styled object.
struct UnderlineSpec : std::variant<bool, UnderlineStyled> {
  using variant::variant;
};

struct HyperlinkInfo {
  std::string href;
  std::optional<std::string> tooltip;
  std::optional<bool> no_default_style;
  std::optional<std::string> target;
  std::optional<bool> history;
  std::optional<std::string> doc_location;
  friend bool operator==(const HyperlinkInfo&, const HyperlinkInfo&) = default;
};

struct RunFontSlots {
  std::optional<std::string> ascii;
  std::optional<std::string> h_ansi;
  std::optional<std::string> east_asia;
  std::optional<std::string> cs;
  std::optional<std::string> ascii_theme;
  std::optional<std::string> h_ansi_theme;
  std::optional<std::string> east_asia_theme;
  std::optional<std::string> cs_theme;
  std::optional<std::string> hint;
  friend bool operator==(const RunFontSlots&, const RunFontSlots&) = default;
};

struct RunLanguageSlots {
  std::optional<std::string> latin;
  std::optional<std::string> east_asia;
  std::optional<std::string> bidi;
  friend bool operator==(const RunLanguageSlots&, const RunLanguageSlots&) = default;
};

}  // namespace qmd::layout
