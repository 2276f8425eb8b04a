// Pictures, shapes and charts in a run: each is one embed whose payload describes the object in
// a flat, display-oriented form (pixels, CSS float and transform, border).
#pragma once

#include "json/value.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// 914400 EMU to the inch, 96 pixels to the inch; the division first.
double emu_to_px(double emu);

// Only the tracked-change and hidden marks of the run ("insertion", "deletion", "hidden").
SeededMarks drawing_marks(const SeededMarks& marks);

// The payload of an "image" embed from a picture record.
json::Object seed_image_payload(const json::Value& picture);

// One anchor axis: "relativeTo", "posOffset" and "align" (from "alignment"), null when absent.
json::Value position_axis_payload(const json::Value& axis);

// "chartJson" and the chart's type, title, size in pixels (320 by 220 when unset), rId and path.
json::Object seed_chart_payload(const json::Value& chart, const FormattingKeyTable& table);

// "shapeJson": the shape record by its formatting key.
json::Object seed_shape_payload(const json::Value& shape, const FormattingKeyTable& table);

}  // namespace qmd::seeding
