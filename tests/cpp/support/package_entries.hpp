// A package entry built in a test from its name and bytes.
#pragma once

#include <memory>
#include <string>

#include "opc/package_entry.hpp"

namespace qmd::testing {

inline opc::PackageEntry package_entry(std::string name, std::string bytes) {
  return opc::PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

}  // namespace qmd::testing
