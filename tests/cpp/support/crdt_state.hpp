// Everything a reader can observe of a shared document, as one text: every root map's entries
// with their item ids, every text unit by unit with the id of the item it belongs to and its
// attributes, every embedded map and nested type the same way, and the clock the next item
// would take. Two documents written by different roads but ending in the same state give the
// same text. The walk keeps its own stack: documents nest as deep as their writers made them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "crdt/doc.hpp"

namespace qmd::testing {

inline void spell_crdt_value(const crdt::Value& v, std::string& out) {
  using Kind = crdt::Value::Kind;
  char number[40];
  switch (v.kind()) {
    case Kind::null: out += "null"; return;
    case Kind::undefined: out += "undefined"; return;
    case Kind::boolean: out += v.as_bool() ? "true" : "false"; return;
    case Kind::number:
      std::snprintf(number, sizeof number, "%.17g", v.as_number());
      out += number;
      return;
    case Kind::integer: out += "i" + std::to_string(v.as_integer()); return;
    case Kind::string: out.append(1, '"').append(v.as_string()).append(1, '"'); return;
    case Kind::bytes: out += "bytes" + std::to_string(v.as_bytes().size()); return;
    case Kind::array:
      out += '[';
      for (const crdt::Value& e : v.as_array()) spell_crdt_value(e, out), out += ',';
      out += ']';
      return;
    case Kind::map:
      out += '{';
      for (const auto& [k, e] : v.as_map()) out += k + ':', spell_crdt_value(e, out), out += ',';
      out += '}';
      return;
  }
}

// A map entry's value as crdt_state spells it, given its key: where two roads are meant to leave
// an entry's value in different forms, both spelled in one form. Changes `value` or leaves it.
using ShownValue = std::function<void(std::string_view key, crdt::Value& value)>;

inline std::string crdt_state(crdt::Doc& doc, std::span<const std::string_view> roots, const ShownValue& shown = {}) {
  std::string out;
  const crdt::ReadTxn txn = doc.read();
  auto id_text = [](crdt::ItemId id) { return std::to_string(id.client) + ":" + std::to_string(id.clock); };
  std::vector<std::pair<std::string, std::variant<crdt::Map, crdt::Text>>> pending;
  for (std::string_view name : roots)
    if (auto root = txn.root_map(name)) pending.emplace_back("root " + std::string(name), *root);
  while (!pending.empty()) {
    auto [path, type] = std::move(pending.back());
    pending.pop_back();
    if (const auto* map = std::get_if<crdt::Map>(&type)) {
      out += path + " map\n";
      for (const auto& [key, entry] : map->entries(txn)) {
        out += "  " + key + " @" + id_text(entry.id()) + " = ";
        if (entry.value() && shown) {
          crdt::Value value = *entry.value();
          shown(key, value);
          spell_crdt_value(value, out);
        } else if (entry.value()) {
          spell_crdt_value(*entry.value(), out);
        } else {
          out += entry.text() ? "text" : "map";
          if (auto t = entry.text()) pending.emplace_back(path + "/" + key, *t);
          if (auto m = entry.map()) pending.emplace_back(path + "/" + key, *m);
        }
        out += '\n';
      }
      continue;
    }
    const crdt::Text& text = std::get<crdt::Text>(type);
    out += path + " text of " + std::to_string(text.len(txn)) + " units\n";
    for (const crdt::Chunk& chunk : text.chunks(txn)) {
      out += "  @" + std::to_string(chunk.offset) + " ";
      if (chunk.embed) {
        out += "embed";
        pending.emplace_back(path + "@" + std::to_string(chunk.offset), *chunk.embed);
      } else {
        out += '"' + chunk.text + '"';
      }
      out += ' ';
      spell_crdt_value(crdt::Value(*chunk.attributes), out);
      out += " ids";
      for (uint32_t i = chunk.offset; i < chunk.offset + chunk.length; ++i) {
        const auto position = text.relative_position(txn, i, crdt::Assoc::after);
        out += ' ' + (position ? id_text(position->id) : std::string("-"));
      }
      out += '\n';
    }
  }
  return out;
}

// The clock the next item of `doc` takes, found by writing one into a root map of its own:
// call it last.
inline uint64_t next_item_clock(crdt::Doc& doc) {
  crdt::Map probe = doc.root_map("state probe");
  auto txn = doc.write("probe");
  if (!txn.ok() || !probe.insert(txn.value(), "k", crdt::Value(true)).ok()) return UINT64_MAX;
  return probe.get(txn.value(), "k")->id().clock;
}

}  // namespace qmd::testing
