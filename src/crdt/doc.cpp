#include "crdt/doc.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>

#include "crdt/doc_state.hpp"

namespace qmd::crdt {

namespace detail {

namespace {
std::atomic<uint64_t> g_doc_serial{1};
}  // namespace

uint32_t DocState::new_nested(TypeKind kind, uint32_t parent, uint64_t item_clock, std::string name) {
  const auto index = static_cast<uint32_t>(types.size());
  // Room first, so that the name goes in without failing once the type is made.
  if (!name.empty()) make_room_for_name();
  TypeNode& node = types.emplace_back();
  node.kind = kind;
  node.parent = parent;
  node.item_clock = item_clock;
  if (!name.empty()) names.emplace_back(index, std::move(name));
  if (kind == TypeKind::text) node.text = std::make_unique<TextStore>();
  assert(index == 0 || types[index - 1].item_clock <= item_clock);
  return index;
}

DocState::~DocState() {
  // The blocks of values read in place go after the types whole, each value destroyed once there.
  for (TypeNode& node : types) node.entries.drop_for_teardown();
}

void DocState::delete_type(uint32_t type) {
  // Nesting may be as deep as callers made it: walk it with a stack of our own.
  std::vector<uint32_t> pending{type};
  while (!pending.empty()) {
    TypeNode& node = types[pending.back()];
    pending.pop_back();
    if (node.deleted) continue;
    node.deleted = true;
    node.entries.for_each([&](const std::string&, const Slot& slot) {
      if (slot.nested != kNone) pending.push_back(slot.nested);
    });
    node.entries.clear();
    if (node.text) {
      for (const Piece& p : node.text->pieces) {
        if (p.embed && !p.deleted) pending.push_back(p.content);
      }
      node.text->clear();
    }
  }
}

void DocState::make_room_for_name() {
  if (names.size() == names.capacity()) names.reserve(std::max<size_t>(8, 2 * names.capacity()));
}

const std::string* DocState::name_of(uint32_t type) const {
  auto it = std::lower_bound(names.begin(), names.end(), type,
                             [](const std::pair<uint32_t, std::string>& e, uint32_t t) { return e.first < t; });
  return it != names.end() && it->first == type ? &it->second : nullptr;
}

std::optional<uint32_t> DocState::text_of_clock(uint64_t clock) const {
  auto it = std::upper_bound(unit_ranges.begin(), unit_ranges.end(), clock,
                             [](uint64_t c, const UnitRange& r) { return c < r.clock; });
  if (it == unit_ranges.begin()) return std::nullopt;
  --it;
  if (clock - it->clock >= it->len) return std::nullopt;
  return it->text;
}

std::optional<uint32_t> DocState::nested_of_clock(uint64_t clock) const {
  // The first type made past the clock. Roots made while the clock was the next one share it
  // with the nested type that took it, and were all made before that type: the type just
  // before is the one to look at.
  size_t low = 0;
  size_t high = types.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (types[mid].item_clock <= clock) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == 0) return std::nullopt;
  const TypeNode& node = types[low - 1];
  if (node.root || node.item_clock != clock) return std::nullopt;
  return static_cast<uint32_t>(low - 1);
}

void DocState::note_change(uint32_t type) {
  TypeNode& node = types[type];
  // A type made by this transaction is news of its parent, not an event of its own.
  if (node.changed || (!node.root && node.item_clock >= clock_at_start)) return;
  changed.push_back({type, {}});
  node.changed = true;
}

void DocState::note_key(uint32_t type, std::string_view key) {
  note_change(type);
  if (types[type].changed) changed_keys.emplace_back(type, key);
}

StoredSlot& DocState::put_item(uint32_t map, std::string key) {
  bool inserted = false;
  auto [slot, stored_key] = types[map].entries.emplace(std::move(key), inserted);
  if (!inserted) {
    ++deleted_in_txn;
    if (slot->nested != kNone) delete_type(slot->nested);
    *slot = StoredSlot{};
  }
  slot->clock = take_clocks(1);
  note_key(map, stored_key);
  return *slot;
}

void DocState::fill_new_map(uint32_t map, std::span<std::pair<std::string, Value>> entries) {
  // A map made by this transaction is news of its parent only: no key of it is recorded.
  assert(!types[map].root && types[map].item_clock >= clock_at_start);
  EntryTable& table = types[map].entries;
  if (entries.empty() || table.size() != 0) {
    for (auto& [key, value] : entries) put_item(map, std::move(key)).value = std::move(value);
    return;
  }
  // A held sequence's keys strictly increase: a map of one is not checked again.
  const KeySequence* keys = key_sequences.find(entries);
  if (keys == nullptr) {
    bool sorted = entries.size() <= EntryTable::kFlatEntries;
    for (size_t i = 1; sorted && i < entries.size(); ++i) sorted = entries[i - 1].first < entries[i].first;
    if (!sorted) {
      for (auto& [key, value] : entries) put_item(map, std::move(key)).value = std::move(value);
      return;
    }
    keys = &key_sequences.add(entries);
  }
  const uint64_t first = take_clocks(entries.size());
  table.fill_sorted(table_arena, *keys, entries, first);
}

const SharedValues* DocState::fill_prepared_map(uint32_t map, const PreparedEntries& prepared,
                                                std::span<Value> own, const SharedValues* known, bool in_place) {
  assert(!types[map].root && types[map].item_clock >= clock_at_start);
  EntryTable& table = types[map].entries;
  // Shared values found before for the same prepared entries: those passed every check below but
  // the embed's own count.
  if (known != nullptr && own.size() == prepared.own.size() && table.size() == 0) {
    table.fill_shared(table_arena, *known, own, take_clocks(prepared.entries.size()), in_place);
    return known;
  }
  const auto& shared = prepared.entries;
  bool packs = table.size() == 0 && !shared.empty() && shared.size() <= EntryTable::kFlatEntries &&
               own.size() == prepared.own.size();
  for (size_t i = 0; packs && i < prepared.own.size(); ++i)
    packs = prepared.own[i] < shared.size() && (i == 0 || prepared.own[i - 1] < prepared.own[i]);
  if (packs && known == nullptr) {
    const KeySequence* keys = key_sequences.find(shared);
    if (keys == nullptr) {
      for (size_t i = 1; packs && i < shared.size(); ++i) packs = shared[i - 1].first < shared[i].first;
      if (packs) keys = &key_sequences.add_copies(shared);
    }
    if (packs) known = &shared_values.find_or_add(*keys, prepared);
  }
  if (!packs) {
    // Entries that do not make a packed table are put as a list of them would be.
    std::vector<std::pair<std::string, Value>> whole;
    whole.reserve(shared.size());
    size_t mine = 0;
    for (size_t i = 0; i < shared.size(); ++i) {
      const bool taken = mine < prepared.own.size() && prepared.own[mine] == i && mine < own.size();
      whole.emplace_back(shared[i].first, taken ? std::move(own[mine++]) : shared[i].second);
    }
    fill_new_map(map, whole);
    return nullptr;
  }
  const uint64_t first = take_clocks(shared.size());
  table.fill_shared(table_arena, *known, own, first, in_place);
  return known;
}

bool DocState::subscribed(uint64_t token) const {
  return std::any_of(update_observers.begin(), update_observers.end(), [&](auto& r) { return r.token == token; }) ||
         std::any_of(deep_observers.begin(), deep_observers.end(), [&](auto& r) { return r.token == token; });
}

void DocState::unsubscribe(uint64_t token) {
  std::erase_if(update_observers, [&](const UpdateRegistration& r) { return r.token == token; });
  std::erase_if(deep_observers, [&](const DeepRegistration& r) { return r.token == token; });
}

DocState* state_of(const Txn& txn) { return txn.state_.get(); }
std::shared_ptr<DocState> shared_state_of(const Txn& txn) { return txn.state_; }

Result<TypeNode*, CrdtError> writable_node(WriteTxn& txn, TypeRef ref) {
  TypeNode* n = node_of(txn, ref);
  if (n == nullptr) return make_err(errors::foreign_handle());
  if (n->deleted) return make_err(errors::type_deleted());
  return n;
}

namespace {

// The way from `from` down to `to`, or nothing when `to` is not inside `from`.
std::optional<std::vector<PathSegment>> path_between(DocState& d, uint32_t from, uint32_t to) {
  std::vector<PathSegment> path;
  for (uint32_t t = to; t != from;) {
    const TypeNode& node = d.types[t];
    if (node.parent == kNone) return std::nullopt;
    const TypeNode& parent = d.types[node.parent];
    if (parent.kind == TypeKind::map) {
      const std::string* name = d.name_of(t);
      path.emplace_back(name != nullptr ? *name : std::string());
    } else {
      auto u = parent.text->find_clock(node.item_clock);
      if (!u) return std::nullopt;
      path.emplace_back(parent.text->position_of(u->piece) + u->offset);
    }
    t = node.parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

}  // namespace detail

using detail::DocState;

Subscription::Subscription(Subscription&& other) noexcept
    : doc_(std::move(other.doc_)), token_(std::exchange(other.token_, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    doc_ = std::move(other.doc_);
    token_ = std::exchange(other.token_, 0);
  }
  return *this;
}

Subscription::~Subscription() { reset(); }

void Subscription::reset() {
  if (auto d = doc_.lock(); d && token_ != 0) d->unsubscribe(token_);
  doc_.reset();
  token_ = 0;
}

bool Subscription::active() const {
  auto d = doc_.lock();
  return d && token_ != 0 && d->subscribed(token_);
}

bool SharedType::deleted(const Txn& txn) const {
  const detail::TypeNode* n = detail::node_of(txn, ref_);
  return n == nullptr || n->deleted;
}

TypeIdentity SharedType::identity(const Txn& txn) const {
  const detail::TypeNode* n = detail::node_of(txn, ref_);
  if (n == nullptr) return ItemId{};
  if (n->root) return *detail::state_of(txn)->name_of(ref_.index);
  return ItemId{detail::state_of(txn)->client, n->item_clock};
}

Doc::Doc(std::string guid, uint64_t client_id) : state_(std::make_shared<DocState>()) {
  state_->serial = detail::g_doc_serial.fetch_add(1);
  state_->guid = std::move(guid);
  state_->client = client_id;
}

Doc::Doc(Doc&&) noexcept = default;
Doc& Doc::operator=(Doc&&) noexcept = default;
Doc::~Doc() = default;

const std::string& Doc::guid() const { return state_->guid; }
uint64_t Doc::client_id() const { return state_->client; }

Map Doc::root_map(std::string_view name) {
  auto it = state_->roots.find(name);
  if (it == state_->roots.end()) {
    const auto index = static_cast<uint32_t>(state_->types.size());
    state_->make_room_for_name();
    detail::TypeNode& node = state_->types.emplace_back();
    node.root = true;
    node.item_clock = state_->next_clock;
    state_->names.emplace_back(index, std::string(name));
    it = state_->roots.emplace(std::string(name), index).first;
  }
  return Map({state_->serial, it->second});
}

ReadTxn Doc::read() const { return ReadTxn(state_); }

Result<WriteTxn, CrdtError> Doc::write(std::string origin) {
  if (state_->observers_behind) throw std::bad_alloc();
  if (state_->writing) return make_err(errors::transaction_open());
  state_->writing = true;
  state_->clock_at_start = state_->next_clock;
  state_->deleted_in_txn = 0;
  return WriteTxn(state_, std::move(origin));
}

Subscription Doc::observe_updates(UpdateObserver observer) {
  const uint64_t token = state_->next_token++;
  state_->update_observers.push_back({token, std::make_shared<UpdateObserver>(std::move(observer))});
  return Subscription(state_, token);
}

std::optional<Map> Txn::root_map(std::string_view name) const {
  if (!state_) return std::nullopt;
  auto it = state_->roots.find(name);
  if (it == state_->roots.end()) return std::nullopt;
  return Map({state_->serial, it->second});
}

WriteTxn& WriteTxn::operator=(WriteTxn&& other) noexcept {
  if (this != &other) {
    commit_quietly();
    Txn::operator=(std::move(other));
    origin_ = std::move(other.origin_);
  }
  return *this;
}

WriteTxn::~WriteTxn() { commit_quietly(); }

void WriteTxn::commit_quietly() noexcept {
  const std::shared_ptr<DocState> state = state_;
  try {
    commit();
  } catch (...) {  // out of memory, where nothing may be thrown
    if (state) state->observers_behind = true;
  }
}

void WriteTxn::commit() {
  if (!state_) return;
  DocState& d = *state_;
  // However the observers' turn ends, the transaction is over.
  struct End {
    WriteTxn& txn;
    DocState& d;
    ~End() {
      for (const detail::ChangedType& c : d.changed) d.types[c.type].changed = false;
      d.changed.clear();
      d.changed_keys.clear();
      d.writing = false;
      txn.state_.reset();
    }
  } end{*this, d};
  const CommitInfo info{origin_, d.next_clock != d.clock_at_start, d.deleted_in_txn > 0};
  // Observers run on copies of the lists, since they may subscribe or unsubscribe
  // meanwhile; one unsubscribed by an earlier one is not called.
  const std::vector<detail::UpdateRegistration> updates = d.update_observers;
  for (const auto& r : updates) {
    if (d.subscribed(r.token)) (*r.observer)(info);
  }

  const std::vector<detail::DeepRegistration> deep = d.deep_observers;
  // The keys are news for deep observers alone: a transaction that writes a story per key of a
  // root would sort thousands of them for nobody.
  if (!deep.empty()) {
    auto& keys = d.changed_keys;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (detail::ChangedType& c : d.changed) {
      auto it = std::lower_bound(keys.begin(), keys.end(), c.type,
                                 [](const std::pair<uint32_t, std::string>& e, uint32_t t) { return e.first < t; });
      for (; it != keys.end() && it->first == c.type; ++it) c.keys.push_back(std::move(it->second));
    }
  }
  for (const auto& r : deep) {
    if (d.types[r.type].deleted || !d.subscribed(r.token)) continue;
    std::vector<Event> events;
    for (const detail::ChangedType& c : d.changed) {
      const uint32_t t = c.type;
      const detail::TypeNode& node = d.types[t];
      if (node.deleted) continue;
      auto path = detail::path_between(d, r.type, t);
      if (!path) continue;
      const detail::TypeRef ref{d.serial, t};
      Event e{node.kind == detail::TypeKind::map ? std::variant<Map, Text>(Map(ref)) : std::variant<Map, Text>(Text(ref)),
              std::move(*path), c.keys};
      events.push_back(std::move(e));
    }
    if (!events.empty()) (*r.observer)(*this, events);
  }
}

}  // namespace qmd::crdt
