#include <algorithm>
#include <cassert>
#include <string>
#include <tuple>
#include <utility>

#include "crdt/doc_state.hpp"

namespace qmd::crdt::detail {

namespace {

template <class Entries>
auto lower_bound_key(Entries& entries, std::string_view key) {
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const auto& e, std::string_view k) { return std::string_view(e.first) < k; });
}

}  // namespace

const Slot* EntryTable::find(std::string_view key) const {
  if (tree_) {
    auto it = tree_->find(key);
    return it == tree_->end() ? nullptr : &it->second;
  }
  // A record's few keys mostly differ from `key` in length, which settles them without reading
  // their bytes: a scan costs less than a search here.
  for (const auto& [held, slot] : flat_)
    if (held.size() == key.size() && std::char_traits<char>::compare(held.data(), key.data(), key.size()) == 0)
      return &slot;
  return nullptr;
}

std::pair<Slot*, std::string_view> EntryTable::emplace(std::string key, bool& inserted) {
  if (!tree_) {
    // Records are mostly written in key order: the new key then goes at the end.
    auto it = flat_.empty() || std::string_view(flat_.back().first) < key ? flat_.end() : lower_bound_key(flat_, key);
    if (it != flat_.end() && it->first == key) {
      inserted = false;
      return {&it->second, it->first};
    }
    inserted = true;
    if (flat_.size() < kFlatEntries) {
      // Room for a whole record at once: an embed's map takes its entries one by one.
      if (flat_.capacity() == 0) {
        flat_.reserve(kFirstCapacity);
        it = flat_.end();
      }
      it = flat_.emplace(it, std::move(key), Slot{});
      return {&it->second, it->first};
    }
    tree_ = std::make_unique<std::map<std::string, Slot, std::less<>>>(std::make_move_iterator(flat_.begin()),
                                                                        std::make_move_iterator(flat_.end()));
    flat_ = {};
  }
  auto [it, fresh] = tree_->try_emplace(std::move(key));
  inserted = fresh;
  return {&it->second, it->first};
}

void EntryTable::fill_sorted(std::span<std::pair<std::string, Value>> entries, uint64_t first_clock) {
  assert(size() == 0 && entries.size() <= kFlatEntries);
  flat_.reserve(entries.size());
  // Each entry is made in its place from the key and the value, each moved once: a slot made
  // empty and then assigned its value asked the value's kinds twice.
  for (auto& [key, value] : entries) {
    flat_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                       std::forward_as_tuple(first_clock++, std::move(value)));
  }
}

bool EntryTable::erase(std::string_view key) {
  if (tree_) {
    auto it = tree_->find(key);
    if (it == tree_->end()) return false;
    tree_->erase(it);
    return true;
  }
  auto it = lower_bound_key(flat_, key);
  if (it == flat_.end() || it->first != key) return false;
  flat_.erase(it);
  return true;
}

void EntryTable::clear() {
  flat_ = {};
  tree_.reset();
}

}  // namespace qmd::crdt::detail
