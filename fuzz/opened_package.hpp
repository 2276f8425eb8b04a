// The packages the seeding-side targets start from: the open under a small event budget (so a
// run stays short), and the same container read again for the part index the seeding takes.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "opc/zip_container.hpp"

struct OpenedFuzzPackage {
  qmd::docx::OpenResult opened;
  std::vector<qmd::opc::PackageEntry> entries;
};

inline std::optional<OpenedFuzzPackage> open_fuzz_package(std::string_view bytes) {
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = qmd::docx::open_package(bytes, qmd::docx::OpenRequest{}, limits);
  if (!opened.ok()) return std::nullopt;
  auto entries = qmd::opc::read_zip_container(bytes);
  if (!entries.ok()) __builtin_trap();  // the open read the same container
  return OpenedFuzzPackage{std::move(opened.value()), std::move(entries.value())};
}
