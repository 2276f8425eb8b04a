/*
 * Turns a list item's numbering attributes into its marker text, or into no marker or a number
 * that cannot be written. Each counted item picks a row of level counters by key, advances its own
 * level, restarts deeper ones, and then has the placeholders in its marker text filled from that
 * row. Counter settings come from the numbering definitions when the instance is found there,
 * otherwise from the item's own attributes. The counters live in the state and move on every
 * counted call, so items must be resolved once each and in story order.
 */
#include "structured_export/list_marker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "json/number_format.hpp"
#include "structured_export/attribute_number.hpp"

namespace qmd::structured_export {
namespace {

constexpr int64_t kMaxCounter = std::numeric_limits<int64_t>::max();
// 3999 is MMMCMXCIX, the last value that needs no fourth M in a row.
constexpr int64_t kMaxRoman = 3999;

// Fractions are cut off and the range is held to 0 up to the 32-bit maximum, so 2.9 gives 2 and -3
// gives 0. NaN and infinities give 1. Clamping before the cast keeps the conversion defined.
int64_t clamp_start(double v) {
  if (!std::isfinite(v)) return 1;
  return static_cast<int64_t>(std::trunc(std::clamp(v, 0.0, 2147483647.0)));
}

// A full counter stays at its maximum, since signed overflow would be undefined.
void increment(int64_t& counter) {
  if (counter != kMaxCounter) ++counter;
}

std::string number_key(double v) {
  std::string out;
  json::append_plain_decimal(out, v);
  return out;
}

// A value that is not a string counts as absent.
std::optional<std::string_view> marker_text(AttributeLookup map, std::string_view key) {
  const crdt::Value* v = map.find(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->as_string();
}

// Numbers are true when not zero; strings and other kinds are false.
bool flag_of(const crdt::Value* v) {
  if (v == nullptr) return false;
  if (v->is_bool()) return v->as_bool();
  if (v->is_integer()) return v->as_integer() != 0;
  if (v->is_number()) return v->as_number() != 0;
  return false;
}

bool is_roman(std::string_view format) { return format == "upperRoman" || format == "lowerRoman"; }

// Needs n from 1 to 3999. Each decimal digit picks its own group: 1994 gives M, CM, XC and IV, so
// MCMXCIV.
void append_roman(std::string& out, int64_t n, bool lower) {
  static constexpr std::string_view kHundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  static constexpr std::string_view kTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static constexpr std::string_view kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  std::string roman(static_cast<size_t>(n / 1000), 'M');
  roman += kHundreds[n / 100 % 10];
  roman += kTens[n / 10 % 10];
  roman += kUnits[n % 10];
  if (lower) {
    for (char& c : roman) c = static_cast<char>(c - 'A' + 'a');
  }
  out += roman;
}

// Counts in base 26 without a zero digit, last letter first, hence the reversed append. For 28, m
// is 27 and gives B, then n becomes 1 and gives A, so the result is AB. Requires n of at least 1.
void append_letters(std::string& out, int64_t n, char first) {
  std::string letters;
  for (;;) {
    const int64_t m = n - 1;
    letters.push_back(static_cast<char>(first + m % 26));
    if (m < 26) break;
    n = m / 26;
  }
  out.append(letters.rbegin(), letters.rend());
}

// The width is a minimum: with width 2, 7 becomes 07 while 123 stays whole.
void append_padded(std::string& out, int64_t n, size_t width) {
  std::string digits;
  json::append_i64(digits, n);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// n is at least 1; roman numbers above 3999 are refused before this is reached.
void append_number(std::string& out, int64_t n, std::string_view format) {
  if (format == "none") return;
  if (is_roman(format)) return append_roman(out, n, format == "lowerRoman");
  if (format == "upperLetter") return append_letters(out, n, 'A');
  if (format == "lowerLetter") return append_letters(out, n, 'a');
  if (format == "decimalZero") return append_padded(out, n, 2);
  if (format == "decimalZero3") return append_padded(out, n, 3);
  if (format == "decimalZero4") return append_padded(out, n, 4);
  if (format == "decimalZero5") return append_padded(out, n, 5);
  // A format not named above is written as plain decimal.
  json::append_i64(out, n);
}

bool is_level_punctuation(char c) { return c == ')' || c == '.' || c == ':' || c == ']'; }

ListMarkerOutcome rendered_outcome(std::variant<std::string, NumberNotWritable> rendered) {
  if (auto* failed = std::get_if<NumberNotWritable>(&rendered)) return std::move(*failed);
  return Marker{std::move(std::get<std::string>(rendered))};
}

// A restarted level is set one below its start, because its next item increments before rendering.
void restart_deeper_levels(LevelCounters& counters, const InstanceLevels& instance, size_t level) {
  for (size_t k = level + 1; k < kListLevels; ++k) {
    const InstanceLevel& entry = instance.levels[k];
    const std::optional<double>& r = entry.restart;
    // An explicit 0 means the level never restarts. With a setting of 1 on the third level, an
    // item on the first level restarts it and one on the second does not.
    if (r && *r == 0) continue;
    // A setting of 1 or more names, 1-based, the last level whose use restarts this one.
    const bool restart = !r || !(*r >= 1) || static_cast<double>(level) <= *r - 1;
    if (restart) counters[k] = entry.start - 1;
  }
}

// Joins the counters down to the item's level and stops at the first one below 1, so 2, 0, 3 gives
// "2." even for the third level.
std::string fallback_marker(const LevelCounters& counters, size_t level) {
  if (counters[0] < 1) return "1.";
  std::string out;
  for (size_t i = 0; i <= level && counters[i] >= 1; ++i) {
    json::append_i64(out, counters[i]);
    out += '.';
  }
  return out;
}

}  // namespace

ListMarkerState::ListMarkerState(std::shared_ptr<const docx::NumberingDefinitions> numbering)
    : numbering_(std::move(numbering)) {
  // Without definitions the index stays empty, levels_of answers null, and numbering falls back to
  // the item's attributes.
  if (numbering_) index_.emplace(*numbering_);
}

const InstanceLevels* ListMarkerState::levels_of(double num_id) {
  if (!index_ || std::isnan(num_id)) return nullptr;  // a NaN matches no instance and must not grow the cache
  auto it = levels_.find(num_id);
  // Instances that are not found are cached too, so each id is looked up once.
  if (it == levels_.end()) it = levels_.emplace(num_id, instance_levels(*index_, num_id)).first;
  return it->second ? &*it->second : nullptr;
}

std::vector<std::string> level_formats_of(const crdt::Value* value) {
  std::vector<std::string> formats;
  if (value == nullptr || !value->is_array()) return formats;
  for (const crdt::Value& entry : value->as_array()) {
    if (formats.size() == kListLevels) break;
    if (entry.is_string()) formats.emplace_back(entry.as_string());
  }
  return formats;
}

// Finds the format for the 1-based placeholder n, if the marker contains it: n of 2 looks for "%2"
// and reads the second entry, or the item's own format when the list is too short.
std::optional<std::string> level_placeholder_format(std::string_view marker, const std::vector<std::string>& level_formats,
                                                    const std::optional<std::string>& own_format, int n) {
  if (n < 1 || n > 9) return std::nullopt;
  const char placeholder[] = {'%', static_cast<char>('0' + n), '\0'};
  if (marker.find(placeholder) == std::string_view::npos) return std::nullopt;
  if (static_cast<size_t>(n - 1) < level_formats.size()) return level_formats[static_cast<size_t>(n - 1)];
  return own_format;
}

// Replaces %1 to %9 with the counter of that level. One punctuation mark right after a placeholder
// belongs to it and disappears when the placeholder writes nothing: "%1.%2)" with counters 2 and 0
// gives "2.".
std::variant<std::string, NumberNotWritable> render_level_text(std::string_view text, const std::vector<int64_t>& counters,
                                                               const std::vector<std::string>& level_formats) {
  // Only ASCII characters are looked at, so walking bytes copies every other character whole.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A percent sign at the end or before a non-digit is ordinary text.
    if (c != '%' || i + 1 == text.size() || text[i + 1] < '0' || text[i + 1] > '9') {
      out += c;
      continue;
    }
    const int digit = text[i + 1] - '0';
    i += 1;
    const bool punctuation = i + 1 < text.size() && is_level_punctuation(text[i + 1]);
    // No level is numbered 0, so %0 is dropped along with its punctuation.
    if (digit == 0) {
      if (punctuation) ++i;
      continue;
    }
    const size_t level = static_cast<size_t>(digit - 1);
    const size_t before = out.size();
    if (level < counters.size() && counters[level] >= 1) {
      const int64_t n = counters[level];
      const std::string_view format = level < level_formats.size() ? std::string_view(level_formats[level]) : "decimal";
      // Tested before anything is written, since append_roman cannot handle larger numbers.
      if (is_roman(format) && n > kMaxRoman) return NumberNotWritable{std::string(format), n};
      append_number(out, n, format);
    }
    if (punctuation) {
      ++i;
      // Growth of the output is the test, so a level with format "none" loses its punctuation as
      // well.
      if (out.size() > before) out += text[i];
    }
  }
  return out;
}

std::optional<InstanceLevels> instance_levels(const docx::NumberingIndex& index, double num_id) {
  const docx::NumberingInstance* instance = index.instance(num_id);
  if (instance == nullptr) return std::nullopt;
  InstanceLevels result;
  const std::vector<docx::LevelOverride>* overrides = instance->level_overrides ? &*instance->level_overrides : nullptr;
  bool any_start_override = false;
  if (overrides != nullptr) {
    for (const docx::LevelOverride& o : *overrides) any_start_override = any_start_override || o.start_override.has_value();
  }
  for (size_t j = 0; j < kListLevels; ++j) {
    const std::optional<docx::ListLevel> level = docx::find_numbering_level(index, num_id, static_cast<double>(j));
    if (!level) continue;  // start 1, no restart setting
    std::optional<double> start;
    if (const docx::LevelOverride* o = index.level_override(*instance, static_cast<double>(j)); o && o->start_override) {
      // The instance's own start wins over the start of the level definition.
      start = o->start_override;
    } else {
      start = level->start;
    }
    result.levels[j].start = start ? clamp_start(*start) : 1;
    result.levels[j].restart = level->lvl_restart;
  }
  result.counter_key = number_key(instance->abstract_num_id);
  // Instances of one abstract definition share a counter row, continuing each other's numbers. One
  // start override on any level gives the instance a row of its own: abstract id 4 and instance id
  // 7 make a key of 4, '#' and 7.
  if (any_start_override) {
    result.counter_key += '#';
    result.counter_key += number_key(instance->num_id);
  }
  return result;
}

ListMarkerOutcome resolve_list_marker(AttributeLookup mark, ListMarkerState& state) {
  const std::optional<std::string_view> marker = marker_text(mark, "listMarker");
  const crdt::Value* num_pr = mark.find("numPr");
  const std::optional<double> num_id =
      num_pr != nullptr && num_pr->is_map() ? attribute_number(num_pr->as_map(), "numId") : std::nullopt;
  // Outside a numbered list the marker text is taken literally and no counter moves.
  if (!num_id || *num_id == 0) {
    if (marker) return Marker{std::string(*marker)};
    return NoMarker{};
  }
  // Bullets do not count either; a missing marker text gives an empty marker, not NoMarker.
  if (flag_of(mark.find("listIsBullet"))) return Marker{std::string(marker.value_or(std::string_view()))};

  const double ilvl = attribute_number(num_pr->as_map(), "ilvl").value_or(0);
  // Written as a negated range so that NaN is refused too; fractional levels are also refused.
  // This makes the cast and the later counter indexing valid.
  if (!(ilvl >= 0 && ilvl < 9) || ilvl != std::trunc(ilvl)) return NoMarker{};
  const size_t level = static_cast<size_t>(ilvl);

  std::vector<std::string> formats = level_formats_of(mark.find("listLevelNumFmts"));
  std::optional<std::string> format;
  if (level < formats.size()) {
    format = formats[level];
  } else if (const std::optional<std::string_view> own = marker_text(mark, "listNumFmt")) {
    format = std::string(*own);
  }

  const InstanceLevels* instance = state.levels_of(*num_id);
  std::string key;
  if (instance) {
    key = instance->counter_key;
  } else {
    key = number_key(attribute_number(mark, "listAbstractNumId").value_or(*num_id));
  }

  // An item with format "none" may show its parents' numbers but does not advance its level, and a
  // missing counter row is not created.
  if (format == "none") {
    if (level >= formats.size()) {
      // The item's format came from its own attribute here, so it is entered in the list;
      // otherwise its own placeholder would render as decimal.
      formats.resize(level + 1, "decimal");
      formats[level] = "none";
    }
    if (!marker) return NoMarker{};
    std::vector<int64_t> counters;
    if (auto it = state.counters.find(key); it != state.counters.end()) counters.assign(it->second.begin(), it->second.end());
    ListMarkerOutcome outcome = rendered_outcome(render_level_text(*marker, counters, formats));
    if (auto* m = std::get_if<Marker>(&outcome); m && m->text.empty()) return NoMarker{};
    return outcome;
  }

  auto it = state.counters.find(key);
  if (it == state.counters.end()) {
    LevelCounters fresh{};
    if (instance) {
      // One below the start, so the increment below makes the first item show the start itself.
      for (size_t j = 0; j < kListLevels; ++j) fresh[j] = instance->levels[j].start - 1;
    }
    it = state.counters.emplace(key, fresh).first;
  }
  LevelCounters& counters = it->second;
  if (instance) {
    increment(counters[level]);
    restart_deeper_levels(counters, *instance, level);
  } else {
    std::string entry = number_key(*num_id);
    entry += ':';
    json::append_u64(entry, level);
    // The item's start override applies only at the first use of this instance and level. An
    // override of 5 sets 4, which the increment turns into 5; later items just count on. The use
    // is recorded even when no override is given.
    const bool first = state.started.insert(std::move(entry)).second;
    if (const std::optional<double> start = attribute_number(mark, "listStartOverride");
        first && start && std::isfinite(*start)) {
      counters[level] = clamp_start(*start) - 1;
    }
    increment(counters[level]);
    // Without definitions there are no restart settings, so every deeper level begins again at 1.
    for (size_t k = level + 1; k < kListLevels; ++k) counters[k] = 0;
  }

  // The counter has already moved by now, so items with no marker, with fixed text or with an
  // unwritable number still count for those after them.
  if (!marker) return Marker{fallback_marker(counters, level)};
  if (marker->find('%') == std::string_view::npos) return Marker{std::string(*marker)};
  return rendered_outcome(render_level_text(*marker, std::vector<int64_t>(counters.begin(), counters.end()), formats));
}

}  // namespace qmd::structured_export
