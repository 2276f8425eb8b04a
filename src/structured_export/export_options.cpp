/*
 * Checks a caller's export request and turns it into options with the defaults filled in. The
 * checks run in turn and the first failure returns its refusal, so options come back only when all
 * of them have passed. The category list leaves here sorted and without repeats, which the
 * membership test depends on.
 */
#include "structured_export/export_options.hpp"

#include <algorithm>
#include <string>

namespace qmd::structured_export {

using structured::ExportFailure;
using structured::ExportFailureCode;

// The binary search needs `categories` in ascending order; a list filled in anywhere else must be
// sorted too.
bool ExportOptions::selected(structured::StoryCategory category) const {
  return std::binary_search(categories.begin(), categories.end(), category);
}

namespace {

Result<ExportOptions, ExportFailure> refuse(ExportFailureCode code, std::string message) {
  return make_err(ExportFailure{std::move(message), std::nullopt, code});
}

}  // namespace

Result<ExportOptions, ExportFailure> check_export_request(const ExportRequest& request) {
  ExportOptions options;
  if (!request.stories) {
    options.categories = {structured::StoryCategory::body};
  } else {
    // An empty list is refused, unlike an absent one, which means the body.
    if (request.stories->empty())
      return refuse(ExportFailureCode::invalid_options, "stories must name at least one category");
    options.categories = *request.stories;
    std::sort(options.categories.begin(), options.categories.end());
    // `unique` drops only equal neighbours, so the sort has to come first: 2, 1, 2 becomes 1, 2, 2
    // and then 1, 2.
    options.categories.erase(std::unique(options.categories.begin(), options.categories.end()),
                             options.categories.end());
  }
  options.max_blocks = request.max_blocks.value_or(10000);
  // The default replaces only an absent value, so an explicit 0 gets here and is refused.
  if (options.max_blocks == 0) return refuse(ExportFailureCode::invalid_options, "maxBlocks must be at least 1");
  if (options.max_blocks > kMaxBlocksLimit)
    return refuse(ExportFailureCode::limit_exceeded, "maxBlocks may be at most " + std::to_string(kMaxBlocksLimit));
  options.max_bytes = request.max_bytes.value_or(8388608);
  if (options.max_bytes < kMinMaxBytes)
    return refuse(ExportFailureCode::invalid_options, "maxBytes must be at least " + std::to_string(kMinMaxBytes));
  if (options.max_bytes > kMaxBytesLimit)
    return refuse(ExportFailureCode::limit_exceeded, "maxBytes may be at most " + std::to_string(kMaxBytesLimit));
  options.include_formatting = request.include_formatting.value_or(true);
  options.revision_view = request.revision_view;
  return options;
}

}  // namespace qmd::structured_export
