// The builder's whole input: the measured blocks of the body, the layout options as they were
// written, the laid-out pages and, when the display extras carry them, the header and footer
// input (in both its readings), the font chains and the comment data. Read from the one value the
// encoder builds; a failed read gives one message and no part of the input.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "build_input/measured_blocks.hpp"
#include "build_input/page_furniture.hpp"
#include "build_input/page_records.hpp"
#include "json/value.hpp"

namespace qmd::build_input {

struct BuildInputWire {
  std::optional<uint32_t> contract_version;
  std::vector<MeasuredBlockIn> measured;
  json::Value options;  // held as given, of any kind; the render options are read from it
  LayoutIn layout;
  // Both present or both absent: the two readings of one `headersFooters` value.
  std::optional<HeadersFootersIn> headers_footers;
  std::optional<HeadersFootersContentIn> headers_footers_content;
  std::map<std::string, std::vector<uint32_t>> font_chains;  // chain key to font ids, in order
  std::vector<int64_t> resolved_comment_ids;
  std::vector<CommentAuthorIn> comment_authors;
  std::vector<CommentThreadIn> comment_threads;
  friend bool operator==(const BuildInputWire&, const BuildInputWire&) = default;
};

// Takes the value over (numbers already normalised) and moves its data out.
Result<BuildInputWire, json::ReadError> read_build_input(json::Value&& value);

}  // namespace qmd::build_input
