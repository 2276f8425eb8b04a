// The story source map of a stored package, built from raw blocks, seeded comments and headers
// described in JSON, and written back as JSON: how the module's tests check the source locator
// against the package's own bytes before seeding calls it.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace qmd::document {

// `request`: {"rawBlocks": [{"story", "path": [step...], "xml", "ordinal"}], "comments": [{"id",
// "blocks"}...],
// "headers": [[story id, part path or null]...], "expected": [[part, properties key, count]...]},
// each member optional. A step is ["body"], ["sdt"], ["element", local, id or null],
// ["comment", id], ["block", n], ["row", n] or ["cell", n]. The main part comes from the
// package's part index. Fails only on an archive that does not read or a malformed request.
Result<std::string, std::string> probe_story_sources(std::string_view package, std::string_view request);

}  // namespace qmd::document
