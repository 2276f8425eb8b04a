// The shared document: one process, one writer, one document per engine call.
//
// Roots are maps declared by name; texts and maps nest inside them. Writes happen
// inside a write transaction that commits when it goes out of scope: the update
// observers hear of it first, then the deep observers. Nothing rolls back; a
// caller whose write failed drops the document. Positions and lengths count
// UTF-16 code units. A document and its handles are used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "crdt/error.hpp"
#include "crdt/types.hpp"

namespace qmd::crdt {

class Txn;
namespace detail {
struct DocState;
DocState* state_of(const Txn& txn);
std::shared_ptr<DocState> shared_state_of(const Txn& txn);
}  // namespace detail

// Unsubscribes its observer when dropped; dropping it after the document is harmless.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  ~Subscription();
  void reset();
  bool active() const;

 private:
  friend class Doc;
  friend class Map;
  Subscription(std::weak_ptr<detail::DocState> doc, uint64_t token) : doc_(std::move(doc)), token_(token) {}
  std::weak_ptr<detail::DocState> doc_;
  uint64_t token_ = 0;
};

// What an update observer learns of a committed write transaction.
struct CommitInfo {
  std::string_view origin;
  bool created = false;  // it made new items (inserted, replaced or formatted)
  bool deleted = false;  // it deleted live content
  bool changed() const { return created || deleted; }
};

// One step of the way from an observed map down to a changed type: the key of a map
// entry, or the index of an embed in a text.
using PathSegment = std::variant<std::string, uint32_t>;

// A change of one type that existed before the transaction. A type made by the same
// transaction shows only as a change of its parent.
struct Event {
  std::variant<Map, Text> target;
  std::vector<PathSegment> path;  // empty for the observed map itself
  std::vector<std::string> keys;  // map events: keys inserted, replaced or removed, in byte order
  bool is_map() const { return std::holds_alternative<Map>(target); }
};

class Txn {
 public:
  Txn(const Txn&) = delete;
  Txn& operator=(const Txn&) = delete;
  std::optional<Map> root_map(std::string_view name) const;
  // Where the position lies now: nothing when its text is gone or the position names
  // no unit of this document.
  std::optional<AbsolutePosition> resolve(const RelativePosition& position) const;

 protected:
  explicit Txn(std::shared_ptr<detail::DocState> state) : state_(std::move(state)) {}
  Txn(Txn&&) noexcept = default;
  Txn& operator=(Txn&&) noexcept = default;
  ~Txn() = default;

  friend detail::DocState* detail::state_of(const Txn& txn);
  friend std::shared_ptr<detail::DocState> detail::shared_state_of(const Txn& txn);
  std::shared_ptr<detail::DocState> state_;  // null once a write transaction committed
};

class ReadTxn : public Txn {
 public:
  ReadTxn(ReadTxn&&) noexcept = default;

 private:
  friend class Doc;
  using Txn::Txn;
};

class WriteTxn : public Txn {
 public:
  WriteTxn(WriteTxn&& other) noexcept = default;
  // Commits the transaction held before.
  WriteTxn& operator=(WriteTxn&& other) noexcept;
  ~WriteTxn();
  // Ends the transaction now; the destructor does it otherwise. Running out of memory while the
  // observers are told still ends it, and throws.
  void commit();
  std::string_view origin() const { return origin_; }

 private:
  friend class Doc;
  // Where nothing may be thrown: a commit that runs out of memory leaves the document refusing
  // further writes.
  void commit_quietly() noexcept;
  WriteTxn(std::shared_ptr<detail::DocState> state, std::string origin) : Txn(std::move(state)), origin_(std::move(origin)) {}
  std::string origin_;
};

class Doc {
 public:
  // Every text of the document counts UTF-16 code units.
  Doc(std::string guid, uint64_t client_id);
  Doc(Doc&&) noexcept;
  Doc& operator=(Doc&&) noexcept;
  ~Doc();

  const std::string& guid() const;
  uint64_t client_id() const;

  // Declares a root map; a name already declared gives the same root.
  Map root_map(std::string_view name);

  ReadTxn read() const;
  // One write transaction at a time: another one, or one opened by an observer while a
  // transaction commits, fails with `transaction_open`.
  Result<WriteTxn, CrdtError> write(std::string origin);

  using UpdateObserver = std::function<void(const CommitInfo&)>;
  Subscription observe_updates(UpdateObserver observer);

 private:
  std::shared_ptr<detail::DocState> state_;
};

}  // namespace qmd::crdt
