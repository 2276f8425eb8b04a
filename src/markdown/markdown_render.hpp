// Markdown with HTML islands from structured content, under a byte limit.
//
// Every block written starts with an HTML comment carrying a marker "docx-export:{n}" whose
// anchor the result lists, so any place in the text maps back to the structured content. A
// top-level block is kept whole or dropped whole: the first one that does not fit ends the
// rendering and marks the result truncated. Tables that pipe syntax cannot carry become HTML.
// What Markdown cannot carry exactly is rendered in its nearest form and reported once per
// rendering as a "markdown-lossy" note.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "structured/content.hpp"
#include "structured/export_failure.hpp"

namespace qmd::markdown {

inline constexpr uint32_t kMinMaxBytes = 1024;
inline constexpr uint32_t kMaxMaxBytes = 67108864;
inline constexpr uint32_t kDefaultMaxBytes = 8388608;

// Blocks and inlines nested deeper than this are not rendered. The structured reader's own
// bound keeps any content it reads well inside it; the bound is for records built in code.
inline constexpr int kMaxRenderDepth = 127;

// The marker of the block whose anchor is `index`-th among a result's: "docx-export:{index}",
// written into `room` (kMarkerRoom bytes) and viewed there.
inline constexpr size_t kMarkerRoom = 32;
std::string_view marker_text(size_t index, char (&room)[kMarkerRoom]);

// The markers' anchors, in order, in chunks reserved once at a fixed count: one list grown by
// doubling held up to its size again in spare room (three times it while it moved), and a deque
// took a block of its own for every few anchors. The rendering's chunks become the result's as
// they are, with no anchor moved again. Nearly every anchor is a paragraph's, whose story the
// ones around it share: each is held as its identity and the index of its story, 40 bytes where
// the anchor itself takes 128 (a tenth of a long body's export stood in them), and any other
// anchor apart.
class AnchorChunks {
 public:
  AnchorChunks() = default;
  AnchorChunks(const AnchorChunks&) = default;
  AnchorChunks& operator=(const AnchorChunks&) = default;
  // The anchors moved from leave an empty list behind, its count with them.
  AnchorChunks(AnchorChunks&& other) noexcept
      : chunks_(std::exchange(other.chunks_, {})),
        stories_(std::exchange(other.stories_, {})),
        others_(std::exchange(other.others_, {})),
        size_(std::exchange(other.size_, 0)) {}
  AnchorChunks& operator=(AnchorChunks&& other) noexcept {
    chunks_ = std::exchange(other.chunks_, {});
    stories_ = std::exchange(other.stories_, {});
    others_ = std::exchange(other.others_, {});
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The i-th anchor as its parts, read where they are held: a paragraph's story and identity,
  // or (`other` not null) any other anchor.
  struct Parts {
    std::string_view story;
    std::string_view para_id;
    const structured::Anchor* other = nullptr;
  };
  Parts parts(size_t i) const {
    const Slot& slot = chunks_[i / kChunkAnchors][i % kChunkAnchors];
    if (!slot.paragraph) return {{}, {}, &others_[slot.index]};
    return {stories_[slot.index], slot.para_id, nullptr};
  }
  // The i-th anchor made whole again.
  structured::Anchor operator[](size_t i) const;
  void push_back(const structured::Anchor& anchor);
  void push_back(structured::Anchor&& anchor) {
    // Most anchors are a paragraph's of the story before, going to the chunk of the one before:
    // no call to find either.
    if (auto* paragraph = std::get_if<structured::ParagraphAnchor>(&anchor);
        paragraph != nullptr && size_ % kChunkAnchors != 0 && !stories_.empty() && stories_.back() == paragraph->story) {
      ++size_;
      chunks_.back().emplace_back(std::move(paragraph->para_id), static_cast<uint32_t>(stories_.size() - 1), true);
      return;
    }
    push_moved(std::move(anchor));
  }
  // Drops the anchors from the `count`-th on.
  void truncate(size_t count);
  friend bool operator==(const AnchorChunks& a, const AnchorChunks& b);

 private:
  static constexpr size_t kChunkAnchors = 512;
  struct Slot {
    Slot() = default;
    Slot(std::string&& id, uint32_t at, bool of_paragraph) : para_id(std::move(id)), index(at), paragraph(of_paragraph) {}
    Slot(const std::string& id, uint32_t at, bool of_paragraph) : para_id(id), index(at), paragraph(of_paragraph) {}
    std::string para_id;  // a paragraph's; empty for an anchor held apart
    uint32_t index = 0;   // of the paragraph's story in `stories_`, else of the anchor in `others_`
    bool paragraph = true;
  };
  // The chunk the next anchor goes to, counted as taken.
  std::vector<Slot>& room();
  // The index of `story` among the stories held, added when it is not the last one held: the
  // anchors of one story stand together.
  uint32_t story_index(std::string_view story);
  // An anchor that is not a paragraph's, held apart.
  void push_other(structured::Anchor&& anchor);
  void push_moved(structured::Anchor&& anchor);
  std::vector<std::vector<Slot>> chunks_;
  std::vector<std::string> stories_;
  std::vector<structured::Anchor> others_;
  size_t size_ = 0;
};

struct MarkdownResult {
  std::string markdown;  // valid UTF-8, at most maxBytes, ending in one "\n" unless empty
  // The blocks' anchors in the order of their markers: the i-th is that of marker_text(i). The
  // markers follow from their places, so none is held as a text of its own.
  AnchorChunks anchors;
  // The content's diagnostics, then the lossy notes by message, then the truncation notice.
  std::vector<structured::Diagnostic> diagnostics;
  bool truncated = false;
  friend bool operator==(const MarkdownResult&, const MarkdownResult&) = default;
};

struct RenderState;

// A rendering fed its content a story and a top-level block at a time, in order, so that a
// block's records can go once it is rendered: what it finishes with is what
// render_structured_markdown gives for the content those stories and blocks make up. A block
// never reads the ones after it; a story's end closes an open list. `limit` is one
// refuse_max_bytes lets pass.
class MarkdownRendering {
 public:
  explicit MarkdownRendering(uint32_t limit);
  ~MarkdownRendering();
  MarkdownRendering(MarkdownRendering&&) noexcept;
  MarkdownRendering& operator=(MarkdownRendering&&) noexcept;

  // The story's header; its blocks follow.
  void begin_story(const structured::ExportStory& story);
  void add_block(const structured::Block& block);
  // The same for a block let go once it is rendered: its records may be taken.
  void add_block(structured::Block&& block);
  void end_story();
  // With the content's own diagnostics and truncation.
  MarkdownResult finish(std::vector<structured::Diagnostic> diagnostics, bool content_truncated) &&;

 private:
  void add(const structured::Block& block, structured::Anchor* own);

  std::unique_ptr<RenderState> state_;
  std::optional<std::string> note_prefix_;  // of the story's first block
  size_t story_blocks_ = 0;
  bool stopped_ = false;
};

// The refusal of a byte limit outside kMinMaxBytes..kMaxMaxBytes.
std::optional<structured::ExportFailure> refuse_max_bytes(uint32_t limit);

// A pure function: the same content and limit always give the same result. `max_bytes` absent
// means kDefaultMaxBytes; outside kMinMaxBytes..kMaxMaxBytes it is refused.
Result<MarkdownResult, structured::ExportFailure> render_structured_markdown(
    const structured::DocxStructuredContent& content, std::optional<uint32_t> max_bytes);

// {"markdown":...,"anchors":[...],"diagnostics":[...],"truncated":...}, compact, appended.
void write_markdown_result(const MarkdownResult& result, std::string& out);

}  // namespace qmd::markdown
