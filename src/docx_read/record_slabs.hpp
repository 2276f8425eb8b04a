// Shared records made in bulk while a part is read, packed into slabs of memory instead of
// taking one heap block each. A long body or table makes a paragraph record per paragraph or
// cell, hundreds of thousands of them; one allocation and one free apiece cost about as much as
// filling the records, and records scattered among the small blocks they own are slow to walk.
//
// A record outlives the slabs that made it and may be released on any thread: each slab counts
// the records still in it and is given back with the last of them, once the maker has moved
// past it. A slab therefore stays while any one of its records lives, so what is kept is never
// more than the records made, and only the records of one open share a slab.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace qmd::docx {

class RecordSlabs {
  struct Slab;

 public:
  RecordSlabs() = default;
  RecordSlabs(const RecordSlabs&) = delete;
  RecordSlabs& operator=(const RecordSlabs&) = delete;
  ~RecordSlabs() { leave_slab(); }

  // A new record built from `args`, as std::make_shared builds it.
  template <class T, class... Args>
  std::shared_ptr<T> make_shared(Args&&... args) {
    // The record and its counts take a little more than the record: the room asked for covers
    // any such block, so that the allocator can be handed its slab before the block exists.
    make_room(sizeof(T) + kCountsRoom);
    return std::allocate_shared<T>(SlabAllocator<T>(current_), std::forward<Args>(args)...);
  }

 private:
  static constexpr size_t kCountsRoom = 64;
  static constexpr size_t kFirstSlabBytes = size_t{4} << 10;  // small documents stay small
  static constexpr size_t kLargestSlabBytes = size_t{64} << 10;
  // The count a slab holds while it is still being filled, above any number of records in it.
  static constexpr size_t kFilling = ~size_t{0} >> 1;

  struct Slab {
    std::atomic<size_t> holders{kFilling};
    size_t capacity = 0;  // bytes after the header
    RecordSlabs* maker = nullptr;  // only read while the maker is filling this slab
  };
  static constexpr size_t kHeaderBytes =
      (sizeof(Slab) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

  template <class T>
  class SlabAllocator {
   public:
    using value_type = T;
    explicit SlabAllocator(Slab* slab) noexcept : slab_(slab) {}
    template <class U>
    SlabAllocator(const SlabAllocator<U>& other) noexcept : slab_(other.slab_) {}  // NOLINT: rebinding

    T* allocate(size_t n) {
      return static_cast<T*>(slab_->maker->take(slab_, n * sizeof(T), alignof(T)));
    }
    // Only the slab is needed here: the maker may be long gone.
    void deallocate(T*, size_t) noexcept { release(slab_); }

    template <class U>
    friend bool operator==(const SlabAllocator& a, const SlabAllocator<U>& b) noexcept {
      return a.slab_ == b.slab_;
    }

   private:
    template <class U>
    friend class SlabAllocator;
    Slab* slab_;  // each record keeps its slab's address beside its counts
  };

  static char* bytes_of(Slab* slab) { return reinterpret_cast<char*>(slab) + kHeaderBytes; }

  void make_room(size_t bytes) {
    if (current_ && used_ + bytes <= current_->capacity) return;
    leave_slab();
    size_t capacity = next_bytes_;
    while (capacity < bytes) capacity *= 2;
    next_bytes_ = std::min(next_bytes_ * 2, kLargestSlabBytes);
    void* memory = std::malloc(kHeaderBytes + capacity);
    if (!memory) throw std::bad_alloc();
    current_ = ::new (memory) Slab;
    current_->capacity = capacity;
    current_->maker = this;
    used_ = 0;
    made_ = 0;
  }

  void* take(Slab* slab, size_t bytes, size_t align) {
    // make_room gave `slab` room for the block; the check guards against a block larger than
    // that allowance, which would only be a mistake here.
    const size_t start = (used_ + align - 1) & ~(align - 1);
    if (slab != current_ || start + bytes > slab->capacity) throw std::bad_alloc();
    used_ = start + bytes;
    ++made_;
    return bytes_of(slab) + start;
  }

  // Hands the slab's count over to its records: from here the last of them frees it.
  void leave_slab() {
    if (!current_) return;
    const size_t unmade = kFilling - made_;
    if (current_->holders.fetch_sub(unmade, std::memory_order_acq_rel) == unmade) {
      free_slab(current_);
    }
    current_ = nullptr;
  }

  static void release(Slab* slab) noexcept {
    if (slab->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) free_slab(slab);
  }

  static void free_slab(Slab* slab) noexcept {
    slab->~Slab();
    std::free(slab);
  }

  Slab* current_ = nullptr;
  size_t used_ = 0;
  size_t made_ = 0;
  size_t next_bytes_ = kFirstSlabBytes;
};

}  // namespace qmd::docx
