// The state of one assembly pass, which every walk reads and writes: the result being built,
// the diagnostics waiting for their block, the limits with what has been counted against them,
// and the flags that end the pass. Also the two ways content reaches the result: a flush of the
// pending diagnostics, and the emission of a finished block with the diagnostics raised for it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "docx_model/section_properties.hpp"
#include "structured/content.hpp"
#include "structured_export/export_options.hpp"
#include "structured_export/record_sizes.hpp"

namespace qmd::session {
class SessionData;
}  // namespace qmd::session

namespace qmd::structured_export {

inline constexpr uint64_t kWorkLimit = 4'000'000;
inline constexpr uint64_t kDiagnosticsPerCode = 100;
inline constexpr uint64_t kDiagnosticsInAll = 1000;
inline constexpr std::string_view kOmittedNotice = "Further diagnostics with this code were omitted.";
// What a text or tab inline adds to the advance check besides its text's bytes: an estimate that
// needs no measuring; only the exact size at the commit bounds the result.
inline constexpr uint64_t kInlineEstimate = 48;

// One section of the body: its properties when they read, its break type as text, and the
// paragraph that ends it (none for the final section).
struct SectionEntry {
  std::optional<docx::SectionProperties> properties;
  std::optional<std::string> break_type;
  std::optional<std::string> paragraph_id;
};

using CodeCounts = std::map<structured::DiagnosticCode, uint64_t>;

// How a pass measures what it emits: by the hand-written sizes (structured_export/record_sizes.hpp)
// or by the generic record walker they mirror, which the record-size tests compare them with at
// every byte limit.
enum class RecordMeasure : uint8_t { hand_written, generic };

// How much of a pass's result stood at one moment: a pass only ever appends stories, blocks to
// its last story and diagnostics, so this is the result as it was then.
struct ResultMark {
  size_t stories = 0;
  size_t last_story_blocks = 0;
  size_t diagnostics = 0;
  bool story_too_large = false;
};

// Takes a pass's stories and top-level blocks in order once nothing the pass may still do can take
// them out of its result, so that what consumes the whole export (its Markdown) never has every
// block's records at once. `restart` forgets what was taken, before a pass that starts over.
// A block taken is let go right after, so the drain may take its records.
class ResultDrain {
 public:
  virtual void begin_story(const structured::ExportStory& story) = 0;
  virtual void take_block(structured::Block& block) = 0;
  virtual void end_story() = 0;
  virtual void restart() = 0;
  // Whether it reads the ids of the blocks it takes and of their records; one that does not is
  // handed blocks without them.
  virtual bool reads_ids() const { return true; }
  // Whether it reads the anchors of the inlines of the blocks it takes; one that does not may be
  // handed paragraphs whose own text ranges leave their ids out (record_sizes.hpp).
  virtual bool reads_inline_anchors() const { return true; }

 protected:
  ~ResultDrain() = default;
};

// Top-level blocks placed between two runs of the drain.
inline constexpr size_t kDrainWindowBlocks = 1024;

// How far a drain has taken a pass's result: every story before `story` whole, and of story
// `story` its header when `begun` and its first `blocks` blocks, which its list no longer holds.
struct DrainState {
  ResultDrain* drain = nullptr;
  size_t story = 0;
  size_t blocks = 0;
  bool begun = false;
  size_t placed = 0;  // top-level blocks placed since the drain last ran
};

// The blocks story `index` has had, those the drain took included.
size_t story_block_count(const DrainState* drained, const structured::DocxStructuredContent& result, size_t index);
// The whole result as it stands.
ResultMark result_end(const DrainState* drained, const structured::DocxStructuredContent& result);
// Hands the drain every story and block before `upto` it has not taken yet, and ends each story
// before the mark's last; that one too when `end_last`. A story's taken blocks leave its list.
void drain_result(DrainState& drained, structured::DocxStructuredContent& result, const ResultMark& upto, bool end_last);

// The inlines one paragraph item marked as part of a field's result, with the piece's index.
struct ResultPiece {
  int64_t index = 0;
  std::vector<structured::Inline> inlines;
};

// Whether source::root_story_id gives the id back as it is: no cell or control story of another.
bool stands_alone(std::string_view story_id);

struct EmittedBlock;

struct WalkContext {
  WalkContext(const ExportOptions& options, const session::SessionData* session);

  const ExportOptions& options;
  const session::SessionData* session;  // none when the document holds no session
  structured::DocxStructuredContent result;

  std::vector<structured::Diagnostic> pending;
  CodeCounts pending_counts;
  CodeCounts committed_counts;

  uint64_t max_bytes = 0;
  uint64_t max_blocks = 0;
  uint64_t work_limit = kWorkLimit;
  uint64_t bytes_counted = 0;
  uint64_t blocks_counted = 0;
  uint64_t walk_steps = 0;
  uint64_t pending_blocks = 0;
  uint64_t pending_bytes = 0;
  uint64_t excused_blocks = 0;
  uint64_t field_result_counter = 0;
  uint64_t scratch_depth = 0;

  std::vector<SectionEntry> sections;
  std::map<std::string, size_t, std::less<>> section_index;
  // The ids of the document's stories that stand alone (no cell or control story of another):
  // those are few, where a table's every cell is a story. Any story is asked about through
  // `story_exists`, which reads the document's map of stories for the others.
  std::set<std::string, std::less<>> existing_stories;
  // The document's map of stories and the pass's read transaction; none for a context of a test.
  std::optional<crdt::Map> stories;
  const crdt::Txn* stories_txn = nullptr;
  // Every story id, made on the first request: only a header's snapshot reads them.
  std::optional<std::set<std::string, std::less<>>> every_story;
  std::set<std::string, std::less<>> comment_ids;
  // Scratch editing documents by depth, reused by later scratch stories at the same depth.
  std::vector<std::unique_ptr<edit::EditingDoc>> scratch_pool;
  // Handed by the inline walk to the next field inline, which takes them out.
  std::vector<ResultPiece> pending_result_pieces;
  // The room of the last nested walk's block list, empty, for the next one to fill: each cell of
  // a table is a walk of its own, whose list was made and let go for its one or two blocks.
  std::vector<EmittedBlock> spare_emitted;

  // Whether the document holds the story.
  bool story_exists(std::string_view id) const;
  // The ids of every story of the document, nested ones included.
  const std::set<std::string, std::less<>>& all_story_ids();

  RecordMeasure measure = RecordMeasure::hand_written;
  // The embeds of the document's body, counted by the section scan: room for the paragraphs of a
  // projection of the body made from its embeds, whose list would otherwise grow as it is made.
  uint64_t body_embeds = 0;
  // Where the result's settled blocks go as the pass places them; none: they stay in `result`.
  DrainState* drain = nullptr;
  bool stopped = false;
  bool revision_content_excluded = false;
  bool story_too_large = false;

  // The room that a pass keeping it for the truncation notice would count from the start. While
  // it is set, the pass watches for what that pass would do: how much of the result stood when
  // that pass would have stopped (its first failed check, or this pass's own stop), and whether
  // a check of the read budget went otherwise before then.
  uint64_t notice_room = 0;
  mutable std::optional<ResultMark> room_cut;
  mutable bool room_decides = false;

  // Sets stopped and "truncated" together, as every limit does.
  void stop();
  // Whether a pass with the notice's room would have stopped where this one stands.
  void mark_room_cut() const;
  // Content read whole is read only when its size is at most this: four times the bytes still
  // free under maxBytes, plus 1,048,576; saturating.
  uint64_t read_budget() const;
  // Whether content of `size` may be read whole: at most the read budget (and `cap`).
  bool fits_read_budget(uint64_t size, uint64_t cap = UINT64_MAX) const;
  // Whether `extra` bytes more than those counted pass maxBytes.
  bool over_max_bytes(uint64_t extra) const {
    if (notice_room != 0) mark_room_cut_past(extra);
    return saturating_add(bytes_counted, extra) > max_bytes;
  }
  // One walk step; false, with the pass stopped, once the steps pass the work limit.
  bool count_walk_step() {
    walk_steps = saturating_add(walk_steps, 1);
    if (walk_steps > work_limit) stop();
    return !stopped;
  }
  // Adds to the pending blocks and bytes; false, with the pass stopped, when they no longer fit.
  // Asked for every item and paragraph, so it is defined here, where the walks inline it.
  bool advance(uint64_t blocks, uint64_t bytes) {
    if (stopped) return false;
    pending_blocks = saturating_add(pending_blocks, blocks);
    pending_bytes = saturating_add(pending_bytes, bytes);
    const uint64_t counted_blocks = pending_blocks > excused_blocks ? pending_blocks - excused_blocks : 0;
    if (saturating_add(blocks_counted, counted_blocks) > max_blocks || over_max_bytes(pending_bytes)) stop();
    return !stopped;
  }

  static uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

 private:
  // The room cut, when `extra` bytes more would pass maxBytes with the notice's room kept.
  void mark_room_cut_past(uint64_t extra) const;
};

// The exact compact size of an emitted record, by the pass's measure.
uint64_t measured_size(const WalkContext& ctx, const structured::Block& block);
uint64_t measured_size(const WalkContext& ctx, const structured::Inline& item);
uint64_t measured_size(const WalkContext& ctx, const structured::Diagnostic& diagnostic);

// The read budget for a count already made against `max_bytes`.
uint64_t read_budget(uint64_t max_bytes, uint64_t bytes_counted);

// Queues the diagnostic unless its code or the whole list is full; a dropped one leaves no
// trace but the count of its code.
void push_diagnostic(WalkContext& ctx, structured::DiagnosticCode code, structured::DiagnosticSeverity severity,
                     std::optional<structured::Anchor> anchor, std::string message);

struct CappedDiagnostics {
  std::vector<structured::Diagnostic> kept;
  CodeCounts counts;  // the committed counts once `kept` is committed
};

// The per-code and total caps, counting on from what the result already holds.
CappedDiagnostics cap_diagnostics(const WalkContext& ctx, std::vector<structured::Diagnostic> diagnostics);

// Commits the pending diagnostics; false when the pass is (or now is) stopped.
bool flush_diagnostics(WalkContext& ctx);

// A finished block with the diagnostics raised while it was built.
struct EmittedBlock {
  std::optional<uint64_t> paragraph_index;
  structured::Block block;
  std::vector<structured::Diagnostic> diagnostics;
  // The ids the ranges of the block's own inlines stand for when they leave them out, which its
  // measure then counts: set only on a block measured straight away, while its walk holds them.
  const OwnRangeIds* own_range_ids = nullptr;
};

// A block held back while a field result runs on, with the blocks placed behind it meanwhile.
struct PendingBlock {
  EmittedBlock block;
  std::vector<EmittedBlock> trailing;
};

// Moves the pending diagnostics out, to travel with the block being built.
std::vector<structured::Diagnostic> take_pending_diagnostics(WalkContext& ctx);

// At the top level the block is admitted into the last story of the result, or the pass stops;
// nested, it is appended to `out` as it is. Taken by reference, so that a block is moved once,
// into its place.
void emit_block(WalkContext& ctx, std::vector<EmittedBlock>& out, bool top_level, EmittedBlock&& block);
void flush_pending_block(WalkContext& ctx, std::vector<EmittedBlock>& out, bool top_level, PendingBlock pending);

// Sets the ids of the block, of everything nested in it and of its inlines, from `id` down.
void assign_block_ids(structured::Block& block, std::string id);
void assign_inline_ids(std::vector<structured::Inline>& inlines, const std::string& parent_id);
// The paragraph data of a paragraph, heading or list-item block; none for any other block.
const structured::ParagraphData* paragraph_of(const structured::Block& block);
structured::ParagraphData* paragraph_of(structured::Block& block);
// The block itself and every block nested in it.
uint64_t block_count(const structured::Block& block);

}  // namespace qmd::structured_export
