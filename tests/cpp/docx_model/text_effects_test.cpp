/*
 * Checks the JSON form of the modern text effects in both directions. Writers compares hand-built
 * records with literal texts, Readers runs a table of texts through read_outcome and expects
 * either "ok " with the record written again or the reader's error message, and the last test
 * sends generated records through expect_round_trip.
 */
#include "docx_model/text_effects_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/json_forms.hpp"
#include "support/record_generator.hpp"

namespace qmd::docx::text_effects_test {

namespace {

using testing::read_outcome;

TEST(TextEffectsJson, Writers) {
  EXPECT_EQ(json::to_json_text(TextModernEffects{.glow = TextGlow{.color = "#1565c0"}}),
            R"({"glow":{"color":"#1565c0"}})");
  // The second stop has neither position nor color. It is still written as {}, so the list keeps
  // its length.
  const TextFill two_stops{.kind = "gradient", .angle = 90.0,
                           .stops = std::vector<TextGradientStop>{{0.0, "#ff0000"}, {}}};
  EXPECT_EQ(json::to_json_text(two_stops),
            R"({"kind":"gradient","angle":90.0,"stops":[{"position":0.0,"color":"#ff0000"},{}]})");
  // Presence decides, not emptiness: a list that is set but empty is written as [], while the
  // unset kind and angle leave no key.
  EXPECT_EQ(json::to_json_text(TextFill{.stops = std::vector<TextGradientStop>{}}), R"({"stops":[]})");
  EXPECT_EQ(json::to_json_text(TextOutline{.no_fill = false}), R"({"noFill":false})");
  EXPECT_EQ(json::to_json_text(TextOutline{}), "{}");
  // Without designators the initialisers go by declaration order, so moving a member breaks this
  // line as well as the expected key order.
  const TextModernEffects all{TextGlow{}, TextShadow{}, TextReflection{}, TextFill{}, TextOutline{}};
  EXPECT_EQ(json::to_json_text(all), R"({"glow":{},"shadow":{},"reflection":{},"textFill":{},"textOutline":{}})");
}

TEST(TextEffectsJson, Readers) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  // Unknown keys are skipped and a null member counts as absent, but a null inside a list is
  // refused. A record may also come as an array of its members in declaration order with the exact
  // count: ["#1565c0",3] gives color and radius, one element or three is an error. Integers are
  // taken for doubles, so 4 is written back as 4.0.
  const Case cases[] = {
      {R"({"glow":{"radius":4,"spread":1}})", R"(ok {"glow":{"radius":4.0}})"},
      {R"({"glow":null})", "ok {}"},
      {"{}", "ok {}"},
      {R"({"textFill":{"kind":"pattern","stops":[]}})", R"(ok {"textFill":{"kind":"pattern","stops":[]}})"},
      {R"({"textFill":{"stops":[null]}})", "invalid type: null, expected struct TextGradientStop"},
      {R"({"textFill":{"stops":null}})", R"(ok {"textFill":{}})"},
      {R"({"textFill":{"stops":{}}})", "invalid type: map, expected a sequence"},
      {R"({"textFill":{"stops":[[0.5,"#00ff00"],{"position":1}]}})",
       R"(ok {"textFill":{"stops":[{"position":0.5,"color":"#00ff00"},{"position":1.0}]}})"},
      {R"({"glow":["#1565c0",3]})", R"(ok {"glow":{"color":"#1565c0","radius":3.0}})"},
      {R"({"glow":["#1565c0"]})", "invalid length 1, expected struct TextGlow with 2 elements"},
      {R"({"glow":["#1565c0",3,0]})", "invalid length 3, expected fewer elements in array"},
      {R"({"glow":{"radius":"3"}})", R"(invalid type: string "3", expected f64)"},
      {R"({"glow":3})", "invalid type: integer `3`, expected struct TextGlow"},
      {R"({"textOutline":{"noFill":false}})", R"(ok {"textOutline":{"noFill":false}})"},
      {R"({"textOutline":{"noFill":0}})", "invalid type: integer `0`, expected a boolean"},
      {R"({"reflection":{"startOpacity":1.5}})", R"(ok {"reflection":{"startOpacity":1.5}})"},
      {R"({"reflection":[1,0.5,0,2,90]})",
       R"(ok {"reflection":{"blurRadius":1.0,"startOpacity":0.5,"endOpacity":0.0,"distance":2.0,"direction":90.0}})"},
      {R"({"reflection":[1,0.5,0,2]})", "invalid length 4, expected struct TextReflection with 5 elements"},
      {R"({"shadow":null,"glow":{}})", R"(ok {"glow":{}})"},
      {R"({"shadow":{"color":1}})", "invalid type: integer `1`, expected a string"},
      {R"([null,null,null,null])", "invalid length 4, expected struct TextModernEffects with 5 elements"},
      {R"("glow")", R"(invalid type: string "glow", expected struct TextModernEffects)"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_outcome<TextModernEffects>(c.text), c.outcome) << c.text;
}

TEST(TextEffectsJson, RoundTripThroughEveryForm) {
  // One generator serves all 300 rounds; built inside the loop it would start from the same
  // argument each time.
  testing::RecordGenerator g(3103);
  for (int i = 0; i < 300; ++i) testing::expect_round_trip(g.effects());
}

}  // namespace
}  // namespace qmd::docx::text_effects_test
