// RawAttribute: an XML attribute the model has no field for, kept verbatim so that the writers
// can put it back.
#pragma once

#include <string>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

struct RawAttribute {
  std::string name;  // qualified, prefix as written
  std::string value;
  friend bool operator==(const RawAttribute&, const RawAttribute&) = default;
};

inline auto describe_json(json::type_tag<RawAttribute>) {
  return json::record<RawAttribute>("RawAttribute",
      json::field(&RawAttribute::name, "name"),
      json::field(&RawAttribute::value, "value"));
}

}  // namespace qmd::docx
