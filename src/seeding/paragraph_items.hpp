// The inline items of a paragraph that hold other items: runs, hyperlinks, inline content
// controls and equations, seeded into the segments that stand for them in a story; and the
// source elements that no segment stands for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// The run's own marks (over `base`), then `marks`; one list of segments for all its content.
std::vector<SeededSegment> seed_run_content(const json::Value& run, const json::Value* base, const StyleTable& styles,
                                            std::optional<std::string> comment_id, const SeededMarks& marks,
                                            const FormattingKeyTable& table);

// "hyperlink": "href" (or "#" and the anchor), "tooltip", "rId". The target is untrusted text,
// carried as it is: whoever renders it checks its scheme.
SeededMark hyperlink_mark(const json::Value& item);

// The segments of a hyperlink's runs, fields and equations, each marked with the link. They
// carry no comment id: the paragraph sets it.
std::vector<SeededSegment> seed_hyperlink(const json::Value& item, const json::Value* base, const StyleTable& styles,
                                          const SeededMarks& marks, const FormattingKeyTable& table);

// The payload every content-control embed carries, block or inline: type, identity, lock,
// placeholder state, list items and binding (as their formatting keys) and raw property XML.
json::Object seed_block_sdt(const json::Value& properties, const FormattingKeyTable& table);

// How seed_block_sdt makes each member of that payload from the properties' member of its key:
// `copied` as it is (nested nulls stripped; absent or null, no member), `keyed` as its
// formatting key (absent, no member), `flag` true only for a true boolean (always a member).
enum class SdtMemberRule : uint8_t { copied, keyed, flag };
struct SdtMember {
  std::string_view key;
  SdtMemberRule rule;
};
// The members in key order, which seed_block_sdt makes them in and which the payloads hold.
inline constexpr std::array<SdtMember, 14> kSdtMembers = {{{"alias", SdtMemberRule::copied},
                                                           {"checked", SdtMemberRule::copied},
                                                           {"dataBinding", SdtMemberRule::keyed},
                                                           {"dateFormat", SdtMemberRule::copied},
                                                           {"id", SdtMemberRule::copied},
                                                           {"listItems", SdtMemberRule::keyed},
                                                           {"lock", SdtMemberRule::copied},
                                                           {"multiLine", SdtMemberRule::copied},
                                                           {"placeholder", SdtMemberRule::copied},
                                                           {"rawEndPropertiesXml", SdtMemberRule::copied},
                                                           {"rawPropertiesXml", SdtMemberRule::copied},
                                                           {"sdtType", SdtMemberRule::copied},
                                                           {"showingPlaceholder", SdtMemberRule::flag},
                                                           {"tag", SdtMemberRule::copied}}};

// The value seed_block_sdt gives `member` of `properties`, or nothing where it makes no member.
std::optional<json::Value> sdt_member_value(const json::Value& properties, const SdtMember& member,
                                            const FormattingKeyTable& table);

// An inline content control's payload: its properties' entries, "propertiesJson" and its
// content as entries, a nested control being one entry of kind "sdt".
json::Object inline_sdt_payload(const json::Value& item, const json::Value* base, const StyleContext& context,
                                const FormattingKeyTable& table);

// "display", "ommlXml" and "plainText" (the empty text when it has none).
json::Object equation_payload(const json::Value& item);

enum class BreakKind : uint8_t { page, column };

// "page" or "column" for a "break" item of that "breakType"; nothing for every other item.
std::optional<BreakKind> break_kind(const json::Value& item);

// "page" or "column".
std::string_view break_kind_text(BreakKind kind);

// Appends the qualified names of the source elements inside `item` that its segments do not
// stand for (opaque drawings, raw XML, what an inline content control holds but cannot show).
void collect_element_names(const json::Value& item, std::vector<std::string>& names);

// "mc:AlternateContent" or "w:" and the kind, for each opaque drawing among a run's items.
void opaque_drawing_names(std::span<const json::Value> content, std::vector<std::string>& names);

}  // namespace qmd::seeding
