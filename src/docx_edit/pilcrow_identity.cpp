/*
 * Tests a value by its key, checking that it is a string before reading its text.
 */
#include "docx_edit/pilcrow_identity.hpp"

#include "docx_read/paragraph_identity.hpp"

namespace qmd::edit {

bool keep_checked_identity_attribute(std::string_view key, const crdt::Value& value) {
  if (key == "paraOrigin") return value.is_string() && value.as_string() == "synthetic";
  if (key == "sourceParaId" || key == "ooxmlParaId") {
    return value.is_string() && docx::parse_para_id(value.as_string()).has_value();
  }
  // Other keys of 10 to 12 bytes also get here.
  return true;
}

}  // namespace qmd::edit
