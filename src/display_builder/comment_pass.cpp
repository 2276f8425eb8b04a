// The last pass over a page's primitives: each commented primitive learns its comment's status,
// author and thread; comment washes of resolved comments go, the others take their author's
// colour; tracked-change underlines and strikes take their author's colour too.
#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "display_builder/display_values.hpp"
#include "display_builder/page_furniture_painters.hpp"

namespace qmd::display_builder {
namespace {

// Applied to each text separately, replies included. An author id taken from the author list is
// not cut, while one taken from the thread is.
constexpr size_t kCommentTextCharacters = 512;
// Limits only the replies that are copied. A thread with 20 replies lists the first 16 but still
// reports a replyCount of 20.
constexpr size_t kListedReplies = 16;
// Used by author_color for authors without a colour of their own.
constexpr std::array<std::string_view, 8> kAuthorPalette = {"#c67c00", "#1565c0", "#6a1b9a", "#00838f",
                                                            "#ad1457", "#2e7d32", "#5d4037", "#455a64"};

// The whole text must be a decimal number: "7" and "+7" both give 7 and "-7" gives -7, while an
// empty text, " 7" and "7a" give nothing.
std::optional<int64_t> parsed_comment_id(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // from_chars takes a leading minus only; a second sign or "+-" is refused by the digit check.
  const std::string_view digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The digits were checked above, so what this still catches is a number too large for 64 bits,
  // which is refused and not clamped.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An empty text is treated like a missing one, so the record never holds an empty string from
// here.
std::optional<std::string> cut_comment_text(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return std::string(first_characters(*text, kCommentTextCharacters));
}

// Returns -1 for a character that is not a hexadecimal digit, which comment_wash uses to give up
// on the colour.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six hexadecimal digits, with or without a number sign, as a translucent wash; any other text as it is.
std::string comment_wash(const std::string& color) {
  // Only this view loses the number sign; the early returns below give back the colour with its
  // sign intact.
  std::string_view digits = color;
  if (digits.size() == 7 && digits[0] == '#') digits.remove_prefix(1);
  if (digits.size() != 6) return color;
  int bytes[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hex_value(digits[2 * i]), low = hex_value(digits[2 * i + 1]);
    if (high < 0 || low < 0) return color;
    bytes[i] = high * 16 + low;
  }
  char out[40];
  // "#c67c00" becomes "rgba(198, 124, 0, 0.15)". The longest result has 25 characters, so the
  // buffer holds it with its terminator.
  std::snprintf(out, sizeof out, "rgba(%d, %d, %d, 0.15)", bytes[0], bytes[1], bytes[2]);
  return out;
}

// One id that is unresolved or not a number is enough to keep the whole primitive active.
bool all_resolved(const std::vector<std::string>& ids, const std::unordered_set<int64_t>& resolved) {
  // Without the test for empty ids the loop would not run and a primitive with no ids would count
  // as resolved.
  if (ids.empty() || resolved.empty()) return false;
  for (const std::string& id : ids) {
    const std::optional<int64_t> n = parsed_comment_id(id);
    if (!n || !resolved.contains(*n)) return false;
  }
  return true;
}

// The order of the author list decides, not that of the ids. Ids are compared as text here, so
// "+7" does not match "7", whereas thread_of compares numbers.
const build_input::CommentAuthorIn* author_of(const std::vector<std::string>& ids, const CommentContext& context) {
  for (const build_input::CommentAuthorIn& author : context.comment_authors) {
    if (!author.id) continue;
    for (const std::string& id : ids) {
      if (*author.id == id) return &author;
    }
  }
  // A sole author is taken even when no id matches; with several authors an unmatched comment has
  // none.
  return context.comment_authors.size() == 1 ? &context.comment_authors.front() : nullptr;
}

// Here the order of the ids decides: the first one that has a thread wins, and ids that are not
// numbers are passed over.
const build_input::CommentThreadIn* thread_of(const std::vector<std::string>& ids, const CommentContext& context) {
  for (const std::string& id : ids) {
    const std::optional<int64_t> n = parsed_comment_id(id);
    if (!n) continue;
    for (const build_input::CommentThreadIn& thread : context.comment_threads) {
      if (thread.id == n) return &thread;
    }
  }
  return nullptr;
}

// Either pointer may be null. The author supplies the id, palette index and colour, the thread the
// name, date, text and replies; with neither, only the status is set.
display::CommentMetadata comment_record(bool resolved, const build_input::CommentAuthorIn* author,
                                        const build_input::CommentThreadIn* thread) {
  display::CommentMetadata comment;
  comment.status = resolved ? "resolved" : "active";
  if (author) {
    comment.authorId = author->id;
    comment.paletteIndex = author->palette_index;
    comment.color = author_color(*author);
  }
  if (thread) {
    // The thread's author id only fills a gap, so the id found in the author list has precedence.
    if (!comment.authorId) comment.authorId = cut_comment_text(thread->author_id);
    comment.authorName = cut_comment_text(thread->author_name);
    comment.date = cut_comment_text(thread->date);
    comment.text = cut_comment_text(thread->text);
    comment.replyCount = thread->replies.size();
    const size_t listed = std::min(thread->replies.size(), kListedReplies);
    comment.replies.reserve(listed);
    for (size_t i = 0; i < listed; ++i) {
      const build_input::CommentReplyIn& reply = thread->replies[i];
      comment.replies.push_back({cut_comment_text(reply.author_name), cut_comment_text(reply.date), cut_comment_text(reply.text)});
    }
  }
  return comment;
}

// Matches the name or the id and takes the first hit. Unlike author_of it does not fall back on a
// sole author.
const build_input::CommentAuthorIn* revision_author(const std::string& name, const CommentContext& context) {
  for (const build_input::CommentAuthorIn& author : context.comment_authors) {
    if ((author.name && *author.name == name) || (author.id && *author.id == name)) return &author;
  }
  return nullptr;
}

}  // namespace

// A colour of the author's own is returned unchanged. Otherwise the palette index wraps round: 10
// becomes 2, the third colour, and a missing index gives the first.
std::string author_color(const build_input::CommentAuthorIn& author) {
  if (author.color) return *author.color;
  return std::string(kAuthorPalette[author.palette_index.value_or(0) % kAuthorPalette.size()]);
}

// Returns false only for a primitive that must be removed; otherwise the primitive may have been
// changed in place.
bool annotate_comment_primitive(display::Primitive& primitive, const CommentContext& context) {
  if (display::is_line(primitive) || !primitive.metadata) {
    return true;
  }
  auto* decoration = std::get_if<display::OutOfLine<display::DecorationPrimitive>>(&primitive.kind);
  const display::WholeMetadata whole(primitive.metadata);
  const display::PrimitiveMetadata& read = *whole.get();

  if (read.commentIds) {
    const std::vector<std::string>& ids = *read.commentIds;
    const bool resolved = all_resolved(ids, context.resolved_comment_ids);
    // Only the wash itself is dropped. Text and other primitives with the same ids stay and are
    // marked "resolved" below.
    if (decoration && (*decoration)->deco == display::DecorationKind::comment_range && resolved) return false;
    const build_input::CommentAuthorIn* author = author_of(ids, context);
    // The changes go into a copy that replaces the primitive's metadata at the end of this block.
    display::PrimitiveMetadata metadata = read;
    metadata.comment = comment_record(resolved, author, thread_of(ids, context));
    // Without a known author the wash keeps the colour it came with.
    if (decoration && (*decoration)->deco == display::DecorationKind::comment_range && author) {
      (*decoration)->color = comment_wash(author_color(*author));
    }
    primitive.metadata = display::HeldMetadata(std::move(metadata));
  }

  // Runs whether or not the primitive has comments, so tracked changes outside comments are
  // coloured too.
  if (decoration && ((*decoration)->deco == display::DecorationKind::underline ||
                     (*decoration)->deco == display::DecorationKind::strike)) {
    // Read again because the block above may have replaced the metadata.
    const display::WholeMetadata now(primitive.metadata);
    if (now.get()->revision) {
      if (const build_input::CommentAuthorIn* author = revision_author(now.get()->revision->author, context)) {
        (*decoration)->color = author_color(*author);
      }
    }
  }
  return true;
}

// The callback both edits a primitive and decides whether it stays, so each surviving primitive is
// already annotated when this returns.
void apply_comment_pass(std::vector<display::Primitive>& primitives, const CommentContext& context) {
  display::keep_primitives_if(primitives, 0,
                              [&](display::Primitive& p) { return annotate_comment_primitive(p, context); });
}

}  // namespace qmd::display_builder
