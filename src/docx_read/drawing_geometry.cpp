/*
 * Evaluates the guide formulas of DrawingML geometry and turns custom paths into drawing commands
 * scaled to fractions of the path's box. For each path size a table is built in layers: the
 * built-in names, then the adjust values, then the shape's own guides, each layer able to use the
 * ones before it. Path coordinates resolve against that table, arcs become cubic curves, and each
 * finished path is divided by its width and height. Limits on commands and guide work bound the
 * cost of hostile or broken input. Preset shapes use the same evaluator, but only for their adjust
 * values.
 */
#include "docx_read/drawing_geometry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "base/unicode.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

constexpr double kRadiansPerUnit = 0.017453292519943295;  // per degree; angles arrive in 60000ths
constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kPiValue = 3.141592653589793;
// An arc's sweep is below 291 radians once its angle resolved, so it never needs more pieces.
constexpr double kMaxArcSegments = 186;
// Guide evaluations one custom geometry may spend building guide tables: a table is rebuilt for
// each distinct path size, and a list of n guides may take n passes over n guides.
constexpr size_t kMaxGuideWorkPerShape = 4 * kMaxGuidesPerList * kMaxGuidesPerList;

using Point = std::pair<double, double>;

// The guide table of a path with its own width and height over the built-ins, without a copy.
struct CommandTable {
  // A reference, so the table must outlive this view of it. The overrides are looked at first,
  // which lets a path replace "w" or "h" without touching the shared table.
  const GuideTable& guides;
  std::vector<std::pair<std::string_view, double>> overrides;
};

// Declared ahead for the point and arc readers; the definition follows the public wrapper that
// also calls it.
std::optional<double> resolve_in(std::string_view text, const CommandTable& table);

bool is_named(const XmlNode& node, std::string_view local) {
  return node.is_element() && same_name(local_name(node.as_element().name), local);
}

// 5400000 is 90 degrees, about 1.5708 radians.
double rad(double angle) { return angle / 60000 * kRadiansPerUnit; }

// The whole text as a decimal number, "+" or "-" allowed in front; infinities and NaN parse.
std::optional<double> parse_decimal(std::string_view text) {
  std::string_view digits = text;
  // from_chars accepts "-" but no leading "+", so the plus is removed by hand. A second sign is
  // refused here, or "+-5" would pass as -5.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) return std::nullopt;
  }
  if (digits.empty()) return std::nullopt;
  double v = 0;
  const char* end = digits.data() + digits.size();
  auto r = std::from_chars(digits.data(), end, v, std::chars_format::general);
  // The whole text must be used up. This is what keeps the built-in name "3cd4" a name: parsing
  // stops after the 3 and the text is not a number.
  if (r.ptr != end) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

// False for NaN and infinities, so what passes is finite and limited in magnitude.
bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxGuideMagnitude; }

// The pieces of a formula split at runs of Unicode white space.
std::vector<std::string_view> split_formula(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t i = 0, start = 0;
  bool in_piece = false;
  while (i < text.size()) {
    const Utf8Char c = decode_utf8_char(text.substr(i));
    // Bytes that do not decode count as one non-space byte; a step of zero would loop forever.
    const size_t length = c.length == 0 ? 1 : c.length;
    const bool space = c.length != 0 && is_unicode_white_space(c.code_point);
    if (space && in_piece) {
      pieces.push_back(text.substr(start, i - start));
      in_piece = false;
    } else if (!space && !in_piece) {
      start = i;
      in_piece = true;
    }
    i += length;
  }
  if (in_piece) pieces.push_back(text.substr(start));
  return pieces;
}

std::optional<double> apply_operator(std::string_view op, double a, double b, double c) {
  if (op == "*/") return c == 0 ? std::nullopt : std::optional<double>(a * b / c);
  if (op == "+-") return (a + b) - c;
  if (op == "+/") return c == 0 ? std::nullopt : std::optional<double>((a + b) / c);
  // Only a value above zero picks the second argument; zero picks the third.
  if (op == "?:") return a > 0 ? b : c;
  if (op == "abs") return std::fabs(a);
  // Converts radians back to 60000ths of a degree: "at2 1 1" gives 45 degrees, 2700000.
  if (op == "at2") return std::atan2(b, a) * 180 * 60000 / kPiValue;
  // Scales the first argument by the cosine of the angle of (b, c): "cat2 10 3 4" gives 6, and
  // "sat2" with the same arguments gives 8.
  if (op == "cat2") return a * std::cos(std::atan2(c, b));
  if (op == "cos") return a * std::cos(rad(b));
  if (op == "max") return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
  if (op == "min") return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b);
  // Not a remainder but the length of a three-part vector: "mod 3 4 0" gives 5.
  if (op == "mod") return std::sqrt((a * a + b * b) + c * c);
  // The order is low, value, high: "pin 0 120 100" gives 100. If low exceeds high, high wins.
  if (op == "pin") return std::min(std::max(b, a), c);
  if (op == "sat2") return a * std::sin(std::atan2(c, b));
  if (op == "sin") return a * std::sin(rad(b));
  if (op == "sqrt") return (std::isnan(a) || a < 0) ? std::nullopt : std::optional<double>(std::sqrt(a));
  if (op == "tan") return a * std::tan(rad(b));
  if (op == "val") return a;
  return std::nullopt;
}

struct PendingGuide {
  // The name and the pieces are views into the XML tree, which must stay alive during the
  // evaluation; the name is copied only when its value is stored.
  std::string_view name;
  std::vector<std::string_view> pieces;  // operator first
  // Pieces past the third are only checked for resolving; once one resolves it always will,
  // since names are never removed from the table, so each is checked until it does, not again.
  size_t extra_resolved = 3;
};

// Evaluates the list; gives the number of formula evaluations spent.
size_t evaluate_guide_list(const XmlChildren& children, std::string_view list_name, GuideTable& table) {
  const XmlElement* list = child_by_local_name(children, list_name);
  if (!list) return 0;
  std::vector<PendingGuide> pending;
  for (const XmlNode& child : list->children) {
    if (pending.size() == kMaxGuidesPerList) break;
    if (!is_named(child, "gd")) continue;
    const XmlElement& gd = child.as_element();
    PendingGuide guide;
    const auto name = attribute_by_name(gd, "name");
    const auto formula = attribute_by_name(gd, "fmla");
    // A guide without a name or formula, or with an empty formula, never evaluates; it keeps its
    // place so that the pass count stays the number of guides.
    if (name && formula) {
      guide.name = *name;
      guide.pieces = split_formula(*formula);
    }
    pending.push_back(std::move(guide));
  }
  // Each pass that goes on has stored at least one guide, so as many passes as guides are enough
  // for any order of dependencies.
  const size_t passes = pending.size();
  std::vector<size_t> open;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (!pending[i].pieces.empty()) open.push_back(i);
  }
  size_t work = 0;
  for (size_t pass = 0; pass < passes && !open.empty(); ++pass) {
    bool stored = false;
    // Walking backwards lets the erase below leave the positions still to visit unchanged. It also
    // means a chain written in order takes one pass per link: for new names a, b using a, and c
    // using b, the passes cost 3, 2 and 1 evaluations. If two guides of one name resolve in the
    // same pass, the earlier one is stored last and stays.
    for (size_t k = open.size(); k-- > 0;) {
      PendingGuide& guide = pending[open[k]];
      ++work;
      double args[3] = {0, 0, 0};
      bool resolved = true;
      for (size_t p = 1; p < guide.pieces.size() && p <= 3 && resolved; ++p) {
        const auto v = resolve_guide_argument(guide.pieces[p], table);
        if (v) args[p - 1] = *v; else resolved = false;
      }
      // The first piece checked here is the fourth argument, at index 4. Its value is not used,
      // but a name that does not resolve holds the guide back.
      while (resolved && guide.extra_resolved + 1 < guide.pieces.size()) {
        if (!resolve_guide_argument(guide.pieces[guide.extra_resolved + 1], table)) resolved = false;
        else ++guide.extra_resolved;
      }
      if (!resolved) continue;
      const auto value = apply_operator(guide.pieces[0], args[0], args[1], args[2]);
      // The guide stays open and is tried again, since a later pass may find other values for its
      // arguments.
      if (!value || !usable(*value)) continue;
      table.insert_or_assign(std::string(guide.name), *value);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
      stored = true;
    }
    // A pass that stores nothing leaves the table as it found it, so every later pass would too.
    if (!stored) break;
  }
  return work;
}

// A path's "w" or "h" for its built-in guides.
double path_box_side(const XmlElement& path, std::string_view name) {
  // Only literal numbers count, because the guide table does not exist yet; this side is what it
  // is built from. A missing or unreadable side gives 1, a blank one 0, which builtin_guides then
  // raises to 1.
  const auto text = attribute_by_name(path, name);
  if (!text) return 1;
  const std::string_view trimmed = trim_unicode_white_space(*text);
  if (trimmed.empty()) return 0;
  const auto v = parse_decimal(trimmed);
  return v && usable(*v) ? *v : 1;
}

// Unlike path_box_side, this also accepts a guide name. A side that is missing, unresolved or not
// positive is absent, and the path is then scaled by the extent of its own points.
std::optional<double> known_side(const XmlElement& path, std::string_view name, const GuideTable& table) {
  const auto text = attribute_by_name(path, name);
  if (!text) return std::nullopt;
  const auto v = resolve_guide_argument(*text, table);
  if (v && *v > 0) return v;
  return std::nullopt;
}

std::optional<Point> resolve_point(const XmlElement& pt, const CommandTable& table) {
  const auto x = attribute_by_name(pt, "x");
  const auto y = attribute_by_name(pt, "y");
  if (!x || !y) return std::nullopt;
  const auto rx = resolve_in(*x, table);
  if (!rx) return std::nullopt;
  const auto ry = resolve_in(*y, table);
  if (!ry) return std::nullopt;
  return Point{*rx, *ry};
}

// Carries one path through its commands. The current point is empty until a command sets it, and
// `before` makes the command limit hold for the whole shape instead of for each path.
struct PathState {
  std::vector<GeometryPathCommand>& commands;  // this path's, in path units
  size_t before;                               // commands of earlier paths
  std::optional<Point> current;
  bool full() const { return before + commands.size() >= kMaxGeometryCommands; }
};

void add_arc(PathState& state, const XmlElement& arc, const CommandTable& table) {
  // An arc states no start of its own, so without a current point it cannot be placed.
  if (!state.current) return;
  double values[4];
  const char* names[4] = {"wR", "hR", "stAng", "swAng"};
  for (size_t i = 0; i < 4; ++i) {
    const auto text = attribute_by_name(arc, names[i]);
    const auto v = text ? resolve_in(*text, table) : std::nullopt;
    // One unresolved value drops the whole arc and leaves the current point where it was.
    if (!v) return;
    values[i] = *v;
  }
  const auto [wr, hr, st_angle, sw_angle] = std::tuple(values[0], values[1], values[2], values[3]);
  if (wr == 0 || hr == 0 || sw_angle == 0) return;
  const double rx = std::fabs(wr), ry = std::fabs(hr);
  const double st = rad(st_angle), sw = rad(sw_angle);
  // No piece spans more than a quarter turn, which keeps the cubic approximation close: a sweep of
  // 100 degrees becomes two pieces of 50.
  double pieces = std::ceil(std::fabs(sw) / kQuarterTurn);
  // Clamped while still a double: a count that is not a number must never reach the cast.
  pieces = std::isnan(pieces) ? 1.0 : std::clamp(pieces, 1.0, kMaxArcSegments);
  const auto n = static_cast<size_t>(pieces);
  const auto [px, py] = *state.current;
  // The current point lies on the ellipse at the start angle, so the centre follows from it: from
  // (10, 0) with both radii 5 and start angle 0, the centre is (5, 0).
  const double cx = px - rx * std::cos(st), cy = py - ry * std::sin(st);
  const double step = sw / static_cast<double>(n);
  // The usual control arm length for a circular arc, 4/3 of the tangent of a quarter of the step;
  // about 0.552 for 90 degrees. It takes the sign of the step, so backward sweeps need no special
  // case.
  const double k = 1.3333333333333333 * std::tan(step * 0.25);
  double sx = px, sy = py;
  for (size_t i = 0; i < n && !state.full(); ++i) {
    // Each angle is computed from the index, not added up, so rounding errors do not grow along
    // the arc.
    const double a1 = static_cast<double>(i) * step + st, a2 = a1 + step;
    const double ex = cx + rx * std::cos(a2), ey = cy + ry * std::sin(a2);
    state.commands.push_back(PathCubicTo{sx + k * (-rx * std::sin(a1)), sy + k * (ry * std::cos(a1)),
                                         ex - k * (-rx * std::sin(a2)), ey - k * (ry * std::cos(a2)), ex, ey});
    sx = ex;
    sy = ey;
    // Updated with every piece, so an arc cut short by the limit leaves the current point where
    // the drawn part ends.
    state.current = Point{ex, ey};
  }
}

void read_command(PathState& state, const XmlElement& command, const CommandTable& table) {
  const std::string_view kind = local_name(command.name);
  if (kind == "moveTo" || kind == "lnTo") {
    const XmlElement* pt = child_by_local_name(command.children, "pt");
    const auto point = pt ? resolve_point(*pt, table) : std::nullopt;
    // A point that does not resolve drops the command, and the next one continues from the old
    // current point.
    if (!point) return;
    if (kind == "moveTo") state.commands.push_back(PathMoveTo{point->first, point->second});
    else state.commands.push_back(PathLineTo{point->first, point->second});
    state.current = point;
  } else if (kind == "quadBezTo" || kind == "cubicBezTo") {
    std::vector<Point> points;
    for (const XmlNode& child : command.children) {
      if (!is_named(child, "pt")) continue;
      // Unresolved points are skipped and the later ones move up, so a curve is kept as long as
      // enough points remain. Points beyond the needed two or three are ignored.
      if (auto p = resolve_point(child.as_element(), table)) points.push_back(*p);
    }
    if (kind == "quadBezTo" && points.size() >= 2) {
      state.commands.push_back(PathQuadTo{points[0].first, points[0].second, points[1].first, points[1].second});
      state.current = points[1];
    } else if (kind == "cubicBezTo" && points.size() >= 3) {
      state.commands.push_back(PathCubicTo{points[0].first, points[0].second, points[1].first, points[1].second,
                                           points[2].first, points[2].second});
      state.current = points[2];
    }
  } else if (kind == "arcTo") {
    add_arc(state, command, table);
  } else if (kind == "close") {
    // The current point is not reset to the start of the subpath, so an arc after a close
    // continues from the last point drawn.
    state.commands.push_back(PathClose{});
  }
}

// Passes each coordinate pair by reference, control points before the end point, so that one
// visitor can measure the path and another rewrite it in place. A close has no coordinates.
template <typename F>
void for_each_point(GeometryPathCommand& command, F&& f) {
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, PathQuadTo>) f(c.cpx, c.cpy);
        if constexpr (std::is_same_v<T, PathCubicTo>) {
          f(c.cp1x, c.cp1y);
          f(c.cp2x, c.cp2y);
        }
        if constexpr (!std::is_same_v<T, PathClose>) f(c.x, c.y);
      },
      command);
}

double scaled(double v, double scale) {
  const double r = v / scale;
  if (!std::isfinite(r)) return 0;
  return std::clamp(r, -kMaxPathFraction, kMaxPathFraction);
}

}  // namespace

GuideTable builtin_guides(double w, double h) {
  // Written as a negation so that NaN becomes 1 as well, like zero and negative sides.
  if (!(w > 0)) w = 1;
  if (!(h > 0)) h = 1;
  const double ss = std::min(w, h), ls = std::max(w, h);
  GuideTable t{{"l", 0},          {"t", 0},          {"r", w},          {"w", w},          {"b", h},
               {"h", h},          {"hc", 0.5 * w},   {"vc", 0.5 * h},   {"ss", ss},        {"ls", ls},
               {"cd2", 10800000}, {"cd4", 5400000},  {"cd8", 2700000},  {"3cd4", 16200000}, {"3cd8", 8100000},
               {"5cd8", 13500000}, {"7cd8", 18900000}};
  // Adds the fraction names: a width of 320 gives wd2 = 160 and wd32 = 10.
  for (int n : {2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 32}) {
    const std::string suffix = std::to_string(n);
    const double d = n;
    t.insert_or_assign("wd" + suffix, w / d);
    t.insert_or_assign("hd" + suffix, h / d);
    t.insert_or_assign("ssd" + suffix, ss / d);
    t.insert_or_assign("lsd" + suffix, ls / d);
  }
  return t;
}

void evaluate_guides(const XmlChildren& children, std::string_view list_name, GuideTable& table) {
  evaluate_guide_list(children, list_name, table);
}

std::optional<double> resolve_guide_argument(std::string_view text, const GuideTable& table) {
  return resolve_in(text, CommandTable{table, {}});
}

namespace {

std::optional<double> resolve_in(std::string_view text, const CommandTable& table) {
  const std::string_view trimmed = trim_unicode_white_space(text);
  // Blank text counts as zero, not as unresolved.
  if (trimmed.empty()) return 0.0;
  // Numbers come before names, so a guide named like a number cannot be reached. White space
  // around a number is ignored, while the lookups below compare the text as written.
  if (const auto v = parse_decimal(trimmed); v && usable(*v)) return v;
  if (table.guides.empty() && table.overrides.empty()) return std::nullopt;
  for (const auto& [name, value] : table.overrides) {
    if (name == text) return value;
  }
  const auto it = table.guides.find(text);
  if (it == table.guides.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// Unresolved points are left out, so the result may hold fewer points than there are elements.
std::vector<Point> collect_path_points(const XmlChildren& children, const GuideTable& table) {
  const CommandTable plain{table, {}};
  std::vector<Point> points;
  for (const XmlNode& child : children) {
    if (!is_named(child, "pt")) continue;
    if (auto p = resolve_point(child.as_element(), plain)) points.push_back(*p);
  }
  return points;
}

std::optional<std::vector<GeometryPathCommand>> read_custom_geometry(const XmlElement* properties) {
  if (!properties) return std::nullopt;
  const XmlElement* geometry = child_exact(properties->children, "a:custGeom");
  const XmlElement* paths = geometry ? child_by_local_name(geometry->children, "pathLst") : nullptr;
  if (!paths) return std::nullopt;
  std::vector<GeometryPathCommand> all;
  // Consecutive paths of one size share their guide table: it depends on nothing else.
  std::optional<std::pair<double, double>> table_box;
  GuideTable guides;
  size_t work = 0;
  for (const XmlNode& node : paths->children) {
    if (all.size() >= kMaxGeometryCommands) break;
    if (!is_named(node, "path")) continue;
    const XmlElement& path = node.as_element();
    const std::pair<double, double> box{path_box_side(path, "w"), path_box_side(path, "h")};
    // The empty optional differs from any box, so the first path builds the table.
    if (box != table_box) {
      // Tested before a rebuild, so the last table may overrun the limit. Paths read up to here
      // are kept; the rest are dropped.
      if (work > kMaxGuideWorkPerShape) break;
      guides = builtin_guides(box.first, box.second);
      work += guides.size();
      // The adjust values must come first, because the shape's guides are computed from them.
      work += evaluate_guide_list(geometry->children, "avLst", guides);
      work += evaluate_guide_list(geometry->children, "gdLst", guides);
      table_box = box;
    }
    const auto width = known_side(path, "w", guides);
    const auto height = known_side(path, "h", guides);
    CommandTable commands_table{guides, {}};
    // When "w" is a guide name, the table was built with a width of 1. With a resolved width of
    // 400, the path's commands see w and r as 400 and hc as 200.
    if (width) commands_table.overrides = {{{"w", *width}, {"r", *width}, {"hc", *width * 0.5}}};
    if (height) {
      for (auto [name, value] : {std::pair<std::string_view, double>{"h", *height}, {"b", *height}, {"vc", *height * 0.5}}) {
        commands_table.overrides.push_back({name, value});
      }
    }
    // Collected apart from the earlier paths, since this path can be scaled only once all its
    // points are known.
    std::vector<GeometryPathCommand> commands;
    PathState state{commands, all.size(), std::nullopt};
    for (const XmlNode& child : path.children) {
      if (state.full()) break;
      if (child.is_element()) read_command(state, child.as_element(), commands_table);
    }
    // Control points count towards the extent as well, so the box can be larger than the visible
    // curve. Negative coordinates do not widen it.
    double max_x = 0, max_y = 0;
    for (GeometryPathCommand& c : commands) {
      for_each_point(c, [&](double& x, double& y) {
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
      });
    }
    // Without a known width, a path reaching x = 200 is divided by 200, so x = 50 becomes 0.25. A
    // path with no positive coordinate is divided by 1.
    const double sx = width ? *width : (max_x > 0 ? max_x : 1);
    const double sy = height ? *height : (max_y > 0 ? max_y : 1);
    for (GeometryPathCommand& c : commands) {
      for_each_point(c, [&](double& x, double& y) {
        x = scaled(x, sx);
        y = scaled(y, sy);
      });
      all.push_back(std::move(c));
    }
  }
  if (all.empty()) return std::nullopt;
  return all;
}

std::map<std::string, double, std::less<>> preset_adjust_values(const XmlElement& preset) {
  // A box of 100000 puts guides based on the sides on the same scale as plain adjust values, so
  // the division below turns both into fractions: "val 50000" gives 0.5 and "val w" gives 1.
  GuideTable guides = builtin_guides(100000, 100000);
  evaluate_guide_list(preset.children, "avLst", guides);
  std::map<std::string, double, std::less<>> adjust;
  const XmlElement* list = child_by_local_name(preset.children, "avLst");
  if (!list) return adjust;
  size_t seen = 0;
  for (const XmlNode& child : list->children) {
    if (seen == kMaxGuidesPerList) break;
    if (!is_named(child, "gd")) continue;
    // Counted before the name is checked, as in evaluate_guide_list, so both stop at the same
    // guide.
    ++seen;
    const auto name = attribute_by_name(child.as_element(), "name");
    if (!name) continue;
    const auto it = guides.find(*name);
    // A name missing from the table, as when its formula gave no value, is left out instead of
    // being reported as 0.
    if (it != guides.end()) adjust.insert_or_assign(std::string(*name), it->second / 100000);
  }
  return adjust;
}

}  // namespace qmd::docx
