#include "docx_write/body_paragraph_scan.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/split_across_cores.hpp"
#include "base/worker_threads.hpp"
#include "docx_read/paragraph_identity.hpp"

namespace qmd::docx {

namespace {


enum class Kind : uint8_t { other, paragraph, alternate };

// What the tag's name means under `scopes`. The prefix is looked up only for the two local names
// that matter, most elements being neither.
Kind kind_of(const xml::LexicalTag& tag, const NamespaceScopes& scopes) {
  const size_t colon = tag.name.find(':');
  if (colon == std::string_view::npos) return Kind::other;
  const std::string_view local = tag.name.substr(colon + 1);
  if (local == "p" && scopes.binding(tag.name.substr(0, colon)) == kWordprocessingNamespace) return Kind::paragraph;
  if (local == "AlternateContent" && scopes.binding(tag.name.substr(0, colon)) == kMarkupCompatibilityNamespace) {
    return Kind::alternate;
  }
  return Kind::other;
}

BodyParagraphSource source_of(const xml::LexicalTag& tag, const NamespaceScopes& scopes) {
  BodyParagraphSource p;
  p.start = tag.start;
  p.tag_end = p.close_start = p.end = tag.end;
  p.self_closing = tag.self_closing;
  p.prefix = tag.name.substr(0, tag.name.find(':'));
  p.id = find_para_id_attribute(tag, scopes);
  return p;
}

bool declares_prefix(const xml::LexicalTag& tag) {
  return std::any_of(tag.attributes.begin(), tag.attributes.end(),
                     [](const xml::LexicalAttribute& a) { return a.name.starts_with(kNamespaceDeclaration); });
}

// The paragraphs and alternate contents open at one point of the text, and the body paragraph
// among them; the one-pass scan and the join of the pieces both count with it.
struct OpenCounts {
  size_t paragraphs = 0;
  size_t alternates = 0;
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();
  size_t body_paragraph = kNone;  // index into the result of the one open, if any

  void opened(Kind kind) {
    if (kind == Kind::paragraph) ++paragraphs;
    if (kind == Kind::alternate) ++alternates;
  }
  void closed(Kind kind, size_t start, size_t end, std::vector<BodyParagraphSource>& out) {
    if (kind == Kind::paragraph && --paragraphs == 0 && body_paragraph != kNone) {
      out[body_paragraph].close_start = start;
      out[body_paragraph].end = end;
      body_paragraph = kNone;
    } else if (kind == Kind::alternate) {
      --alternates;
    }
  }
  bool outside_both() const { return paragraphs == 0 && alternates == 0; }
};

// --- the pieces ------------------------------------------------------------------------------

constexpr uint32_t kNoCandidate = std::numeric_limits<uint32_t>::max();

// A paragraph or alternate content opened or closed in a piece, or an element closed there that
// opened before it (its kind is known only when the pieces are joined).
struct PieceEvent {
  enum class Type : uint8_t { open, close, close_earlier };
  Type type = Type::open;
  Kind kind = Kind::other;
  bool self_closing = false;
  uint32_t candidate = kNoCandidate;  // for a paragraph opened outside any other of the piece
  size_t start = 0;
  size_t end = 0;
};

struct PieceScan {
  bool failed = false;
  bool any_tag = false;    // whether a tag starts in the piece
  size_t first_start = 0;  // of its first tag
  size_t next_start = 0;   // of the first tag at or after the next piece's cut; the text's size at its end
  std::vector<PieceEvent> events;
  std::vector<BodyParagraphSource> candidates;
  std::vector<Kind> open;  // elements opened in the piece and still open at its end
  // The lowest depth reached, relative to the piece's start, and the start tags met at that
  // depth since it was reached: top-level elements when that depth is the text's top.
  ptrdiff_t lowest = 0;
  size_t starts_at_lowest = 0;
};

void scan_piece(std::string_view text, size_t from, size_t to, bool first_piece, const NamespaceScopes& root,
                PieceScan& out) {
  xml::XmlTagScanner scanner(text, from);
  xml::LexicalTag tag;
  out.first_start = out.next_start = text.size();
  bool root_seen = !first_piece;
  ptrdiff_t depth = 0;
  OpenCounts local;
  while (true) {
    const auto step = scanner.next(tag);
    if (step == xml::XmlTagScanner::Step::kDone) return;
    if (step == xml::XmlTagScanner::Step::kFailed) {
      out.failed = true;
      return;
    }
    if (tag.start >= to) {
      out.next_start = tag.start;
      return;
    }
    if (!out.any_tag) out.first_start = tag.start;
    out.any_tag = true;
    if (tag.closing) {
      --depth;
      if (out.open.empty()) {
        out.events.push_back({PieceEvent::Type::close_earlier, Kind::other, false, kNoCandidate, tag.start, tag.end});
        if (depth < out.lowest) {
          out.lowest = depth;
          out.starts_at_lowest = 0;
        }
        continue;
      }
      const Kind kind = out.open.back();
      out.open.pop_back();
      if (kind == Kind::other) continue;
      out.events.push_back({PieceEvent::Type::close, kind, false, kNoCandidate, tag.start, tag.end});
      if (kind == Kind::paragraph) --local.paragraphs;
      if (kind == Kind::alternate) --local.alternates;
      continue;
    }
    // Only the root may bind prefixes: every other tag then reads its names as the root says.
    if (root_seen && declares_prefix(tag)) {
      out.failed = true;
      return;
    }
    root_seen = true;
    if (depth == out.lowest) ++out.starts_at_lowest;
    const Kind kind = kind_of(tag, root);
    if (kind != Kind::other) {
      PieceEvent e{PieceEvent::Type::open, kind, tag.self_closing, kNoCandidate, tag.start, tag.end};
      if (kind == Kind::paragraph && local.outside_both()) {
        e.candidate = static_cast<uint32_t>(out.candidates.size());
        out.candidates.push_back(source_of(tag, root));
      }
      out.events.push_back(e);
    }
    if (tag.self_closing) continue;
    ++depth;
    out.open.push_back(kind);
    local.opened(kind);
  }
}

// The scopes of the text's first start tag, the root.
NamespaceScopes root_scopes(std::string_view text) {
  NamespaceScopes scopes;
  xml::XmlTagScanner scanner(text);
  xml::LexicalTag tag;
  while (scanner.next(tag) == xml::XmlTagScanner::Step::kTag) {
    if (tag.closing) continue;
    scopes.push(text, tag);
    break;
  }
  return scopes;
}

// Parts shorter than this are scanned in one pass: below it the threads cost more than they save.
constexpr size_t kPieceWorthAThread = size_t{2} << 20;
constexpr size_t kMostPieces = 8;

}  // namespace

std::optional<std::vector<BodyParagraphSource>> scan_body_paragraphs(std::string_view text) {
  xml::XmlTagScanner scanner(text);
  xml::LexicalTag tag;
  NamespaceScopes scopes;
  std::vector<Kind> open;
  OpenCounts counts;
  std::vector<BodyParagraphSource> out;
  while (true) {
    const auto step = scanner.next(tag);
    if (step == xml::XmlTagScanner::Step::kDone) break;
    if (step == xml::XmlTagScanner::Step::kFailed) return std::nullopt;
    if (tag.closing) {
      if (open.empty()) return std::nullopt;
      const Kind kind = open.back();
      open.pop_back();
      scopes.pop();
      counts.closed(kind, tag.start, tag.end, out);
      continue;
    }
    scopes.push(text, tag);
    const Kind kind = kind_of(tag, scopes);
    if (kind == Kind::paragraph && counts.outside_both()) {
      out.push_back(source_of(tag, scopes));
      if (!tag.self_closing) counts.body_paragraph = out.size() - 1;
    }
    if (tag.self_closing) {
      scopes.pop();
      continue;
    }
    open.push_back(kind);
    counts.opened(kind);
  }
  if (!open.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<BodyParagraphSource>> scan_body_paragraphs_in_pieces(std::string_view text,
                                                                               std::span<const size_t> cuts) {
  const size_t pieces = cuts.size() + 1;
  const auto from = [&](size_t i) { return i == 0 ? size_t{0} : cuts[i - 1]; };
  const auto to = [&](size_t i) { return i + 1 < pieces ? cuts[i] : text.size(); };
  for (size_t i = 1; i < pieces; ++i) {
    if (from(i) < from(i - 1) || from(i) > text.size()) return std::nullopt;
  }
  const NamespaceScopes root = root_scopes(text);
  std::vector<PieceScan> scans(pieces);
  // Which thread scans a piece changes nothing in what it finds.
  split_across_cores(pieces, 1, pieces, [&](size_t first, size_t last, size_t) {
    for (size_t i = first; i < last; ++i) scan_piece(text, from(i), to(i), i == 0, root, scans[i]);
  });

  std::vector<Kind> open;
  OpenCounts counts;
  size_t top_level_starts = 0;
  std::vector<BodyParagraphSource> out;
  size_t candidates = 0;
  for (const PieceScan& piece : scans) candidates += piece.candidates.size();
  out.reserve(candidates);
  // Where the one pass takes up after the pieces joined so far: the start of its next tag. A piece
  // that starts a tag must start there; one that starts none must lie wholly before it.
  size_t resume = 0;
  for (size_t i = 0; i < pieces; ++i) {
    const PieceScan& piece = scans[i];
    if (piece.failed) return std::nullopt;
    if (i > 0 && (piece.any_tag ? piece.first_start != resume : resume < to(i))) return std::nullopt;
    if (i == 0 || piece.any_tag) resume = piece.next_start;
    const ptrdiff_t lowest = static_cast<ptrdiff_t>(open.size()) + piece.lowest;
    if (lowest < 0) return std::nullopt;
    if (lowest == 0) top_level_starts += piece.starts_at_lowest;
    for (const PieceEvent& e : piece.events) {
      switch (e.type) {
        case PieceEvent::Type::open:
          if (e.candidate != kNoCandidate && counts.outside_both()) {
            out.push_back(piece.candidates[e.candidate]);
            if (!e.self_closing) counts.body_paragraph = out.size() - 1;
          }
          if (!e.self_closing) counts.opened(e.kind);
          break;
        case PieceEvent::Type::close:
          counts.closed(e.kind, e.start, e.end, out);
          break;
        case PieceEvent::Type::close_earlier: {
          const Kind kind = open.back();
          open.pop_back();
          counts.closed(kind, e.start, e.end, out);
          break;
        }
      }
    }
    open.insert(open.end(), piece.open.begin(), piece.open.end());
  }
  // A second top-level element would not read its names as the root says.
  if (top_level_starts > 1 || !open.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<BodyParagraphSource>> body_paragraphs_of(std::string_view text) {
  const size_t pieces = std::min({text.size() / kPieceWorthAThread, kMostPieces, size_t{usable_cores()}});
  if (pieces >= 2) {
    std::vector<size_t> cuts;
    for (size_t i = 1; i < pieces; ++i) cuts.push_back(text.size() / pieces * i);
    if (auto found = scan_body_paragraphs_in_pieces(text, cuts)) return found;
  }
  return scan_body_paragraphs(text);
}

}  // namespace qmd::docx
