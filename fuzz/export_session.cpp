// Export sessions on opened packages: the open, the seeding, the session over a fresh editing
// document, and a scratch story of every comment's body. A session that opens holds its records,
// every anchored position resolves inside its story, and a second session records the same; one
// whose body was made into its content a few blocks at a time as it was seeded opens or fails
// alike, with the same document (but for the run records it keeps as the exports read them),
// records and fonts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "docx_source/part_index.hpp"
#include "export_session/export_session.hpp"
#include "export_session/scratch_seeding.hpp"
#include "opened_package.hpp"
#include "registry.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/story_insertions.hpp"
#include "support/crdt_state.hpp"

namespace qmd::fuzz::export_session_fuzz {
namespace {

// The session's fonts, or the message it failed with, in `opening`.
std::shared_ptr<const qmd::session::SessionData> open_session(
    qmd::edit::EditingDoc& doc, std::string_view bytes, std::string* opening = nullptr,
    qmd::seeding::BodyContent content = qmd::seeding::BodyContent::segments,
    size_t window = qmd::seeding::kBodyWindowBlocks) {
  auto package = open_fuzz_package(bytes);
  if (!package) return nullptr;
  const qmd::source::PackagePartIndex index = qmd::source::package_part_index(std::move(package->entries));
  auto seeded = qmd::seeding::seed_document(std::move(package->opened.model), &index, qmd::seeding::ItemOrder::model,
                                            window, qmd::seeding::ParagraphRoad::direct, content);
  if (!seeded.ok()) return nullptr;
  auto session = qmd::session::open_editing_session(doc, std::move(seeded.value()));
  if (!session.ok()) {
    if (doc.lock_session()) __builtin_trap();  // a failed session is never stored
    if (opening != nullptr) *opening = "failed " + session.error();
    return nullptr;
  }
  if (opening != nullptr)
    for (const std::string& font : session.value()) *opening += font + "\n";
  auto data = qmd::session::session_data(doc);
  if (!data) __builtin_trap();
  return data;
}

// The paragraphs' run records shown as the exports keep them, as a body made into its content
// while seeded keeps them.
std::string document_state(qmd::edit::EditingDoc& doc) {
  const std::string_view roots[] = {qmd::edit::kStoriesRoot, qmd::edit::kCommentsRoot, qmd::edit::kParagraphIdsRoot,
                                    qmd::edit::kSourceParagraphIdsRoot};
  return qmd::testing::crdt_state(doc.doc(), roots, [](std::string_view key, qmd::crdt::Value& value) {
    if (key == "_originalRunBoundaries") qmd::seeding::keep_exported_run_records(value);
  });
}

void check_positions(const qmd::session::SessionData& data, qmd::edit::EditingDoc& doc) {
  const qmd::crdt::ReadTxn txn = doc.doc().read();
  for (const auto& [story_id, positions] : data.positions.by_story) {
    auto story = qmd::edit::story_text(txn, story_id);
    for (const qmd::session::MovingPosition& p : positions) {
      const auto at = qmd::session::resolve_moving_position(p, doc);
      if (at && (!story.ok() || *at > story.value().len(txn) || *at != p.recorded_offset)) __builtin_trap();
    }
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qmd::edit::EditingDoc doc;
  std::string opening;
  const auto session = open_session(doc, bytes, &opening);
  qmd::edit::EditingDoc drained;
  std::string drained_opening;
  const auto drained_session = open_session(drained, bytes, &drained_opening, qmd::seeding::BodyContent::pieces, 3);
  if (drained_opening != opening || !drained_session != !session) __builtin_trap();
  if (!session) return 0;
  if (qmd::session::debug_dump(*session) != qmd::session::debug_dump(*drained_session) ||
      document_state(doc) != document_state(drained) ||
      session->sources->control_facts != drained_session->sources->control_facts ||
      session->sources->conflicting_occurrences != drained_session->sources->conflicting_occurrences ||
      session->sources->control_sources.size() != drained_session->sources->control_sources.size())
    __builtin_trap();
  check_positions(*session, doc);

  qmd::edit::EditingDoc again;
  const auto second = open_session(again, bytes);
  if (!second || qmd::session::debug_dump(*session) != qmd::session::debug_dump(*second)) __builtin_trap();

  qmd::edit::EditingDoc scratch;
  for (const qmd::source::SeededComment& comment : session->sources->seeded_comments)
    (void)qmd::session::seed_scratch_story(scratch, session.get(), "comment:" + comment.id, comment.blocks);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::export_session_fuzz
