#include "xml/xml_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "base/ascii.hpp"
#include "base/checked.hpp"
#include "base/quoted_literal.hpp"
#include "base/split_across_cores.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "xml/xml_namespace_scope.hpp"
#include "xml/xml_markup_scan.hpp"
#include "xml/xml_references.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qmd::xml {

namespace {

// --- Failure texts -----------------------------------------------------------------------------

constexpr std::string_view kUnsafeDtd = "DTD/entity declarations are forbidden";
constexpr std::string_view kUnsafeReference = "non-predefined or illegal entity reference";
constexpr std::string_view kUnescapedLt = "unescaped '<' in attribute value";
constexpr std::string_view kTextOutsideRoot = "text outside the root element";
constexpr std::string_view kUnclosedElement = "unclosed element";
constexpr std::string_view kMultipleRoots = "multiple root elements";

// The reader's own descriptions begin with one of these.
constexpr std::string_view kSyntax = "syntax error: ";
constexpr std::string_view kIllFormed = "ill-formed document: ";
constexpr std::string_view kAttributeError = "error while parsing attribute: ";
constexpr std::string_view kBadCharRef = "invalid character reference: ";
constexpr std::string_view kBadUtf8 = "cannot decode input using UTF-8: invalid byte sequence";
constexpr std::string_view kCannotDecode = "cannot decode input using {}";  // the character set

// A name or reference as a failure quotes it: whole when short, else its first 64 bytes (cut on
// a character boundary), so a hostile part cannot make a message as long as itself.
std::string excerpt(std::string_view text) {
  if (text.size() <= 64) return std::string(text);
  size_t cut = 64;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

// --- Character sets ----------------------------------------------------------------------------

enum class Charset { kUtf8, kUtf16Le, kUtf16Be, kWindows1252 };

std::string_view charset_name(Charset c) {
  switch (c) {
    case Charset::kUtf8: return "UTF-8";
    case Charset::kUtf16Le: return "UTF-16LE";
    case Charset::kUtf16Be: return "UTF-16BE";
    case Charset::kWindows1252: return "windows-1252";
  }
  return "UTF-8";
}

// The bytes 0x80 to 0x9F of windows-1252; the rest of the set is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Where the encoding label of an XML declaration at the start of ASCII-compatible bytes lies:
// the offsets of its first and past its last character.
std::optional<std::pair<size_t, size_t>> declared_encoding_label(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return std::nullopt;
  size_t end = bytes.find("?>");
  std::string_view decl = bytes.substr(0, end);
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = at + 8;
  while (i < decl.size() && cls(decl[i]) & kSpace) ++i;
  if (i >= decl.size() || decl[i] != '=') return std::nullopt;
  ++i;
  while (i < decl.size() && cls(decl[i]) & kSpace) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::nullopt;
  size_t close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::pair{i + 1, close};
}

// The encoding named by an XML declaration at the start of ASCII-compatible bytes. Labels this
// reader cannot use, and UTF-16 labels on bytes that are plainly not UTF-16, leave UTF-8.
Charset declared_charset(std::string_view bytes) {
  const auto label_at = declared_encoding_label(bytes);
  if (!label_at) return Charset::kUtf8;
  std::string label = ascii_lowered(bytes.substr(label_at->first, label_at->second - label_at->first));
  static constexpr std::string_view kLatin[] = {"windows-1252", "cp1252",   "x-cp1252",
                                                "iso-8859-1",   "iso8859-1", "iso_8859-1",
                                                "latin1",       "l1",        "us-ascii",
                                                "ascii",        "cp819",     "ibm819"};
  for (std::string_view l : kLatin)
    if (label == l) return Charset::kWindows1252;
  return Charset::kUtf8;
}

struct Decoded {
  Charset charset = Charset::kUtf8;
  size_t skip = 0;          // byte-order mark
  std::string transcoded;   // UTF-8 of a non-UTF-8 input
};

// The character set from a byte-order mark, the look of UTF-16 markup, or the declaration.
void detect_charset(std::string_view bytes, Decoded& d) {
  auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100; };
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    d.skip = 3;
  } else if (at(0) == 0xFF && at(1) == 0xFE) {
    d.charset = Charset::kUtf16Le, d.skip = 2;
  } else if (at(0) == 0xFE && at(1) == 0xFF) {
    d.charset = Charset::kUtf16Be, d.skip = 2;
  } else if (at(0) == '<' && at(1) == 0 && at(2) == '?' && at(3) == 0) {
    d.charset = Charset::kUtf16Le;
  } else if (at(0) == 0 && at(1) == '<' && at(2) == 0 && at(3) == '?') {
    d.charset = Charset::kUtf16Be;
  } else {
    d.charset = declared_charset(bytes);
  }
}

// Transcodes a UTF-16 or windows-1252 input to UTF-8. Stops when `stop_at` bytes of output
// exist and reports the input offset reached, which is how failure positions are given in
// input bytes; `bad` receives the input offset of an unpaired surrogate.
size_t transcode(std::string_view in, Charset cs, size_t skip, std::string* out, size_t stop_at,
                 size_t& produced, std::optional<size_t>& bad) {
  size_t i = skip;
  produced = 0;
  std::string scratch;
  auto emit = [&](char32_t c) {
    scratch.clear();
    append_utf8(scratch, c);
    produced += scratch.size();
    if (out) out->append(scratch);
  };
  if (cs == Charset::kWindows1252) {
    for (; i < in.size() && produced < stop_at; ++i) {
      auto b = static_cast<unsigned char>(in[i]);
      emit(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
    }
    return i;
  }
  bool le = cs == Charset::kUtf16Le;
  auto unit = [&](size_t k) -> char32_t {
    auto a = static_cast<unsigned char>(in[k]), b = static_cast<unsigned char>(in[k + 1]);
    return le ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
  };
  while (i < in.size() && produced < stop_at) {
    if (i + 1 >= in.size()) {
      bad = i;
      return i;
    }
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= in.size()) {
        bad = i;
        return i;
      }
      char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) {
        bad = i;
        return i;
      }
      emit(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      i += 4;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      bad = i;
      return i;
    } else {
      emit(u);
      i += 2;
    }
  }
  return i;
}

}  // namespace

bool read_as_utf8(std::string_view bytes) {
  Decoded d;
  detect_charset(bytes, d);
  return d.charset == Charset::kUtf8;
}

std::optional<std::string> transcoded_to_utf8(std::string_view bytes) {
  Decoded d;
  detect_charset(bytes, d);
  if (d.charset == Charset::kUtf8) return std::nullopt;
  size_t produced = 0;
  std::optional<size_t> bad;
  transcode(bytes, d.charset, d.skip, &d.transcoded, SIZE_MAX, produced, bad);
  if (bad) return std::nullopt;
  std::string& text = d.transcoded;
  if (const auto label_at = declared_encoding_label(text)) {
    text.replace(label_at->first, label_at->second - label_at->first, "UTF-8");
  }
  return std::move(text);
}

namespace {

// --- The reader --------------------------------------------------------------------------------

// A fault inside a start tag, reported once the tag is known to close.
struct TagFault {
  std::string message;
  size_t position;
};

struct RawAttribute {
  const char* name;
  size_t name_len;
  const char* value;
  size_t value_len;
  bool has_lt;
  bool needs_normalising;  // a reference, or white space other than a space that becomes one
  bool non_ascii;
};

class TreeReader {
 public:
  TreeReader(std::string_view part, XmlBudget& budget, XmlTreeHooks* hooks)
      : part_(part),
        budget_(budget),
        limits_(*budget.xml_limits),
        hooks_(hooks),
        scope_(hooks ? hooks->known_bindings() : std::span<const NamespaceBinding>()) {}

  XmlReadResult read(XmlSource source);

 private:
  using Status = XmlStatus;

  // Failures.
  Err<XmlError> malformed(std::string message, size_t pos) const {
    return make_err(malformed_xml(part_, std::move(message), input_position(pos)));
  }
  Err<XmlError> unsafe(std::string_view message) const {
    return make_err(unsafe_xml(part_, std::string(message)));
  }
  Err<XmlError> limit(std::string_view name) const { return make_err(xml_limit_error(name, part_)); }
  uint64_t input_position(size_t pos) const;

  // Budget.
  // Counted for every tag, text and reference: the refusal stays out of line so that the count
  // itself is inlined where it is made.
  Status event() {
    if (budget_.xml_events >= limits_.xml_events) [[unlikely]]
      return events_exhausted();
    ++budget_.xml_events;
    return Ok{};
  }
  [[gnu::noinline, gnu::cold]] Err<XmlError> events_exhausted() const {
    return limit(xml_limit_name::kXmlEvents);
  }
  Status text_bytes(size_t n) {
    uint64_t& used = budget_.xml_text_bytes;
    if (used <= limits_.xml_text_bytes && n <= limits_.xml_text_bytes - used) {
      used += n;
      return Ok{};
    }
    return budget_.count_xml_text_bytes(n, part_);
  }
  Status check_utf8(std::string_view s, size_t at) const {
    if (!verify_utf8_) return Ok{};
    size_t bad = find_invalid_utf8(s);
    if (bad == std::string_view::npos) return Ok{};
    return malformed(std::string(kBadUtf8), at + bad);
  }

  Status run();
  Status read_text();
  Status read_reference();
  Status read_start_tag();
  Status read_end_tag();
  Status read_markup_declaration();
  Status read_processing_instruction();

  // `stable` when `text` is a slice of the bytes read, which the tree keeps.
  Status append_text(std::string_view text, size_t end_pos, bool cdata, bool stable);
  Status build_attributes(size_t count, size_t tag_end);
  Status normalise_value(const RawAttribute& a, size_t tag_end, std::string& out);
  Status start_element(size_t name_start, size_t name_end, bool non_ascii, size_t tag_end, bool empty,
                       const std::optional<TagFault>& fault);
  Status close_element();
  // Whether the hooks took the streamed child whose start tag is next, and it is behind us.
  bool take_streamed_child();
  void release_consumed_input();

  std::string_view part_;
  XmlBudget& budget_;
  const XmlLimits& limits_;
  XmlTreeHooks* hooks_;

  // The UTF-8 being read, and where it came from.
  const char* s_ = nullptr;
  size_t n_ = 0;
  size_t pos_ = 0;
  std::string_view input_;
  Decoded decoded_;
  bool verify_utf8_ = true;

  // While an element streams its children, the input read since its start tag goes back to the
  // system as the children are handed over, when the bytes are this read's alone (nobody else
  // holds them): where the input still kept begins.
  bool input_releasable_ = false;
  size_t released_until_ = 0;

  XmlTreeBuilder tree_;
  NamespaceScope scope_;
  std::vector<RawAttribute> raw_;
  std::string scratch_;
  std::string value_scratch_;
};

uint64_t TreeReader::input_position(size_t pos) const {
  if (decoded_.charset == Charset::kUtf8) return pos;
  size_t produced = 0;
  std::optional<size_t> bad;
  return transcode(input_, decoded_.charset, decoded_.skip, nullptr, pos, produced, bad);
}

XmlReadResult TreeReader::read(XmlSource source) {
  std::shared_ptr<const std::string> kept = std::move(source).take();
  // Told before `kept` and the tree's copy of the input go, on every way out.
  struct Ended {
    XmlTreeHooks* hooks;
    ~Ended() {
      if (hooks) hooks->reading_ended();
    }
  } ended{hooks_};
  const std::string_view bytes = kept ? std::string_view(*kept) : std::string_view();
  QMD_TRY(budget_.count_xml_bytes(bytes.size(), part_));
  input_ = bytes;
  Decoded& d = decoded_;
  detect_charset(bytes, d);
  std::string_view text;
  if (d.charset == Charset::kUtf8) {
    // The tree's slices point into the bytes read.
    input_releasable_ = kept.use_count() == 1;
    text = tree_.keep(std::move(kept));
    pos_ = d.skip;
  } else {
    size_t produced = 0;
    std::optional<size_t> bad;
    transcode(bytes, d.charset, d.skip, &d.transcoded, SIZE_MAX, produced, bad);
    if (bad)
      return make_err(malformed_xml(
          part_, fmt::format(fmt::runtime(kCannotDecode), charset_name(d.charset)), *bad));
    // The tree keeps the UTF-8 it was read from; the input is still needed for the positions
    // that failures give in its bytes.
    text = tree_.keep(std::make_shared<const std::string>(std::move(d.transcoded)));
    verify_utf8_ = false;
  }
  s_ = text.data();
  n_ = text.size();
  QMD_TRY(run());
  return tree_.finish();
}

TreeReader::Status TreeReader::run() {
  for (;;) {
    if (pos_ >= n_) {
      QMD_TRY(event());
      if (tree_.depth() > 0) return malformed(std::string(kUnclosedElement), n_);
      return Ok{};
    }
    char c = s_[pos_];
    if (c == '&') {
      QMD_TRY(read_reference());
    } else if (c != '<') {
      QMD_TRY(read_text());
    } else if (pos_ + 1 >= n_) {
      return malformed(fmt::format("{}unexpected end of input after '<'", kSyntax), n_);
    } else {
      char d = s_[pos_ + 1];
      if (d == '/')
        QMD_TRY(read_end_tag());
      else if (d == '!')
        QMD_TRY(read_markup_declaration());
      else if (d == '?')
        QMD_TRY(read_processing_instruction());
      else if (!take_streamed_child())
        QMD_TRY(read_start_tag());
    }
  }
}

TreeReader::Status TreeReader::append_text(std::string_view text, size_t end_pos, bool cdata,
                                           bool stable) {
  if (tree_.depth() == 0) {
    if (!is_blank(text)) return malformed(std::string(kTextOutsideRoot), end_pos);
    return Ok{};
  }
  if (cdata)
    tree_.append_cdata(text);
  else
    tree_.append_text(text, stable);
  return Ok{};
}

TreeReader::Status TreeReader::read_text() {
  size_t start = pos_;
  bool non_ascii = false;
  const char* end = find_markup(s_ + pos_, s_ + n_, non_ascii);
  pos_ = static_cast<size_t>(end - s_);
  std::string_view text(s_ + start, pos_ - start);
  QMD_TRY(event());
  if (non_ascii) QMD_TRY(check_utf8(text, start));
  QMD_TRY(text_bytes(text.size()));
  return append_text(text, pos_, false, true);
}

TreeReader::Status TreeReader::read_reference() {
  size_t start = pos_;
  size_t i = pos_ + 1;
  while (i < n_ && s_[i] != ';' && s_[i] != '<') ++i;
  if (i >= n_ || s_[i] != ';')
    return malformed(fmt::format("{}unterminated reference", kSyntax), start);
  std::string_view name(s_ + start + 1, i - start - 1);
  pos_ = i + 1;
  QMD_TRY(event());
  char buf[4];
  std::string_view text;
  if (char p = predefined_entity(name)) {
    buf[0] = p;
    text = std::string_view(buf, 1);
  } else if (!name.empty() && name[0] == '#') {
    auto c = character_reference(name);
    if (!c) {
      QMD_TRY(check_utf8(name, start + 1));
      return malformed(fmt::format("{}&{};", kBadCharRef, excerpt(name)), pos_);
    }
    if (!is_xml_char(*c)) return unsafe(kUnsafeReference);
    scratch_.clear();
    append_utf8(scratch_, *c);
    std::memcpy(buf, scratch_.data(), scratch_.size());
    text = std::string_view(buf, scratch_.size());
  } else {
    return unsafe(kUnsafeReference);
  }
  QMD_TRY(text_bytes(text.size()));
  return append_text(text, pos_, false, false);
}

TreeReader::Status TreeReader::read_start_tag() {
  size_t p = pos_ + 1;
  if (!(cls(s_[p]) & kNameStart))
    return malformed(fmt::format("{}invalid element name", kSyntax), p);
  const size_t name_start = p;
  unsigned char name_bits = 0;
  while (p < n_ && cls(s_[p]) & kNameByte) name_bits |= static_cast<unsigned char>(s_[p++]);
  const size_t name_end = p;
  if (p < n_ && !(cls(s_[p]) & kSpace) && s_[p] != '/' && s_[p] != '>')
    return malformed(fmt::format("{}invalid character in element name", kSyntax), p);

  // Attributes, scanned in one pass. A fault inside the tag is only reported once the tag is
  // known to close, and after the attributes before it have been handled.
  raw_.clear();
  std::optional<TagFault> fault;
  bool empty = false;
  size_t tag_end = 0;
  for (;;) {
    size_t before_space = p;
    while (p < n_ && cls(s_[p]) & kSpace) ++p;
    if (p >= n_) break;
    if (s_[p] == '>') {
      tag_end = p + 1;
      break;
    }
    if (s_[p] == '/') {
      if (p + 1 < n_ && s_[p + 1] == '>') {
        empty = true;
        tag_end = p + 2;
      } else {
        fault = TagFault{fmt::format("{}expected '>' after '/'", kSyntax), p};
      }
      break;
    }
    // The position goes by value: a scan position the lambda could reach would be kept in
    // memory on every byte of the tag.
    auto attr_fault = [&fault](std::string_view what, size_t at) {
      fault = TagFault{fmt::format("{}{}", kAttributeError, what), at};
    };
    if (p == before_space) {
      attr_fault("missing white space before attribute", p);
      break;
    }
    if (!(cls(s_[p]) & kNameStart)) {
      attr_fault("invalid attribute name", p);
      break;
    }
    // The fields are gathered in locals and the record written once: built up field by field
    // in memory and then copied whole, it made every attribute wait on its own stores.
    const char* const attr_name = s_ + p;
    unsigned char attr_name_bits = 0;
    while (p < n_ && cls(s_[p]) & kNameByte) attr_name_bits |= static_cast<unsigned char>(s_[p++]);
    bool non_ascii = attr_name_bits >= 0x80;
    const size_t attr_name_len = static_cast<size_t>(s_ + p - attr_name);
    while (p < n_ && cls(s_[p]) & kSpace) ++p;
    if (p >= n_ || s_[p] != '=') {
      attr_fault("expected '=' after attribute name", p);
      break;
    }
    ++p;
    while (p < n_ && cls(s_[p]) & kSpace) ++p;
    if (p >= n_ || (s_[p] != '"' && s_[p] != '\'')) {
      attr_fault("attribute value must be quoted", p);
      break;
    }
    const char quote = s_[p++];
    const char* const value = s_ + p;
    bool has_lt = false;
    bool needs_normalising = false;
    while (p < n_) {
      char c = s_[p];
      if (!(cls(c) & kValueSpecial)) {
        ++p;
        continue;
      }
      if (c == quote) break;
      if (c == '<')
        has_lt = true;
      else if (c == '&' || (c != ' ' && cls(c) & kSpace))
        needs_normalising = true;
      else if (c != '"' && c != '\'')
        non_ascii = true;
      ++p;
    }
    if (p >= n_) break;  // unclosed tag
    raw_.push_back(RawAttribute{attr_name, attr_name_len, value,
                                static_cast<size_t>(s_ + p - value), has_lt, needs_normalising,
                                non_ascii});
    ++p;
    // One past the limit is enough to refuse the element; the rest need not be held.
    if (raw_.size() > limits_.attributes_per_element) break;
  }

  if (tag_end == 0) {
    // Find where the tag closes, skipping quoted text, to tell an unclosed tag from a fault.
    // Everything before p was read as whole attributes, so p is outside any quotes.
    char quote = 0;
    for (size_t q = p; q < n_; ++q) {
      char c = s_[q];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        tag_end = q + 1;
        break;
      }
    }
    if (tag_end == 0) return malformed(fmt::format("{}unclosed start tag", kSyntax), n_);
    empty = false;
  }
  pos_ = tag_end;

  QMD_TRY(event());
  return start_element(name_start, name_end, name_bits >= 0x80, tag_end, empty, fault);
}

TreeReader::Status TreeReader::start_element(
    size_t name_start, size_t name_end, bool non_ascii, size_t tag_end, bool empty,
    const std::optional<TagFault>& fault) {
  const size_t depth = tree_.depth();
  if (depth >= limits_.xml_depth) return limit(xml_limit_name::kXmlDepth);
  std::string_view name(s_ + name_start, name_end - name_start);
  if (non_ascii) QMD_TRY(check_utf8(name, name_start));
  QMD_TRY(text_bytes(name.size()));
  XmlElement& e = tree_.open_element(name);
  QMD_TRY(build_attributes(raw_.size(), tag_end));
  if (fault) {
    if (raw_.size() + 1 > limits_.attributes_per_element)
      return limit(xml_limit_name::kAttributesPerElement);
    return malformed(fault->message, fault->position);
  }
  tree_.end_attributes();
  scope_.open(e);
  if (hooks_) {
    hooks_->element_opened(e, scope_);
    if (depth == 1 && tree_.root_count() == 0 && hooks_->streams_children(tree_.root(), e)) {
      tree_.stream_children();
      released_until_ = tag_end;
    }
  }
  return empty ? close_element() : Ok{};
}

TreeReader::Status TreeReader::build_attributes(size_t count, size_t tag_end) {
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 > limits_.attributes_per_element) return limit(xml_limit_name::kAttributesPerElement);
    const RawAttribute& a = raw_[i];
    std::string_view raw_value(a.value, a.value_len);
    if (a.has_lt) return malformed(std::string(kUnescapedLt), tag_end);
    std::string_view name(a.name, a.name_len);
    if (a.non_ascii) {
      QMD_TRY(check_utf8(name, static_cast<size_t>(a.name - s_)));
      QMD_TRY(check_utf8(raw_value, static_cast<size_t>(a.value - s_)));
    }
    std::string_view value = raw_value;
    if (a.needs_normalising) {
      QMD_TRY(normalise_value(a, tag_end, value_scratch_));
      value = tree_.store(value_scratch_);
    }
    uint64_t bytes = name.size() + value.size();
    total += bytes;
    if (total > limits_.attribute_bytes) return limit(xml_limit_name::kAttributeBytes);
    QMD_TRY(text_bytes(bytes));
    if (!tree_.add_attribute(name, value))
      return malformed(fmt::format("duplicate attribute {}", quoted_literal(name)), tag_end);
  }
  return Ok{};
}

TreeReader::Status TreeReader::normalise_value(const RawAttribute& a, size_t tag_end,
                                               std::string& out) {
  std::string_view raw(a.value, a.value_len);
  out.clear();
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c != '&') {
      out.push_back(c);
      continue;
    }
    size_t semi = i + 1;
    while (semi < raw.size() && raw[semi] != ';') ++semi;
    if (semi >= raw.size())
      return malformed(fmt::format("{}unterminated reference", kAttributeError), tag_end);
    std::string_view name = raw.substr(i + 1, semi - i - 1);
    if (char p = predefined_entity(name)) {
      out.push_back(p);
    } else if (!name.empty() && name[0] == '#') {
      auto ch = character_reference(name);
      if (!ch) return malformed(fmt::format("{}&{};", kBadCharRef, excerpt(name)), tag_end);
      append_utf8(out, *ch);
    } else {
      return malformed(fmt::format("{}unrecognised entity &{};", kAttributeError, excerpt(name)),
                       tag_end);
    }
    i = semi;
  }
  // Attribute-value normalisation: each line end (CR LF counting as one) and tab is a space.
  size_t w = 0;
  for (size_t r = 0; r < out.size(); ++r) {
    char c = out[r];
    if (c == '\r' && r + 1 < out.size() && out[r + 1] == '\n') ++r;
    out[w++] = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  }
  out.resize(w);
  return Ok{};
}

TreeReader::Status TreeReader::close_element() {
  XmlElement& e = tree_.close_element();
  scope_.close(hooks_ ? hooks_->popped_declarations() : nullptr);
  if (hooks_) QMD_TRY(hooks_->element_closed(e, scope_, tree_, budget_, part_));
  if (tree_.streamed_child_closed()) {
    hooks_->streamed_child_closed(e);
    tree_.discard_children();
    release_consumed_input();
  }
  if (tree_.depth() > 0) return Ok{};
  if (tree_.root_count() > 1) return malformed(std::string(kMultipleRoots), 0);
  return Ok{};
}

bool TreeReader::take_streamed_child() {
  if (!hooks_ || !tree_.next_element_streamed()) return false;
  const size_t taken = hooks_->take_streamed_child(std::string_view(s_ + pos_, n_ - pos_), tree_.depth(),
                                                   scope_, budget_);
  if (taken == 0) return false;
  pos_ += taken;
  // As after a streamed child that was built: what stood before it goes with it.
  tree_.discard_children();
  release_consumed_input();
  return true;
}

void TreeReader::release_consumed_input() {
#if defined(__linux__)
  // Nothing of the tree points between the streaming element's start tag and the end of its
  // last streamed child, and no failure quotes what lies there. Given back a megabyte at a
  // time, so a long part costs a few calls.
  constexpr size_t kStep = size_t{1} << 20;
  if (!input_releasable_ || pos_ < released_until_ + kStep) return;
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t base = reinterpret_cast<uintptr_t>(s_);
  const uintptr_t from = (base + released_until_ + page - 1) / page * page;
  uintptr_t until = base + pos_;
  if (const char* in_use = hooks_ ? hooks_->first_input_byte_in_use() : nullptr)
    until = std::min(until, reinterpret_cast<uintptr_t>(in_use));
  const uintptr_t to = until / page * page;
  if (to <= from) return;
  madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  released_until_ = to - base;
#endif
}

TreeReader::Status TreeReader::read_end_tag() {
  size_t p = pos_ + 2;
  size_t name_start = p;
  while (p < n_ && s_[p] != '>' && !(cls(s_[p]) & kSpace)) ++p;
  std::string_view name(s_ + name_start, p - name_start);
  while (p < n_ && cls(s_[p]) & kSpace) ++p;
  if (p >= n_) return malformed(fmt::format("{}unclosed end tag", kSyntax), n_);
  if (s_[p] != '>') return malformed(fmt::format("{}unexpected character in end tag", kSyntax), p);
  size_t end = p + 1;
  if (tree_.depth() == 0) {
    QMD_TRY(check_utf8(name, name_start));
    return malformed(
        fmt::format("{}closing tag </{}> has no open element", kIllFormed, excerpt(name)), end);
  }
  if (!same_name(name, tree_.innermost().name)) {
    QMD_TRY(check_utf8(name, name_start));
    return malformed(fmt::format("{}expected </{}>, found </{}>", kIllFormed,
                                 excerpt(tree_.innermost().name), excerpt(name)),
                     end);
  }
  pos_ = end;
  QMD_TRY(event());
  return close_element();
}

TreeReader::Status TreeReader::read_markup_declaration() {
  std::string_view rest(s_ + pos_, n_ - pos_);
  if (rest.starts_with("<!--")) {
    size_t end = rest.find("-->", 4);
    if (end == std::string_view::npos)
      return malformed(fmt::format("{}unclosed comment", kSyntax), n_);
    pos_ += end + 3;
    return event();
  }
  if (rest.starts_with("<![CDATA[")) {
    size_t end = rest.find("]]>", 9);
    if (end == std::string_view::npos)
      return malformed(fmt::format("{}unclosed CDATA section", kSyntax), n_);
    size_t start = pos_ + 9;
    std::string_view content = rest.substr(9, end - 9);
    pos_ += end + 3;
    QMD_TRY(event());
    QMD_TRY(check_utf8(content, start));
    QMD_TRY(text_bytes(content.size()));
    return append_text(content, pos_, true, true);
  }
  if (rest.size() >= 9 && ascii_lowered(rest.substr(0, 9)) == "<!doctype") {
    // The declaration is delivered whole (internal subset included) before it is refused.
    int depth = 0;
    char quote = 0;
    for (size_t i = 9; i < rest.size(); ++i) {
      char c = rest[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (depth > 0) --depth;
      } else if (c == '>' && depth == 0) {
        pos_ += i + 1;
        QMD_TRY(event());
        return unsafe(kUnsafeDtd);
      }
    }
    return malformed(fmt::format("{}unclosed document type declaration", kSyntax), n_);
  }
  return malformed(fmt::format("{}unknown markup declaration", kSyntax), pos_);
}

TreeReader::Status TreeReader::read_processing_instruction() {
  std::string_view rest(s_ + pos_, n_ - pos_);
  size_t end = rest.find("?>", 2);
  if (end == std::string_view::npos)
    return malformed(fmt::format("{}unclosed processing instruction", kSyntax), n_);
  pos_ += end + 2;
  return event();
}

// The input as code units: bytes, or UTF-16 units in the input's byte order, so that the
// repair works on characters and never splits a UTF-16 text.
struct CodeUnits {
  std::string_view bytes;
  size_t width = 1;
  bool big_endian = false;

  static CodeUnits of(std::string_view bytes) {
    Decoded d;
    detect_charset(bytes, d);
    if (d.charset == Charset::kUtf16Le || d.charset == Charset::kUtf16Be)
      return CodeUnits{bytes, 2, d.charset == Charset::kUtf16Be};
    return CodeUnits{bytes, 1, false};
  }
  size_t size() const { return bytes.size() / width; }
  uint32_t operator[](size_t i) const {
    auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    if (width == 1) return b(i);
    return big_endian ? (b(2 * i) << 8) | b(2 * i + 1) : b(2 * i) | (b(2 * i + 1) << 8);
  }
  // The next '&' at or after i and before `end` (at most size()), or `end`.
  size_t next_ampersand(size_t i, size_t end) const {
    if (i >= end) return end;
    if (width == 1) {
      const void* hit = std::memchr(bytes.data() + i, '&', end - i);
      return hit ? static_cast<size_t>(static_cast<const char*>(hit) - bytes.data()) : end;
    }
    while (i < end && (*this)[i] != '&') ++i;
    return i;
  }
  size_t next_ampersand(size_t i) const { return next_ampersand(i, size()); }
  void append_amp_tail(std::string& out) const {
    for (char c : std::string_view("amp;")) {
      if (width == 2 && big_endian) out += '\0';
      out += c;
      if (width == 2 && !big_endian) out += '\0';
    }
  }
};

// A '&' begins a reference when a well-formed name or character number follows it and ends at
// a ';'. The scan stops at the first unit that cannot continue the pattern, so every unit is
// looked at a bounded number of times however the ampersands are arranged.
bool begins_reference(const CodeUnits& s, size_t amp) {
  const size_t n = s.size();
  auto is_digit = [](uint32_t c) { return c >= '0' && c <= '9'; };
  auto is_hex = [&](uint32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  auto is_alpha = [](uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  size_t j = amp + 1;
  if (j >= n) return false;
  size_t k;
  if (s[j] == '#') {
    ++j;
    if (j < n && (s[j] == 'x' || s[j] == 'X')) {
      k = j + 1;
      while (k < n && is_hex(s[k])) ++k;
      return k > j + 1 && k < n && s[k] == ';';
    }
    k = j;
    while (k < n && is_digit(s[k])) ++k;
    return k > j && k < n && s[k] == ';';
  }
  if (!is_alpha(s[j])) return false;
  k = j + 1;
  while (k < n && (is_alpha(s[k]) || is_digit(s[k]) || s[k] == '-' || s[k] == '.' || s[k] == ':' ||
                   s[k] == '_'))
    ++k;
  return k < n && s[k] == ';';
}

}  // namespace

namespace {

// The ampersands in [from, end) that begin no reference; a reference may run on past `end`.
size_t count_bare_ampersands_in(const CodeUnits& units, size_t from, size_t end) {
  size_t count = 0;
  for (size_t i = units.next_ampersand(from, end); i < end; i = units.next_ampersand(i + 1, end))
    if (!begins_reference(units, i)) ++count;
  return count;
}

}  // namespace

size_t count_bare_ampersands(std::string_view bytes) {
  const CodeUnits units = CodeUnits::of(bytes);
  // Every part is counted before it is read, so a long one waits on this pass: it is counted
  // in up to four pieces at once.
  constexpr size_t kPieceWorthAThread = size_t{2} << 20;
  constexpr size_t kMostPieces = 4;
  std::array<size_t, kMostPieces> counts{};
  const size_t pieces =
      split_across_cores(units.size(), kPieceWorthAThread, kMostPieces, [&](size_t begin, size_t end, size_t i) {
        counts[i] = count_bare_ampersands_in(units, begin, end);
      });
  size_t total = 0;
  for (size_t i = 0; i < pieces; ++i) total += counts[i];
  return total;
}

std::string repair_bare_ampersands(std::string_view bytes, size_t bare_count) {
  const CodeUnits units = CodeUnits::of(bytes);
  std::string out;
  out.reserve(bytes.size() + 4 * units.width * bare_count);
  size_t copied = 0;  // in bytes
  for (size_t i = units.next_ampersand(0); i < units.size(); i = units.next_ampersand(i + 1)) {
    if (begins_reference(units, i)) continue;
    size_t after = (i + 1) * units.width;
    out.append(bytes.substr(copied, after - copied));
    units.append_amp_tail(out);
    copied = after;
  }
  out.append(bytes.substr(copied));
  return out;
}

XmlReadResult read_xml_tree(XmlSource source, std::string_view part, XmlBudget& budget,
                            XmlTreeHooks* hooks) {
  return TreeReader(part, budget, hooks).read(std::move(source));
}

XmlReadResult parse_xml_part(XmlSource source, std::string_view part, XmlBudget& budget,
                             XmlTreeHooks* hooks) {
  const std::string_view bytes = source.bytes();
  size_t bare = count_bare_ampersands(bytes);
  if (bare == 0) return read_xml_tree(std::move(source), part, budget, hooks);
  // Refuse before copying: the repaired length is what the reader would charge.
  std::optional<uint64_t> total;
  if (auto extra = checked_mul(bare, 4 * CodeUnits::of(bytes).width))
    if (auto repaired = checked_add(bytes.size(), *extra)) total = checked_add(budget.xml_bytes, *repaired);
  if (!total || *total > budget.xml_limits->xml_bytes)
    return make_err(xml_limit_error(xml_limit_name::kXmlBytes, part));
  std::string repaired = repair_bare_ampersands(bytes, bare);
  source = XmlSource(std::string());  // the tree keeps the repaired copy instead
  return read_xml_tree(std::move(repaired), part, budget, hooks);
}

}  // namespace qmd::xml
