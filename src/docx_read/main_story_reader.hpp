// The main part's story: the blocks of w:body, its sections as ranges of those blocks, the
// body's own section properties and the root attributes a writer has to put back.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/document_body.hpp"
#include "opc/package_error.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// False for the default namespace declaration and the declarations of the standard prefixes,
// which every writer puts back on its own; true for every other attribute name.
bool is_custom_root_binding(std::string_view qualified_name);

std::vector<RawAttribute> custom_root_bindings(const xml::XmlAttributes& attributes);

// A root other than a w:document, or one without a w:body, gives the empty body (no sections).
// The sections come with their properties; their ranges of blocks are assigned once the
// stories are read (assign_section_content_ranges). Fails only with the block readers' errors.
Result<ParsedDocumentBody, opc::PackageError> read_main_story(const xml::XmlElement& root, const StoryReadContext& ctx);

// The main story read while its part is parsed (parse_part_tree with this as the body's sink):
// each block is read as it closes. A block reader's failure is held until the parse ends, so a
// failure of the XML met later still decides; no block is read after one.
class MainStoryStream final : public BodyBlockSink {
 public:
  explicit MainStoryStream(const StoryReadContext& ctx, const BuildAsideOptions& aside = {})
      : ctx_(ctx), aside_(aside) {}

  void body_opened() override;
  void block_closed(const xml::XmlElement& block) override;
  bool can_take_plain_block(PlainBlock& block) override;
  void plain_block_read(const PlainBlock& block) override;
  bool takes_plain_stretches() const override;
  bool can_take_plain_stretch(PlainBlock& stretch) override;
  void plain_stretch_read(PlainBlock& stretch, bool refilled) override;
  void plain_stretches_dropped() override;
  const char* first_input_byte_held() const override;
  void input_ending() noexcept override;

  // Once the part has been read without failure, `root` its root: what read_main_story gives.
  Result<ParsedDocumentBody, opc::PackageError> finish(const xml::XmlElement& root) &&;
  // Where each section of the blocks read ends: one past each paragraph carrying section
  // properties, in order; what assign_section_content_ranges finds by walking them.
  const std::vector<uint64_t>& section_ends() const { return section_ends_; }

 private:
  StoryReadContext ctx_;
  BuildAsideOptions aside_;
  std::optional<BlockSequenceReader> blocks_;
  std::optional<SectionProperties> final_section_properties_;
  std::optional<opc::PackageError> failure_;
  std::vector<uint64_t> section_ends_;
};

// Each section gets its range of `blocks`: a paragraph carrying section properties ends one,
// the last ends with the blocks. Sections beyond the boundaries get empty ranges at the end;
// blocks beyond the sections belong to none.
void assign_section_content_ranges(const std::vector<BlockContent>& blocks,
                                   std::vector<SectionContentRange>& sections);
// The same from the blocks' count and the section ends a MainStoryStream noted, for a caller
// that would otherwise walk every block again.
void assign_section_content_ranges(std::vector<uint64_t> section_ends, uint64_t block_count,
                                   std::vector<SectionContentRange>& sections);

}  // namespace qmd::docx
