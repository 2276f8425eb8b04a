#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/utf16.hpp"
#include "crdt/value.hpp"

namespace qmd::crdt::value_test {
namespace {

TEST(Value, EqualityComparesKindAndContent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Value a, b;
    bool equal, identical;
  };
  const Case cases[] = {
      {Value(), Value(), true, true},
      {Value(), Value(Undefined{}), false, false},
      {1.0, int64_t{1}, false, false},
      {1.0, 1.0, true, true},
      {-0.0, 0.0, true, false},
      {nan, nan, false, true},
      {"a", "a", true, true},
      {"a", Bytes{'a'}, false, false},
      {Bytes{1, 2, 255}, Bytes{1, 2, 255}, true, true},
      {Array{1, "x"}, Array{1, "x"}, true, true},
      {Array{nan}, Array{nan}, false, true},
      {Array{1}, Array{1, 1}, false, false},
      {ValueMap{{"b", 1}, {"a", 2}}, ValueMap{{"a", 2}, {"b", 1}}, true, true},
      {ValueMap{{"a", -0.0}}, ValueMap{{"a", 0.0}}, true, false},
      {ValueMap{{"a", 1}}, ValueMap{{"a", 1}, {"b", Value()}}, false, false},
      {true, 1, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << &c - cases;
    EXPECT_EQ(identical(c.a, c.b), c.identical) << &c - cases;
    if (c.identical) EXPECT_EQ(identity_hash(c.a), identity_hash(c.b)) << &c - cases;
  }
}

TEST(Value, MapsKeepKeysInByteOrderAndTheLastValue) {
  ValueMap m{{"b", 1}, {"\xC3\xA9", 2}, {"B", 3}, {"a", 4}, {"b", 5}};
  std::string keys;
  for (const auto& [k, v] : m) keys += k + ",";
  EXPECT_EQ(keys, "B,a,b,\xC3\xA9,");
  EXPECT_EQ(*m.find("b"), Value(5));
  EXPECT_TRUE(m.erase("a"));
  EXPECT_FALSE(m.erase("a"));
  EXPECT_EQ(m.find("a"), nullptr);

  // Filled in place, a slot lands where put would have put its value: at the end, between, or
  // over the value a key held.
  ValueMap slots;
  slots.put_slot("b") = Value(1);
  slots.put_slot("c") = Value("x");
  slots.put_slot("a") = Value(true);
  Value& again = slots.put_slot("c");
  EXPECT_TRUE(again.is_null());
  again = Value(2);
  EXPECT_EQ(slots, (ValueMap{{"a", true}, {"b", 1}, {"c", 2}}));

  // Appended slots take the end only for keys in order; others, repeats included, land as put's.
  ValueMap appended;
  appended.append_slot("b").set(std::string("x"));
  appended.append_slot("c") = Value(1);
  appended.append_slot("a").set(true);
  appended.append_slot("c").set(ValueMap{{"k", 2}});
  appended.append_slot("d").set(Array{Value(3)});
  EXPECT_EQ(appended, (ValueMap{{"a", true}, {"b", "x"}, {"c", ValueMap{{"k", 2}}}, {"d", Array{Value(3)}}}));
}

// Changes of the map {b, d, f}, each to a key held, a key between or around them, or all of them.
const std::pair<const char*, void (*)(ValueMap&)> kMapChanges[] = {
    {"put over", [](ValueMap& m) { m.put("b", Value(9)); }},
    {"put between", [](ValueMap& m) { m.put("c", Value(3)); }},
    {"put first", [](ValueMap& m) { m.put("a", Value(0)); }},
    {"put_slot over", [](ValueMap& m) { m.put_slot("d").set(true); }},
    {"put_slot last", [](ValueMap& m) { m.put_slot("g") = Value(4); }},
    {"append_slot", [](ValueMap& m) { m.append_slot("z").set(std::string("x")); }},
    {"append_slot out of order", [](ValueMap& m) { m.append_slot("a").set(false); }},
    {"erase", [](ValueMap& m) { EXPECT_TRUE(m.erase("d")); }},
    {"erase the rest",
     [](ValueMap& m) {
       for (const char* key : {"b", "d", "f"}) EXPECT_TRUE(m.erase(key));
     }},
    {"reserve then put",
     [](ValueMap& m) {
       m.reserve(8);
       m.put("e", Value(5));
     }},
    {"assigned over", [](ValueMap& m) { m = ValueMap{{"q", 1}}; }},
};

TEST(Value, ACopiedMapChangesAloneWhicheverSideChanges) {
  const ValueMap original{{"b", 1}, {"d", ValueMap{{"k", "v"}}}, {"f", Array{Value(2)}}};
  const ValueMap before = original;
  // Each change, made to a copy, leaves the map it was copied from as it was; and the other way.
  for (const auto& [name, change] : kMapChanges) {
    ValueMap copy = original;
    change(copy);
    EXPECT_EQ(original, before) << name;
    EXPECT_NE(copy, before) << name;
    ValueMap changed = copy;  // now the copy is copied, and the first side changes
    ValueMap source = original;
    const ValueMap kept = source;
    change(source);
    EXPECT_EQ(kept, before) << name;
    EXPECT_EQ(source, changed) << name;
    EXPECT_TRUE(identical(source, changed)) << name;
  }
  // A map that held nothing, and one emptied: both equal the empty map; a moved-from map is empty.
  ValueMap emptied{{"a", 1}};
  emptied.erase("a");
  EXPECT_EQ(emptied, ValueMap{});
  EXPECT_TRUE(emptied.empty());
  EXPECT_EQ(emptied.begin(), emptied.end());
  ValueMap moved = std::move(emptied);
  EXPECT_TRUE(moved.empty());
  // Sharing is no equality of its own: a NaN held twice is still unequal, though identical.
  const ValueMap nan{{"x", std::nan("")}};
  const ValueMap nan_copy = nan;
  EXPECT_NE(nan, nan_copy);
  EXPECT_TRUE(identical(nan, nan_copy));
}

// A copy with one entry's value replaced is the copy with that key put again, whichever entry,
// and leaves the map it came from as it was.
TEST(Value, AMapReplacedAtAnEntryIsTheCopyWithItsKeyPutAgain) {
  const ValueMap original{{"b", 1}, {"d", ValueMap{{"k", "v"}}}, {"f", Array{Value(2)}}};
  const ValueMap before = original;
  size_t index = 0;
  for (const auto& [key, value] : original) {
    ValueMap expected = original;
    expected.put(key, Value(std::string("text")));
    const ValueMap replaced = original.replaced_at(index++, Value(std::string("text")));
    EXPECT_TRUE(identical(replaced, expected)) << key;
    EXPECT_EQ(replaced.size(), original.size()) << key;
  }
  EXPECT_TRUE(identical(original, before));
  EXPECT_THROW((void)original.replaced_at(3, Value(1)), std::out_of_range);
  EXPECT_THROW((void)ValueMap{}.replaced_at(0, Value(1)), std::out_of_range);
}

// A map made by replaced_at, of a map or of such a map again at the same entry or another, holds
// the value it replaced alone: it reads, compares, hashes and takes every change as the map of
// whole entries it equals, and neither it nor the map the rest is read in sees the other change.
TEST(Value, AMapPatchedAtAnEntryTakesChangesAsAMapOfWholeEntries) {
  ValueMap original{{"b", 1}, {"d", ValueMap{{"k", "v"}}}, {"f", Array{Value(2)}}};
  const ValueMap before = original;
  for (int depth = 1; depth <= 3; ++depth) {
    for (const auto& [name, change] : kMapChanges) {
      ValueMap expected = original;
      expected.put("d", Value(std::string("text")));
      ValueMap made = original.replaced_at(1, Value(std::string("draft")));
      made = made.replaced_at(1, Value(std::string("text")));
      if (depth >= 2) made = made.replaced_at(0, Value(1));
      if (depth == 3) made = made.replaced_at(0, Value(1)).replaced_at(2, Value(Array{Value(2)}));
      EXPECT_TRUE(identical(made, expected)) << name;
      EXPECT_EQ(identity_hash(made), identity_hash(expected)) << name;
      ASSERT_NE(made.find("d"), nullptr);
      EXPECT_EQ(*made.find("d"), Value("text")) << name;
      EXPECT_EQ(made.find("c"), nullptr) << name;
      const ValueMap kept = made;
      change(made);
      change(expected);
      EXPECT_TRUE(identical(made, expected)) << name << " at depth " << depth;
      EXPECT_EQ(kept.find("d")->as_string(), "text") << name;
      EXPECT_TRUE(identical(original, before)) << name;
    }
  }
  // The map the keys are read in changes, or goes, and the one made of it stays as it was.
  ValueMap made = original.replaced_at(2, Value(3));
  original.put("a", Value(0));
  original.erase("b");
  EXPECT_EQ(original.size(), 3u);
  original = ValueMap{};
  ValueMap expected = before;
  expected.put("f", Value(3));
  EXPECT_TRUE(identical(made, expected));
  std::vector<std::string> keys;
  for (const auto& [key, value] : made) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "d", "f"}));
}

// Maps made in a room's blocks read, change and go as maps made alone, whether they go before the
// room, after it, or are changed, copied and moved while their block is handed out; a room moved
// or copied hands out blocks of its own.
TEST(Value, MapsMadeInARoomOutliveItAndTakeChangesAsAnyOther) {
  const ValueMap look{{"bold", true}, {"text", ""}, {"z", Array{Value(1)}}};
  for (size_t expected : {size_t{0}, size_t{1}, size_t{3}, size_t{300}}) {
    std::vector<ValueMap> made;
    std::vector<ValueMap> alone;
    {
      PatchedRoom room;
      room.expect(expected);
      for (int i = 0; i < 300; ++i) {
        const std::string text = "run " + std::to_string(i) + " of a paragraph long enough to own its bytes";
        // A string made in place is the same as a Value made and moved in.
        made.push_back(i % 2 != 0 ? look.replaced_with_string(1, text, room) : look.replaced_at(1, Value(text), room));
        alone.push_back(look.replaced_at(1, Value(text)));
        if (i == 7) {
          PatchedRoom moved = std::move(room);
          made.push_back(look.replaced_at(1, Value(text), moved));
          alone.push_back(alone.back());
          room = std::move(moved);
        }
        if (i % 5 == 0) made.pop_back(), alone.pop_back();
      }
      PatchedRoom copy = room;
      made.push_back(made.back().replaced_at(2, Value(2), copy));
      alone.push_back(alone.back().replaced_at(2, Value(2)));
    }
    ASSERT_EQ(made.size(), alone.size());
    for (size_t i = 0; i < made.size(); i += 3) {
      EXPECT_TRUE(identical(made[i], alone[i])) << i;
      const ValueMap kept = made[i];
      const ValueMap before = alone[i];
      made[i].put("text", Value("changed"));
      alone[i].put("text", Value("changed"));
      EXPECT_TRUE(identical(made[i], alone[i])) << i;
      EXPECT_TRUE(identical(kept, before)) << i;
    }
    // Every other one goes first; the rest with the list.
    for (size_t i = 0; i < made.size(); i += 2) made[i] = ValueMap{};
    for (size_t i = 1; i < made.size(); i += 2) EXPECT_TRUE(identical(made[i], alone[i])) << i;
  }
}

// A record's text kept in its room's block reads, compares and hashes as the string it was
// made of, and whatever leaves the map holding it (a copied value, a map made whole by a change,
// a map patched again elsewhere) holds its own text: each still reads right once every map made
// in the room, and the room, are gone. Texts past the block's bound are strings of their own.
TEST(Value, KeptTextsReadAsTheirStringsAndWhatLeavesTheirMapOwnsItsText) {
  const ValueMap look{{"bold", true}, {"text", ""}, {"z", Array{Value(1)}}};
  const std::vector<std::string> texts{"",
                                       "a",
                                       "fifteen bytes..",
                                       std::string(ValueMap::kInlineText + 1, 's'),
                                       std::string(100, 'x') + "Ã©",
                                       std::string(ValueMap::kRoomText, 'k'),
                                       std::string(ValueMap::kRoomText + 1, 'o')};
  std::vector<Value> copies;
  std::vector<ValueMap> changed;
  std::vector<ValueMap> repatched;
  std::vector<Value> arrays;
  {
    std::vector<ValueMap> made;
    PatchedRoom room;
    room.expect(2);
    for (int round = 0; round < 40; ++round) {
      for (const std::string& text : texts) {
        made.push_back(look.replaced_with_string(1, text, room));
        const ValueMap& m = made.back();
        const Value& kept = *m.find("text");
        const Value owned(text);
        ASSERT_TRUE(kept.is_string());
        EXPECT_EQ(kept.kind(), Value::Kind::string);
        EXPECT_EQ(kept.as_string(), text);
        EXPECT_TRUE(kept == owned && owned == kept);
        EXPECT_TRUE(identical(kept, owned) && identical(owned, kept));
        EXPECT_FALSE(kept == Value(text + "!"));
        EXPECT_EQ(identity_hash(kept), identity_hash(owned));
        EXPECT_EQ(identity_hash(m), identity_hash(look.replaced_at(1, Value(text))));
        EXPECT_TRUE(m == look.replaced_at(1, Value(text)));
        copies.push_back(kept);
        Value assigned(int64_t{3});
        assigned = kept;
        copies.push_back(std::move(assigned));
        ValueMap whole = m;
        whole.put("bold", false);
        changed.push_back(std::move(whole));
        repatched.push_back(m.replaced_at(2, Value(2)));
        arrays.push_back(Value(Array{Value(m)}));
      }
    }
    // Half the maps go while the room still hands out their block, the rest with it.
    for (size_t i = 0; i < made.size(); i += 2) made[i] = ValueMap{};
  }
  // The arrays hold the last maps made in the room: their blocks go with them, and what was
  // copied out of those maps reads on.
  for (size_t at = 0; at < arrays.size(); ++at) {
    EXPECT_EQ(arrays[at].as_array()[0].as_map().find("text")->as_string(), texts[at % texts.size()]);
  }
  arrays.clear();
  for (size_t at = 0; at < changed.size(); ++at) {
    const std::string& text = texts[at % texts.size()];
    EXPECT_EQ(copies[2 * at].as_string(), text);
    EXPECT_EQ(copies[2 * at + 1].as_string(), text);
    EXPECT_EQ(changed[at].find("text")->as_string(), text);
    EXPECT_FALSE(changed[at].find("bold")->as_bool());
    EXPECT_EQ(repatched[at].find("text")->as_string(), text);
    EXPECT_EQ(repatched[at].find("z")->as_integer(), 2);
  }
}

TEST(Utf16, CountsAndConvertsUnits) {
  struct Case {
    std::string utf8;
    std::u16string units;
    std::string back;  // read back as UTF-8
    bool well_formed;
  };
  const Case cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC", u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80", true},
      // Long ASCII runs on either side of a character, and a replacement written out in full.
      {"0123456789abcdef\xC3\xA9xyz0123456789", u"0123456789abcdef\u00E9xyz0123456789",
       "0123456789abcdef\xC3\xA9xyz0123456789", true},
      {"\xEF\xBF\xBD", u"\uFFFD", "\xEF\xBF\xBD", true},
      // Bytes that begin no well-formed sequence become U+FFFD each.
      {"\xFF", u"\uFFFD", "\xEF\xBF\xBD", false},
      {"abcdefghij\xFF", u"abcdefghij\uFFFD", "abcdefghij\xEF\xBF\xBD", false},
      {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD", false},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
      {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
  };
  for (const Case& c : cases) {
    // Appending keeps what the vector held.
    std::vector<char16_t> out{u'>'};
    EXPECT_EQ(append_utf16(out, c.utf8), c.units.size()) << c.back;
    EXPECT_EQ(utf16_length(c.utf8), c.units.size()) << c.back;
    EXPECT_EQ(measure_utf16(c.utf8).units, c.units.size()) << c.back;
    EXPECT_EQ(measure_utf16(c.utf8).well_formed, c.well_formed) << c.back;
    EXPECT_EQ(std::u16string(out.begin(), out.end()), u">" + c.units) << c.back;
    std::string back;
    append_utf8(back, out.data() + 1, out.size() - 1);
    EXPECT_EQ(back, c.back);
  }
  // A lone half of a pair reads as U+FFFD, whichever half.
  const char16_t halves[] = {0xDC00, 'x', 0xD83D};
  std::string back;
  append_utf8(back, halves, 3);
  EXPECT_EQ(back, "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(Utf16, APrefixNeverEndsInsideAPair) {
  // "a", U+1F600 (four bytes, two units), "b".
  const std::string text = "a\xF0\x9F\x98\x80" "b";
  struct Case {
    uint64_t units;
    size_t bytes;
    uint64_t held;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 5, 3}, {3, 5, 3}, {4, 6, 4}, {9, 6, 4}};
  for (const Case& c : cases) {
    const Utf8Prefix prefix = utf8_prefix_of_units(text, c.units);
    EXPECT_EQ(prefix.bytes, c.bytes) << c.units;
    EXPECT_EQ(prefix.units, c.held) << c.units;
  }
  // A stray continuation byte counts as one unit, as it reads.
  EXPECT_EQ(utf8_prefix_of_units("\x80z", 1).bytes, 1u);
}

}  // namespace
}  // namespace qmd::crdt::value_test
