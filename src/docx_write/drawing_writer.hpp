// The w:drawing of a picture or a shape, in a fixed, reduced DrawingML: only the fields named
// here reach the output, several attributes are constants, and a drawing without an identifier
// draws one from the save's allocator (in writing order, a shape before the drawings inside its
// text box). Everything else a picture or shape holds is lost when its part is rewritten.
#pragma once

#include <string>

#include "base/result.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_write/serializer_context.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kDrawingMainNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kDrawingPictureNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr std::string_view kWordShapeNamespace =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

void append_image_drawing(XmlWriter& w, const Image& image, SerializerContext& ctx);
std::string write_image_drawing(const Image& image, SerializerContext& ctx);

// Fails on a text-box block whose JSON is no block ("shape text body contains an invalid block:
// {}") and with whatever the blocks of the text box fail with.
Status<opc::PackageError> append_shape_drawing(XmlWriter& w, const Shape& shape, SerializerContext& ctx);
Result<std::string, opc::PackageError> write_shape_drawing(const Shape& shape, SerializerContext& ctx);

}  // namespace qmd::docx
