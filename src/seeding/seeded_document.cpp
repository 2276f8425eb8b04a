// The seeded document's moves and destruction, compiled here once.
#include "seeding/document_seeding.hpp"

namespace qmd::seeding {

SeededDocument::SeededDocument() = default;
SeededDocument::SeededDocument(SeededDocument&&) noexcept = default;
SeededDocument& SeededDocument::operator=(SeededDocument&&) noexcept = default;
SeededDocument::~SeededDocument() = default;

}  // namespace qmd::seeding
