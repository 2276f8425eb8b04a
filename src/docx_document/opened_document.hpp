// The engine state behind one Python Document, and the opening that makes it. Plain C++: the
// module releases the interpreter lock around `open_document` and wraps what it gives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_edit/edit_origin.hpp"
#include "docx_model/parsed_document.hpp"
#include "docx_model/story_content.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_read/package_opener.hpp"
#include "opc/package_entry.hpp"
#include "opc/parse_limits.hpp"
#include "opc/zip_container.hpp"
#include "raster/decoded_image_cache.hpp"
#include "raster/glyph_outline_cache.hpp"
#include "raster/image_registry.hpp"
#include "raster/render_context.hpp"
#include "text/font_store.hpp"
#include "docx_document/engine_error.hpp"

namespace qmd::document {

// Where an edit comes from; stored as one byte in this order.
using EditOrigin = edit::EditOrigin;

std::string_view edit_origin_name(EditOrigin origin);
// Exact match of an already lower-cased name.
std::optional<EditOrigin> edit_origin_from_name(std::string_view name);

// A body paragraph given a fresh identity at opening because its own repeated an earlier one.
struct SyntheticIdentity {
  std::string assigned;
  std::string source;
};

using SyntheticIdentities = std::map<uint64_t, SyntheticIdentity>;

// Gives a fresh identity to each paragraph of the blocks (walked as collect_paragraphs walks
// them; the ordinal counts every paragraph walked) that the story reader marked as repeating an
// earlier paragraph's identity, so that every identity addresses one paragraph. Paragraphs and
// the tables and content controls holding them are replaced by changed copies; blocks shared
// elsewhere are left as they were. `identities_in_use` gives the identities found anywhere in
// the package; it is asked at most once, and only when a marked paragraph exists. Returns, by
// ordinal, the identity given and the repeated one it replaced.
SyntheticIdentities assign_synthetic_identities(
    std::vector<docx::BlockContent>& blocks,
    const std::function<docx::UsedParaIds()>& identities_in_use);

// Gives the paragraphs whose synthetic identity is still the one the opening assigned their
// source identity back, marked as repeating again; an edited identity stays. Paragraphs are
// numbered as the opening numbered them.
void restore_source_identities(std::vector<docx::BlockContent>& blocks, const SyntheticIdentities& identities);

// The body's sections as block lists: each section's range of the body's blocks turned into a
// list sharing them (section_blocks). Absent when the body has none.
std::optional<std::vector<docx::Section>> working_sections(
    const docx::ParsedDocumentBody& body);

// The blocks of one section, [content_start, content_end) of the body's blocks; a range that
// ends beyond the body or before it starts has none. An opened document's sections are these
// ranges of its one list of blocks, which an edit changes for both at once.
std::span<const docx::BlockContent> section_range(std::span<const docx::BlockContent> body, uint64_t content_start,
                                                  uint64_t content_end);
// The same blocks as a list of their own, sharing the body's records rather than copying them.
std::vector<docx::BlockContent> section_blocks(
    const std::vector<docx::BlockContent>& body, uint64_t content_start,
    uint64_t content_end);

// Where each body paragraph identity lies, built by the first replace_text (see
// paragraph_text_replacement.cpp).
struct BodyParagraphIndex;

// Font-chain key (text::font_chain_key) to the faces registered under it, in registration order.
using FontChains = raster::FontChainMap;

inline constexpr std::string_view kDefaultAuthor = "python";
inline constexpr std::string_view kDefaultTimestamp = "1970-01-01T00:00:00.000Z";

struct OpenedDocument {
  // Made and destroyed in one unit of their own: the model, the stores and the caches are costly
  // to build and tear down in every unit that holds a document.
  OpenedDocument();
  ~OpenedDocument();
  OpenedDocument(const OpenedDocument&) = delete;
  OpenedDocument& operator=(const OpenedDocument&) = delete;

  docx::ParsedDocument model;
  // Every file of the source package, in archive order, kept as the package's compressed bytes
  // and inflated again where a caller needs a part; never changes after opening.
  opc::StoredPackage package_entries;
  // The main part's entry in `package_entries` and whether its XML holds a content control's
  // content, as the open found them: an export inflates that part again only when it holds one.
  std::optional<docx::OpenResult::MainPartControls> main_part_controls;
  // Whether listing the content controls needs the stories seeded, which every entry of the
  // package decides (listing::listing_needs_session): found by the first listing, which inflates
  // them all, and kept for the later ones, which then inflate the story parts alone. Unset when
  // that first inflation failed.
  struct ListingScan {
    std::once_flag once;
    std::optional<bool> needs_session;
  };
  mutable ListingScan listing_scan;
  // Where the open spent its time; `finish` includes the identity and section passes below.
  docx::OpenPhaseTimes open_phase_times;
  // SHA-256 of the opened bytes, 64 lowercase hex digits: the save's determinism seed.
  std::string source_sha256;
  // Body-paragraph ordinal to the identity given at opening and the one in the source.
  SyntheticIdentities synthetic_identities;
  // The registered faces and the two caches painting fills, each behind a lock of its own.
  // Painting takes the three locks for a whole page, always in this order; registration holds the
  // document exclusively instead, which keeps every painter out.
  std::mutex font_store_lock;
  text::FontStore font_store;
  std::mutex glyph_outline_lock;
  raster::GlyphOutlineCache glyph_outlines;
  std::mutex decoded_image_lock;
  raster::DecodedImageCache decoded_images;
  FontChains font_chains;
  // Successful register_font calls on this document.
  uint64_t registered_face_count = 0;
  raster::ImageRegistry registered_images;
  // The body paragraph identities that replace_text changed since the open, each once, in the
  // order of their first change; a refused call adds nothing.
  std::vector<std::string> changed_paragraphs;
  // Of those, the ones the opening had given a fresh identity, by that identity: the source
  // identity the table held for them, which their source elements still carry.
  std::map<std::string, std::string, std::less<>> edited_reidentified;
  // The identities of the body's paragraphs and the top-level block holding each. A text
  // replacement keeps every identity and block where it was, so it stays true; anything that
  // adds, removes, moves or re-identifies body paragraphs must drop it.
  std::shared_ptr<BodyParagraphIndex> body_paragraph_index;
  std::string author{kDefaultAuthor};
  std::string timestamp{kDefaultTimestamp};
  EditOrigin origin = EditOrigin::Local;

  const std::vector<std::string>& changed_paragraph_ids() const { return changed_paragraphs; }
};

// A copy of the document's whole model, for the calls that take one of their own.
docx::ParsedDocument model_copy(const OpenedDocument& document);

// What a Document asks of the opener: every story and the template variables, no canonical
// digest (its value would hold the whole package once more), no source ordinals, and the
// package's SHA-256 as the seed.
docx::OpenRequest document_open_request();

// Runs the opener on `bytes` (owned: kept as the document's stored package, released on a
// failure) and builds the state of a new document. A failure leaves nothing behind. Never touches Python: the caller releases the interpreter lock
// around it.
Result<std::unique_ptr<OpenedDocument>, EngineError> open_document(
    std::string bytes, const opc::ParseLimits& limits);

}  // namespace qmd::document
