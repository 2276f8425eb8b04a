// Random run-formatting records for round-trip tests: every field present or absent, texts that
// need escaping, and finite numbers of every magnitude the number writer distinguishes.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "docx_model/run_property_change.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_model/tracked_change_info.hpp"

namespace qmd::testing {

using namespace qmd::docx;

// Builds random values for the run-formatting records, from single texts and numbers up to whole
// formatting and change records. The small makers draw straight from one shared engine, the
// optional makers wrap them through maybe, and the record builders combine both. As each draw
// advances that engine, a draw added or moved changes what the later ones produce for the same
// seed. Records are filled in braces, whose items the language evaluates left to right, so fields
// take their values in the order written.
class RecordGenerator {
 public:
  explicit RecordGenerator(uint32_t seed) : rng_(seed) {}

  bool coin() { return (rng_() & 1) != 0; }
  // True from coin means absent, and make then does not run, so an absent value costs one draw
  // while a present one costs that draw plus whatever make needs.
  template <class T, class Make>
  std::optional<T> maybe(Make make) {
    if (coin()) return std::nullopt;
    return make();
  }

  std::string text() {
    // The modulus below has to equal the number of entries here, 7; an entry added without raising
    // it would not be picked. The entries mix quote, backslash, control bytes, and UTF-8 sequences
    // of two, three and four bytes.
    static const char* kTexts[] = {"",       "accent1", "FF00AA", "q\"\\\n\t\x01\x1f",
                                   "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "/", "\x7f"};
    return kTexts[rng_() % 7];
  }
  // Stays finite in every branch. A NaN would break round-trip checks, since it does not equal
  // even itself.
  double number() {
    switch (rng_() % 6) {
      case 0: return static_cast<double>(rng_() % 100000);
      // The exponent runs from -100 to 99 and the drawn value is below 2^32, so the result stays
      // below 2^131, far inside the range of a double.
      case 1: return std::ldexp(static_cast<double>(rng_()), static_cast<int>(rng_() % 200) - 100);
      // Equal to 0.0 under ==, so a lost sign goes unnoticed by a plain equality check.
      case 2: return -0.0;
      // Eighths are exact in binary: a draw of 7 gives -0.875. A draw of 0 gives negative zero
      // again.
      case 3: return -static_cast<double>(rng_() % 1000) / 8;
      case 4: return 1e16 * static_cast<double>(rng_() % 9 + 1);
      default: return 1e-7 * static_cast<double>(rng_() % 7);
    }
  }
  std::optional<std::string> opt_text() { return maybe<std::string>([&] { return text(); }); }
  std::optional<double> opt_number() { return maybe<double>([&] { return number(); }); }
  // The first coin decides presence and the second the value, so about half are absent, a quarter
  // true and a quarter false.
  std::optional<bool> opt_bool() { return maybe<bool>([&] { return coin(); }); }

  ColorValue color() {
    return ColorValue{opt_text(),   opt_text(),   opt_text(),   opt_text(), opt_bool(),
                      opt_number(), opt_number(), opt_number(), opt_number()};
  }
  std::optional<ColorValue> opt_color() { return maybe<ColorValue>([&] { return color(); }); }

  TextModernEffects effects() {
    TextModernEffects e;
    e.glow = maybe<TextGlow>([&] { return TextGlow{opt_text(), opt_number()}; });
    e.shadow = maybe<TextShadow>(
        [&] { return TextShadow{opt_text(), opt_number(), opt_number(), opt_number()}; });
    e.reflection = maybe<TextReflection>([&] {
      return TextReflection{opt_number(), opt_number(), opt_number(), opt_number(), opt_number()};
    });
    e.text_fill = maybe<TextFill>([&] {
      TextFill f{opt_text(), opt_text(), opt_number(), std::nullopt};
      if (coin()) {
        // The empty list is made before the loop so that three cases occur: no list, a list with
        // nothing in it, and one of 1 to 3 stops.
        f.stops.emplace();
        for (uint32_t i = rng_() % 4; i > 0; --i) f.stops->push_back({opt_number(), opt_text()});
      }
      return f;
    });
    e.text_outline = maybe<TextOutline>(
        [&] { return TextOutline{opt_text(), opt_number(), opt_text(), opt_bool()}; });
    return e;
  }

  // Assigns field by field; a field of the struct that gets no line here keeps its default, and a
  // round trip would then hardly test it.
  TextFormatting formatting() {
    TextFormatting f;
    f.bold = opt_bool();
    f.bold_cs = opt_bool();
    f.italic = opt_bool();
    f.italic_cs = opt_bool();
    f.underline = maybe<UnderlineValue>([&] { return UnderlineValue{text(), opt_color()}; });
    f.strike = opt_bool();
    f.double_strike = opt_bool();
    f.vert_align = opt_text();
    f.small_caps = opt_bool();
    f.all_caps = opt_bool();
    f.hidden = opt_bool();
    f.color = opt_color();
    f.highlight = opt_text();
    f.shading = maybe<ShadingProperties>(
        [&] { return ShadingProperties{opt_color(), opt_color(), opt_text()}; });
    f.font_size = opt_number();
    f.font_size_cs = opt_number();
    f.font_family = maybe<FontFamily>([&] {
      return FontFamily{opt_text(), opt_text(), opt_text(), opt_text(), opt_text(),
                        opt_text(), opt_text(), opt_text(), opt_text()};
    });
    f.language = maybe<RunLanguage>([&] { return RunLanguage{opt_text(), opt_text(), opt_text()}; });
    f.spacing = opt_number();
    f.position = opt_number();
    f.scale = opt_number();
    f.kerning = opt_number();
    f.effect = opt_text();
    f.emphasis_mark = opt_text();
    f.emboss = opt_bool();
    f.imprint = opt_bool();
    f.outline = opt_bool();
    f.shadow = opt_bool();
    f.modern_effects = maybe<TextModernEffects>([&] { return effects(); });
    f.rtl = opt_bool();
    f.cs = opt_bool();
    f.snap_to_grid = opt_bool();
    f.style_id = opt_text();
    return f;
  }

  RunPropertyChange run_property_change() {
    RunPropertyChange c;
    // The first two values come without maybe and so are present in each record; only the last two
    // can be absent.
    c.info = PropertyChangeInfo{number(), text(), opt_text(), opt_text()};
    c.previous_formatting = maybe<TextFormatting>([&] { return formatting(); });
    c.current_formatting = maybe<TextFormatting>([&] { return formatting(); });
    return c;
  }

  TrackedChangeInfo tracked_change_info() { return TrackedChangeInfo{number(), text(), opt_text()}; }

 private:
  std::mt19937 rng_;
};

}  // namespace qmd::testing
