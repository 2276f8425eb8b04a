// The options of a layout envelope and the page-setup records they share with section breaks and
// the layout result: page size, margins, columns, the kind of a section break, page-number
// restarts and the caller's per-section contracts. Lengths are CSS pixels (96 per inch).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"

namespace qmd::layout {

struct Size {
  double w = 0;
  double h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Margins are stored as given, negative or leaving no room: pagination rules on them.
struct PageMargins {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
  std::optional<double> header;
  std::optional<double> footer;
  friend bool operator==(const PageMargins&, const PageMargins&) = default;
};

struct ColumnDefinition {
  std::optional<double> width;
  std::optional<double> space;  // after the column
  friend bool operator==(const ColumnDefinition&, const ColumnDefinition&) = default;
};

// The count is a float as the caller wrote it (0, a fraction, a negative): pagination decides
// what such a count means, and it is not compared with the length of `columns`.
struct ColumnLayout {
  double count = 0;
  double gap = 0;
  std::optional<bool> equal_width;
  std::optional<bool> separator;  // a line between columns
  std::optional<std::vector<ColumnDefinition>> columns;
  friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};

// Held as its index; the index order is also the order the unknown-name error lists the names in.
enum class SectionBreakKind : uint8_t { continuous = 0, next_page = 1, even_page = 2, odd_page = 3, next_column = 4 };

struct SectionPageRestart {
  uint64_t start = 0;
  bool align_parity = false;  // the section's first page takes the parity of `start`
  friend bool operator==(const SectionPageRestart&, const SectionPageRestart&) = default;
};

// Only `section_id` and `columns` have a checked shape; the rest is the caller's JSON, carried
// unread to the display-list builder's input.
struct SectionLayoutContract {
  std::optional<std::string> section_id;
  std::optional<json::Value> page_size;
  std::optional<json::Value> margins;
  std::optional<ColumnLayout> columns;
  std::optional<json::Value> header_footer_refs;
  std::optional<json::Value> page_numbering;
  std::optional<json::Value> page_borders;
  std::optional<json::Value> watermark;
  std::optional<json::Value> note_settings;
  friend bool operator==(const SectionLayoutContract&, const SectionLayoutContract&) = default;
};

// Every member absent is the default, which an envelope without "options" holds.
struct LayoutOptions {
  std::optional<uint32_t> contract_version;
  std::optional<Size> page_size;
  std::optional<PageMargins> margins;
  std::optional<Size> final_page_size;
  std::optional<PageMargins> final_margins;
  std::optional<ColumnLayout> columns;
  std::optional<double> page_gap;
  std::optional<double> default_line_height;
  std::optional<json::Value> header_content_heights;
  std::optional<json::Value> footer_content_heights;
  std::optional<bool> title_page;
  std::optional<bool> even_and_odd_headers;
  // Keyed by the page number in decimal, held in byte order; a key given twice keeps its later
  // value.
  std::optional<std::map<std::string, double>> footnote_reserved_heights;
  std::optional<SectionBreakKind> body_break_type;
  // Entry i belongs to section i; an empty entry means its numbering runs on.
  std::optional<std::vector<std::optional<SectionPageRestart>>> section_page_restarts;
  std::optional<std::vector<SectionLayoutContract>> sections;
  friend bool operator==(const LayoutOptions&, const LayoutOptions&) = default;
};

}  // namespace qmd::layout
