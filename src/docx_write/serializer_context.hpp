// The state one save carries through its writers: the same seed and clock give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_read/seeded_ids.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

struct SerializerContext {
  std::string clock;
  // One entry per paragraph being written: its rendered-page-break flag, still owed
  // while true.
  std::vector<bool> pending_page_breaks;
  UsedParaIds used_para_ids;
  HexIdAllocator id_allocator;
};

// Checks the seed first, then that the clock has the shape of "YYYY-MM-DDTHH:MM:SS.mmmZ"
// (length, T and Z only).
Status<opc::PackageError> check_serializer_clock(std::string_view seed, std::string_view clock);

Result<SerializerContext, opc::PackageError> new_serializer_context(std::string_view seed,
                                                               std::string_view clock);

}  // namespace qmd::docx
