// RawAttribute: an XML attribute the model has no field for, kept verbatim so that the writers
// can put it back.
#pragma once

#include <string>

namespace qmd::docx {

struct RawAttribute {
  std::string name;  // qualified, prefix as written
  std::string value;
  friend bool operator==(const RawAttribute&, const RawAttribute&) = default;
};

}  // namespace qmd::docx
