// How deep the JSON forms of a model that an open builds can nest, from the package readers'
// ceilings; the model's own JSON forms accept this much (json::kMaxModelNestingDepth).
#pragma once

#include "json/content.hpp"
#include "opc/parse_budget.hpp"

namespace qmd::docx {

// The deepest container a story reader enters is a table cell: table, rows, row, cells, cell,
// content. Content controls, hyperlinks and fields cost fewer levels each and draw on the same
// ceiling.
inline constexpr int kJsonLevelsPerNestedContainer = 6;
// A text box costs two levels more (its paragraph's content, the run, the run's content, the
// item, the shape, its text body, the content) and draws on a ceiling of its own besides.
inline constexpr int kJsonLevelsPerTextBoxBeyondACell = 2;
// Outside the body: the document root, its package, the document and its content list.
inline constexpr int kJsonLevelsAroundTheBody = 4;
// Inside the innermost paragraph: its content, a run and its content, the run item, and the
// deepest record a run holds (a chart's plot groups, series, data labels, point labels and their
// own labels and text properties).
inline constexpr int kJsonLevelsInsideAParagraph = 16;
// A drawing scene nests its nodes this deep, each node an object and its children list.
inline constexpr int kDrawingSceneLevels = 33;
inline constexpr int kJsonLevelsPerSceneLevel = 2;

inline constexpr int kDeepestModelJsonLevels =
    kJsonLevelsAroundTheBody + kJsonLevelsPerNestedContainer * static_cast<int>(opc::kNestingDepthCeiling) +
    kJsonLevelsPerTextBoxBeyondACell * static_cast<int>(opc::kTextBoxNestingCeiling) + kJsonLevelsInsideAParagraph + kDrawingSceneLevels * kJsonLevelsPerSceneLevel;

static_assert(kDeepestModelJsonLevels <= json::kMaxModelNestingDepth,
              "the model's JSON forms must take every model an open can build");

}  // namespace qmd::docx
