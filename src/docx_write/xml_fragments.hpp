// Checks of the XML text that the model keeps from the source package (content-control
// properties, a chart's drawing, equations, raw blocks, the verbatim XML of notes and headers)
// before a writer copies it back: a save never writes a fragment that is not well formed or not
// the one element its place needs. The checks only read; the fragment is copied unchanged.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kOfficeHost = "http://schemas.microsoft.com";

// Fragments are read inside a wrapper element that declares the usual WordprocessingML prefixes,
// so that a fragment may use them undeclared. A byte offset the reader reports counts the
// wrapper's start tag before the fragment's own bytes.
std::string_view fragment_wrapper_start_tag();
inline constexpr std::string_view kFragmentWrapperEndTag = "</s11:root>";

// The part names the reader gives in its failures.
inline constexpr std::string_view kValidatedRawPart = "serializer-validated-raw.xml";
inline constexpr std::string_view kValidatedMathPart = "serializer-validated-math.xml";
inline constexpr std::string_view kReplayedFragmentPart = "replayed-fragment";

// Exactly one element named `prefix:local_name`, with nothing beside it (not even white space).
Status<opc::PackageError> validate_xml_fragment(std::string_view fragment, std::string_view prefix,
                                                std::string_view local_name);
// Exactly one m:oMath or m:oMathPara element.
Status<opc::PackageError> validate_math_fragment(std::string_view fragment);
// The fragment read on its own, without the wrapper's declarations: one root element.
Status<opc::PackageError> replay_xml_fragment(std::string_view fragment);

}  // namespace qmd::docx
