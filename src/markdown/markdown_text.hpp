// The text routines every part of the Markdown renderer shares: reading UTF-8 characters, the
// Markdown and HTML escapes, the comment-safe text, note labels, the guard on line starts and
// the link check. Each appends to a caller's buffer, so a block is assembled in one place.
//
// Input texts are read as UTF-8 and every ill-formed sequence counts as one U+FFFD (the
// maximal-subpart rule), so whatever a record holds, what is written is valid UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qmd::markdown {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at `i`, advancing `i` past it.
char32_t next_char(std::string_view text, size_t& i);

// Unicode White_Space.
bool is_white_space(char32_t c);

// The byte length of the leading white space.
size_t leading_white_space(std::string_view text);
// The byte offset where trailing white space starts (`text.size()` when there is none).
size_t trailing_white_space_start(std::string_view text);

// Line feed, carriage return, U+2028 and U+2029 as one space each; the backslash before
// asterisk, angle brackets, square brackets, backslash, low line, grave accent, vertical line
// and tilde, and before an ampersand that an ASCII letter, digit or number sign follows; a
// backslash before a final exclamation mark (left out when `text` is not the end of what is
// being escaped, so that a text escaped in pieces reads as the text escaped whole).
void append_markdown_escaped(std::string& out, std::string_view text, bool ends_the_text = true);

// As append_markdown_escaped, adding to `surplus` wide_white_space_surplus of the text.
void append_markdown_escaped_counting(std::string& out, std::string_view text, bool ends_the_text, size_t& surplus);

// The bytes that the white space characters past ASCII in `text` take beyond the one each counts
// as: one for U+0085 and U+00A0, two for each of the others.
size_t wide_white_space_surplus(std::string_view text);

// A link title inside double quotes: a backslash before the double quote, ampersand, angle
// brackets and backslash; the line separators as one space each.
void append_link_title_escaped(std::string& out, std::string_view title);

// "&amp;", "&lt;", "&gt;"; the line separators as one space each.
void append_html_escaped(std::string& out, std::string_view text);
// As append_html_escaped, and "&quot;" and "&#39;" for the two quotes.
void append_html_attribute_escaped(std::string& out, std::string_view text);

// Text for the inside of an HTML comment: HTML-escaped, and no two hyphens adjacent (a space
// goes between them), so it can neither end the comment nor hold "--".
void append_comment_safe(std::string& out, std::string_view text);

// Letters and digits (Alphabetic, or of category Nd, Nl or No) kept, everything else "-".
void append_note_label(std::string& out, std::string_view note_id);

// The inline text with every line start that CommonMark would read as block syntax protected:
// a list number, "-", "=", "#" or "+" gets a backslash; spaces and tabs that would indent the
// line as code start with a character reference instead ("&#32;", "&#9;"), which keeps them as
// text. With `strip_leading_white_space`, the white space that starts the text is left out
// first.
void append_protected_line_starts(std::string& out, std::string_view text, bool strip_leading_white_space);

// The same done to the text that `out` holds from `from` on, in place.
void protect_line_starts_in_place(std::string& out, size_t from, bool strip_leading_white_space);

// The destination to write for a link's href, or none when its target is not an http, https
// or mailto address or an internal anchor ("#..."). The scheme is checked on a normal form
// with control characters and blanks removed and character references and percent escapes
// decoded, repeated until nothing changes (at most 8 passes); the destination itself is the
// href with the characters that could end or break it percent-escaped.
std::optional<std::string> safe_link_target(std::string_view href);

}  // namespace qmd::markdown
