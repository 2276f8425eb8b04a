// What the builder may draw around a page's body when the display extras carry it: the header and
// footer input (read twice from one value: in full, for choosing and placing a page's variant and
// for the watermark, and as content, for painting the chosen story), the watermark, the render
// options with their page borders, and the comment authors and threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "base/result.hpp"
#include "build_input/measured_blocks.hpp"
#include "json/json_error.hpp"
#include "json/usize.hpp"
#include "json/value.hpp"

namespace qmd::build_input {

struct TextWatermarkIn {
  std::string text;
  std::optional<std::string> font;
  std::optional<std::string> color;
  std::optional<bool> semitransparent;
  std::optional<std::string> layout;  // the painter knows "diagonal"
  std::optional<double> font_size;    // pt
  std::optional<bool> decorative;
  friend bool operator==(const TextWatermarkIn&, const TextWatermarkIn&) = default;
};

struct PictureWatermarkIn {
  std::optional<std::string> data_url;
  std::optional<std::string> rel_id;
  std::optional<double> scale;
  std::optional<bool> washout;
  std::optional<double> width_emu;
  std::optional<double> height_emu;
  std::optional<bool> decorative;
  friend bool operator==(const PictureWatermarkIn&, const PictureWatermarkIn&) = default;
};

// No other kind: an unknown one refuses the whole input.
struct WatermarkIn : std::variant<TextWatermarkIn, PictureWatermarkIn> {
  QMD_UNION_MEMBERS_DECLARED(WatermarkIn);
};

enum class HfKind : uint8_t { header, footer };
enum class HfVariantType : uint8_t { default_page, first_page, even_page };

// A page-dependent field's widths by page, and the width where a page has none.
struct FieldWidthsIn {
  int64_t pm_start = 0;
  double fallback_width = 0;
  std::vector<double> per_page;
  friend bool operator==(const FieldWidthsIn&, const FieldWidthsIn&) = default;
};

// The content reading's twin of FieldWidthsIn, kept apart for its own refusals.
struct HfFieldWidthContentIn {
  int64_t pm_start = 0;
  double fallback_width = 0;
  std::vector<double> per_page;
  friend bool operator==(const HfFieldWidthContentIn&, const HfFieldWidthContentIn&) = default;
};

struct HfVariantIn {
  std::string r_id;
  HfKind kind = HfKind::header;
  HfVariantType type = HfVariantType::default_page;
  std::optional<json::Usize> section_index;
  std::vector<MeasuredBlockIn> measured;
  std::optional<double> height;
  std::optional<double> flow_height;
  std::optional<double> visual_top;
  std::vector<FieldWidthsIn> field_widths;
  friend bool operator==(const HfVariantIn&, const HfVariantIn&) = default;
};

struct HeadersFootersIn {
  std::optional<bool> title_pg;
  std::optional<bool> even_and_odd_headers;
  std::vector<json::Usize> title_page_sections;
  std::vector<json::Usize> even_and_odd_sections;
  std::optional<double> header_distance;
  std::optional<double> footer_distance;
  std::optional<WatermarkIn> watermark;
  std::vector<HfVariantIn> variants;
  friend bool operator==(const HeadersFootersIn&, const HeadersFootersIn&) = default;
};

struct HfVariantContentIn {
  std::string r_id;
  HfKind kind = HfKind::header;
  std::vector<MeasuredBlockIn> measured;
  std::optional<double> height;
  std::optional<double> flow_height;
  std::vector<HfFieldWidthContentIn> field_widths;
  friend bool operator==(const HfVariantContentIn&, const HfVariantContentIn&) = default;
};

struct HeadersFootersContentIn {
  std::optional<double> header_distance;
  std::optional<double> footer_distance;
  std::vector<HfVariantContentIn> variants;
  friend bool operator==(const HeadersFootersContentIn&, const HeadersFootersContentIn&) = default;
};

// One side of the page borders; nothing is checked beyond the types.
struct PageBorderSpecIn {
  std::optional<std::string> style;  // "none" and "nil" draw nothing
  std::optional<json::Value> color;  // a text or an object, as the painter reads it
  std::optional<double> size;        // eighths of a point
  std::optional<double> space;       // pt
  friend bool operator==(const PageBorderSpecIn&, const PageBorderSpecIn&) = default;
};

struct PageBordersIn {
  std::optional<PageBorderSpecIn> top;
  std::optional<PageBorderSpecIn> right;
  std::optional<PageBorderSpecIn> bottom;
  std::optional<PageBorderSpecIn> left;
  std::optional<std::string> display;
  std::optional<std::string> offset_from;
  std::optional<std::string> z_order;  // "back" lies behind the content
  friend bool operator==(const PageBordersIn&, const PageBordersIn&) = default;
};

struct RenderOptionsIn {
  std::optional<PageBordersIn> page_borders;
  friend bool operator==(const RenderOptionsIn&, const RenderOptionsIn&) = default;
};

struct CommentAuthorIn {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<uint64_t> palette_index;
  std::optional<std::string> color;
  friend bool operator==(const CommentAuthorIn&, const CommentAuthorIn&) = default;
};

struct CommentReplyIn {
  std::optional<std::string> author_name;
  std::optional<std::string> date;  // not parsed
  std::optional<std::string> text;
  friend bool operator==(const CommentReplyIn&, const CommentReplyIn&) = default;
};

// Ids need not be unique, nor name a known author.
struct CommentThreadIn {
  std::optional<int64_t> id;
  std::optional<std::string> author_id;
  std::optional<std::string> author_name;
  std::optional<std::string> date;
  std::optional<std::string> text;
  std::vector<CommentReplyIn> replies;
  friend bool operator==(const CommentThreadIn&, const CommentThreadIn&) = default;
};

// From the builder's value (numbers already normalised); strings are moved out.
Result<HeadersFootersIn, json::ReadError> read_headers_footers_in(json::Value&& value);
Result<HeadersFootersContentIn, json::ReadError> read_headers_footers_content_in(json::Value&& value);
Result<WatermarkIn, json::ReadError> read_watermark_in(json::Value&& value);
Result<std::optional<PageBordersIn>, json::ReadError> read_page_borders_in(json::Value&& value);
Result<std::vector<CommentAuthorIn>, json::ReadError> read_comment_author_in_list(json::Value&& value);
Result<std::vector<CommentThreadIn>, json::ReadError> read_comment_thread_in_list(json::Value&& value);

// Never fails: options that do not read, at any depth, are the default (no page borders). Reads
// a copy; `options` is left as it is.
RenderOptionsIn read_render_options(const json::Value& options);

}  // namespace qmd::build_input
