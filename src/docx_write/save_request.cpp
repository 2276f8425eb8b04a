#include "docx_write/save_request.hpp"

#include "base/special_members.hpp"

namespace qmd::docx {

SaveRequest::SaveRequest() = default;
QMD_SPECIAL_MEMBERS_DEFINED(SaveRequest)

bool ParagraphFilter::selects(const FilteredParagraph& p) const {
  struct Visitor {
    const FilteredParagraph& p;
    bool operator()(const None&) const { return false; }
    bool operator()(const Whole&) const { return true; }
    bool operator()(const ByParaId& f) const { return p.para_id && f.ids.contains(*p.para_id); }
    // A nested paragraph shares its block index with the table or control around it, which
    // does not make the paragraph itself selected.
    bool operator()(const ByBodyIndex& f) const { return !p.nested && f.indexes.contains(p.body_index); }
  };
  return std::visit(Visitor{p}, kind);
}

}  // namespace qmd::docx
