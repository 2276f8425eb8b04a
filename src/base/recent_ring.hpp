// The last few entries a loop met, kept in place of a map where the same handful come back over
// and over: a lookup reads at most N entries, and nothing is allocated beyond the ring itself.
//
// Slots fill in order; once all N are taken, each new entry goes over the oldest. A slot is
// built only when it is first taken and nothing is written to the others, so an empty ring costs
// two words to make even when its entries are large: some are made once per paragraph.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qmd {

template <class Entry, size_t N>
class RecentRing {
  static_assert(N > 0, "a ring keeps at least one entry");

 public:
  RecentRing() noexcept {}
  // Delegating: once the empty ring is made, a copy that fails part way is destroyed as a whole.
  RecentRing(const RecentRing& other) : RecentRing() { copy_from(other); }
  RecentRing(RecentRing&& other) noexcept(std::is_nothrow_move_constructible_v<Entry>) : RecentRing() {
    copy_from(std::move(other));
  }
  RecentRing& operator=(const RecentRing& other) {
    if (this != &other) {
      clear();
      copy_from(other);
    }
    return *this;
  }
  RecentRing& operator=(RecentRing&& other) noexcept(std::is_nothrow_move_constructible_v<Entry>) {
    if (this != &other) {
      clear();
      copy_from(std::move(other));
    }
    return *this;
  }
  ~RecentRing() { clear(); }

  // The first entry `matches` accepts in the order of the slots, which is the order of age only
  // until the ring first wraps; null when none does.
  template <class Pred>
  const Entry* find_if(Pred&& matches) const {
    for (size_t i = 0; i < used_; ++i)
      if (matches(slots_[i].entry)) return &slots_[i].entry;
    return nullptr;
  }
  template <class Pred>
  Entry* find_if(Pred&& matches) {
    return const_cast<Entry*>(std::as_const(*this).find_if(std::forward<Pred>(matches)));
  }

  // The newest entry `matches` accepts, looking from the newest back to the oldest.
  template <class Pred>
  const Entry* find_newest_if(Pred&& matches) const {
    for (size_t k = 1; k <= used_; ++k) {
      const Entry& entry = slots_[(next_ + N - k) % N].entry;
      if (matches(entry)) return &entry;
    }
    return nullptr;
  }
  template <class Pred>
  Entry* find_newest_if(Pred&& matches) {
    return const_cast<Entry*>(std::as_const(*this).find_newest_if(std::forward<Pred>(matches)));
  }

  // Keeps `entry` in the next free slot, or over the oldest entry once the ring is full.
  Entry& keep(Entry entry) {
    Entry* kept = &slots_[next_].entry;
    if (used_ < N) {
      // Until the ring is full the next slot is the first one not yet built.
      std::construct_at(kept, std::move(entry));
      ++used_;
    } else {
      *kept = std::move(entry);
    }
    next_ = (next_ + 1) % N;
    return *kept;
  }

  size_t size() const { return used_; }
  static constexpr size_t capacity() { return N; }

 private:
  union Slot {
    Slot() noexcept {}
    ~Slot() {}
    Entry entry;
  };

  void clear() noexcept {
    if constexpr (!std::is_trivially_destructible_v<Entry>)
      for (size_t i = 0; i < used_; ++i) std::destroy_at(&slots_[i].entry);
    used_ = 0;
    next_ = 0;
  }

  // Into an empty ring: `used_` counts the slots built so far, which a failure leaves to clear().
  template <class Ring>
  void copy_from(Ring&& other) {
    for (size_t i = 0; i < other.used_; ++i) {
      if constexpr (std::is_rvalue_reference_v<Ring&&>) {
        std::construct_at(&slots_[i].entry, std::move(other.slots_[i].entry));
      } else {
        std::construct_at(&slots_[i].entry, other.slots_[i].entry);
      }
      ++used_;
      next_ = used_ % N;
    }
    next_ = other.next_;
  }

  Slot slots_[N];
  size_t used_ = 0;
  size_t next_ = 0;
};

}  // namespace qmd
