// Writing the layout result: one compact JSON object, keys in declaration order, an optional key
// left out when absent, numbers in the layout number form.
//
// The result is measured first and then written into a text allocated once at its measured size:
// a result too large to hold fails with std::bad_alloc before anything large is touched. The
// measure walks the same writers over a byte counter, but takes the sizes of what a result
// repeats (a section's column layout on every page, a run shown whole by many lines, a long text
// cut by many lines) from what it has counted once, so that measuring costs time in proportion
// to the result's records and not to the text they make. Writing cannot fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout_input/layout_result.hpp"
#include "layout_input/resolved_line.hpp"

namespace qmd::layout {

std::string write_layout_result(const LayoutResult& result);
// The exact size of write_layout_result's text.
uint64_t measure_layout_result(const LayoutResult& result);

// Each appends to the caller's text.
void write_layout_page(std::string& out, const LayoutPage& page);
// `"fragments":[...]`; the enclosing writer places the comma.
void write_layout_fragments(std::string& out, const std::vector<LayoutFragment>& fragments);
void write_layout_fragment(std::string& out, const LayoutFragment& fragment);
// `{"segments":[...]}`.
void write_resolved_line(std::string& out, const ResolvedLine& line);
// `{"run":{...},"text":"..."}`.
void write_resolved_segment(std::string& out, const ResolvedSegment& segment);

}  // namespace qmd::layout
