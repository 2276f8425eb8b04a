// A content control's type read from hostile properties texts: the scan that reads the "sdtType"
// member straight from the text gives the value tree's answer on every text, malformed or not,
// and the record's own "sdtType" where the text names none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crdt/value.hpp"
#include "docx_edit/embed_records.hpp"
#include "json/content.hpp"
#include "registry.hpp"

namespace qmd::fuzz::sdt_properties_type_fuzz {

int test_one_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string expected = "fallback";
  auto parsed = qmd::json::parse_value(text);
  if (parsed.ok() && parsed->is_object()) {
    const qmd::json::Value* type = parsed->as_object().find("sdtType");
    if (type && type->is_string()) expected = type->as_string();
  }
  const qmd::crdt::ValueMap entries{{"_kind", qmd::crdt::Value("sdt")},
                                    {"sdtType", qmd::crdt::Value("fallback")},
                                    {"propertiesJson", qmd::crdt::Value(text)}};
  if (qmd::edit::embed_sdt_type(qmd::edit::embed_record_of(entries)) != expected) __builtin_trap();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::sdt_properties_type_fuzz
