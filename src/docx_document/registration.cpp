/*
 * Registers fonts and images on an opened document, checking each request against its limits
 * before anything is stored. A font goes into the store, which gives it an id, and that id joins
 * the chain for its family, bold and italic; an image is filed under a key made from scope, part
 * and relationship id.
 */
#include "docx_document/registration.hpp"

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/quoted_literal.hpp"
#include "raster/image_registry.hpp"
#include "text/font_family.hpp"

namespace qmd::document {

namespace {

EngineError invalid_argument(std::string message) {
  return EngineError{engine_error::InvalidArgument{std::move(message)}};
}
EngineError registration_limit(std::string message) {
  return EngineError{engine_error::RegistrationLimit{std::move(message)}};
}

}  // namespace

Result<text::FontId, EngineError> register_font(OpenedDocument& document, std::string_view family,
                                                std::string_view data, bool bold, bool italic) {
  // A font of exactly kMaxFontBytes still passes.
  if (data.size() > kMaxFontBytes) {
    return make_err(registration_limit(fmt::format("font exceeds {} bytes", kMaxFontBytes)));
  }
  if (document.registered_face_count >= kMaxFontFaces) {
    return make_err(registration_limit(fmt::format("more than {} font faces", kMaxFontFaces)));
  }
  const std::string_view trimmed = text::trim_font_family(family);
  if (trimmed.empty()) return make_err(invalid_argument("font family is empty"));

  // Everything that can run out of memory happens before the store takes the face: the chain's
  // room, or a node holding a new chain, so that filing the id afterwards cannot fail.
  std::string key = text::font_chain_key(trimmed, bold, italic);
  // Holds a new chain outside the document until the store accepts the face, so a refused font
  // leaves no empty chain behind.
  FontChains staged;
  auto chain = document.font_chains.find(key);
  if (chain != document.font_chains.end()) {
    // Only capacity changes here; if the face is refused, the chain still lists the same ids.
    chain->second.reserve(chain->second.size() + 1);
  } else {
    staged.try_emplace(std::move(key)).first->second.reserve(1);
  }
  // The document is held exclusively, which keeps every painter out; the store's lock is not
  // needed here.
  auto id = document.font_store.register_face(data);
  if (!id.ok()) return make_err(invalid_argument(text::font_store_error_message(id.error())));
  if (chain != document.font_chains.end()) {
    chain->second.push_back(id.value());
  } else {
    // Moves the prepared node over whole; its vector already has room for this one id.
    auto node = staged.extract(staged.begin());
    node.mapped().push_back(id.value());
    document.font_chains.insert(std::move(node));
  }
  // Counted only after success, so refused fonts don't use up the limit tested above.
  ++document.registered_face_count;
  return id.value();
}

Status<EngineError> register_image(OpenedDocument& document, std::string_view rel_id,
                                   std::string_view data, std::string_view scope,
                                   std::optional<std::string_view> part) {
  // Lowering first makes the scope match in any ASCII case, and the error below quotes the lowered
  // form.
  const std::string lowered = ascii_lowered(scope);
  const std::optional<raster::ImageScope> known = raster::image_scope_from_name(lowered);
  if (!known) {
    return make_err(invalid_argument(fmt::format(
        "scope must be body, header_footer, footnotes, or endnotes, not {}", quoted_literal(lowered))));
  }
  if (*known == raster::ImageScope::HeaderFooter && !part) {
    return make_err(invalid_argument("the header_footer scope needs the part's relationship id"));
  }
  if (data.size() > raster::kMaxImageBytes) {
    return make_err(registration_limit(fmt::format("image exceeds {} bytes", raster::kMaxImageBytes)));
  }
  if (rel_id.empty()) {
    return make_err(EngineError{engine_error::InvalidInput{"image relationship id is empty"}});
  }
  // For scopes other than header_footer a missing part is passed as an empty one.
  const std::string key = raster::image_scope_key(*known, part.value_or(std::string_view()), rel_id);
  // Asked before put, so that a refused image leaves the registry as it was.
  if (!document.registered_images.admits(key)) {
    return make_err(registration_limit(fmt::format("more than {} images", raster::kMaxRegisteredImages)));
  }
  document.registered_images.put(key, data);
  return Ok{};
}

}  // namespace qmd::document
