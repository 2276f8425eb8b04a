// The main document part written whole from the model, and the root attributes that every
// rewritten story part carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/document_body.hpp"
#include "docx_model/raw_attribute.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// The root attribute that lists the prefixes a reader may ignore.
inline constexpr std::string_view kIgnorableName = "mc:Ignorable";

inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The twenty namespace declarations of a rewritten story root, in the order the save writes
// them, separated by single spaces.
const std::string& story_root_declarations();

// The custom root bindings as attributes, each with a leading space; bindings with an empty
// name, a name outside [A-Za-z0-9-.:_], or the name mc:Ignorable are left out, and so are those
// that would make the root unreadable: a name that is not a (prefixed) XML name, a name written
// already, and a declaration of a fixed or reserved prefix or of an empty namespace name.
std::string root_binding_attributes(const std::vector<RawAttribute>& bindings);

// ` mc:Ignorable="..."`: the always-ignorable prefixes, then those a binding's mc:Ignorable
// lists that are known or declared by a binding.
std::string ignorable_attribute(const std::vector<RawAttribute>& bindings);

// word/document.xml from the body: its blocks and final section properties inside the root.
Result<std::string, opc::PackageError> write_document_part(const DocumentBody& body, SerializerContext& ctx);

// The current text of the main part for the selective roads; nothing when the package has no
// main part, a save error when its bytes are not UTF-8.
Result<std::optional<std::string>, opc::PackageError> main_part_text(const OutputPartTable& table);

}  // namespace qmd::docx
