// The JSON text reader on hostile bytes: the content tree, the value, the
// record reader with unions, and the writers on whatever was read. A text
// that reads must write back to a text that reads to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/canonical.hpp"
#include "json/content.hpp"
#include "json/record.hpp"
#include "json/script_text.hpp"
#include "json/value_writer.hpp"
#include "registry.hpp"

namespace qmd::fuzz::json_text_fuzz {
namespace fuzz_json {

namespace json = qmd::json;

struct Leaf {
  std::optional<double> w;
  std::optional<std::string> name;
  std::vector<uint32_t> ids;
};
// The JSON library finds these overloads by argument-dependent lookup through type_tag, so each
// must stay in the namespace of the type it describes.
inline constexpr auto describe_json(json::type_tag<Leaf>) {
  return json::record<Leaf>("Leaf", json::field(&Leaf::w, "w"), json::field(&Leaf::name, "name"),
                            json::field(&Leaf::ids, "ids").defaulted());
}
struct Branch;
struct Other {};
inline constexpr auto describe_json(json::type_tag<Other>) { return json::record<Other>("Other"); }
// A struct derived from the variant, not an alias, because an alias could not name itself inside
// its own list. std::vector accepts the still incomplete Node, which lets nodes nest to any depth.
struct Node : std::variant<Leaf, std::vector<Node>, Other> {
  using variant::variant;
};
struct Tree {
  std::vector<Node> nodes;
  json::Value extra;
};
// Declared ahead of its definition because the descriptions of NodeList and Tree, which come
// first, have fields holding Node.
inline constexpr auto describe_json(json::type_tag<Node>);
}  // namespace fuzz_json

namespace fuzz_json {
struct NodeList {
  std::vector<Node> children;
};
inline constexpr auto describe_json(json::type_tag<NodeList>) {
  return json::record<NodeList>("NodeList", json::field(&NodeList::children, "children"));
}
// Here the "kind" member picks the alternative, while Node has no tag to go by. An object with
// kind "leaf" is read as Leaf and one with "list" as NodeList, whose children are untagged Nodes
// again, so one text can exercise both union forms.
struct Tagged : std::variant<Leaf, NodeList, Other> {
  using variant::variant;
};
inline constexpr auto describe_json(json::type_tag<Tagged>) {
  return json::tagged_union<Tagged>("Tagged", "kind", json::variant<Leaf>("leaf"), json::variant<NodeList>("list"),
                                    json::fallback<Other>("other"));
}
inline constexpr auto describe_json(json::type_tag<Tree>) {
  return json::record<Tree>("Tree", json::field(&Tree::nodes, "nodes"), json::field(&Tree::extra, "extra").defaulted());
}
inline constexpr auto describe_json(json::type_tag<Node>) {
  return json::untagged<Node>("Node", json::variant<Leaf>(), json::variant<std::vector<Node>>(),
                              json::variant<Other>());
}
}  // namespace fuzz_json

int test_one_input(const uint8_t* data, size_t size) {
  namespace json = qmd::json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Whether this read succeeds is the yardstick for the two typed reads of the same text further
  // down.
  auto value = json::parse_value(text);
  if (value.ok()) {
    const std::string written = json::value_to_text(*value);
    auto again = json::parse_value(written);
    // Values are compared, not bytes, since spacing such as that in "[1, 2]" is no part of the
    // value.
    if (!again.ok() || !(*again == *value)) std::abort();
    auto canonical = json::canonical_from_json(*value);
    // A value that reads may still be refused a canonical form, and that is not a failure here.
    if (canonical.ok()) {
      std::string out;
      (void)json::write_canonical_json(*canonical, out);
    }
    (void)json::write_compact_json(*value);
    (void)json::read_json_value<fuzz_json::Tree>(*value);
    (void)json::read_json_value<std::vector<fuzz_json::Tagged>>(*value);
  }
  // This reader's verdict is not held against parse_value; it only has to come through without a
  // crash.
  auto ordered = json::parse_ordered_json(text);
  if (ordered.ok()) (void)json::write_compact_json_value(*ordered);

  auto tree = json::read_json_text<fuzz_json::Tree>(text);
  // The record reader walks what was read before a syntax error; it must
  // never accept a text that does not read.
  if (tree.ok() != value.ok() && tree.ok()) std::abort();
  // The text written from the tree must have the computed size and must read again. The two trees
  // are not compared, as Leaf and Other define no equality.
  if (tree.ok()) {
    const std::string t = json::to_json_text(*tree);
    if (json::json_size(*tree) != t.size()) std::abort();
    if (!json::read_json_text<fuzz_json::Tree>(t).ok()) std::abort();
  }
  auto tagged = json::read_json_text<std::vector<fuzz_json::Tagged>>(text);
  // The test goes one way only: a text such as "{}" is valid JSON yet no list, so a refusal here
  // proves nothing, while acceptance of a text that parse_value refused is an error.
  if (tagged.ok() && !value.ok()) std::abort();
  if (tagged.ok()) {
    // A new budget for each input, so a run does not depend on the inputs before it.
    json::ByteBudget budget{0, 64};
    (void)json::write_json_budgeted(*tagged, budget);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::json_text_fuzz
