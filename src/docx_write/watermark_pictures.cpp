#include "docx_write/watermark_pictures.hpp"

#include <fmt/format.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/ascii.hpp"
#include "docx_write/media_names.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/part_names.hpp"

namespace qmd::docx {

namespace {


// One header relationships part being edited, kept for the whole pass so that headers sharing
// a part see each other's relationships.
struct HeaderRels {
  std::string name;
  RelsPartIndex index;
  bool stored = false;   // written back once, which fixes its place among the added parts
  bool pending = false;  // appended to since it was last written back
};

class WatermarkPicturePass {
 public:
  WatermarkPicturePass(const RelationshipIndex& relationships, OutputPartTable& table)
      : relationships_(relationships), table_(table), counter_(highest_media_image_number(table)) {}

  Status<opc::PackageError> embed(const std::string& id, PictureWatermark& mark) {
    const opc::Relationship* r = relationships_.find(id);
    if (!r || r->target_mode == opc::TargetMode::External) return Ok{};
    QMD_TRY_ASSIGN(const std::string rels_name, rels_part_path(table_, r->target));
    QMD_TRY_ASSIGN(HeaderRels* found, rels_of(rels_name));
    HeaderRels& rels = *found;
    if (mark.rel_id && rels.index.find_id(*mark.rel_id)) return Ok{};

    std::string file_name;
    if (mark.media_path) {
      const size_t slash = mark.media_path->rfind('/');
      file_name = slash == std::string::npos ? *mark.media_path : mark.media_path->substr(slash + 1);
      if (file_name.empty()) return Ok{};
    } else if (mark.data_url && (*mark.data_url)->starts_with(kDataUrlScheme)) {
      QMD_TRY_ASSIGN(file_name, media_of(**mark.data_url));
    } else {
      return Ok{};
    }

    // The part's Target values are raw attribute text, so the target is looked up as it would
    // be written: a file name with "&" then finds the relationship that already names it.
    const std::string target = escape_xml_string(fmt::format("media/{}", file_name));
    if (auto existing = rels.index.find_target_key(target_key(target))) {
      mark.rel_id = std::move(*existing);
      return Ok{};
    }
    if (rels.index.part_text().find(kRelationshipsEndTag) == std::string::npos) return Ok{};
    QMD_TRY_ASSIGN(std::string new_id, next_relationship_id(rels.index, rels.name));
    rels.index.append_relationship(new_id, kImageRelationshipType, target, false);
    rels.pending = true;
    // The first write-back places a new relationships part among the added parts right after
    // the media part it refers to; later ones wait for the end of the pass, so that a part many
    // headers share is not copied again for every relationship.
    if (!rels.stored) QMD_TRY(write_back(rels));
    mark.rel_id = std::move(new_id);
    return Ok{};
  }

  Status<opc::PackageError> finish() {
    for (HeaderRels& rels : rels_parts_) {
      if (rels.pending) QMD_TRY(write_back(rels));
    }
    return add_media_content_type_defaults(table_, extensions_);
  }

 private:
  // By the name the table keeps the part under, so that a header named through the main part's
  // alias shares the main relationships part's index instead of overwriting it with its own.
  // Keyed without regard to case, as the table takes names.
  Result<HeaderRels*, opc::PackageError> rels_of(const std::string& rels_name) {
    std::string name(table_.resolve(rels_name));
    const auto it = rels_positions_.find(ascii_lowered(name));
    if (it != rels_positions_.end()) return &rels_parts_[it->second];
    QMD_TRY_ASSIGN(RelsPartIndex index, load_rels_index(table_, name));
    rels_positions_.emplace(ascii_lowered(name), rels_parts_.size());
    rels_parts_.push_back(HeaderRels{std::move(name), std::move(index)});
    return &rels_parts_.back();
  }

  // The file name of the media part made from a data URL in this pass, made on its first use.
  Result<std::string, opc::PackageError> media_of(const std::string& data_url) {
    if (const auto it = media_by_data_url_.find(data_url); it != media_by_data_url_.end()) return it->second;
    QMD_TRY_ASSIGN(DataUrlImage image, parse_image_data_url(data_url));
    QMD_TRY_ASSIGN(std::string file_name, next_media_image_name(counter_, image.extension));
    table_.put_part(fmt::format("{}{}", kMediaPartFolder, file_name), std::move(image.bytes));
    extensions_.emplace(image.extension);
    // Keyed by a view of the model's own text, which the pass never changes.
    media_by_data_url_.emplace(data_url, file_name);
    return file_name;
  }

  Status<opc::PackageError> write_back(HeaderRels& rels) {
    QMD_TRY(flush_rels_part(table_, rels.name, rels.index));
    rels.stored = true;
    rels.pending = false;
    return Ok{};
  }

  const RelationshipIndex& relationships_;
  OutputPartTable& table_;
  uint64_t counter_;
  std::set<std::string, std::less<>> extensions_;
  std::map<std::string_view, std::string, std::less<>> media_by_data_url_;
  std::vector<HeaderRels> rels_parts_;  // in the order first met
  std::map<std::string, size_t, std::less<>> rels_positions_;
};

}  // namespace

Status<opc::PackageError> embed_watermark_pictures(HeaderFooterEntries& header_entries,
                                                   const RelationshipIndex& relationships, OutputPartTable& table) {
  WatermarkPicturePass pass(relationships, table);
  for (auto& [id, record] : header_entries) {
    auto* mark = record.watermark ? std::get_if<PictureWatermark>(&*record.watermark) : nullptr;
    if (mark) QMD_TRY(pass.embed(id, *mark));
  }
  return pass.finish();
}

}  // namespace qmd::docx
