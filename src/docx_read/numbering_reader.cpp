/*
 * Reads list levels from numbering XML and later answers which level applies to a paragraph's
 * numbering id and level index. The readers turn a w:lvl element into a ListLevel, dropping or
 * defaulting values they do not accept. NumberingIndex then maps ids to positions in a
 * NumberingDefinitions it does not own, so it has to be built after the definitions are complete.
 * Both public lookups, find_numbering_level and list_rendering, go through resolve_level, which
 * weighs instance overrides, the abstract numbering and its style link in one place.
 */
#include "docx_read/numbering_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "docx_read/property_values.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {


// The number formats a level may name directly: the standard enumeration without "bahtText"
// and "dollarText". "custom" is resolved from its pattern.
constexpr std::array<std::string_view, 61> kNumberFormats{
    "decimal", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter", "ordinal",
    "cardinalText", "ordinalText", "hex", "chicago", "ideographDigital", "japaneseCounting",
    "aiueo", "iroha", "decimalFullWidth", "decimalHalfWidth", "japaneseLegal",
    "japaneseDigitalTenThousand", "decimalEnclosedCircle", "decimalFullWidth2", "aiueoFullWidth",
    "irohaFullWidth", "decimalZero", "bullet", "ganada", "chosung", "decimalEnclosedFullstop",
    "decimalEnclosedParen", "decimalEnclosedCircleChinese", "ideographEnclosedCircle",
    "ideographTraditional", "ideographZodiac", "ideographZodiacTraditional", "taiwaneseCounting",
    "ideographLegalTraditional", "taiwaneseCountingThousand", "taiwaneseDigital",
    "chineseCounting", "chineseLegalSimplified", "chineseCountingThousand", "koreanDigital",
    "koreanCounting", "koreanLegal", "koreanDigital2", "vietnameseCounting", "russianLower",
    "russianUpper", "none", "numberInDash", "hebrew1", "hebrew2", "arabicAlpha", "arabicAbjad",
    "hindiVowels", "hindiConsonants", "hindiNumbers", "hindiCounting", "thaiLetters",
    "thaiNumbers", "thaiCounting", "custom"};

// Only the first item of the comma-separated pattern counts, and it has to be zeros followed by a
// single 1. "01, 02, 03" gives "01", two characters, so decimalZero; "0001" gives decimalZero4;
// five characters or more all give decimalZero5. A lone "1" has no zero to pad with and gives
// nothing.
std::optional<std::string> custom_number_format(const XmlElement& num_fmt) {
  auto pattern = w_attribute(num_fmt, "format");
  if (!pattern) return std::nullopt;
  std::string_view first = trim_white_space(pattern->substr(0, pattern->find(',')));
  if (first.size() < 2 || first.back() != '1') return std::nullopt;
  if (first.substr(0, first.size() - 1).find_first_not_of('0') != std::string_view::npos) {
    return std::nullopt;
  }
  switch (first.size()) {
    case 2: return std::string("decimalZero");
    case 3: return std::string("decimalZero3");
    case 4: return std::string("decimalZero4");
    default: return std::string("decimalZero5");
  }
}

// Choice is tried before Fallback, and a branch whose format is missing or not accepted does not
// end the search, so Fallback can still supply one.
std::optional<std::string> alternate_content_format(const XmlElement& lvl) {
  const XmlElement* alternate = property_child(lvl, "AlternateContent");
  if (!alternate) return std::nullopt;
  for (std::string_view branch : {"Choice", "Fallback"}) {
    const XmlElement* b = child_named(alternate->children, "mc", branch);
    if (!b) continue;
    if (auto f = read_number_format(property_child(*b, "numFmt"))) return f;
  }
  return std::nullopt;
}

std::optional<std::string> one_of(const XmlElement& lvl, std::string_view local,
                                  std::initializer_list<std::string_view> allowed) {
  return enumerated_child_value(lvl, local, allowed);
}

ParagraphFormatting read_level_paragraph_properties(const XmlElement& ppr) {
  ParagraphFormatting p;
  if (const XmlElement* ind = property_child(ppr, "ind")) {
    // The first name wins when both are present, so start and end only fill in for a missing left
    // or right.
    auto either = [&](std::string_view a, std::string_view b) {
      auto v = attribute_number(*ind, kWordPrefix, a);
      return v ? v : attribute_number(*ind, kWordPrefix, b);
    };
    p.indent_left = either("left", "start");
    p.indent_right = either("right", "end");
    // A hanging indent is stored as a negative first-line indent: hanging 360 becomes -360. It
    // takes precedence, so firstLine is not looked at when both are given.
    if (auto hanging = attribute_number(*ind, kWordPrefix, "hanging")) {
      p.indent_first_line = -*hanging;
      p.hanging_indent = true;
    } else {
      p.indent_first_line = attribute_number(*ind, kWordPrefix, "firstLine");
    }
  }
  if (const XmlElement* tabs = property_child(ppr, "tabs")) {
    // Created before any stop is read, so a tabs element without usable stops gives an empty list,
    // distinct from no tabs element at all.
    p.tabs.emplace();
    for (const XmlElement* tab : children_named(tabs->children, kWordPrefix, "tab")) {
      if (auto stop = read_level_tab_stop(*tab)) p.tabs->push_back(std::move(*stop));
    }
  }
  return p;
}

std::optional<ColorValue> read_level_color(const XmlElement* color) {
  if (!color) return std::nullopt;
  auto val = w_attribute(*color, "val");
  // The order sets the precedence: auto beats a theme colour, and a theme colour beats a literal
  // value. Tint and shade are passed on only with a theme colour.
  if (val == "auto") {
    ColorValue c;
    c.auto_ = true;
    return c;
  }
  auto theme_color = w_attribute(*color, "themeColor");
  if (theme_color && !theme_color->empty()) {
    return color_value_from_attributes(std::nullopt, theme_color, w_attribute(*color, "themeTint"),
                                       w_attribute(*color, "themeShade"));
  }
  if (val && !val->empty()) {
    return color_value_from_attributes(val, std::nullopt, std::nullopt, std::nullopt);
  }
  return std::nullopt;
}

TextFormatting read_level_run_properties(const XmlElement& rpr) {
  TextFormatting r;
  if (const XmlElement* fonts = property_child(rpr, "rFonts")) {
    auto verbatim = [&](std::string_view local) -> std::optional<std::string> {
      auto v = w_attribute(*fonts, local);
      if (!v) return std::nullopt;
      return std::string(*v);
    };
    // The font record is set whenever rFonts exists, even if all four names are absent, and empty
    // names are kept as written. That is why list_rendering tests for both before using a name.
    FontFamily f;
    f.ascii = verbatim("ascii");
    f.h_ansi = verbatim("hAnsi");
    f.east_asia = verbatim("eastAsia");
    f.cs = verbatim("cs");
    r.font_family = std::move(f);
  }
  r.font_size = number_child(rpr, "sz");
  r.color = read_level_color(property_child(rpr, "color"));
  r.bold = on_off_child(rpr, "b");
  r.italic = on_off_child(rpr, "i");
  r.hidden = on_off_child(rpr, "vanish");
  return r;
}

LegacyLevel read_legacy(const XmlElement& legacy) {
  LegacyLevel l;
  l.legacy = on_off(w_attribute(legacy, "legacy"));
  l.legacy_space = attribute_number(legacy, kWordPrefix, "legacySpace");
  l.legacy_indent = attribute_number(legacy, kWordPrefix, "legacyIndent");
  return l;
}

// Ids and level indexes compare as numbers: -0 finds 0, and NaN finds nothing.
std::optional<double> as_key(double v) {
  if (std::isnan(v)) return std::nullopt;
  // The comparison holds for negative zero too, so both zeros become the same positive key.
  return v == 0 ? 0.0 : v;
}

}  // namespace

std::optional<std::string> read_number_format(const XmlElement* num_fmt) {
  if (!num_fmt) return std::nullopt;
  auto val = w_attribute(*num_fmt, "val");
  if (!val || val->empty()) return std::nullopt;
  // Has to come before the table lookup: the table lists "custom" as well, so the bare word would
  // otherwise be returned instead of the format its pattern resolves to.
  if (*val == "custom") return custom_number_format(*num_fmt);
  if (std::find(kNumberFormats.begin(), kNumberFormats.end(), *val) == kNumberFormats.end()) {
    return std::nullopt;
  }
  return std::string(*val);
}

// A stop without a position or with no alignment value is dropped. An alignment outside the table
// becomes left, so "start" reads as left, whereas an unlisted leader is simply left out.
std::optional<TabStop> read_level_tab_stop(const XmlElement& tab) {
  auto position = attribute_number(tab, kWordPrefix, "pos");
  if (!position) return std::nullopt;
  auto val = w_attribute(tab, "val");
  if (!val || val->empty()) return std::nullopt;
  static constexpr std::array<std::string_view, 7> kAlignments{"bar",   "num",    "left",   "right",
                                                               "clear", "center", "decimal"};
  static constexpr std::array<std::string_view, 6> kLeaders{"dot",    "none",      "heavy",
                                                            "hyphen", "middleDot", "underscore"};
  TabStop stop;
  stop.position = *position;
  stop.alignment = std::find(kAlignments.begin(), kAlignments.end(), *val) != kAlignments.end()
                       ? std::string(*val)
                       : std::string("left");
  auto leader = w_attribute(tab, "leader");
  if (leader && std::find(kLeaders.begin(), kLeaders.end(), *leader) != kLeaders.end()) {
    stop.leader = std::string(*leader);
  }
  return stop;
}

std::optional<ListLevel> read_numbering_level(const XmlElement& lvl) {
  auto ilvl = attribute_number(lvl, kWordPrefix, "ilvl");
  // Level indexes run from 0 to 8; a level without an index or outside that range is dropped
  // whole.
  if (!ilvl || *ilvl < 0 || *ilvl > 8) return std::nullopt;
  ListLevel level;
  level.ilvl = *ilvl;
  level.start = number_child(lvl, "start");
  // Alternate content is consulted only when the level has no direct numFmt. A direct one that is
  // not accepted becomes decimal without looking further.
  if (const XmlElement* num_fmt = property_child(lvl, "numFmt")) {
    level.num_fmt = read_number_format(num_fmt).value_or("decimal");
  } else {
    level.num_fmt = alternate_content_format(lvl).value_or("decimal");
  }
  level.lvl_text = verbatim_text_child(lvl, "lvlText").value_or("");
  level.lvl_jc = one_of(lvl, "lvlJc", {"left", "center", "right"});
  level.suffix = one_of(lvl, "suff", {"tab", "space", "nothing"});
  if (const XmlElement* ppr = property_child(lvl, "pPr")) level.p_pr = read_level_paragraph_properties(*ppr);
  if (const XmlElement* rpr = property_child(lvl, "rPr")) level.r_pr = read_level_run_properties(*rpr);
  level.lvl_restart = number_child(lvl, "lvlRestart");
  level.is_lgl = on_off_child(lvl, "isLgl");
  if (const XmlElement* legacy = property_child(lvl, "legacy")) level.legacy = read_legacy(*legacy);
  return level;
}

// --- Lookups -----------------------------------------------------------------------------------

NumberingIndex::NumberingIndex(const NumberingDefinitions& definitions) : defs_(&definitions) {
  // The maps hold positions, not copies, so the definitions must outlive this index and their
  // lists must not be reordered or resized while it is in use.
  const auto& nums = definitions.nums;
  const auto& abstracts = definitions.abstract_nums;
  for (size_t i = 0; i < nums.size(); ++i) {
    // Assignment lets the last instance of a repeated id win, while try_emplace below keeps the
    // first override of a repeated level. Overrides are keyed by the instance's position, so those
    // of two instances sharing an id never mix.
    if (auto k = as_key(nums[i].num_id)) last_instance_[*k] = i;
    if (!nums[i].level_overrides) continue;
    const auto& overrides = *nums[i].level_overrides;
    for (size_t j = 0; j < overrides.size(); ++j) {
      if (auto k = as_key(overrides[j].ilvl)) first_override_.try_emplace({i, *k}, j);
    }
  }
  // The numberings a style link may resolve to: the last numbering of each id, at the place of
  // the id's first appearance (a NaN id equals none and keeps a place of its own).
  std::vector<size_t> candidates;
  // Maps an id to its slot in candidates, so a later duplicate replaces the position but keeps the
  // slot. Ids 1, 2, 1 at positions 0, 1, 2 give candidates 2, 1: if all carry the same style link
  // and have levels, position 2 is the one found.
  std::unordered_map<double, size_t> candidate_of_id;
  for (size_t i = 0; i < abstracts.size(); ++i) {
    if (auto k = as_key(abstracts[i].abstract_num_id)) {
      last_abstract_[*k] = i;
      auto [at, inserted] = candidate_of_id.try_emplace(*k, candidates.size());
      if (inserted) candidates.push_back(i);
      else candidates[at->second] = i;
    } else {
      candidates.push_back(i);
    }
    for (size_t j = 0; j < abstracts[i].levels.size(); ++j) {
      if (auto lk = as_key(abstracts[i].levels[j].ilvl)) first_level_.try_emplace({i, *lk}, j);
    }
  }
  for (size_t i : candidates) {
    const AbstractNumbering& a = abstracts[i];
    // The first candidate for a style wins. Numberings without levels are skipped, so following a
    // link always ends at one that has levels.
    if (a.style_link && !a.levels.empty()) style_link_.try_emplace(*a.style_link, i);
  }
}

const NumberingInstance* NumberingIndex::instance(double num_id) const {
  auto k = as_key(num_id);
  if (!k) return nullptr;
  auto it = last_instance_.find(*k);
  return it == last_instance_.end() ? nullptr : &defs_->nums[it->second];
}

const LevelOverride* NumberingIndex::level_override(const NumberingInstance& instance, double ilvl) const {
  auto k = as_key(ilvl);
  if (!k || !instance.level_overrides) return nullptr;
  // The position comes from the address, so the instance must be an element of the indexed
  // definitions, such as one returned by instance(); a copy would give a meaningless position.
  const size_t i = static_cast<size_t>(&instance - defs_->nums.data());
  auto it = first_override_.find({i, *k});
  return it == first_override_.end() ? nullptr : &(*instance.level_overrides)[it->second];
}

const AbstractNumbering* NumberingIndex::abstract_numbering(double abstract_num_id) const {
  auto k = as_key(abstract_num_id);
  if (!k) return nullptr;
  auto it = last_abstract_.find(*k);
  return it == last_abstract_.end() ? nullptr : &defs_->abstract_nums[it->second];
}

const ListLevel* NumberingIndex::level(const AbstractNumbering& abstract, double ilvl) const {
  auto k = as_key(ilvl);
  if (!k) return nullptr;
  // As with overrides, the argument must be an element of the indexed list and not a copy.
  const size_t i = static_cast<size_t>(&abstract - defs_->abstract_nums.data());
  auto it = first_level_.find({i, *k});
  return it == first_level_.end() ? nullptr : &abstract.levels[it->second];
}

const AbstractNumbering* NumberingIndex::style_linked(const std::string& num_style_link) const {
  auto it = style_link_.find(num_style_link);
  return it == style_link_.end() ? nullptr : &defs_->abstract_nums[it->second];
}

namespace {

// The level that applies, without copying it: `start` replaces the level's own start when the
// instance's override gives only a start.
struct FoundLevel {
  // Points into the definitions, or is null when no level applies.
  const ListLevel* level = nullptr;
  std::optional<double> start;
  bool start_replaced = false;
};

FoundLevel resolve_level(const NumberingIndex& index, double num_id, double ilvl) {
  const NumberingInstance* instance = index.instance(num_id);
  if (!instance) return {};
  const AbstractNumbering* abstract = index.abstract_numbering(instance->abstract_num_id);
  if (const LevelOverride* o = index.level_override(*instance, ilvl)) {
    // A full level in the override wins outright, even when the abstract numbering does not exist.
    // Its own start is used, so no replacement is reported.
    if (o->lvl) return {&*o->lvl, std::nullopt, false};
    if (o->start_override && abstract) {
      // A start-only override applies to a level the abstract numbering holds itself; if it has
      // none at this index, the search goes on below.
      if (const ListLevel* level = index.level(*abstract, ilvl)) return {level, o->start_override, true};
    }
  }
  if (!abstract) return {};
  // The style link is followed only when the numbering has no levels of its own, and only once,
  // which is enough because style_linked returns numberings with levels. An unknown link leaves
  // the empty numbering in place, so no level is found.
  if (abstract->num_style_link && !abstract->num_style_link->empty() && abstract->levels.empty()) {
    if (const AbstractNumbering* linked = index.style_linked(*abstract->num_style_link)) abstract = linked;
  }
  return {index.level(*abstract, ilvl), std::nullopt, false};
}

}  // namespace

std::optional<ListLevel> find_numbering_level(const NumberingIndex& index, double num_id, double ilvl) {
  const FoundLevel found = resolve_level(index, num_id, ilvl);
  if (!found.level) return std::nullopt;
  // The start is changed on a copy because the level may be shared by other instances: with start
  // 1 and an override of 5, the caller sees 5 and the definitions keep 1.
  ListLevel copy = *found.level;
  if (found.start_replaced) copy.start = found.start;
  return copy;
}

std::optional<ListRendering> list_rendering(std::optional<double> num_id, std::optional<double> ilvl,
                                            const NumberingIndex& index) {
  // Numbering id 0 means that the paragraph is in no list, so it is never looked up.
  if (!num_id || *num_id == 0) return std::nullopt;
  const double level_index = ilvl.value_or(0);
  // Written as a negated range so that NaN, which fails every comparison, is rejected too. This
  // also keeps the casts to size_t and int below in range.
  if (!(level_index >= 0 && level_index <= 8) || std::floor(level_index) != level_index) {
    return std::nullopt;
  }
  const ListLevel* level = resolve_level(index, *num_id, level_index).level;
  if (!level) return std::nullopt;

  ListRendering r;
  r.level_num_fmts.reserve(static_cast<size_t>(level_index) + 1);
  // Collects one format per level from 0 up to the paragraph's own, so entry i belongs to level i.
  // At level 2 there are three entries, and a missing outer level counts as decimal to keep the
  // positions aligned.
  for (int i = 0; i < static_cast<int>(level_index); ++i) {
    const ListLevel* at = resolve_level(index, *num_id, i).level;
    r.level_num_fmts.push_back(at ? at->num_fmt : std::string("decimal"));
  }
  r.level_num_fmts.push_back(level->num_fmt);

  const NumberingInstance* instance = index.instance(*num_id);
  // The instance cannot be null here: resolve_level finds a level only through an existing
  // instance.
  r.abstract_num_id = instance->abstract_num_id;
  // Taken from the override even when it also carries a full level, a case in which resolve_level
  // ignores it.
  if (const LevelOverride* o = index.level_override(*instance, level_index)) r.start_override = o->start_override;

  r.marker = level->lvl_text;
  r.level = level_index;
  r.num_id = *num_id;
  r.is_bullet = level->num_fmt == "bullet";
  r.num_fmt = level->num_fmt;
  if (const auto& rpr = level->r_pr) {
    if (rpr->hidden == true) r.marker_hidden = true;
    if (const auto& f = rpr->font_family) {
      // An empty ascii name counts as absent and gives way to hAnsi; if both are empty or absent,
      // no marker font is set.
      if (f->ascii && !f->ascii->empty()) r.marker_font_family = f->ascii;
      else if (f->h_ansi && !f->h_ansi->empty()) r.marker_font_family = f->h_ansi;
    }
    // Sizes are stored in half-points, so 21 becomes 10.5 points. Zero is treated as no size.
    if (rpr->font_size && *rpr->font_size != 0) r.marker_font_size = *rpr->font_size / 2;
    r.marker_bold = rpr->bold;
    r.marker_italic = rpr->italic;
    r.marker_color = rpr->color;
  }
  r.marker_suffix = level->suffix;
  return r;
}

}  // namespace qmd::docx
