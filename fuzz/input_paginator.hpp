// A Paginator for the first section as a hostile layout input's options describe it (the
// document's defaults where they are silent), or nothing when those options leave no content area.
#pragma once

#include <memory>
#include <optional>

#include "layout_input/layout_options.hpp"
#include "pagination/paginator.hpp"

namespace qmd::fuzz {

inline std::optional<pagination::Paginator> input_paginator(const layout::LayoutOptions& options) {
  using namespace qmd::layout;
  const pagination::SectionSetup setup{
      options.margins.value_or(PageMargins{96, 96, 96, 96, std::nullopt, std::nullopt}),
      options.columns ? std::make_shared<const ColumnLayout>(*options.columns) : nullptr,
      options.page_size.value_or(Size{816, 1056})};
  auto created = pagination::Paginator::create(setup, options.footnote_reserved_heights);
  if (!created.ok()) return std::nullopt;
  return std::move(created).value();
}

}  // namespace qmd::fuzz
