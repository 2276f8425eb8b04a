#pragma once
// What the structured-export benchmarks start from: a package opened with its zip entries, and
// the request of every story, with room for the largest generated document's content.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "export_session/export_session.hpp"
#include "opc/parse_limits.hpp"
#include "opc/zip_container.hpp"
#include "seeding/document_seeding.hpp"
#include "structured_export/structured_export.hpp"
#include "whole_file.hpp"

struct ExportInput {
  std::string bytes;  // the model and the entries may look into these
  qmd::docx::OpenResult opened;
  std::vector<qmd::opc::PackageEntry> entries;
};

// The package at `path` opened, or null, said on stderr, when it does not open.
inline std::unique_ptr<ExportInput> open_export_input(const char* path, const qmd::opc::ParseLimits& limits) {
  auto input = std::make_unique<ExportInput>();
  input->bytes = read_whole_file(path);
  auto opened = qmd::docx::open_package(input->bytes, qmd::docx::OpenRequest{}, limits);
  auto entries = qmd::opc::read_zip_container(input->bytes);
  if (!opened.ok() || !entries.ok()) {
    std::fprintf(stderr, "%s does not open\n", path);
    return nullptr;
  }
  input->opened = std::move(opened).value();
  input->entries = std::move(entries).value();
  return input;
}

inline qmd::structured_export::ExportRequest every_story_request() {
  using qmd::structured::StoryCategory;
  qmd::structured_export::ExportRequest request;
  request.stories = std::vector<StoryCategory>{StoryCategory::body,      StoryCategory::headers,
                                               StoryCategory::footers,   StoryCategory::footnotes,
                                               StoryCategory::endnotes,  StoryCategory::comments};
  request.max_bytes = 67108864;
  request.max_blocks = 1000000;
  return request;
}

// `input`'s document seeded and opened as the editing session `doc`, as an export does first;
// whether both succeeded.
inline bool open_export_session(const ExportInput& input, qmd::edit::EditingDoc& doc) {
  const qmd::source::PackagePartIndex index =
      qmd::source::package_part_index(qmd::source::list_package_parts(input.entries));
  auto seeded = qmd::seeding::seed_document(input.opened.model, &index);
  return seeded.ok() && qmd::session::open_editing_session(doc, std::move(seeded.value())).ok();
}
