// A walk context and an opened story of an empty editing document, enough for the exports of
// single embeds, which read only attribute maps, the context and the story state.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export_session/export_session.hpp"
#include "structured_export/embed_export.hpp"

namespace qmd::structured_export::testing {

struct EmbedFixture {
  explicit EmbedFixture(ExportOptions o = {}, const session::SessionData* session = nullptr)
      : options(std::move(o)), ctx(options, session) {}

  ExportOptions options;
  edit::EditingDoc doc;
  crdt::ReadTxn txn = doc.doc().read();
  ProjectionCache projections{doc};
  WalkContext ctx;
  StoryState state{DocumentHandle{doc, txn, projections}, "body"};

  structured::Inline embed(std::string_view kind, const crdt::ValueMap& attributes,
                           std::optional<std::string> control_id = std::nullopt,
                           std::vector<PackageOnlyInline> own_items = {}, uint64_t depth = 0) {
    return export_embed(ctx, state, kind, attributes, base(), std::move(control_id), std::move(own_items), depth);
  }

  // What the inline walk would hand over for an embed at offset 4 of paragraph P.
  static InlineBase base() {
    return InlineBase{{}, std::vector<structured::FormattingMark>{}, {}, anchor()};
  }
  static structured::Anchor anchor() {
    return structured::TextRange{"body", {"P", 4}, {"P", 5}, structured::RangeView::accepted};
  }
};

// The code and message of each diagnostic waiting for its block.
inline std::vector<std::pair<structured::DiagnosticCode, std::string>> pending(const WalkContext& ctx) {
  std::vector<std::pair<structured::DiagnosticCode, std::string>> out;
  for (const auto& d : ctx.pending) out.emplace_back(d.code, d.message);
  return out;
}

}  // namespace qmd::structured_export::testing
