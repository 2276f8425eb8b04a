// A list whose first N items live inside the list itself. Nearly every run holds one content
// item (its text), so a run's list that kept it on the heap would cost an allocation, a free and
// a cache miss per run of a long document; a run with more spills them to the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace qmd::docx {

template <class T, size_t N>
class InlineList {
  static_assert(N > 0);
  static_assert(std::is_nothrow_move_constructible_v<T>, "items are moved when the list grows");

 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  InlineList() noexcept = default;
  InlineList(std::initializer_list<T> items) { assign_copies(items.begin(), items.end()); }
  InlineList(const InlineList& other) { assign_copies(other.begin(), other.end()); }
  // From the list type every other record uses, as std::vector converts to itself.
  InlineList(const std::vector<T>& items) { assign_copies(items.begin(), items.end()); }  // NOLINT
  InlineList(std::vector<T>&& items) {  // NOLINT
    reserve(items.size());
    for (T& item : items) emplace_back(std::move(item));
  }
  InlineList(InlineList&& other) noexcept { take(std::move(other)); }
  InlineList& operator=(const InlineList& other) {
    if (this != &other) {
      InlineList copy(other);
      clear_and_free();
      take(std::move(copy));
    }
    return *this;
  }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      clear_and_free();
      take(std::move(other));
    }
    return *this;
  }
  InlineList& operator=(std::initializer_list<T> items) {
    InlineList copy(items);
    clear_and_free();
    take(std::move(copy));
    return *this;
  }
  ~InlineList() { clear_and_free(); }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_t capacity() const noexcept { return capacity_; }
  T* data() noexcept { return items(); }
  const T* data() const noexcept { return items(); }
  T* begin() noexcept { return items(); }
  T* end() noexcept { return items() + size_; }
  const T* begin() const noexcept { return items(); }
  const T* end() const noexcept { return items() + size_; }
  const T* cbegin() const noexcept { return begin(); }
  const T* cend() const noexcept { return end(); }
  T& operator[](size_t i) noexcept { return items()[i]; }
  const T& operator[](size_t i) const noexcept { return items()[i]; }
  T& at(size_t i) {
    if (i >= size_) throw std::out_of_range("InlineList::at");
    return items()[i];
  }
  const T& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("InlineList::at");
    return items()[i];
  }
  T& front() noexcept { return items()[0]; }
  const T& front() const noexcept { return items()[0]; }
  T& back() noexcept { return items()[size_ - 1]; }
  const T& back() const noexcept { return items()[size_ - 1]; }

  void reserve(size_t n) {
    if (n > capacity_) grow_to(n);
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ < capacity_) {
      T* slot = ::new (static_cast<void*>(items() + size_)) T(std::forward<Args>(args)...);
      ++size_;
      return *slot;
    }
    // The new item is built before the old ones move: its arguments may refer to one of them.
    const size_t grown = grown_capacity(size_ + 1);
    T* fresh = allocate(grown);
    T* slot = nullptr;
    try {
      slot = ::new (static_cast<void*>(fresh + size_)) T(std::forward<Args>(args)...);
    } catch (...) {
      std::allocator<T>().deallocate(fresh, grown);
      throw;
    }
    adopt(fresh, grown);
    ++size_;
    return *slot;
  }
  void push_back(const T& item) { emplace_back(item); }
  void push_back(T&& item) { emplace_back(std::move(item)); }
  void pop_back() noexcept { std::destroy_at(items() + --size_); }
  void clear() noexcept {
    std::destroy_n(items(), size_);
    size_ = 0;
  }

  friend bool operator==(const InlineList& a, const InlineList& b) { return same_items(a, b.begin(), b.size()); }
  friend bool operator==(const InlineList& a, const std::vector<T>& b) { return same_items(a, b.data(), b.size()); }

 private:
  // Only a list grown past its own room holds more than N: the capacity tells which storage the
  // union holds, so the pointer costs no room beside the items.
  bool on_heap() const noexcept { return capacity_ > N; }
  // Written out rather than taken from <algorithm>, which every unit of the model would parse.
  static bool same_items(const InlineList& a, const T* b, size_t b_size) {
    if (a.size() != b_size) return false;
    for (size_t i = 0; i < b_size; ++i)
      if (!(a.begin()[i] == b[i])) return false;
    return true;
  }
  T* items() noexcept { return on_heap() ? heap_ : reinterpret_cast<T*>(inline_); }
  const T* items() const noexcept { return on_heap() ? heap_ : reinterpret_cast<const T*>(inline_); }

  static T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  size_t grown_capacity(size_t needed) const {
    if (needed > max_size()) throw std::length_error("InlineList");
    const size_t doubled = size_t{capacity_} * 2 < max_size() ? size_t{capacity_} * 2 : max_size();
    return needed > doubled ? needed : doubled;
  }
  static constexpr size_t max_size() { return UINT32_MAX; }

  // Moves the items into `fresh` (of `capacity` items) and makes it the list's storage.
  void adopt(T* fresh, size_t capacity) noexcept {
    T* old = items();
    for (size_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(fresh + i)) T(std::move(old[i]));
      std::destroy_at(old + i);
    }
    if (on_heap()) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = fresh;
    capacity_ = static_cast<uint32_t>(capacity);
  }
  void grow_to(size_t n) {
    const size_t grown = grown_capacity(n);
    adopt(allocate(grown), grown);
  }
  // For constructors only: on a failure the items made so far are destroyed before it goes on.
  template <class It>
  void assign_copies(It first, It last) {
    try {
      reserve(static_cast<size_t>(last - first));
      for (; first != last; ++first) emplace_back(*first);
    } catch (...) {
      clear_and_free();
      throw;
    }
  }
  void clear_and_free() noexcept {
    clear();
    if (on_heap()) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = nullptr;
    capacity_ = N;
  }
  // Leaves `other` empty; this list must be empty and hold no heap storage.
  void take(InlineList&& other) noexcept {
    if (other.on_heap()) {
      heap_ = std::exchange(other.heap_, nullptr);
      capacity_ = std::exchange(other.capacity_, static_cast<uint32_t>(N));
      size_ = std::exchange(other.size_, 0);
      return;
    }
    for (size_t i = 0; i < other.size_; ++i) {
      ::new (static_cast<void*>(reinterpret_cast<T*>(inline_) + i)) T(std::move(other.items()[i]));
    }
    size_ = other.size_;
    other.clear();
  }

  union {
    T* heap_ = nullptr;
    alignas(T) unsigned char inline_[N * sizeof(T)];
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
};

}  // namespace qmd::docx
