/*
 * Finds the content controls of a part in one forward pass over its bytes, without building a
 * tree, and records the path, paragraph id, facts and properties key of each. run() picks a
 * handler from the next bytes; start tags push a Frame, end tags pop it, and a child is judged by
 * the role its parent plays for a control. Facts go straight to the result, while Working keeps
 * the state needed to reach them. Where the pass cannot settle something as the tree reader would,
 * it gives no value for the whole part.
 */
#include "docx_source/lexical_control_scan.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_source/source_scanners.hpp"
#include "opc/parse_limits.hpp"
#include "xml/xml_markup_scan.hpp"
#include "xml/xml_reader.hpp"
#include "xml/xml_references.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::source {

// Named apart: a unity build puts this file beside the tree scanners' helpers.
namespace lexical_pass {
namespace {

using xml::XmlAttribute;
using xml::character_reference;
using xml::cls;
using xml::kNameByte;
using xml::kNameStart;
using xml::kSpace;
using xml::kValueSpecial;
using xml::is_xml_char;
using xml::predefined_entity;

bool has_high_byte(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Escapes as the raw capture writes attribute values and texts.
void append_escaped(std::string_view text, std::string& out, bool attribute) {
  // `run` is the start of the text not yet copied, so plain stretches are appended in one piece.
  // For a<b, "a" is copied at the '<', then the entity, and the tail after the loop adds "b".
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = attribute ? "&quot;" : nullptr; break;
      default: break;
    }
    if (!entity) continue;
    out.append(text.data() + run, i - run);
    out += entity;
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

bool is_tracked_change(std::string_view local) {
  return local == "ins" || local == "del" || local == "moveTo" || local == "moveFrom";
}

// The declarations of the open elements, innermost binding of each name first found. Names and
// URIs are slices of the part's bytes.
class Declarations {
 public:
  size_t mark() const { return stack_.size(); }
  void declare(std::string_view name, std::string_view uri) {
    // A name seen for the first time gets kNone, otherwise the index of its present binding. That
    // old index is saved in the new entry, which lets pop_to restore the outer binding without a
    // search.
    auto [it, added] = innermost_.try_emplace(name, kNone);
    stack_.push_back(Entry{name, uri, it->second});
    it->second = stack_.size() - 1;
    bytes_ += name.size() + uri.size();
    // Counts up here and in pop_to, never down, so an equal count means that no declaration has
    // come or gone in between. prefix_is_wordml relies on this to reuse its last answer.
    ++changes_;
  }
  void pop_to(size_t mark) {
    // Entries are undone last first. If one tag shadowed a name twice, any other order would leave
    // the map pointing at an entry that has been removed.
    while (stack_.size() > mark) {
      const Entry& e = stack_.back();
      innermost_.find(e.name)->second = e.shadowed;
      bytes_ -= e.name.size() + e.uri.size();
      stack_.pop_back();
      ++changes_;
    }
  }
  // The pointer leads into the stack and holds until the next declare or pop_to. A name whose
  // declarations have all been popped stays in the map with kNone and counts as unbound.
  const std::string_view* binding(std::string_view name) const {
    auto it = innermost_.find(name);
    if (it == innermost_.end() || it->second == kNone) return nullptr;
    return &stack_[it->second].uri;
  }
  uint64_t changes() const { return changes_; }
  // Every declaration in scope, shadowed ones included: more than the aliases a drawing can be given.
  size_t count() const { return stack_.size(); }
  uint64_t bytes() const { return bytes_; }

 private:
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();
  struct Entry {
    std::string_view name;
    std::string_view uri;
    size_t shadowed;
  };
  std::vector<Entry> stack_;
  std::unordered_map<std::string_view, size_t> innermost_;
  uint64_t bytes_ = 0;
  uint64_t changes_ = 0;
};

// What an open element is to the control whose rules read it (see find_source_controls).
enum class Role : uint8_t { none, control, content, paragraph, run, run_properties, paragraph_properties,
                            paragraph_run_properties, properties };

constexpr uint32_t kNoControl = std::numeric_limits<uint32_t>::max();

// `control` and `role` say which control's rules read the children of this element. With
// kNoControl the children are still checked for markup and for controls of their own, but feed no
// facts.
struct Frame {
  std::string_view name;
  size_t scope_mark = 0;
  std::optional<std::string_view> para_id;  // in force below the element
  uint32_t children = 0;                    // element children so far
  uint32_t control = kNoControl;
  Role role = Role::none;
  bool read_properties = false;  // the control's first child named sdtPr
  bool scoped_properties = false;  // a child of the control that is w:sdtPr
  bool first_paragraph_seen = false;  // of a control's content
  bool has_nodes = false;
};

// A control's state while its element is open.
struct Working {
  bool content_seen = false;
  bool properties_seen = false;
  bool paragraph_pending = false;
  // The read_ members come from the control's first child named sdtPr, whatever its prefix;
  // `bound` and `lock` come from children whose prefix is bound to the WordprocessingML namespace.
  // close_element compares the two readings.
  bool read_bound = false;
  bool bound = false;
  std::optional<std::string> read_lock;
  std::optional<std::string> lock;
};

// The flags are gathered while the value is scanned, so that decoding and UTF-8 checks run just
// for the attributes that need them.
struct RawAttribute {
  std::string_view name;
  std::string_view value;
  bool has_lt = false;
  bool needs_normalising = false;
  bool non_ascii = false;
};

// Meant for a single run() over one part. out_ and working_ grow together and share an index, the
// number that Frame::control holds. While an element is open, path_ is one shorter than frames_,
// because the root has no position.
class LexicalScan {
 public:
  explicit LexicalScan(std::string_view bytes) : limits_(opc::default_parse_limits()), s_(bytes.data()), n_(bytes.size()) {}

  std::optional<std::vector<ScannedControl>> run();

 private:
  bool text();
  bool reference();
  bool start_tag();
  bool end_tag();
  bool markup_declaration();
  bool processing_instruction();
  bool open_element(std::string_view name, bool empty);
  bool close_element();
  bool decode_value(const RawAttribute& a);
  void apply_rules(Frame& parent, Frame& child, std::string_view name, std::string_view local);
  bool prefix_is_wordml(std::string_view prefix);
  bool is_wordml(std::string_view name, std::string_view local) {
    const size_t colon = name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    const std::string_view own = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return own == local && prefix_is_wordml(prefix);
  }
  // A node (element, text) of the innermost open element: written when it lies in the captured
  // properties.
  bool capturing() const { return capture_ != kNoCapture; }
  // The caller has checked that an element is open. Marking the node also decides whether
  // close_element writes an end tag or a self-closing one.
  void text_node(std::string_view decoded) {
    frames_.back().has_nodes = true;
    if (capturing()) append_escaped(decoded, written_, false);
  }
  // The start tag as the tree's capture writes it: its name and its decoded attributes.
  void write_start_tag(std::string_view name) {
    written_ += '<';
    written_ += name;
    for (const XmlAttribute& a : attributes_) {
      written_ += ' ';
      written_ += a.name;
      written_ += "=\"";
      append_escaped(a.value, written_, true);
      written_ += '"';
    }
    written_ += '>';
  }
  std::span<const XmlAttribute> attributes() const { return {attributes_.data(), attributes_.size()}; }

  static constexpr size_t kNoCapture = std::numeric_limits<size_t>::max();

  const opc::ParseLimits limits_;
  const char* s_;
  size_t n_;
  size_t pos_ = 0;
  uint64_t events_ = 0;
  uint64_t text_bytes_ = 0;
  bool root_closed_ = false;

  std::vector<Frame> frames_;
  std::vector<uint32_t> path_;  // positions of the open elements below the root
  Declarations scope_;
  std::string asked_;
  std::string declaration_;
  // No count of changes made so far equals this start value, so the first question is always
  // looked up.
  uint64_t asked_at_ = UINT64_MAX;
  bool answer_ = false;

  std::vector<RawAttribute> raw_;
  std::vector<XmlAttribute> attributes_;  // the start tag's, values decoded
  std::vector<bool> stable_;              // whether a value is a slice of the bytes
  std::unordered_set<std::string_view> names_;
  std::string values_;  // decoded values of the start tag, never grown past its reserve

  std::vector<ScannedControl> out_;
  std::vector<Working> working_;
  size_t capture_ = kNoCapture;  // the frame whose XML is being written
  uint32_t capture_control_ = kNoControl;
  std::string written_;
};

bool LexicalScan::prefix_is_wordml(std::string_view prefix) {
  // Neighbouring elements mostly ask for the same prefix under the same declarations; both must be
  // unchanged for the stored answer to hold.
  if (asked_at_ == scope_.changes() && asked_ == prefix) return answer_;
  const std::string_view* uri;
  if (prefix.empty()) {
    uri = scope_.binding("xmlns");
  } else {
    declaration_.assign("xmlns:");
    declaration_.append(prefix);
    uri = scope_.binding(declaration_);
  }
  answer_ = uri != nullptr && *uri == kWordprocessingMlNamespace;
  asked_.assign(prefix);
  asked_at_ = scope_.changes();
  return answer_;
}

std::optional<std::vector<ScannedControl>> LexicalScan::run() {
  const std::string_view bytes(s_, n_);
  if (!xml::read_as_utf8(bytes) || n_ > limits_.xml_bytes) return std::nullopt;
  if (bytes.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  for (;;) {
    if (pos_ >= n_) {
      // The end of the input counts as an event of its own, which keeps the total from falling
      // below the reader's.
      ++events_;
      if (!frames_.empty()) return std::nullopt;
      break;
    }
    const char c = s_[pos_];
    bool ok;
    if (c == '&') {
      ok = reference();
    } else if (c != '<') {
      ok = text();
    } else if (pos_ + 1 >= n_) {
      ok = false;
    } else {
      const char d = s_[pos_ + 1];
      if (d == '/')
        ok = end_tag();
      else if (d == '!')
        ok = markup_declaration();
      else if (d == '?')
        ok = processing_instruction();
      else
        ok = start_tag();
    }
    if (!ok) return std::nullopt;
  }
  // The counts are at least the reader's: within the limits here, the reader stays within them.
  if (!root_closed_ || events_ > limits_.xml_events || text_bytes_ > limits_.xml_text_bytes) return std::nullopt;
  return std::move(out_);
}

bool LexicalScan::text() {
  const size_t start = pos_;
  bool non_ascii = false;
  const char* end = xml::find_markup(s_ + pos_, s_ + n_, non_ascii);
  pos_ = static_cast<size_t>(end - s_);
  const std::string_view t(s_ + start, pos_ - start);
  ++events_;
  if (non_ascii && find_invalid_utf8(t) != std::string_view::npos) return false;
  text_bytes_ += t.size();
  // Outside the root just blank text is accepted, yet it has already been counted as an event and
  // as text.
  if (frames_.empty()) return is_blank(t);
  text_node(t);
  return true;
}

bool LexicalScan::reference() {
  // The search also stops at '<', so an ampersand without its ';' fails here instead of swallowing
  // the markup that follows.
  size_t i = pos_ + 1;
  while (i < n_ && s_[i] != ';' && s_[i] != '<') ++i;
  if (i >= n_ || s_[i] != ';') return false;
  const std::string_view name(s_ + pos_ + 1, i - pos_ - 1);
  pos_ = i + 1;
  ++events_;
  // A reference outside the root is refused even if it stands for white space.
  if (frames_.empty()) return false;
  // Four bytes are enough for one code point in UTF-8, and a predefined entity needs one.
  char buf[4];
  std::string_view decoded;
  if (const char p = predefined_entity(name)) {
    buf[0] = p;
    decoded = std::string_view(buf, 1);
  } else if (!name.empty() && name[0] == '#') {
    const auto c = character_reference(name);
    if (!c || !is_xml_char(*c)) return false;
    std::string encoded;
    append_utf8(encoded, *c);
    std::memcpy(buf, encoded.data(), encoded.size());
    decoded = std::string_view(buf, encoded.size());
  } else {
    return false;
  }
  text_bytes_ += decoded.size();
  text_node(decoded);
  return true;
}

bool LexicalScan::markup_declaration() {
  const std::string_view rest(s_ + pos_, n_ - pos_);
  // A bare ampersand anywhere would be repaired before the reader reads: such parts go to it.
  if (rest.starts_with("<!--")) {
    // Searching from offset 4 keeps the dashes that open the comment from also closing it, as in
    // <!-->. A comment does not set has_nodes, so an element holding nothing else is captured as
    // empty.
    const size_t end = rest.find("-->", 4);
    if (end == std::string_view::npos || rest.substr(0, end).find('&') != std::string_view::npos) return false;
    pos_ += end + 3;
    ++events_;
    return true;
  }
  if (rest.starts_with("<![CDATA[")) {
    const size_t end = rest.find("]]>", 9);
    if (end == std::string_view::npos) return false;
    const std::string_view content = rest.substr(9, end - 9);
    pos_ += end + 3;
    ++events_;
    if (content.find('&') != std::string_view::npos || find_invalid_utf8(content) != std::string_view::npos) return false;
    text_bytes_ += content.size();
    // CDATA is taken just inside an open element whose XML is not being written. That is why the
    // node is marked directly here, with no text to append.
    if (frames_.empty() || capturing()) return false;
    frames_.back().has_nodes = true;
    return true;
  }
  return false;  // a document type or an unknown declaration
}

bool LexicalScan::processing_instruction() {
  const std::string_view rest(s_ + pos_, n_ - pos_);
  // Starting at offset 2 keeps the '?' of the opening from serving as the closing one in <?>.
  const size_t end = rest.find("?>", 2);
  if (end == std::string_view::npos || rest.substr(0, end).find('&') != std::string_view::npos) return false;
  pos_ += end + 2;
  ++events_;
  return true;
}

bool LexicalScan::end_tag() {
  size_t p = pos_ + 2;
  const size_t name_start = p;
  while (p < n_ && s_[p] != '>' && !(cls(s_[p]) & kSpace)) ++p;
  const std::string_view name(s_ + name_start, p - name_start);
  while (p < n_ && cls(s_[p]) & kSpace) ++p;
  // The name has to be that of the innermost open element, so crossed tags and stray end tags both
  // fail. White space is accepted after the name but not before it, where it would make the name
  // empty.
  if (p >= n_ || s_[p] != '>' || frames_.empty() || !xml::same_name(name, frames_.back().name)) return false;
  pos_ = p + 1;
  ++events_;
  return close_element();
}

bool LexicalScan::start_tag() {
  size_t p = pos_ + 1;
  // Reading this byte is in range because run() has checked that one follows the '<'.
  if (!(cls(s_[p]) & kNameStart)) return false;
  const size_t name_start = p;
  while (p < n_ && cls(s_[p]) & kNameByte) ++p;
  const std::string_view name(s_ + name_start, p - name_start);
  if (p < n_ && !(cls(s_[p]) & kSpace) && s_[p] != '/' && s_[p] != '>') return false;
  raw_.clear();
  bool empty = false;
  size_t tag_end = 0;
  for (;;) {
    const size_t before_space = p;
    while (p < n_ && cls(s_[p]) & kSpace) ++p;
    if (p >= n_) return false;
    if (s_[p] == '>') {
      tag_end = p + 1;
      break;
    }
    if (s_[p] == '/') {
      if (p + 1 >= n_ || s_[p + 1] != '>') return false;
      empty = true;
      tag_end = p + 2;
      break;
    }
    // An unmoved `p` means that no white space came before this attribute, so a="1"b="2" is
    // refused.
    if (p == before_space || !(cls(s_[p]) & kNameStart)) return false;
    RawAttribute a;
    const size_t attr_start = p;
    while (p < n_ && cls(s_[p]) & kNameByte) ++p;
    a.name = std::string_view(s_ + attr_start, p - attr_start);
    a.non_ascii = has_high_byte(a.name);
    while (p < n_ && cls(s_[p]) & kSpace) ++p;
    if (p >= n_ || s_[p] != '=') return false;
    ++p;
    while (p < n_ && cls(s_[p]) & kSpace) ++p;
    if (p >= n_ || (s_[p] != '"' && s_[p] != '\'')) return false;
    const char quote = s_[p++];
    const size_t value_start = p;
    // Ordinary bytes take the short path. Of the special ones just the opening quote ends the
    // value; the other kind of quote is content. A tab or line end marks the value for
    // normalising, a plain space does not.
    while (p < n_) {
      const char c = s_[p];
      if (!(cls(c) & kValueSpecial)) {
        ++p;
        continue;
      }
      if (c == quote) break;
      if (c == '<')
        a.has_lt = true;
      else if (c == '&' || (c != ' ' && cls(c) & kSpace))
        a.needs_normalising = true;
      else if (c != '"' && c != '\'')
        a.non_ascii = true;
      ++p;
    }
    if (p >= n_ || a.has_lt) return false;
    a.value = std::string_view(s_ + value_start, p - value_start);
    ++p;
    raw_.push_back(a);
    if (raw_.size() > limits_.attributes_per_element) return false;
  }
  pos_ = tag_end;
  ++events_;
  // Checked before the frame is pushed, so exactly xml_depth elements can be open at once.
  if (frames_.size() >= limits_.xml_depth) return false;
  if (has_high_byte(name) && find_invalid_utf8(name) != std::string_view::npos) return false;
  text_bytes_ += name.size();

  attributes_.clear();
  stable_.clear();
  values_.clear();
  size_t raw_values = 0;
  for (const RawAttribute& a : raw_) raw_values += a.value.size();
  // attributes_ keeps views into this buffer, and growing it would leave the earlier ones
  // dangling. The raw sizes are enough, because decoding never lengthens a value: &lt; takes four
  // bytes and yields one.
  values_.reserve(raw_values);
  uint64_t total = 0;
  for (const RawAttribute& a : raw_) {
    if (a.non_ascii && (find_invalid_utf8(a.name) != std::string_view::npos ||
                        find_invalid_utf8(a.value) != std::string_view::npos))
      return false;
    std::string_view value = a.value;
    if (a.needs_normalising) {
      const size_t from = values_.size();
      if (!decode_value(a)) return false;
      value = std::string_view(values_).substr(from);
    }
    const uint64_t bytes = a.name.size() + value.size();
    total += bytes;
    if (total > limits_.attribute_bytes) return false;
    text_bytes_ += bytes;
    attributes_.push_back(XmlAttribute{a.name, value});
    stable_.push_back(!a.needs_normalising);
  }
  // Names repeat nowhere; a long list is checked through a set rather than pair by pair.
  if (attributes_.size() <= 16) {
    // Sixteen names need at most 120 comparisons; from seventeen on the set takes over.
    for (size_t i = 0; i < attributes_.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (xml::same_name(attributes_[i].name, attributes_[j].name)) return false;
  } else {
    names_.clear();
    for (const XmlAttribute& a : attributes_)
      if (!names_.insert(a.name).second) return false;
  }
  return open_element(name, empty);
}

bool LexicalScan::decode_value(const RawAttribute& a) {
  const std::string_view raw = a.value;
  const size_t from = values_.size();
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c != '&') {
      values_.push_back(c);
      continue;
    }
    size_t semi = i + 1;
    while (semi < raw.size() && raw[semi] != ';') ++semi;
    if (semi >= raw.size()) return false;
    const std::string_view name = raw.substr(i + 1, semi - i - 1);
    // Entities declared by a document type cannot occur, since such a declaration ends the scan,
    // so a name that is neither predefined nor numeric is refused.
    if (const char p = predefined_entity(name)) {
      values_.push_back(p);
    } else if (!name.empty() && name[0] == '#') {
      const auto ch = character_reference(name);
      if (!ch) return false;
      append_utf8(values_, *ch);
    } else {
      return false;
    }
    i = semi;
  }
  // Each line end (CR LF counting as one) and tab is a space.
  size_t w = from;
  // Compacts in place; the write position never passes the read position. For "a", CR, LF, "b" the
  // CR skips the LF and writes one space, so four bytes become three.
  for (size_t r = from; r < values_.size(); ++r) {
    const char c = values_[r];
    if (c == '\r' && r + 1 < values_.size() && values_[r + 1] == '\n') ++r;
    values_[w++] = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  }
  values_.resize(w);
  return true;
}

bool LexicalScan::open_element(std::string_view name, bool empty) {
  if (frames_.empty() && root_closed_) return false;  // a second root
  Frame f;
  f.name = name;
  // Taken before this tag's own declarations are added, so that closing the element removes
  // exactly those.
  f.scope_mark = scope_.mark();
  if (!frames_.empty()) {
    Frame& parent = frames_.back();
    parent.has_nodes = true;
    // Positions count element children from zero, text left out: the first child of the root's
    // third child has the path 2, 0.
    path_.push_back(parent.children++);
    f.para_id = parent.para_id;
  }
  // Has to come before prefixes are resolved, because a declaration on a tag already applies to
  // the tag's own name and attributes.
  for (size_t i = 0; i < attributes_.size(); ++i) {
    if (!xml::is_namespace_declaration(attributes_[i].name)) continue;
    // The scope keeps its URIs past the tag: only slices of the bytes can stay.
    if (!stable_[i]) return false;
    scope_.declare(attributes_[i].name, attributes_[i].value);
  }
  const size_t colon = name.find(':');
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  if (local == "pict" || local == "object") {
    // The reader gives a drawing copies of the aliases in scope that its subtree uses; where that
    // could pass a limit, or change properties being written, the tree decides.
    if (capturing()) return false;
    if (scope_.count() > 0) {
      // The tag's own declarations are in attributes_ and, by now, in scope_ too, so they count
      // twice. The estimate errs on the high side, which can only send a part to the tree.
      if (attributes_.size() + scope_.count() >= limits_.attributes_per_element) return false;
      uint64_t own = 0;
      for (const XmlAttribute& a : attributes_) own += a.name.size() + a.value.size();
      if (own + scope_.bytes() > limits_.attribute_bytes) return false;
      text_bytes_ += scope_.bytes();
    }
  }
  // Writes a tag inside properties already being captured. This has to precede the rules below:
  // the element that starts a capture writes its own start tag there and would otherwise appear
  // twice.
  if (capturing()) {
    write_start_tag(name);
  }
  if (!frames_.empty() && frames_.back().control != kNoControl) {
    apply_rules(frames_.back(), f, name, local);
    if (f.read_properties) {
      // Properties inside properties being written: left to the tree.
      if (capturing()) return false;
      // The frame is not pushed yet, so the present size is the index it will get. close_element
      // compares against it to find the end of the capture.
      capture_ = frames_.size();
      capture_control_ = f.control;
      written_.clear();
      write_start_tag(name);
    }
  }
  if (local == "p" && prefix_is_wordml(prefix)) {
    const std::span<const XmlAttribute> attrs = attributes();
    // Replaces the inherited id even when this paragraph has none, so an outer paragraph's id does
    // not reach controls inside it.
    f.para_id = xml::attribute_value(attrs, "w14", "paraId");
    if (f.para_id) {
      // The frame keeps the id for its descendants as a view. A decoded value lies in values_,
      // which the next start tag clears, so just a slice of the part's bytes may stay.
      for (size_t i = 0; i < attributes_.size(); ++i)
        if (attributes_[i].value.data() == f.para_id->data() && !stable_[i]) return false;
    }
  } else if (local == "sdt" && prefix_is_wordml(prefix)) {
    // path_ already ends with this element's own position. The id comes from the paragraph around
    // the control if there is one, otherwise from the first paragraph of its content.
    ScannedControl& control = out_.emplace_back();
    control.element_path = path_;
    Working& w = working_.emplace_back();
    if (f.para_id)
      control.paragraph_id = std::string(*f.para_id);
    else
      w.paragraph_pending = true;
    // From here on the children answer to this control. An enclosing control has noted the nested
    // one in apply_rules and sees nothing of its inside.
    f.control = static_cast<uint32_t>(out_.size() - 1);
    f.role = Role::control;
    f.read_properties = f.scoped_properties = false;
  }
  // Pushed last, because growing the vector could move the parent frame that apply_rules works on
  // through a reference.
  frames_.push_back(f);
  return empty ? close_element() : true;
}

// The parent's role selects the rules, and adopt() passes the control on to the child. A child not
// adopted ends the control's view of that branch: a w:hyperlink in a paragraph adds its name to
// the examples, but the runs in it are not judged. Most tests compare the local name, whatever the
// prefix.
void LexicalScan::apply_rules(Frame& parent, Frame& child, std::string_view name, std::string_view local) {
  const uint32_t index = parent.control;
  ControlFacts& facts = out_[index].facts;
  Working& w = working_[index];
  auto adopt = [&](Role role) {
    child.control = index;
    child.role = role;
  };
  auto non_text = [&] {
    facts.non_text = true;
    push_distinct_name(facts.example_names, name);
  };
  auto tracked = [&](std::string_view shown) {
    facts.tracked = true;
    push_distinct_name(facts.example_names, shown);
  };
  const std::span<const XmlAttribute> attrs = attributes();
  switch (parent.role) {
    case Role::none:
      break;
    case Role::control:
      // Just the first sdtContent is followed; a second one is not adopted and adds no facts.
      if (local == "sdtContent" && !w.content_seen) {
        w.content_seen = true;
        adopt(Role::content);
      } else if (local == "sdtPr") {
        // One element can serve both readings, and usually does. A later sdtPr is adopted only if
        // its prefix resolves to WordprocessingML, and is then not captured for the key.
        if (!w.properties_seen) {
          w.properties_seen = true;
          child.read_properties = true;
        }
        child.scoped_properties = is_wordml(name, "sdtPr");
        if (child.read_properties || child.scoped_properties) adopt(Role::properties);
      }
      break;
    case Role::content:
      if (local == "p") {
        // The first paragraph settles the matter: if it has no id, the control stays without one,
        // even when a later paragraph has it.
        if (!parent.first_paragraph_seen) {
          parent.first_paragraph_seen = true;
          if (w.paragraph_pending) {
            w.paragraph_pending = false;
            if (auto id = xml::attribute_value(attrs, "w14", "paraId")) out_[index].paragraph_id = std::string(*id);
          }
        }
        adopt(Role::paragraph);
      } else if (local == "r") {
        adopt(Role::run);
      } else if (is_tracked_change(local)) {
        tracked(name);
      } else if (local == "tbl" || local == "sdt" || local == "oMath" || local == "fldSimple" || local == "oMathPara") {
        non_text();
      } else if (local != "proofErr") {
        push_distinct_name(facts.example_names, name);
      }
      break;
    case Role::paragraph:
      if (local == "r") {
        adopt(Role::run);
      } else if (local == "pPr") {
        adopt(Role::paragraph_properties);
      } else if (is_tracked_change(local)) {
        tracked(name);
      } else if (local == "sdt" || local == "oMath" || local == "fldSimple" || local == "oMathPara") {
        non_text();
      } else if (local != "proofErr") {
        push_distinct_name(facts.example_names, name);
      }
      break;
    case Role::run:
      // The empty branch lists the run children that count as plain text and leave no trace in the
      // facts.
      if (local == "t" || local == "cr" || local == "tab" || local == "sym" || local == "softHyphen" ||
          local == "noBreakHyphen" || local == "lastRenderedPageBreak") {
      } else if (local == "br") {
        // A break without a type, or of type textWrapping, is a line break in the text; other
        // types, such as page, are not text.
        const auto type = xml::attribute_value(attrs, "w", "type");
        if (type && *type != "textWrapping") non_text();
      } else if (local == "rPr") {
        adopt(Role::run_properties);
      } else if (local == "delText" || local == "delInstrText") {
        tracked(name);
      } else {
        non_text();
      }
      break;
    case Role::run_properties:
      if (local == "rPrChange") tracked("w:rPrChange");
      break;
    case Role::paragraph_properties:
      if (local == "pPrChange") {
        tracked(name);
      } else if (local == "sectPr") {
        push_distinct_name(facts.example_names, name);
      } else if (local == "rPr") {
        adopt(Role::paragraph_run_properties);
      }
      break;
    case Role::paragraph_run_properties:
      if (is_tracked_change(local) || local == "rPrChange") tracked("w:pPr/w:rPr");
      break;
    case Role::properties:
      if (parent.read_properties) {
        if (local == "lock") {
          // The prefix "w" is tried first, then the one the element itself uses, so x:lock with
          // x:val is read too. A lock without a value counts as "unlocked", which differs from
          // having no lock at all.
          std::optional<std::string_view> v = xml::attribute_value(attrs, "w", "val");
          if (!v) {
            const auto own = xml::qualified_prefix(name);
            if (own && *own != "w") v = xml::attribute_value(attrs, *own, "val");
          }
          w.read_lock = std::string(v.value_or("unlocked"));
        } else if (local == "dataBinding") {
          w.read_bound = true;
        }
      }
      if (parent.scoped_properties) {
        if (is_wordml(name, "lock")) {
          // Here the prefix of the value is resolved through the declarations in scope, and the
          // first match is taken. An attribute without a prefix does not count, nor does
          // xmlns:val, which declares a prefix.
          w.lock = "unlocked";
          for (const XmlAttribute& a : attrs) {
            const size_t colon = a.name.find(':');
            if (colon == std::string_view::npos || a.name.substr(colon + 1) != "val") continue;
            const std::string_view prefix = a.name.substr(0, colon);
            if (prefix == "xmlns" || !prefix_is_wordml(prefix)) continue;
            w.lock = std::string(a.value);
            break;
          }
        } else if (is_wordml(name, "dataBinding")) {
          w.bound = true;
        }
      }
      break;
  }
}

// Needs an open element. Also called directly for a self-closing tag, so that captures, facts and
// declarations are finished in one place.
bool LexicalScan::close_element() {
  const Frame& f = frames_.back();
  const size_t at = frames_.size() - 1;
  if (capturing() && at >= capture_) {
    if (f.has_nodes) {
      written_ += "</";
      written_ += f.name;
      written_ += '>';
    } else {
      // Without nodes nothing has been written since the start tag, so the last character is its
      // '>', which is replaced to give the self-closing form.
      written_.pop_back();
      written_ += "/>";
    }
    if (at == capture_) {
      // Works on a copy of the captured XML; the buffer itself is cleared when the next capture
      // starts. A control without an sdtPr child never gets here and keeps its initial key.
      out_[capture_control_].key = edit::strip_sdt_placeholder_flag_from(std::string(written_));
      capture_ = kNoCapture;
      capture_control_ = kNoControl;
    }
  }
  if (f.role == Role::control) {
    const Working& w = working_[f.control];
    // Both locks absent, or both present with equal text, is agreement. A lock seen by one reading
    // alone makes the control ambiguous, even if its value is "unlocked". The first comparison
    // also guards the dereference of read_lock.
    const bool same_lock = w.read_lock.has_value() == w.lock.has_value() && (!w.lock || *w.read_lock == *w.lock);
    out_[f.control].facts.ambiguous = !(same_lock && w.read_bound == w.bound);
  }
  // `f` refers to the last frame, so everything taken from it has to be read before the pop.
  scope_.pop_to(f.scope_mark);
  frames_.pop_back();
  if (frames_.empty())
    root_closed_ = true;
  else
    path_.pop_back();
  return true;
}

}  // namespace
}  // namespace lexical_pass

// No value means that the pass has not decided, which is different from an empty list, the answer
// for a part without controls.
std::optional<std::vector<ScannedControl>> scan_part_controls_lexically(std::string_view bytes) {
  return lexical_pass::LexicalScan(bytes).run();
}

}  // namespace qmd::source
