#include "docx_read/plain_paragraph_scan.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "base/unicode.hpp"
#include "docx_read/formatting_interning.hpp"
#include "xml/xml_markup_scan.hpp"
#include "xml/xml_references.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Nesting the scan follows: a table, a row, a cell, the paragraph, a run, its w:rPr and three
// levels inside that (or the paragraph's w:pPr and four levels inside it).
constexpr size_t kMaxScanDepth = 9;
// A block with more paragraphs, runs or items than this is left to the tree: the counts are kept
// in 32 bits, and such a block is no common case worth a path of its own.
constexpr size_t kMaxScanned = size_t{1} << 20;
// Likewise a block whose texts or markup keys pass this many bytes: offsets are kept in 32 bits.
constexpr size_t kMaxScannedBytes = size_t{1} << 30;
// Attributes per element: names are checked for repeats pair by pair, so a tag with many is left
// to the reader, which indexes them. Word writes at most six or seven on a w:p.
constexpr size_t kMaxScannedAttributes = 16;
// Buffers grown past this by one long block are given back once it has been read.
constexpr size_t kKeptBuffer = size_t{1} << 20;

// ASCII name bytes only: a name the reader would take with any other byte is left to it.
constexpr std::array<uint8_t, 256> make_name_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 128; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (letter || c == '_' || c == ':') t[c] = 3;
    else if (digit || c == '-' || c == '.') t[c] = 2;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kNameClass = make_name_classes();

// The bytes that end or complicate an attribute value: either quote, a '<' (refused), a '&' or
// a white space other than a space (the value would be rewritten).
constexpr std::array<bool, 256> make_value_stops() {
  std::array<bool, 256> t{};
  for (char c : {'"', '\'', '<', '&', '\t', '\n', '\r'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kValueStop = make_value_stops();

inline bool starts_name(char c) { return (kNameClass[static_cast<unsigned char>(c)] & 1) != 0; }
inline bool continues_name(char c) { return kNameClass[static_cast<unsigned char>(c)] != 0; }

// The end of the name bytes from `p`: sixteen bytes at a time, where a byte-by-byte loop would
// mispredict the end of nearly every name, names being a few bytes long.
inline size_t name_end(const char* s, size_t p, size_t n) {
#if defined(__SSE2__)
  while (n - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
    const auto below = [&](char c) { return _mm_cmplt_epi8(v, _mm_set1_epi8(c)); };
    const auto above = [&](char c) { return _mm_cmpgt_epi8(v, _mm_set1_epi8(c)); };
    // Signed: the bytes from 0x80 up are below '-' too.
    __m128i other = _mm_or_si128(below('-'), _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
    other = _mm_or_si128(other, _mm_and_si128(above(':'), below('A')));
    other = _mm_or_si128(other, _mm_and_si128(above('Z'), below('_')));
    other = _mm_or_si128(other, _mm_cmpeq_epi8(v, _mm_set1_epi8('`')));
    other = _mm_or_si128(other, above('z'));
    if (const int mask = _mm_movemask_epi8(other)) return p + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    p += 16;
  }
#endif
  while (p < n && continues_name(s[p])) ++p;
  return p;
}
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Sixteen bytes at a time: texts are long and hold no line end.
bool holds_line_end(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))) != 0) return true;
  }
#endif
  for (; p < end; ++p)
    if (*p == '\n' || *p == '\r') return true;
  return false;
}

// A record of its member initializers at the end of `records`. Unlike emplace_back's value
// initialization, which the compiler may turn into a string store that costs more to start than
// the record takes to write member by member.
template <class T>
T& make_default(ReallocBuffer<T>& records) {
  return *::new (static_cast<void*>(records.extend(1))) T;
}

enum class Role : uint8_t { table, grid, row, cell, paragraph, run, properties, text, leaf };

class Scanner {
 public:
  Scanner(std::string_view rest, size_t depth, const XmlBudget& budget, PlainBlock& out,
          TableStretchSink* stretches = nullptr, size_t stretch_bytes = 0)
      : s_(rest.data()), n_(rest.size()), base_depth_(depth), limits_(*budget.xml_limits), block_(out),
        stretches_(stretches), stretch_bytes_(stretch_bytes) {}

  bool scan() {
    if (!start_tag()) return false;
    if (!block_.table) stretches_ = nullptr;
    while (depth_ > 0) {
      if (stretches_ && depth_ == 1) {
        // Between two rows of a table, the rows so far may go.
        if (pos_ - stretch_start_ >= stretch_bytes_ && !block_.rows.empty()) {
          if (!stretches_->take_stretch(block_)) return false;
          stretch_start_ = pos_;
        }
        // Past the first stretch, the table is long: the rows from here may have been scanned
        // on another thread already.
        if (pos_ >= stretch_bytes_ && opens_row()) {
          size_t taken = 0;
          if (!stretches_->take_scanned_rows(s_ + pos_, block_, taken) || taken > n_ - pos_) return false;
          if (taken > 0) {
            pos_ += taken;
            stretch_start_ = pos_;
            continue;
          }
        }
      }
      if (!step()) return false;
    }
    block_.length = pos_;
    return true;
  }

  // Whole rows from pos_, a row's start tag, in a table opening at the scan's depth: one after
  // another, with blank text between, while each starts before `stop`. Stops before anything
  // else in the table and before a row that does not scan, leaving out what of it was read.
  size_t scan_rows(size_t stop) {
    block_.table = true;
    stack_[0] = Open{"w:tbl", Role::table};
    depth_ = 1;
    Mark whole = mark();
    while (pos_ < n_ && pos_ < stop) {
      if (s_[pos_] != '<') {
        if (!character_data()) break;
        continue;
      }
      if (!opens_row() || !start_tag()) break;
      while (depth_ > 1 && step()) {
      }
      if (depth_ > 1) break;
      whole = mark();
    }
    restore(whole);
    block_.length = pos_;
    return pos_;
  }

 private:
  // What the block holds at a point of the scan, to go back to.
  struct Mark {
    size_t pos, paragraphs, attributes, runs, items, breaks, texts, keys, rows, cells;
    uint64_t events, text_bytes;
    uint32_t with_properties;
  };
  Mark mark() const {
    return Mark{pos_, block_.paragraphs.size(), block_.attributes.size(), block_.runs.size(),
                block_.items.size(), block_.breaks.size(), block_.texts.size(), block_.keys.size(),
                block_.rows.size(), block_.cells.size(), block_.events, block_.text_bytes, block_.with_properties};
  }
  void restore(const Mark& m) {
    pos_ = m.pos;
    block_.paragraphs.resize(m.paragraphs);
    block_.attributes.resize(m.attributes);
    block_.runs.resize(m.runs);
    block_.items.resize(m.items);
    block_.breaks.resize(m.breaks);
    block_.texts.resize(m.texts);
    block_.keys.resize(m.keys);
    block_.rows.resize(m.rows);
    block_.cells.resize(m.cells);
    block_.events = m.events;
    block_.text_bytes = m.text_bytes;
    block_.with_properties = m.with_properties;
  }

  // One tag or stretch of text.
  bool step() {
    if (pos_ >= n_) return false;
    if (s_[pos_] != '<') return character_data();
    if (pos_ + 1 < n_ && s_[pos_ + 1] == '/') return end_tag();
    return start_tag();  // comments, CDATA and processing instructions fail it
  }

  bool opens_row() const {
    return n_ - pos_ > 5 && std::string_view(s_ + pos_, 5) == "<w:tr" &&
           (is_space(s_[pos_ + 5]) || s_[pos_ + 5] == '>' || s_[pos_ + 5] == '/');
  }
  struct Open {
    std::string_view name;
    Role role;
  };

  // One start tag at pos_, and what it opens.
  bool start_tag() {
    size_t p = pos_ + 1;
    if (p >= n_ || !starts_name(s_[p])) return false;
    const size_t name_start = p;
    p = name_end(s_, p, n_);
    const std::string_view name(s_ + name_start, p - name_start);
    attributes_.clear();
    uint64_t attribute_bytes = 0;
    bool empty = false;
    for (;;) {
      const size_t before_space = p;
      while (p < n_ && is_space(s_[p])) ++p;
      if (p >= n_) return false;
      if (s_[p] == '>') {
        ++p;
        break;
      }
      if (s_[p] == '/') {
        if (p + 1 >= n_ || s_[p + 1] != '>') return false;
        empty = true;
        p += 2;
        break;
      }
      if (p == before_space || !starts_name(s_[p])) return false;
      const size_t attr_start = p;
      p = name_end(s_, p, n_);
      const std::string_view attr_name(s_ + attr_start, p - attr_start);
      if (p + 1 >= n_ || s_[p] != '=' || (s_[p + 1] != '"' && s_[p + 1] != '\'')) return false;
      const char quote = s_[p + 1];
      p += 2;
      const size_t value_start = p;
      unsigned char high = 0;
      for (;;) {
        while (p < n_ && !kValueStop[static_cast<unsigned char>(s_[p])]) high |= static_cast<unsigned char>(s_[p++]);
        if (p >= n_) return false;
        if (s_[p] == quote) break;
        // The other quote is a byte like any; anything else is left to the reader.
        if (s_[p] != '"' && s_[p] != '\'') return false;
        ++p;
      }
      const std::string_view value(s_ + value_start, p - value_start);
      ++p;
      if ((high & 0x80) && find_invalid_utf8(value) != std::string_view::npos) return false;
      if (attr_name.starts_with("xmlns")) return false;
      for (const XmlAttribute& a : attributes_)
        if (same_name(a.name, attr_name)) return false;
      if (attributes_.size() == kMaxScannedAttributes || attributes_.size() + 1 > limits_.attributes_per_element)
        return false;
      attribute_bytes += attr_name.size() + value.size();
      if (attribute_bytes > limits_.attribute_bytes) return false;
      attributes_.push_back(XmlAttribute{attr_name, value});
    }
    if (base_depth_ + depth_ >= limits_.xml_depth) return false;
    pos_ = p;
    block_.events += 1;
    block_.text_bytes += name.size() + attribute_bytes;
    if (!open(name)) return false;
    if (empty) return close();
    return true;
  }

  // The element just read opens under the innermost one.
  bool open(std::string_view name) {
    if (depth_ == kMaxScanDepth) return false;
    const Role parent = depth_ == 0 ? Role::leaf : stack_[depth_ - 1].role;
    Role role;
    if (depth_ == 0 || (parent == Role::cell && !same_name(name, "w:tcPr"))) {
      if (same_name(name, "w:p")) {
        if (!open_paragraph()) return false;
        role = Role::paragraph;
      } else if (depth_ == 0 && same_name(name, "w:tbl")) {
        block_.table = true;
        role = Role::table;
      } else {
        return false;
      }
    } else if (parent == Role::table) {
      if (same_name(name, "w:tblGrid") && !block_.has_grid) {
        block_.has_grid = true;
        role = Role::grid;
      } else if (same_name(name, "w:tr") && block_.rows.size() < kMaxScanned) {
        block_.rows.push_back(PlainRow{static_cast<uint32_t>(block_.cells.size()), 0});
        role = Role::row;
      } else {
        return false;
      }
    } else if (parent == Role::grid) {
      if (!same_name(name, "w:gridCol") || block_.grid.size() == kMaxScanned) return false;
      block_.grid.push_back(attribute_value(attributes_, "w", "w"));
      role = Role::leaf;
    } else if (parent == Role::cell && same_name(name, "w:tcPr")) {
      PlainCell& cell = block_.cells.back();
      if (cell.has_properties) return false;
      cell.has_properties = true;
      ++block_.with_properties;
      cell.key_start = static_cast<uint32_t>(block_.keys.size());
      start_key(block_.keys);
      if (!open_in_properties(name)) return false;
      role = Role::properties;
    } else if (parent == Role::row) {
      if (!same_name(name, "w:tc") || block_.cells.size() == kMaxScanned) return false;
      block_.cells.push_back(PlainCell{static_cast<uint32_t>(block_.paragraphs.size()), 0});
      ++block_.rows.back().cell_count;
      role = Role::cell;
    } else if (parent == Role::paragraph) {
      if (same_name(name, "w:r")) {
        if (block_.runs.size() == kMaxScanned) return false;
        PlainRun& run = make_default(block_.runs);
        run.first_item = static_cast<uint32_t>(block_.items.size());
        ++out().run_count;
        role = Role::run;
      } else if (same_name(name, "w:proofErr")) {
        role = Role::leaf;
      } else if (same_name(name, "w:pPr")) {
        PlainParagraph& paragraph = out();
        if (paragraph.has_properties) return false;
        paragraph.has_properties = true;
        ++block_.with_properties;
        paragraph.key_start = static_cast<uint32_t>(block_.keys.size());
        start_key(block_.keys);
        if (!open_in_properties(name)) return false;
        in_paragraph_properties_ = true;
        role = Role::properties;
      } else {
        return false;
      }
    } else if (parent == Role::run) {
      if (!open_run_child(name)) return false;
      role = same_name(name, "w:rPr") ? Role::properties : same_name(name, "w:t") ? Role::text : Role::leaf;
    } else if (parent == Role::properties) {
      const std::string_view local = local_name(name);
      if (is_change(local) || local == "fldChar" || (in_paragraph_properties_ && is_kept_apart(local)) ||
          !open_in_properties(name))
        return false;
      role = Role::properties;
    } else {
      return false;  // nothing opens inside a text or an element without content
    }
    // Member by member: a whole record written at once stalled on its own stores.
    stack_[depth_].name = name;
    stack_[depth_].role = role;
    ++depth_;
    return true;
  }

  // A w:p opens: its attributes join the block's.
  bool open_paragraph() {
    if (block_.paragraphs.size() == kMaxScanned || block_.attributes.size() >= kMaxScanned) return false;
    PlainParagraph& paragraph = make_default(block_.paragraphs);
    paragraph.first_attribute = static_cast<uint32_t>(block_.attributes.size());
    paragraph.attribute_count = static_cast<uint32_t>(attributes_.size());
    paragraph.first_run = static_cast<uint32_t>(block_.runs.size());
    block_.attributes.append(attributes_.data(), attributes_.size());
    if (block_.table) ++block_.cells.back().paragraph_count;
    return true;
  }

  // The paragraph being scanned.
  PlainParagraph& out() { return block_.paragraphs.back(); }

  bool open_run_child(std::string_view name) {
    PlainRun& run = block_.runs.back();
    if (same_name(name, "w:rPr")) {
      if (run.has_properties) return false;
      run.has_properties = true;
      ++block_.with_properties;
      run.key_start = static_cast<uint32_t>(block_.keys.size());
      start_key(block_.keys);
      return open_in_properties(name);
    }
    if (block_.items.size() == kMaxScanned) return false;
    PlainRunItem& item = block_.items.emplace_back(PlainRunItem{PlainRunItem::Kind::text, false, 0, 0});
    if (same_name(name, "w:t")) {
      for (const XmlAttribute& a : attributes_) {
        if (!same_name(a.name, "xml:space")) return false;
        item.preserve_space = a.value == "preserve";
      }
      item.start = static_cast<uint32_t>(block_.texts.size());
    } else if (same_name(name, "w:tab")) {
      item.kind = PlainRunItem::Kind::tab;
    } else if (same_name(name, "w:br")) {
      item.kind = PlainRunItem::Kind::line_break;
      item.start = static_cast<uint32_t>(block_.breaks.size());
      block_.breaks.push_back(
          PlainBreak{attribute_value(attributes_, "w", "type"), attribute_value(attributes_, "w", "clear")});
    } else if (same_name(name, "w:cr")) {
      item.kind = PlainRunItem::Kind::carriage_return;
    } else if (same_name(name, "w:lastRenderedPageBreak")) {
      item.kind = PlainRunItem::Kind::rendered_page_break;
    } else {
      return false;
    }
    ++run.item_count;
    return true;
  }

  // Tracked changes of properties, and of cells, are read from the tree.
  static bool is_change(std::string_view local) {
    return local == "rPrChange" || local == "tcPrChange" || local == "cellIns" || local == "cellDel" ||
           local == "cellMerge";
  }

  // What a w:pPr holds besides its formatting: changes of the paragraph's properties or of its
  // mark, and the section it ends.
  static bool is_kept_apart(std::string_view local) {
    return local == "pPrChange" || local == "sectPr" || local == "ins" || local == "del" || local == "moveFrom" ||
           local == "moveTo";
  }

  // A w:pPr, w:rPr or w:tcPr opens: its markup key is written at the end of `keys`.
  void start_key(std::string& keys) {
    key_ = &keys;
    key_start_ = keys.size();
  }

  // An element of a w:rPr's or w:tcPr's markup opens: its entries join the key.
  bool open_in_properties(std::string_view name) {
    if (!flush_key_text() || !add_key_entry('E', name)) return false;
    for (const XmlAttribute& a : attributes_) {
      if (!add_key_entry('A', a.name) || !add_key_entry('V', a.value)) return false;
    }
    return true;
  }

  // The interner's own answer measures the whole buffer, which here holds the keys of every
  // paragraph, run and cell of the block before this one: only this key's size counts.
  bool add_key_entry(char tag, std::string_view text) {
    static_cast<void>(FormattingInterner::add_markup_entry(*key_, tag, text));
    return within_key_limit();
  }

  // The key so far stays within the interner's limit (which counts from the key's start).
  bool within_key_limit() const {
    return key_->size() - key_start_ <= FormattingInterner::kMarkupLimit && key_->size() <= kMaxScannedBytes;
  }

  // Text inside a w:rPr's markup merges into one text entry until an element stands between.
  bool flush_key_text() {
    if (!merging_) return true;
    merging_ = false;
    return add_key_entry('T', merged_);
  }

  bool close() {
    const Open& top = stack_[depth_ - 1];
    if (top.role == Role::properties) {
      if (!flush_key_text()) return false;
      FormattingInterner::close_markup_element(*key_);
      if (!within_key_limit()) return false;
      const Role parent = stack_[depth_ - 2].role;
      // The key is complete when its w:pPr, w:rPr or w:tcPr closes. Hashed here, where it was
      // just written: on a scan ahead of the reader, the reader's lookup is left only the
      // comparison.
      const auto finish_key = [&](auto& record) {
        const std::string_view key = std::string_view(*key_).substr(key_start_);
        record.key_size = static_cast<uint32_t>(key.size());
        record.key_hash = FormattingInterner::markup_hash(key);
      };
      if (parent == Role::paragraph) {
        finish_key(out());
        in_paragraph_properties_ = false;
      } else if (parent == Role::run) {
        finish_key(block_.runs.back());
      } else if (parent == Role::cell) {
        finish_key(block_.cells.back());
      }
    } else if (top.role == Role::text) {
      PlainRunItem& item = block_.items.back();
      item.size = static_cast<uint32_t>(block_.texts.size() - item.start);
    }
    --depth_;
    return true;
  }

  bool end_tag() {
    size_t p = pos_ + 2;
    // Nearly always the open element's name and '>' at once: compared eight bytes at a time.
    const std::string_view open = stack_[depth_ - 1].name;
    if (open.size() < 8 && n_ - p > 8 && open.data() >= s_ && open.data() < s_ + p) {
      uint64_t here;
      uint64_t expected;
      std::memcpy(&here, s_ + p, 8);
      std::memcpy(&expected, open.data(), 8);  // the name lies earlier in the same bytes
      const uint64_t mask = (uint64_t{1} << (8 * open.size())) - 1;
      if (((here ^ expected) & mask) == 0 && s_[p + open.size()] == '>') {
        pos_ = p + open.size() + 1;
        block_.events += 1;
        return close();
      }
    }
    const size_t name_start = p;
    while (p < n_ && s_[p] != '>' && !is_space(s_[p])) ++p;
    const std::string_view name(s_ + name_start, p - name_start);
    while (p < n_ && is_space(s_[p])) ++p;
    if (p >= n_ || s_[p] != '>' || !same_name(name, stack_[depth_ - 1].name)) return false;
    pos_ = p + 1;
    block_.events += 1;
    return close();
  }

  // Text and references up to the next tag, as the reader counts them: one event per stretch
  // of text and per reference.
  bool character_data() {
    const Role role = stack_[depth_ - 1].role;
    while (pos_ < n_ && s_[pos_] != '<') {
      std::string_view piece;
      char decoded;
      if (s_[pos_] == '&') {
        size_t i = pos_ + 1;
        while (i < n_ && s_[i] != ';' && s_[i] != '<') ++i;
        if (i >= n_ || s_[i] != ';') return false;
        decoded = predefined_entity(std::string_view(s_ + pos_ + 1, i - pos_ - 1));
        if (decoded == 0) return false;
        piece = std::string_view(&decoded, 1);
        pos_ = i + 1;
      } else {
        const size_t start = pos_;
        bool non_ascii = false;
        pos_ = static_cast<size_t>(find_markup(s_ + pos_, s_ + n_, non_ascii) - s_);
        piece = std::string_view(s_ + start, pos_ - start);
        if (non_ascii && find_invalid_utf8(piece) != std::string_view::npos) return false;
      }
      block_.events += 1;
      block_.text_bytes += piece.size();
      if (role == Role::text) {
        // Line ends in a text read as spaces: left to the reader.
        if (holds_line_end(piece) || block_.texts.size() + piece.size() > kMaxScannedBytes) return false;
        block_.texts.append(piece.data(), piece.size());
      } else if (role == Role::properties) {
        if (!merging_) merged_.clear();
        merging_ = true;
        merged_.append(piece);
        if (merged_.size() > FormattingInterner::kMarkupLimit) return false;
      } else if (role == Role::leaf || !is_blank(piece)) {
        return false;
      }
    }
    return true;
  }

  const char* s_;
  size_t n_;
  size_t pos_ = 0;
  size_t base_depth_;
  const XmlLimits& limits_;
  PlainBlock& block_;
  TableStretchSink* stretches_;
  size_t stretch_bytes_;
  size_t stretch_start_ = 0;
  // Each entry is written as its element opens: not cleared as a whole first, as the scanner
  // is made anew for every block.
  std::array<Open, kMaxScanDepth> stack_;
  size_t depth_ = 0;
  // The start tag's attributes: at most kMaxScannedAttributes, held in place because nearly
  // every block has some and the scanner is made anew for each block. The slots are left
  // unwritten until used: clearing them for every block cost as much as the vector's malloc.
  class Attributes {
    static_assert(std::is_trivially_copyable_v<XmlAttribute> && std::is_trivially_destructible_v<XmlAttribute>);

   public:
    Attributes() {}  // NOLINT: the slots stay unwritten
    void clear() { size_ = 0; }
    void push_back(const XmlAttribute& a) { ::new (static_cast<void*>(slots_ + size_++ * sizeof a)) XmlAttribute(a); }
    size_t size() const { return size_; }
    const XmlAttribute* data() const { return std::launder(reinterpret_cast<const XmlAttribute*>(slots_)); }
    const XmlAttribute* begin() const { return data(); }
    const XmlAttribute* end() const { return data() + size_; }

   private:
    alignas(XmlAttribute) unsigned char slots_[kMaxScannedAttributes * sizeof(XmlAttribute)];
    size_t size_ = 0;
  };
  Attributes attributes_;
  std::string merged_;
  bool merging_ = false;
  bool in_paragraph_properties_ = false;
  // The key being written, and where it began.
  std::string* key_ = nullptr;
  size_t key_start_ = 0;
};

}  // namespace

namespace {

// Drops the items of `v`, and its buffer when one long block grew it past kKeptBuffer bytes.
template <class T>
void clear_kept(ReallocBuffer<T>& v) {
  v.clear();
  if (v.capacity() * sizeof(T) > kKeptBuffer) v.release();
}

void clear_kept(std::string& v) {
  v.clear();
  if (v.capacity() > kKeptBuffer) std::string().swap(v);
}

}  // namespace

void PlainBlock::clear() {
  length = 0;
  table = false;
  has_grid = false;
  clear_kept(paragraphs);
  clear_kept(attributes);
  clear_kept(runs);
  clear_kept(items);
  clear_kept(breaks);
  clear_kept(texts);
  clear_kept(keys);
  clear_kept(grid);
  clear_kept(rows);
  clear_kept(cells);
  events = 0;
  text_bytes = 0;
  with_properties = 0;
  first_ordinal = 0;
  ordinals_pending = false;
}

void PlainBlock::move_records_to(PlainBlock& to, bool make_room) {
  to.clear();
  to.table = table;
  to.has_grid = has_grid;
  to.with_properties = std::exchange(with_properties, 0);
  to.first_ordinal = first_ordinal;
  to.ordinals_pending = std::exchange(ordinals_pending, false);
  std::swap(paragraphs, to.paragraphs);
  std::swap(attributes, to.attributes);
  std::swap(runs, to.runs);
  std::swap(items, to.items);
  std::swap(breaks, to.breaks);
  std::swap(texts, to.texts);
  std::swap(keys, to.keys);
  std::swap(grid, to.grid);
  std::swap(rows, to.rows);
  std::swap(cells, to.cells);
  if (!make_room) return;
  // The records that follow are likely as many again: room for them is made at once rather
  // than by doubling from nothing.
  paragraphs.reserve(to.paragraphs.size());
  attributes.reserve(to.attributes.size());
  runs.reserve(to.runs.size());
  items.reserve(to.items.size());
  breaks.reserve(to.breaks.size());
  texts.reserve(to.texts.size());
  keys.reserve(to.keys.size());
  rows.reserve(to.rows.size());
  cells.reserve(to.cells.size());
}

bool scan_plain_block(std::string_view rest, size_t depth, const XmlBudget& budget, PlainBlock& out,
                      TableStretchSink* stretches, size_t stretch_bytes) {
  out.clear();
  Scanner scanner(rest, depth, budget, out, stretches, stretch_bytes);
  return scanner.scan() && plain_block_fits(out, budget);
}

size_t scan_plain_rows(std::string_view rest, size_t depth, size_t stop, const XmlBudget& budget, PlainBlock& out) {
  out.clear();
  return Scanner(rest, depth, budget, out).scan_rows(stop);
}

bool plain_block_fits(const PlainBlock& block, const XmlBudget& budget) {
  // The reader's running checks would all have passed.
  const XmlLimits& limits = *budget.xml_limits;
  return budget.xml_events <= limits.xml_events && block.events <= limits.xml_events - budget.xml_events &&
         budget.xml_text_bytes <= limits.xml_text_bytes &&
         block.text_bytes <= limits.xml_text_bytes - budget.xml_text_bytes;
}

}  // namespace qmd::docx
